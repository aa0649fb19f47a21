#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace hv {

/// The app font at a pixel size, weight and letter spacing (in pixels).
[[nodiscard]] QFont authFont(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

/// `image` scaled to fit `size` (aspect kept, centred) and clipped to rounded corners.
[[nodiscard]] QPixmap roundedPixmap(const QImage& image, QSize size, qreal radius, qreal devicePixelRatio);

}  // namespace hv
