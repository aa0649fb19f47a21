#pragma once

#include <QString>

namespace hv {

/// Files shipped beside the executable ("assets/ca/cacert.pem",
/// "assets/images/hv_logo_32x32.png", "data/icons/..."). The build copies them next to
/// the program; an installed copy carries them in the same layout.
namespace AppAssets {

/// The folder that holds the packaged files: the executable's folder.
[[nodiscard]] QString root();

/// Full path of a packaged file, e.g. path("assets/ca/cacert.pem").
[[nodiscard]] QString path(const QString& relative);

/// Test seam: serve assets from `folder` instead; an empty text restores the default.
void setRootForTesting(const QString& folder);

}  // namespace AppAssets
}  // namespace hv
