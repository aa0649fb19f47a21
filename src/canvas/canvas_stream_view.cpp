#include "canvas/canvas_stream_view.h"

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
  layoutRows();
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
  QHash<QString, quint64> versions;
  for (const auto& r : rows_) versions.insert(r.key, r.version);
  for (auto it = live_.begin(); it != live_.end();) {
    const auto v = versions.constFind(it.key());
    if (v == versions.cend() || *v != it->version) {
      if (it->widget) it->widget->deleteLater();
      if (it->widget) it->widget->hide();
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = heights_.begin(); it != heights_.end();) {
    const auto v = versions.constFind(it.key());
    if (v == versions.cend()) {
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
  for (qsizetype i = 0; i < rows_.size(); ++i)
    if (rows_[i].key == key) return tops_[static_cast<size_t>(i)];
  return -1;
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
  tops_.assign(static_cast<size_t>(n), 0);
  const auto placeAll = [&] {
    int y = 0;
    for (int i = 0; i < n; ++i) {
      tops_[static_cast<size_t>(i)] = y;
      y += cachedHeight(i, width);
    }
    total_ = y;
  };
  placeAll();

  // Rows within a screen above and below the view hold widgets; measuring them may move
  // the window, so settle it until it stays (estimates converge in a few passes).
  QSet<QString> wanted;
  for (int pass = 0; pass < 8; ++pass) {
    const int off = std::clamp(offset(), 0, std::max(0, total_ - viewHeight));
    const int from = off - viewHeight;
    const int to = off + 2 * viewHeight;
    bool changed = false;
    wanted.clear();
    for (int i = 0; i < n; ++i) {
      const int top = tops_[static_cast<size_t>(i)];
      const int h = cachedHeight(i, width);
      if (top + h < from || top > to) continue;
      const auto& row = rows_[i];
      wanted.insert(row.key);
      auto& live = live_[row.key];
      if (!live.widget || live.version != row.version) {
        if (live.widget) live.widget->deleteLater();
        live.widget = factory_ ? factory_(i, viewport()) : new QWidget(viewport());
        live.version = row.version;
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
        if (measured != kEstimate) changed = true;
      }
    }
    if (changed) placeAll();
    if (!changed) break;
  }

  for (auto it = live_.begin(); it != live_.end();) {
    if (!wanted.contains(it.key())) {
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
  for (int i = 0; i < n; ++i) {
    const auto it = live_.constFind(rows_[i].key);
    if (it == live_.cend() || !it->widget) continue;
    it->widget->setGeometry(0, tops_[static_cast<size_t>(i)] - off, width, cachedHeight(i, width));
    it->widget->show();
  }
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
