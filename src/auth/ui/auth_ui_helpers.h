#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace hv {

/// The interface font at a size and letter spacing in logical pixels and a weight
/// (400 regular … 700 bold).
[[nodiscard]] QFont authFont(qreal pixelSize, int weight = 400, qreal letterSpacing = 0);

/// `image` scaled to fit `size` (aspect kept, centred) and clipped to rounded corners.
[[nodiscard]] QPixmap roundedPixmap(const QImage& image, QSize size, qreal radius, qreal devicePixelRatio);

}  // namespace hv
