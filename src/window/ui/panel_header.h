#pragma once

class QFrame;
class QWidget;

namespace hv {

/// The bar at the top of a side-panel surface, on the palette's panel colour (both follow
/// light/dark switches).
[[nodiscard]] QFrame* panelHeaderBar(QWidget* parent);
/// The 1-pixel line under it: white at 7 % in dark mode, black at 8 % in light mode.
[[nodiscard]] QFrame* panelHeaderDivider(QWidget* parent);

}  // namespace hv
