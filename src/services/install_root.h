#pragma once

#include <QString>

namespace hv {

/// The install root of the program whose executable is `executablePath`: the folder
/// that holds "app/" (the first, flat install) and "versions/" (each installed update).
///
/// Let D be the parent of the executable's folder. When D's parent is named "versions"
/// (in any case), the root is the folder above it; otherwise the root is D. So both
/// "<root>/app/hv_chat" and "<root>/versions/<v>/app/hv_chat" give "<root>".
/// Works on the path text alone; nothing is read from the disk.
[[nodiscard]] QString installRootFor(const QString& executablePath);

/// The install root of the running program, from the resolved path of its executable.
[[nodiscard]] QString installRoot();

}  // namespace hv
