#pragma once

#include <QColor>
#include <QPixmap>

namespace hv {

/// The small line icons of the canvas views.
enum class CanvasIcon {
  close,
  gavel,
  check,
  play,
  group,
  flag,
  chevronRight,
  chevronLeft,
  expandMore,
  expandLess,
  tree,
  errorOutline
};

/// `icon` drawn `size` logical pixels square in `color`.
[[nodiscard]] QPixmap canvasIcon(CanvasIcon icon, int size, const QColor& color);

}  // namespace hv
