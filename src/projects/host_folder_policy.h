#pragma once

#include <QString>

namespace hv::host_folders {

/// What the client may do with a folder the service named (a project's
/// "hostProjectPath", or a sandbox path mapped onto this machine).
enum class Use {
  /// Showing its files, watching it, pinning it for local tools.
  Browse,
  /// Creating it, writing into it, running `git init` in it.
  Create,
};

/// The words shown in place of a folder that may not be used.
inline constexpr const char* kNotAvailable = "not available on this machine";

/// Whether `path` may be used so. The path comes from the service, so it is taken
/// where its links lead (the nearest folder that exists, resolved). Never a system
/// folder ("/", "/etc", "/usr", "/proc", ...) nor a folder inside one; never inside a
/// dot-folder of the home folder ("~/.ssh", "~/.config") or the app's own folders.
/// Create also wants it strictly inside the home folder. Relative paths are refused.
/// A folder the user linked by hand is the user's choice; these rules apply to what
/// the service hands back.
[[nodiscard]] bool allowed(const QString& path, Use use);

/// Same, with the home folder given (tests).
[[nodiscard]] bool allowed(const QString& path, Use use, const QString& home);

}  // namespace hv::host_folders
