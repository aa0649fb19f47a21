#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace hv {

/// Draws a line icon from its SVG outline on a 24-unit grid: elements of class "s" are
/// stroked, of class "f" filled, both in `color`. `size` is in logical pixels. Drawn
/// pixmaps are kept in the pixmap cache: restyles and repaints draw each icon once.
[[nodiscard]] QPixmap lineIconPixmap(const QString& svgBody, int size, const QColor& color,
                                     qreal devicePixelRatio = 2.0);

/// The same icon at 1x and 2x.
[[nodiscard]] QIcon lineIcon(const QString& svgBody, int size, const QColor& color);

}  // namespace hv
