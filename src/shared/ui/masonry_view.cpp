#include "shared/ui/masonry_view.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>

namespace hv {

QList<MasonryControl> MasonryDelegate::controls(const QModelIndex&, const QSize&) const { return {}; }

QString MasonryDelegate::accessibleText(const QModelIndex& index) const {
  return index.data(Qt::DisplayRole).toString();
}

MasonryView::MasonryView(int columnWidth, QWidget* parent) : QWidget(parent), columnWidth_(std::max(1, columnWidth)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setProperty("hvOwnFocus", true);  // the current card carries the ring
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::List));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

MasonryView::~MasonryView() = default;

int MasonryView::columnCount(int width, int columnWidth) { return std::max(1, width / std::max(1, columnWidth)); }

QList<QList<int>> MasonryView::columnsOf(int count, int columns) {
  columns = std::max(1, columns);
  QList<QList<int>> out(columns);
  for (int i = 0; i < count; ++i) out[i % columns] << i;
  return out;
}

void MasonryView::setModel(QAbstractItemModel* model) {
  for (const auto& c : modelConnections_) disconnect(c);
  modelConnections_.clear();
  model_ = model;
  if (model_) {
    const auto changed = [this] { invalidate(); };
    modelConnections_ << connect(model_, &QAbstractItemModel::modelReset, this, changed)
                      << connect(model_, &QAbstractItemModel::rowsInserted, this, changed)
                      << connect(model_, &QAbstractItemModel::rowsRemoved, this, changed)
                      << connect(model_, &QAbstractItemModel::rowsMoved, this, changed)
                      << connect(model_, &QAbstractItemModel::dataChanged, this, changed)
                      << connect(model_, &QAbstractItemModel::layoutChanged, this, changed);
  }
  invalidate();
}

void MasonryView::setDelegate(std::unique_ptr<MasonryDelegate> delegate) {
  delegate_ = std::move(delegate);
  invalidate();
}

void MasonryView::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  update();
}

void MasonryView::bindKey(int key, int controlId) { keyBindings_ << std::pair{key, controlId}; }

void MasonryView::setDragPayload(std::function<QMimeData*(int)> payload, std::function<QPixmap(int)> picture) {
  dragPayload_ = std::move(payload);
  dragPicture_ = std::move(picture);
}

int MasonryView::rowCount() const { return model_ ? model_->rowCount() : 0; }

void MasonryView::invalidate() {
  for (Layout& l : layouts_) l = Layout{};
  const int rows = rowCount();
  if (current_ >= rows) current_ = rows - 1;
  hoveredRow_ = pressedRow_ = -1;
  hoveredControl_ = pressedControl_ = 0;
  columns_ = columnsFor(width());
  updateGeometry();
  update();
  announcePaintedItems(this);
}

const MasonryView::Layout& MasonryView::layoutFor(int width) const {
  for (const Layout& l : layouts_)
    if (l.width == width) return l;
  Layout& l = layouts_[nextSlot_];
  nextSlot_ = (nextSlot_ + 1) % 2;
  l = Layout{};
  l.width = width;
  l.columns = columnsFor(width);
  const int rows = rowCount();
  const int cardWidth = std::max(1, (width - kGap * (l.columns - 1)) / l.columns);
  QList<int> heights(l.columns, 0);
  l.rects.reserve(rows);
  l.columnRows = QList<QList<int>>(l.columns);
  for (int i = 0; i < rows; ++i) {
    const int column = i % l.columns;
    const int h = delegate_ ? std::max(1, delegate_->cardHeight(model_->index(i, 0), cardWidth)) : 40;
    l.rects << QRect(column * (cardWidth + kGap), heights[column], cardWidth, h);
    l.columnRows[column] << i;
    heights[column] += h + kGap;
  }
  l.height = rows == 0 ? 0 : *std::max_element(heights.begin(), heights.end()) - kGap;
  return l;
}

int MasonryView::heightForWidth(int width) const { return layoutFor(width).height; }

int MasonryView::columnsFor(int width) const {
  return columnRule_ ? std::max(1, columnRule_(width)) : columnCount(width, columnWidth_);
}

void MasonryView::setColumnRule(std::function<int(int)> rule) {
  columnRule_ = std::move(rule);
  invalidate();
}

QSize MasonryView::sizeHint() const { return {columnWidth_, heightForWidth(std::max(width(), columnWidth_))}; }

QSize MasonryView::minimumSizeHint() const { return {0, 0}; }

QRect MasonryView::cardRect(int row) const {
  const Layout& l = currentLayout();
  return row >= 0 && row < l.rects.size() ? l.rects[row] : QRect();
}

QRect MasonryView::controlRect(int row, int controlId) const {
  const QRect card = cardRect(row);
  if (card.isEmpty() || !delegate_) return {};
  for (const MasonryControl& c : delegate_->controls(model_->index(row, 0), card.size()))
    if (c.id == controlId) return c.rect.translated(card.topLeft());
  return {};
}

std::pair<int, int> MasonryView::hitTest(const QPoint& point) const {
  const Layout& l = currentLayout();
  for (const QList<int>& column : l.columnRows) {
    if (column.isEmpty()) continue;
    const QRect first = l.rects[column.first()];
    if (point.x() < first.left() || point.x() > first.right()) continue;
    auto it = std::lower_bound(column.begin(), column.end(), point.y(),
                               [&](int row, int y) { return l.rects[row].bottom() < y; });
    if (it == column.end() || !l.rects[*it].contains(point)) return {-1, 0};
    const int row = *it;
    if (delegate_) {
      const QRect card = l.rects[row];
      for (const MasonryControl& c : delegate_->controls(model_->index(row, 0), card.size()))
        if (c.rect.translated(card.topLeft()).contains(point)) return {row, c.id};
    }
    return {row, 0};
  }
  return {-1, 0};
}

void MasonryView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  columns_ = currentLayout().columns;
}

void MasonryView::paintEvent(QPaintEvent* event) {
  lastPainted_ = 0;
  if (!delegate_ || !model_) return;
  const Layout& l = currentLayout();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect visible = event->rect();
  for (const QList<int>& column : l.columnRows) {
    // Cards of a column are ordered top to bottom: start at the first in view.
    auto first = std::lower_bound(column.begin(), column.end(), visible.top(),
                                  [&](int row, int y) { return l.rects[row].bottom() < y; });
    for (auto it = first; it != column.end(); ++it) {
      const int row = *it;
      const QRect r = l.rects[row];
      if (r.top() > visible.bottom()) break;
      if (!r.intersects(visible)) continue;
      MasonryCardState state;
      state.hovered = row == hoveredRow_;
      state.pressed = row == pressedRow_;
      state.dragging = row == dragging_;
      state.hoveredControl = row == hoveredRow_ ? hoveredControl_ : 0;
      state.isDark = isDark_;
      p.save();
      if (state.dragging) p.setOpacity(0.4);
      delegate_->paintCard(p, r, model_->index(row, 0), state);
      p.restore();
      ++lastPainted_;
      if (row == current_ && keyboardFocus_ && hasFocus()) {
        const FocusRingLook ring = focusRingFor(this);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), ring.radius, ring.radius);
        p.setPen(QPen(ring.color, ring.width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
      }
    }
  }
}

bool MasonryView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && delegate_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto [row, control] = hitTest(help->pos());
    if (row >= 0 && control != 0) {
      const QRect card = cardRect(row);
      for (const MasonryControl& c : delegate_->controls(model_->index(row, 0), card.size())) {
        if (c.id == control) {
          QToolTip::showText(help->globalPos(), c.tooltip, this, c.rect.translated(card.topLeft()));
          return true;
        }
      }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

void MasonryView::mousePressEvent(QMouseEvent* event) {
  keyboardFocus_ = false;
  if (event->button() == Qt::LeftButton) {
    std::tie(pressedRow_, pressedControl_) = hitTest(event->position().toPoint());
    pressPos_ = event->position().toPoint();
    update();
  }
  QWidget::mousePressEvent(event);
}

void MasonryView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if ((event->buttons() & Qt::LeftButton) && pressedRow_ >= 0 && pressedControl_ == 0 && dragPayload_ &&
      (at - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    const int row = pressedRow_;
    pressedRow_ = -1;
    startDrag(row);
    return;
  }
  const auto [row, control] = hitTest(at);
  if (row != hoveredRow_ || control != hoveredControl_) {
    hoveredRow_ = row;
    hoveredControl_ = control;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void MasonryView::mouseReleaseEvent(QMouseEvent* event) {
  const auto [row, control] = hitTest(event->position().toPoint());
  const bool same = event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_ && control == pressedControl_;
  pressedRow_ = -1;
  pressedControl_ = 0;
  update();
  if (same) {
    current_ = row;
    if (control != 0)
      emit controlTriggered(row, control);
    else
      emit activated(row);
  }
  QWidget::mouseReleaseEvent(event);
}

void MasonryView::leaveEvent(QEvent* event) {
  hoveredRow_ = -1;
  hoveredControl_ = 0;
  update();
  QWidget::leaveEvent(event);
}

void MasonryView::startDrag(int row) {
  QMimeData* data = dragPayload_(row);
  if (!data) return;
  QPointer<MasonryView> self(this);
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  QPixmap picture = dragPicture_ ? dragPicture_(row) : grab(cardRect(row));
  if (!picture.isNull()) {
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / (2 * picture.devicePixelRatio()), picture.height() / 2));
  }
  dragging_ = row;
  update();
  drag->exec(Qt::CopyAction);
  if (!self) return;
  dragging_ = -1;
  update();
}

void MasonryView::setCurrentRow(int row) {
  const int rows = rowCount();
  if (rows == 0) return;
  current_ = std::clamp(row, 0, rows - 1);
  // The view does not scroll itself: the scroll area around it brings the card into view.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
    const QRect card = cardRect(current_);
    const QPoint centre = mapTo(area->widget(), card.center());
    area->ensureVisible(centre.x(), centre.y(), card.width() / 2 + 8, card.height() / 2 + 8);
    break;
  }
  announceCurrent();
  update();
}

void MasonryView::keyPressEvent(QKeyEvent* event) {
  const int rows = rowCount();
  if (rows == 0) return QWidget::keyPressEvent(event);
  keyboardFocus_ = true;
  const int at = std::max(0, current_);
  const int columns = currentLayout().columns;
  for (const auto& [key, control] : keyBindings_) {
    if (event->key() == key && event->modifiers() == Qt::NoModifier) {
      if (current_ >= 0) emit controlTriggered(current_, control);
      return;
    }
  }
  switch (event->key()) {
    case Qt::Key_Right:
      setCurrentRow(at + 1);
      return;
    case Qt::Key_Left:
      setCurrentRow(at - 1);
      return;
    case Qt::Key_Down:
      setCurrentRow(at + columns < rows ? at + columns : at);
      return;
    case Qt::Key_Up:
      setCurrentRow(at - columns >= 0 ? at - columns : at);
      return;
    case Qt::Key_Home:
      setCurrentRow(0);
      return;
    case Qt::Key_End:
      setCurrentRow(rows - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current_ >= 0) emit activated(current_);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void MasonryView::focusInEvent(QFocusEvent* event) {
  keyboardFocus_ = event->reason() != Qt::MouseFocusReason;
  if (current_ < 0 && rowCount() > 0) current_ = 0;
  announceCurrent();
  update();
  QWidget::focusInEvent(event);
}

void MasonryView::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void MasonryView::announceCurrent() {
  if (current_ < 0 || current_ >= rowCount() || !delegate_) return;
  // Screen readers hear the current card through the list's description.
  setAccessibleDescription(delegate_->accessibleText(model_->index(current_, 0)));
  announcePaintedItems(this, current_);
}

PaintedItem MasonryView::accessibleItem(int index) const {
  PaintedItem item;
  if (index < 0 || index >= rowCount() || !delegate_) return item;
  const QModelIndex at = model_->index(index, 0);
  item.name = delegate_->accessibleText(at);
  item.rect = cardRect(index);
  item.current = index == current_;
  item.actions << tr("Open");
  for (const MasonryControl& c : delegate_->controls(at, item.rect.size()))
    if (!c.tooltip.isEmpty()) item.actions << c.tooltip;
  return item;
}

void MasonryView::doAccessibleItemAction(int index, const QString& action) {
  if (index < 0 || index >= rowCount() || !delegate_) return;
  if (action == tr("Open")) {
    emit activated(index);
    return;
  }
  const QModelIndex at = model_->index(index, 0);
  for (const MasonryControl& c : delegate_->controls(at, cardRect(index).size())) {
    if (c.tooltip == action) {
      emit controlTriggered(index, c.id);
      return;
    }
  }
}

}  // namespace hv
