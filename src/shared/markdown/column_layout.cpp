#include "shared/markdown/column_layout.h"

#include <QLayoutItem>
#include <QWidget>

#include <algorithm>

namespace hv::md {

QSize layoutHint(const QWidget* w) {
  const QMargins m = w->contentsMargins();
  const QSize margins(m.left() + m.right(), m.top() + m.bottom());
  return w->layout() ? w->layout()->sizeHint() + margins : margins;
}

ColumnLayout::ColumnLayout(QWidget* parent) : QLayout(parent) {}

ColumnLayout::~ColumnLayout() {
  // The items only (a widget's item leaves the widget to its parent), without asking the
  // parent for a new layout on the way out.
  qDeleteAll(items_);
  items_.clear();
}

void ColumnLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

void ColumnLayout::insertWidget(int index, QWidget* widget) {
  addChildWidget(widget);
  auto* item = new QWidgetItem(widget);
  if (index < 0 || index > items_.size())
    items_.append(item);
  else
    items_.insert(index, item);
  invalidate();
}

QLayoutItem* ColumnLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* ColumnLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

int ColumnLayout::count() const { return int(items_.size()); }

void ColumnLayout::invalidate() {
  heights_.clear();
  hint_ = minimum_ = QSize();
  QLayout::invalidate();
}

// Widgets are asked directly: a layout item answers its bounds from a cache that asks the
// widget's size hint first, the very measuring this layout leaves until after the height.

int ColumnLayout::itemMinimumWidth(QLayoutItem* item) {
  QWidget* w = item->widget();
  if (!w) return item->minimumSize().width();
  if (w->minimumWidth() > 0) return w->minimumWidth();
  const QSizePolicy::Policy p = w->sizePolicy().horizontalPolicy();
  if (p == QSizePolicy::Ignored) return 0;
  return (p & QSizePolicy::ShrinkFlag) ? w->minimumSizeHint().width() : w->sizeHint().width();
}

int ColumnLayout::itemWidth(QLayoutItem* item, int width) {
  QWidget* w = item->widget();
  if (!w) return width;
  // Never narrower than it can be laid out (it then runs past the right edge, cut off).
  return std::max(std::min(width, w->maximumWidth()), itemMinimumWidth(item));
}

std::vector<std::pair<QWidget*, int>> ColumnLayout::widgetWidths(int width) const {
  const QMargins m = contentsMargins();
  const int content = std::max(0, width - m.left() - m.right());
  std::vector<std::pair<QWidget*, int>> out;
  out.reserve(size_t(items_.size()));
  for (QLayoutItem* item : items_)
    if (QWidget* w = item->widget(); w && !item->isEmpty()) out.emplace_back(w, itemWidth(item, content));
  return out;
}

int ColumnLayout::itemHeight(QLayoutItem* item, int width) {
  QWidget* w = item->widget();
  if (!w) return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
  const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
  return std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
}

int ColumnLayout::contentHeight(int width) const {
  for (const auto& [w, h] : heights_)
    if (w == width) return h;
  const int gap = std::max(0, spacing());
  int total = 0;
  bool any = false;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    total += itemHeight(item, itemWidth(item, width)) + (any ? gap : 0);
    any = true;
  }
  // A few widths are asked in turn (the column's, a scroll bar's less).
  if (heights_.size() >= 4) heights_.erase(heights_.begin());
  heights_.push_back({width, total});
  return total;
}

bool ColumnLayout::hasHeightForWidth() const {
  return std::any_of(items_.cbegin(), items_.cend(),
                     [](QLayoutItem* item) { return !item->isEmpty() && item->hasHeightForWidth(); });
}

int ColumnLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return contentHeight(std::max(0, width - m.left() - m.right())) + m.top() + m.bottom();
}

QSize ColumnLayout::sizeHint() const {
  if (hint_.isValid()) return hint_;
  const QMargins m = contentsMargins();
  const int gap = std::max(0, spacing());
  int width = 0;
  int height = 0;
  bool any = false;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize hint = item->widget() ? item->widget()->sizeHint() : item->sizeHint();
    if (QWidget* w = item->widget()) hint = hint.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    width = std::max(width, hint.width());
    height += hint.height() + (any ? gap : 0);
    any = true;
  }
  hint_ = {width + m.left() + m.right(), height + m.top() + m.bottom()};
  return hint_;
}

QSize ColumnLayout::minimumSize() const {
  if (minimum_.isValid()) return minimum_;
  // Heights come by width; the least width is the widest block's least.
  const QMargins m = contentsMargins();
  int width = 0;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) width = std::max(width, itemMinimumWidth(item));
  minimum_ = {width + m.left() + m.right(), m.top() + m.bottom()};
  return minimum_;
}

Qt::Orientations ColumnLayout::expandingDirections() const {
  Qt::Orientations out;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) out |= item->expandingDirections();
  return out;
}

void ColumnLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = contentsRect();
  const int gap = std::max(0, spacing());
  int y = area.top();
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int w = itemWidth(item, area.width());
    const int h = itemHeight(item, w);
    const QRect r(area.left(), y, w, h);
    if (QWidget* widget = item->widget())
      widget->setGeometry(r);
    else
      item->setGeometry(r);
    y += h + gap;
  }
}

}  // namespace hv::md
