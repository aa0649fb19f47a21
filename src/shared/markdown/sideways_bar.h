#pragma once

#include <functional>

class QKeyEvent;
class QScrollBar;
class QWheelEvent;
class QWidget;

namespace hv::md {

/// Sideways scrolling for a block wider than its column (a display formula, a code text),
/// without a scroll area: the block draws (or moves) its content by `offset()`, and a scroll
/// bar under the content exists only while the content is wider than the block. A scroll
/// area is six widgets (viewport, two bars and their holders), and a long answer holds
/// hundreds of such blocks, nearly all of them narrow enough.
class SidewaysBar {
 public:
  /// `host` holds the bar; `onScrolled` runs when the offset changes.
  SidewaysBar(QWidget* host, std::function<void()> onScrolled);

  /// Fits the bar to content `contentWidth` wide and `contentHeight` high in the host's
  /// width; returns the height the host needs (the content's, and the bar's when shown).
  int fit(int contentWidth, int contentHeight);

  /// Whether the content is wider than the host (the bar shows).
  [[nodiscard]] bool shown() const;
  /// How far the content is scrolled, in pixels.
  [[nodiscard]] int offset() const;
  /// The bar's height (also when it is not made yet).
  [[nodiscard]] int barHeight() const;

  /// A sideways wheel (or Shift with an upright one) over a wide block scrolls it and is
  /// accepted; any other is ignored, left to the view around the block.
  void wheel(QWheelEvent* event);
  /// Left, Right, Home and End scroll a wide block; returns whether the key was used.
  bool key(QKeyEvent* event);

 private:
  QWidget* host_;
  std::function<void()> onScrolled_;
  QScrollBar* bar_ = nullptr;  // a child of the host, made when first needed
};

}  // namespace hv::md
