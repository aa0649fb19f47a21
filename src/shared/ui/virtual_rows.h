#pragma once

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace hv {

/// One settling of a virtualised column of rows whose heights are known only once their
/// widgets are measured. Lists that build widgets only for rows on or near the screen share
/// it: where each row starts, which rows are wanted, and the scroll value that keeps the
/// first row on screen (or the end) in place while measured heights replace estimates.
struct VirtualRowsInput {
  int rowCount = 0;
  int viewHeight = 0;
  int value = 0;       ///< the scroll value before settling
  bool toEnd = false;  ///< keep the end in view instead of the first row on screen
  int endPadding = 0;  ///< space before the first row and after the last
};

struct VirtualRowsLayout {
  int value = 0;            ///< the settled scroll value, clamped to the content
  int total = 0;            ///< the content's height, paddings included
  std::vector<int> tops;    ///< where each row starts
  std::vector<int> wanted;  ///< rows on or near the screen, in order
};

/// `height(i)`: row i's measured or estimated height now. `realise(i)`: called for every
/// wanted row; builds or updates its widget and measures it, and returns true when its
/// height is not what `height(i)` said before. Up to six passes settle the heights that
/// change as rows come into view.
[[nodiscard]] VirtualRowsLayout settleVirtualRows(const VirtualRowsInput& input, const std::function<int(int)>& height,
                                                  const std::function<bool(int)>& realise);

/// Gives back the widgets of rows that are no longer wanted, unless the keyboard focus is
/// inside one whose row still exists. `live` maps a row's key to an entry with a `widget`
/// (a QPointer). Returns true when any widget went.
template <typename Live, typename RowExists>
bool releaseUnwantedRows(QHash<QString, Live>& live, const QSet<QString>& wanted, RowExists rowExists) {
  QWidget* focus = QApplication::focusWidget();
  bool released = false;
  for (auto it = live.begin(); it != live.end();) {
    const bool keep = it->widget && wanted.contains(it.key());
    const bool holdsFocus = it->widget && focus && it->widget->isAncestorOf(focus) && rowExists(it.key());
    if (keep || holdsFocus) {
      ++it;
      continue;
    }
    delete it->widget.data();
    it = live.erase(it);
    released = true;
  }
  return released;
}

}  // namespace hv
