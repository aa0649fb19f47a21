#include "autopilot/ui/milestone_list_view.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace hv {

namespace {

constexpr int kListRowPad = 10;
constexpr int kListBadge = 22;
constexpr int kListIcon = 13;
constexpr int kListLineHeight = 26;
constexpr int kListPillHeight = 28;
constexpr int kListPillGap = 6;
constexpr int kListPillMaxText = 220;
constexpr int kListRadius = 8;

/// The title in at most two lines at `width`, the second cut with an ellipsis.
QStringList listTwoLines(const QString& text, const QFont& font, int width) {
  QStringList out;
  if (width <= 0) return {QString()};
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (out.size() == 1) {
      out << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      break;
    }
    out << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (out.isEmpty()) out << QString();
  return out;
}

}  // namespace

void paintSpineStatusIcon(QPainter& p, SpineStatusIcon icon, const QRectF& at, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = at.adjusted(1, 1, -1, -1);
  const QPointF c = r.center();
  const double s = r.width();
  p.setPen(QPen(color, 1.4));
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case SpineStatusIcon::completed: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(r);
      QPainterPath tick;
      tick.moveTo(c.x() - s * 0.24, c.y());
      tick.lineTo(c.x() - s * 0.06, c.y() + s * 0.18);
      tick.lineTo(c.x() + s * 0.26, c.y() - s * 0.16);
      p.setPen(QPen(color.lightness() > 140 ? QColor(18, 20, 24) : QColor(Qt::white), 1.6, Qt::SolidLine, Qt::RoundCap,
                    Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(tick);
      break;
    }
    case SpineStatusIcon::inProgress: {
      p.drawEllipse(r);
      QPolygonF play{QPointF(c.x() - s * 0.14, c.y() - s * 0.2), QPointF(c.x() - s * 0.14, c.y() + s * 0.2),
                     QPointF(c.x() + s * 0.22, c.y())};
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawPolygon(play);
      break;
    }
    case SpineStatusIcon::overdue:
      p.drawEllipse(r);
      p.drawLine(QPointF(c.x(), c.y() - s * 0.24), QPointF(c.x(), c.y() + s * 0.04));
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QPointF(c.x(), c.y() + s * 0.2), 0.9, 0.9);
      break;
    case SpineStatusIcon::open:
      p.drawEllipse(r);
      break;
  }
  p.restore();
}

MilestoneListView::MilestoneListView(Form form, bool isDark, QWidget* parent)
    : QWidget(parent), form_(form), isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::List));
  setAccessibleName(form == Form::strip || form == Form::chips ? tr("Milestones, one chip each") : tr("Milestones"));
  if (form_ == Form::rows) {
    setFixedWidth(kSpineListWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  } else if (across()) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
}

void MilestoneListView::setItems(QList<Item> items, int selected) {
  const bool sameItems = items == items_;
  if (sameItems && selected == selected_) return;
  items_ = std::move(items);
  selected_ = form_ == Form::lines ? -1 : selected;
  if (form_ != Form::lines && selected_ >= 0) current_ = selected_;
  current_ = std::clamp(current_, 0, std::max(0, int(items_.size()) - 1));
  if (!sameItems) {
    laidOutWidth_ = -1;
    relayout();
    announcePaintedItems(this);
  }
  update();
}

void MilestoneListView::setInteractive(bool interactive) {
  interactive_ = interactive;
  setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QFont MilestoneListView::titleFont(bool strong) const {
  QFont f = font();
  f.setWeight(strong ? QFont::DemiBold : QFont::Normal);
  return f;
}

QFont MilestoneListView::smallFont() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.88);
  return f;
}

void MilestoneListView::relayout() {
  const int width = form_ == Form::rows ? kSpineListWidth : this->width();
  if (width == laidOutWidth_ && layouts_.size() == items_.size()) return;
  laidOutWidth_ = width;
  layouts_.clear();
  layouts_.reserve(items_.size());
  const QFontMetrics small(smallFont());
  int y = 0;
  int x = 0;
  switch (form_) {
    case Form::rows: {
      // The selected title is semi-bold: the wider face lays out every row, so a row keeps
      // its height whichever is selected.
      const QFont strong = titleFont(true);
      const QFontMetrics tm(strong);
      const int textWidth = width - kListRowPad - kListBadge - 10 - kListIcon - 2 * kListRowPad;
      for (const Item& item : items_) {
        Layout l;
        l.titleLines = listTwoLines(item.title, strong, textWidth);
        l.meta = small.elidedText(item.meta, Qt::ElideRight, textWidth);
        const int h =
            std::max(kListBadge, int(l.titleLines.size()) * tm.height() + 2 + small.height()) + 2 * kListRowPad;
        l.rect = QRect(0, y, width, h);
        y += h;
        layouts_.push_back(std::move(l));
      }
      contentHeight_ = y;
      contentWidth_ = width;
      break;
    }
    case Form::lines:
      for (qsizetype i = 0; i < items_.size(); ++i) {
        layouts_.push_back({QRect(0, y, width, kListLineHeight), {}, {}});
        y += kListLineHeight;
      }
      contentHeight_ = y;
      contentWidth_ = width;
      break;
    case Form::strip:
    case Form::chips: {
      const QFontMetrics fm(form_ == Form::chips ? titleFont(true) : font());
      x = 2;
      for (const Item& item : items_) {
        Layout l;
        l.meta = fm.elidedText(item.badge + item.title, Qt::ElideRight, kListPillMaxText);
        const int w = 10 + kListIcon + 6 + fm.horizontalAdvance(l.meta) + 12;
        l.rect = QRect(x, 2, w, kListPillHeight);
        x += w + kListPillGap;
        layouts_.push_back(std::move(l));
      }
      contentWidth_ = std::max(0, x - kListPillGap + 2);
      contentHeight_ = kListPillHeight + 4;
      break;
    }
  }
  if (across()) {
    setFixedSize(std::max(contentWidth_, 1), contentHeight_);
  } else {
    setFixedHeight(std::max(contentHeight_, 1));
  }
}

QSize MilestoneListView::sizeHint() const {
  return {form_ == Form::rows ? kSpineListWidth : std::max(contentWidth_, 200), std::max(contentHeight_, 1)};
}

QSize MilestoneListView::minimumSizeHint() const {
  return {form_ == Form::lines ? 0 : sizeHint().width(), std::max(contentHeight_, 1)};
}

QRect MilestoneListView::itemRect(int index) const {
  return index >= 0 && index < layouts_.size() ? layouts_[index].rect : QRect();
}

int MilestoneListView::indexAt(const QPoint& pos) const {
  if (across()) {
    for (qsizetype i = 0; i < layouts_.size(); ++i)
      if (layouts_[i].rect.contains(pos)) return int(i);
    return -1;
  }
  // Rows are stacked top to bottom: the first whose bottom is below the point.
  const auto it = std::upper_bound(layouts_.cbegin(), layouts_.cend(), pos.y(),
                                   [](int y, const Layout& l) { return y < l.rect.bottom() + 1; });
  if (it == layouts_.cend() || pos.y() < 0) return -1;
  return int(it - layouts_.cbegin());
}

void MilestoneListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (form_ == Form::lines) relayout();
}

void MilestoneListView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (form_ == Form::rows) {
    const QRectF box = QRectF(0, 0, width(), contentHeight_).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kListRadius, kListRadius);
    p.setClipPath(clip);
  }
  const QRect exposed = event->rect();
  int first = across() ? 0 : std::max(0, indexAt(QPoint(0, exposed.top())));
  for (int i = first; i < layouts_.size(); ++i) {
    const QRect& r = layouts_[i].rect;
    if (!across() && r.top() > exposed.bottom()) break;
    if (!r.intersects(exposed)) continue;
    p.save();
    if (i == dragging_) p.setOpacity(0.4);
    switch (form_) {
      case Form::rows:
        paintRow(p, i);
        break;
      case Form::lines:
        paintLine(p, i);
        break;
      case Form::strip:
        paintPill(p, i);
        break;
      case Form::chips:
        paintChip(p, i);
        break;
    }
    p.restore();
  }
  if (form_ == Form::rows) {
    p.setClipping(false);
    p.setPen(QPen(AppTheme::border(isDark_), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0, 0, width(), contentHeight_).adjusted(0.5, 0.5, -0.5, -0.5), kListRadius, kListRadius);
  }
  if (hasFocus() && showsFocusIndicator(this) && current_ >= 0 && current_ < layouts_.size()) {
    p.setClipping(false);
    p.setOpacity(1);
    p.setPen(QPen(AppTheme::canvasBlue(isDark_), 1.5));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(layouts_[current_].rect).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = across() ? ring.height() / 2 : 5;
    p.drawRoundedRect(ring, radius, radius);
  }
}

void MilestoneListView::paintRow(QPainter& p, int index) const {
  const Item& item = items_[index];
  const Layout& l = layouts_[index];
  const QRect& r = l.rect;
  const bool selected = index == selected_;
  const QColor blue = AppTheme::canvasBlue(isDark_);
  if (selected) {
    p.fillRect(r, withOpacity(blue, 0.10));
    p.fillRect(QRect(r.left(), r.top(), 2, r.height()), blue);
  }
  if (index < items_.size() - 1) {
    p.setPen(QPen(AppTheme::border(isDark_), 1));
    p.drawLine(QPointF(r.left(), r.bottom() + 0.5), QPointF(r.right() + 1, r.bottom() + 0.5));
  }
  // Order badge.
  const QRectF badge(r.left() + kListRowPad + 0.5, r.top() + kListRowPad + 0.5, kListBadge - 1, kListBadge - 1);
  p.setPen(QPen(AppTheme::border(isDark_), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(badge, 5, 5);
  p.setFont(smallFont());
  p.setPen(AppTheme::muted(isDark_));
  p.drawText(badge, Qt::AlignCenter, QFontMetrics(smallFont()).elidedText(item.badge, Qt::ElideRight, kListBadge - 2));
  // Title and subtitle.
  const int textLeft = r.left() + kListRowPad + kListBadge + 10;
  const int textWidth = r.width() - (textLeft - r.left()) - kListIcon - 2 * kListRowPad;
  const QFont tf = titleFont(selected);
  const QFontMetrics tm(tf);
  p.setFont(tf);
  p.setPen(selected ? AppTheme::onBg(isDark_) : AppTheme::muted(isDark_));
  int y = r.top() + kListRowPad;
  for (const QString& line : l.titleLines) {
    p.drawText(QRect(textLeft, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += tm.height();
  }
  p.setFont(smallFont());
  p.setPen(AppTheme::muted(isDark_));
  const QFontMetrics sm(smallFont());
  p.drawText(QRect(textLeft, y + 2, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, l.meta);
  paintSpineStatusIcon(p, spineStatusIcon(item.status),
                       QRectF(r.right() - kListRowPad - kListIcon + 1,
                              r.top() + kListRowPad + (tm.height() - kListIcon) / 2.0, kListIcon, kListIcon),
                       AppTheme::canvasTone(spineStatusTone(item.status), isDark_));
}

void MilestoneListView::paintLine(QPainter& p, int index) const {
  const Item& item = items_[index];
  const QRect& r = layouts_[index].rect;
  paintSpineStatusIcon(p, spineStatusIcon(item.status),
                       QRectF(r.left() + 2, r.center().y() - kListIcon / 2.0, kListIcon, kListIcon),
                       AppTheme::canvasTone(spineStatusTone(item.status), isDark_));
  const QFontMetrics sm(smallFont());
  // A little slack: the advance is rounded, and the status should not be cut for it.
  const int statusWidth = std::min(sm.horizontalAdvance(item.meta) + 4, r.width() / 3);
  p.setFont(smallFont());
  p.setPen(AppTheme::muted(isDark_));
  p.drawText(QRect(r.right() - statusWidth - 4, r.top(), statusWidth + 4, r.height()),
             Qt::AlignRight | Qt::AlignVCenter, sm.elidedText(item.meta, Qt::ElideRight, statusWidth));
  const int left = r.left() + 2 + kListIcon + 8;
  const int width = std::max(0, r.right() - statusWidth - 14 - left);
  p.setFont(font());
  p.setPen(item.current ? AppTheme::onBg(isDark_) : AppTheme::muted(isDark_));
  p.drawText(QRect(left, r.top(), width, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
             fontMetrics().elidedText(item.title, Qt::ElideRight, width));
}

void MilestoneListView::paintPill(QPainter& p, int index) const {
  const Item& item = items_[index];
  const Layout& l = layouts_[index];
  const QRectF r = QRectF(l.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool selected = index == selected_;
  const QColor blue = AppTheme::canvasBlue(isDark_);
  p.setPen(QPen(selected ? blue : AppTheme::border(isDark_), 1));
  p.setBrush(selected ? withOpacity(blue, 0.12) : QColor(Qt::transparent));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  paintSpineStatusIcon(p, spineStatusIcon(item.status),
                       QRectF(l.rect.left() + 10, l.rect.center().y() - kListIcon / 2.0 + 0.5, kListIcon, kListIcon),
                       AppTheme::canvasTone(spineStatusTone(item.status), isDark_));
  p.setFont(font());
  p.setPen(selected ? AppTheme::onBg(isDark_) : AppTheme::muted(isDark_));
  p.drawText(QRect(l.rect.left() + 10 + kListIcon + 6, l.rect.top(), l.rect.width() - kListIcon - 28, l.rect.height()),
             Qt::AlignLeft | Qt::AlignVCenter, l.meta);
}

void MilestoneListView::paintChip(QPainter& p, int index) const {
  // The board tab's chip: a filled background only when selected; the marker tells
  // completed (a check), current (a dot) and the others (a ring) apart.
  const Item& item = items_[index];
  const Layout& l = layouts_[index];
  const bool selected = index == selected_;
  const bool completed = item.status == QLatin1String("completed");
  const QRectF r = QRectF(l.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::cardHover(isDark_));
    p.drawRoundedRect(r, 6, 6);
  }
  const QRectF mark(l.rect.left() + 10, l.rect.center().y() - kListIcon / 2.0 + 0.5, kListIcon, kListIcon);
  if (completed) {
    paintSpineStatusIcon(p, SpineStatusIcon::completed, mark, AppTheme::canvasGreen(isDark_));
  } else if (item.current) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::canvasBlue(isDark_));
    p.drawEllipse(mark.center(), 3.5, 3.5);
  } else {
    p.setPen(QPen(AppTheme::muted(isDark_), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
  }
  p.setFont(titleFont(selected));
  p.setPen(selected ? AppTheme::onBg(isDark_) : completed ? AppTheme::canvasGreen(isDark_) : AppTheme::muted(isDark_));
  p.drawText(QRect(l.rect.left() + 10 + kListIcon + 6, l.rect.top(), l.rect.width() - kListIcon - 28, l.rect.height()),
             Qt::AlignLeft | Qt::AlignVCenter, l.meta);
}

void MilestoneListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = interactive_ ? indexAt(event->position().toPoint()) : -1;
  pressPos_ = event->position().toPoint();
}

void MilestoneListView::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ < 0 || form_ == Form::lines || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  const int index = pressed_;
  pressed_ = -1;
  startDrag(index);
}

void MilestoneListView::mouseReleaseEvent(QMouseEvent* event) {
  const int index = pressed_;
  pressed_ = -1;
  if (event->button() != Qt::LeftButton || index < 0) return;
  if (indexAt(event->position().toPoint()) != index) return;
  current_ = index;
  emit activated(index);
}

QMimeData* MilestoneListView::dragData(int index) const {
  if (index < 0 || index >= items_.size()) return nullptr;
  // Only the app-private type: a drop elsewhere on the desktop receives nothing.
  auto* data = new QMimeData;
  setContextRefPayload(*data, items_[index].ref);
  return data;
}

QPixmap MilestoneListView::dragPicture(int index) const {
  const QRect r = itemRect(index);
  if (r.isEmpty()) return {};
  const qreal dpr = devicePixelRatioF();
  const int shadow = 6;
  QPixmap pix(QSize(r.width() + 2 * shadow, r.height() + 2 * shadow) * dpr);
  pix.setDevicePixelRatio(dpr);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card(shadow, shadow, r.width(), r.height());
  // A raised card: a soft shadow under a rounded card with the title.
  for (int i = 4; i > 0; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 14));
    p.drawRoundedRect(card.adjusted(-i / 2.0, -i / 4.0 + 1, i / 2.0, i / 2.0 + 1), kListRadius + i / 2.0,
                      kListRadius + i / 2.0);
  }
  p.setBrush(AppTheme::cardBg(isDark_));
  p.setPen(QPen(AppTheme::border(isDark_), 1));
  p.drawRoundedRect(card, kListRadius, kListRadius);
  p.setFont(titleFont(true));
  p.setPen(AppTheme::onBg(isDark_));
  const QFontMetrics fm(titleFont(true));
  p.drawText(card.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter,
             fm.elidedText(items_[index].title, Qt::ElideRight, int(card.width()) - 24));
  return pix;
}

void MilestoneListView::startDrag(int index) {
  QMimeData* data = dragData(index);
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(dragPicture(index));
  // The picture keeps the point at which the row was grabbed under the pointer.
  drag->setHotSpot(pressPos_ - itemRect(index).topLeft() + QPoint(6, 6));
  dragging_ = index;
  update(itemRect(index));
  drag->exec(Qt::CopyAction);
  dragging_ = -1;
  update();
}

void MilestoneListView::moveCurrent(int index) {
  if (items_.isEmpty()) return;
  index = std::clamp(index, 0, int(items_.size()) - 1);
  if (form_ == Form::lines) {
    current_ = index;
    update();
  } else {
    current_ = index;
    emit activated(index);
  }
  announcePaintedItems(this, current_);
  emit currentMoved(itemRect(current_));
}

void MilestoneListView::keyPressEvent(QKeyEvent* event) {
  if (!interactive_ || items_.isEmpty()) return QWidget::keyPressEvent(event);
  const bool across = this->across();
  switch (event->key()) {
    case Qt::Key_Up:
      if (across) break;
      moveCurrent(current_ - 1);
      return;
    case Qt::Key_Down:
      if (across) break;
      moveCurrent(current_ + 1);
      return;
    case Qt::Key_Left:
      if (!across) break;
      moveCurrent(current_ - 1);
      return;
    case Qt::Key_Right:
      if (!across) break;
      moveCurrent(current_ + 1);
      return;
    case Qt::Key_Home:
      moveCurrent(0);
      return;
    case Qt::Key_End:
      moveCurrent(int(items_.size()) - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      emit activated(current_);
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void MilestoneListView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (form_ != Form::lines && selected_ >= 0) current_ = selected_;
  emit currentMoved(itemRect(current_));
  announcePaintedItems(this, current_);
  update();
}

void MilestoneListView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

PaintedItem MilestoneListView::accessibleItem(int index) const {
  PaintedItem out;
  if (index < 0 || index >= items_.size()) return out;
  const Item& item = items_[index];
  out.name = across() ? item.badge + item.title : item.title;
  out.description = form_ == Form::rows ? item.meta + QStringLiteral(" · ") + item.status : item.status;
  out.rect = itemRect(index);
  out.role = QAccessible::ListItem;
  out.current = index == current_;
  if (form_ != Form::lines || interactive_)
    out.actions = {form_ == Form::lines ? QStringLiteral("Open the spine") : QStringLiteral("Select")};
  return out;
}

void MilestoneListView::doAccessibleItemAction(int index, const QString&) {
  if (!interactive_ || index < 0 || index >= items_.size()) return;
  current_ = index;
  emit activated(index);
}

}  // namespace hv
