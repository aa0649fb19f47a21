#pragma once

#include <QString>

#include <optional>

namespace hv {

/// The key of this platform in the code-intelligence manifest ("linux-x64" on x86-64
/// Linux); none where no build of the client exists.
[[nodiscard]] std::optional<QString> coderToolsPlatformId();

}  // namespace hv
