#include "autopilot/ui/canvas_stream_view.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace hv {

CanvasStreamView::CanvasStreamView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(24);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  // A row reached by Tab comes into view (a move the user made, so it may pin).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !viewport()->isAncestorOf(now)) return;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
      const auto it = live_.constFind(rows_[i].key);
      if (it == live_.cend() || !it->widget || (it->widget != now && !it->widget->isAncestorOf(now))) continue;
      // Focus may move while the rows change (a focused row's widget going), before they
      // are laid out again: the next layout shows the row.
      if (static_cast<size_t>(i) >= tops_.size()) return;
      const int top = tops_[static_cast<size_t>(i)];
      const int bottom = top + cachedHeight(static_cast<int>(i), viewport()->width());
      const int off = offset();
      const int viewHeight = viewport()->height();
      if (top < off) {
        setOffset(top, true);
      } else if (bottom > off + viewHeight) {
        setOffset(std::min(top, bottom - viewHeight), true);
      }
      return;
    }
  });
}

int CanvasStreamView::offset() const { return verticalScrollBar()->value(); }

void CanvasStreamView::setOffset(int offset, bool byUser) {
  if (!byUser) ++programmatic_;
  verticalScrollBar()->setValue(offset);
  if (!byUser) --programmatic_;
}

void CanvasStreamView::jumpTo(int offset) {
  // A jump right after an update finds the rows laid out already.
  if (stale_) layoutRows();
  setOffset(offset, false);
}

void CanvasStreamView::setRows(QList<VirtualRow> rows) {
  // What the user reads stays put: the first row on screen keeps its place when rows
  // come or go above it (the live end is the top, so new steps arrive there).
  QString anchor;
  int anchorDelta = 0;
  const int off = offset();
  if (off > 0) {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
      const int bottom = tops_[static_cast<size_t>(i)] + cachedHeight(static_cast<int>(i), viewport()->width());
      if (bottom > off) {
        anchor = rows_[i].key;
        anchorDelta = tops_[static_cast<size_t>(i)] - off;
        break;
      }
    }
  }
  rows_ = std::move(rows);
  indexOf_.clear();
  indexOf_.reserve(rows_.size());
  for (qsizetype i = 0; i < rows_.size(); ++i)
    if (!indexOf_.contains(rows_[i].key)) indexOf_.insert(rows_[i].key, static_cast<int>(i));
  // A row that changed keeps its widget when the widget can show the change itself (its
  // height is measured again all the same); otherwise, and for rows gone, it goes.
  for (auto it = live_.begin(); it != live_.end();) {
    const int index = indexOf_.value(it.key(), -1);
    const bool keep =
        index >= 0 && it->widget && (rows_[index].version == it->version || (updater_ && updater_(index, it->widget)));
    if (keep) {
      it->version = rows_[index].version;
      ++it;
      continue;
    }
    if (it->widget) {
      it->widget->hide();
      it->widget->deleteLater();
    }
    it = live_.erase(it);
  }
  for (auto it = heights_.begin(); it != heights_.end();) {
    if (!indexOf_.contains(it.key())) {
      it = heights_.erase(it);
    } else {
      ++it;
    }
  }
  layoutRows();
  if (!anchor.isEmpty()) {
    const int top = rowTop(anchor);
    if (top >= 0) {
      setOffset(top - anchorDelta, false);
      layoutRows();
    }
  }
}

int CanvasStreamView::cachedHeight(int index, int width) const {
  const auto& row = rows_[index];
  const auto it = heights_.constFind(row.key);
  if (it == heights_.cend() || it->version != row.version) return kEstimate;
  return it->byWidth.value(width, kEstimate);
}

int CanvasStreamView::rowTop(const QString& key) const {
  const int index = indexOf_.value(key, -1);
  return index < 0 || static_cast<size_t>(index) >= tops_.size() ? -1 : tops_[static_cast<size_t>(index)];
}

QWidget* CanvasStreamView::rowWidget(const QString& key) const {
  const auto it = live_.constFind(key);
  return it == live_.cend() ? nullptr : it->widget.data();
}

QStringList CanvasStreamView::liveKeys() const {
  QStringList out;
  for (const auto& r : rows_)
    if (live_.contains(r.key)) out << r.key;
  return out;
}

void CanvasStreamView::queueLayout() {
  stale_ = true;
  if (layoutQueued_) return;
  layoutQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutQueued_ = false;
    layoutRows();
  });
}

void CanvasStreamView::layoutRows() {
  if (inLayout_) return;
  inLayout_ = true;
  const int width = viewport()->width();
  const int viewHeight = viewport()->height();
  const int n = static_cast<int>(rows_.size());
  std::vector<int> heights(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) heights[static_cast<size_t>(i)] = cachedHeight(i, width);
  tops_.assign(static_cast<size_t>(n), 0);
  const auto placeFrom = [&](int start) {
    int y = start > 0 ? tops_[static_cast<size_t>(start - 1)] + heights[static_cast<size_t>(start - 1)] : 0;
    for (int i = start; i < n; ++i) {
      tops_[static_cast<size_t>(i)] = y;
      y += heights[static_cast<size_t>(i)];
    }
    total_ = y;
  };
  placeFrom(0);

  // Rows within a screen above and below the view hold widgets; measuring them may move
  // the window, so settle it until it stays (estimates converge in a few passes). The
  // window is found by its edges, so a long list costs the rows in it.
  int first = 0;
  int last = -1;
  for (int pass = 0; pass < 8; ++pass) {
    const int off = std::clamp(offset(), 0, std::max(0, total_ - viewHeight));
    const int from = off - viewHeight;
    const int to = off + 2 * viewHeight;
    // The first row whose bottom reaches `from` (bottoms grow with the index), and the
    // last whose top is within `to`.
    int lo = 0;
    int hi = n;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (tops_[static_cast<size_t>(mid)] + heights[static_cast<size_t>(mid)] < from) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    first = lo;
    last = static_cast<int>(std::upper_bound(tops_.begin(), tops_.end(), to) - tops_.begin()) - 1;
    int firstChanged = -1;
    for (int i = first; i <= last; ++i) {
      const auto& row = rows_[i];
      auto& live = live_[row.key];
      if (!live.widget || live.version != row.version) {
        if (live.widget) {
          live.widget->hide();
          live.widget->deleteLater();
        }
        live.widget = factory_ ? factory_(i, viewport()) : new QWidget(viewport());
        live.version = row.version;
        ++made_;
      }
      auto& cache = heights_[row.key];
      if (cache.version != row.version) {
        cache.version = row.version;
        cache.byWidth.clear();
      }
      if (!cache.byWidth.contains(width)) {
        QWidget* w = live.widget;
        w->ensurePolished();
        const int hint = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        const int measured = std::max(1, std::clamp(hint, w->minimumHeight(), w->maximumHeight()));
        ++measurements_;
        cache.byWidth.insert(width, measured);
        if (measured != heights[static_cast<size_t>(i)]) {
          heights[static_cast<size_t>(i)] = measured;
          if (firstChanged < 0) firstChanged = i;
        }
      }
    }
    if (firstChanged < 0) break;
    placeFrom(firstChanged);
  }

  for (auto it = live_.begin(); it != live_.end();) {
    const int index = indexOf_.value(it.key(), -1);
    if (index < first || index > last) {
      if (it->widget) {
        it->widget->hide();
        it->widget->deleteLater();
      }
      it = live_.erase(it);
    } else {
      ++it;
    }
  }

  auto* bar = verticalScrollBar();
  ++programmatic_;
  bar->setRange(0, std::max(0, total_ - viewHeight));
  bar->setPageStep(viewHeight);
  --programmatic_;
  const int off = offset();
  for (int i = first; i <= last; ++i) {
    const auto it = live_.constFind(rows_[i].key);
    if (it == live_.cend() || !it->widget) continue;
    const QRect geometry(0, tops_[static_cast<size_t>(i)] - off, width, heights[static_cast<size_t>(i)]);
    if (it->widget->geometry() != geometry) it->widget->setGeometry(geometry);
    if (it->widget->isHidden()) it->widget->show();
  }
  stale_ = false;
  inLayout_ = false;
}

void CanvasStreamView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutRows();
}

void CanvasStreamView::scrollContentsBy(int, int) {
  layoutRows();
  emit scrolled(offset(), programmatic_ == 0);
}

bool CanvasStreamView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) queueLayout();
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace hv
