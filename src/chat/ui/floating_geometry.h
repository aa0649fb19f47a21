#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace hv::floating {

// Where the floating chat card rests and how it moves: pure functions of the area it
// floats in, its measured size and its anchors, so they can be checked by tables.

/// Margin to the area's edges where nothing else decides.
inline constexpr double kMargin = 16;
/// The card's maximum height never goes below this, however low the window.
inline constexpr double kMinMaxHeight = 220;

/// Resting distances to the area's edges; at most one of each pair is set.
struct Anchors {
  std::optional<double> left, right, top, bottom;
  bool operator==(const Anchors&) const = default;
};

/// The card's maximum height in an area `areaHeight` high: areaHeight − top − 16, at
/// least 220, where top is the drag position's while dragging, else the top anchor, else
/// the bottom anchor, else 16.
[[nodiscard]] double maxHeight(double areaHeight, const Anchors& anchors, std::optional<QPointF> dragTopLeft);

/// The card's width for a window `windowWidth` wide: half of it, kept within 320…560.
[[nodiscard]] double cardWidth(double windowWidth);

/// The resting top-left corner of a card of `size` in `area`.
[[nodiscard]] QPointF restTopLeft(QSizeF area, QSizeF size, const Anchors& anchors);

/// The top-left while dragging: from `dragTopLeft` (else the resting corner) moved by
/// `delta`, kept inside the area (at 0 when the card is larger than it).
[[nodiscard]] QPointF dragTo(QSizeF area, QSizeF size, const Anchors& anchors, std::optional<QPointF> dragTopLeft,
                             QPointF delta);

/// The anchors after dropping the card at `topLeft`: to the left or top edge when its
/// centre is before the middle, else to the right or bottom edge (a centre exactly on
/// the middle goes right or down).
[[nodiscard]] Anchors dropAt(QSizeF area, QSizeF size, QPointF topLeft);

/// The card's frame: at the drag position while dragging, else where its anchors put it
/// (16 from the left and bottom edges when it has none).
[[nodiscard]] QRectF place(QSizeF area, QSizeF size, const Anchors& anchors, std::optional<QPointF> dragTopLeft);

}  // namespace hv::floating
