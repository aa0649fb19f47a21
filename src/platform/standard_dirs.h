#pragma once

#include <QString>

namespace hv {

/// Standard per-user folders. Read from the environment at each call (HOME, XDG_*),
/// so a test that points them at a temporary tree sees its own folders.
namespace StandardDirs {
/// "$XDG_CONFIG_HOME/halvenor" (created on demand).
[[nodiscard]] QString configDir();
/// Application support: "$XDG_DATA_HOME/halvenor" (created on demand).
[[nodiscard]] QString appSupportDir();
[[nodiscard]] QString downloadsDir();
[[nodiscard]] QString tempDir();
[[nodiscard]] QString homeDir();
/// "$XDG_DATA_HOME", or "$HOME/.local/share" when unset or empty.
[[nodiscard]] QString dataHome();
/// "$XDG_CACHE_HOME/halvenor" (created on demand).
[[nodiscard]] QString cacheDir();
}  // namespace StandardDirs

}  // namespace hv
