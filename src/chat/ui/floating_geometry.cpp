#include "chat/ui/floating_geometry.h"

#include <algorithm>

namespace hv::floating {

double maxHeight(double areaHeight, const Anchors& anchors, std::optional<QPointF> dragTopLeft) {
  double top = kMargin;
  if (dragTopLeft)
    top = dragTopLeft->y();
  else if (anchors.top)
    top = *anchors.top;
  else if (anchors.bottom)
    top = *anchors.bottom;
  return std::max(kMinMaxHeight, areaHeight - top - kMargin);
}

double cardWidth(double windowWidth) { return std::clamp(windowWidth / 2, 320.0, 560.0); }

QPointF restTopLeft(QSizeF area, QSizeF size, const Anchors& anchors) {
  double x = kMargin;
  if (anchors.left)
    x = *anchors.left;
  else if (anchors.right)
    x = area.width() - *anchors.right - size.width();
  double y = area.height() - size.height() - kMargin;
  if (anchors.top)
    y = *anchors.top;
  else if (anchors.bottom)
    y = area.height() - *anchors.bottom - size.height();
  return {x, y};
}

QPointF dragTo(QSizeF area, QSizeF size, const Anchors& anchors, std::optional<QPointF> dragTopLeft, QPointF delta) {
  const QPointF from = dragTopLeft.value_or(restTopLeft(area, size, anchors)) + delta;
  return {std::clamp(from.x(), 0.0, std::max(0.0, area.width() - size.width())),
          std::clamp(from.y(), 0.0, std::max(0.0, area.height() - size.height()))};
}

Anchors dropAt(QSizeF area, QSizeF size, QPointF topLeft) {
  const double x = topLeft.x();
  const double y = topLeft.y();
  Anchors out;
  if (x + size.width() / 2 < area.width() / 2)
    out.left = std::max(0.0, x);
  else
    out.right = std::max(0.0, area.width() - (x + size.width()));
  if (y + size.height() / 2 < area.height() / 2)
    out.top = std::max(0.0, y);
  else
    out.bottom = std::max(0.0, area.height() - (y + size.height()));
  return out;
}

QRectF place(QSizeF area, QSizeF size, const Anchors& anchors, std::optional<QPointF> dragTopLeft) {
  if (dragTopLeft) return {*dragTopLeft, size};
  Anchors resting = anchors;
  if (!resting.left && !resting.right) resting.left = kMargin;
  if (!resting.top && !resting.bottom) resting.bottom = kMargin;
  return {restTopLeft(area, size, resting), size};
}

}  // namespace hv::floating
