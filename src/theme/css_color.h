#pragma once

#include <QColor>
#include <QString>

namespace hv {

/// A colour as style sheets write it: "rgba(r, g, b, a)" with alpha 0–255.
[[nodiscard]] QString cssColor(const QColor& color);

}  // namespace hv
