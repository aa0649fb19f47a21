#pragma once

namespace hv {

/// Whether top-level windows can show what lies behind them (rounded corners and soft
/// shadows of dialogs and popups). Wayland always composites; on X11 it takes a running
/// compositing manager, without which the see-through parts of a window come out black.
/// Offscreen rendering (tests, screenshots) counts as available.
[[nodiscard]] bool translucentWindowsAvailable();

}  // namespace hv
