#pragma once

#include <optional>

class QDialog;
class QWidget;

namespace hv {

/// Where a dialog shown inside its window sits.
enum class InWindowPlacement {
  Centre,  ///< centred over the window (cards)
  Fill,    ///< the whole window (full-window viewers)
  Bottom,  ///< centred along the window's bottom edge (sheets that rise from it)
};

/// Whether dialogs are shown inside their parent's window rather than as windows of
/// their own. Wayland compositors place top-level windows themselves and ignore the
/// position a client asks for, so a frameless dialog cannot be put over its window there
/// (it lands wherever the compositor likes, often over the title bar); a child of the
/// window can. On X11 dialogs stay windows: the window manager honours their position.
[[nodiscard]] bool dialogsShowInsideWindow();

/// Forces the choice above (tests, screenshots); nullopt returns it to the platform's.
void setDialogsShowInsideWindow(std::optional<bool> inside);

/// When dialogs are shown inside their window and `dialog` is still a window of its own
/// with a parent, moves it into the parent's window, over a dimmed veil that covers the
/// window, and returns true. Call it from the dialog's setVisible(true) before the base
/// class's. From then on the dialog stays modal to that window: the veil takes the
/// pointer, focus moves into the dialog and Tab cycles within it, the window's shortcuts
/// wait, Escape goes to the dialog, and focus returns where it was when it closes. The
/// veil follows the window's size and keeps the dialog placed; the dialog grows to its
/// layout's minimum as its content changes, as a window of its own would.
bool showInsideWindow(QDialog* dialog, InWindowPlacement placement = InWindowPlacement::Centre);

/// Paints a bottom sheet's card on `sheet`: rounded at the top only (it rises from the
/// window's bottom edge), with its border and the drag handle centred at its top. Call it
/// from the sheet's paintEvent.
void paintBottomSheet(QWidget* sheet, bool isDark);

}  // namespace hv
