#pragma once

#include <QList>

class QWidget;

namespace hv {

/// The controls Tab reaches in `window`, in reading order: shown, enabled, taking focus by
/// Tab, and not handing their focus to a proxy. Among siblings, one wholly above another
/// comes first; side by side, the left one. A container comes before what it holds.
/// Hidden pages, closed panels and other windows are left out.
///
/// Qt's own chain follows the order widgets were made in, so a panel built after the
/// window (a tab's page, a lazily made rail) lands at the end of it, and Tab from the
/// start of the window never reaches the controls made first.
[[nodiscard]] QList<QWidget*> readingOrder(QWidget* window);

/// Moves the focus of `window` to the next (or previous) control in reading order from the
/// focused one, wrapping at the ends; false when there is nothing to move to.
bool focusInReadingOrder(QWidget* window, bool next);

}  // namespace hv
