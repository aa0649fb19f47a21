#include "chat_history/ui/chat_history_delegate.h"

#include "chat_history/ui/chat_history_list_model.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace hv {

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 10;
constexpr int kLineGap = 4;  // between the title and the time line
constexpr int kTimeGap = 8;  // between the relative time and the clock label
constexpr int kIconSize = 18;
constexpr int kButtonSize = 32;  // the delete button's hit area around its icon
constexpr double kTimeSize = 12;

struct RowLook {
  QFont titleFont;
  QColor titleColor;
  QFont timeFont;
  QColor timeColor;
  QColor divider;
  QColor danger;
  QColor hover;
};

RowLook lookFor(const QWidget* widget) {
  const ThemeData& theme = AppTheme::themeFor(widget);
  const TextStyle& title = theme.textTheme[TextRole::TitleLarge];
  const TextStyle& small = theme.textTheme[TextRole::BodySmall];
  const QColor timeColor = small.color.value_or(theme.colorScheme.onSurfaceVariant);
  return RowLook{
      .titleFont = title.font(widget ? widget->font() : QFont()),
      .titleColor = title.color.value_or(theme.colorScheme.onSurface),
      .timeFont = small.merged(TextStyle{.size = kTimeSize}).font(widget ? widget->font() : QFont()),
      .timeColor = timeColor,
      .divider = theme.dividerColor,
      .danger = theme.colorScheme.error,
      .hover = theme.hoverOverlay,
  };
}

}  // namespace

void paintDeleteIcon(QPainter& painter, const QRectF& box, const QColor& color) {
  // A bin on a 24-unit grid: lid with handle, body narrowing to the foot, two slats.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
  painter.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(15, 6.5)}));
  QPainterPath body;
  body.moveTo(6, 6.5);
  body.lineTo(7.2, 19);
  body.quadTo(7.4, 20.5, 9, 20.5);
  body.lineTo(15, 20.5);
  body.quadTo(16.6, 20.5, 16.8, 19);
  body.lineTo(18, 6.5);
  painter.drawPath(body);
  painter.drawLine(QPointF(10.3, 10), QPointF(10.3, 17));
  painter.drawLine(QPointF(13.7, 10), QPointF(13.7, 17));
  painter.restore();
}

QRect ChatHistoryDelegate::deleteButtonRect(const QRect& rowRect) {
  return QRect(rowRect.right() - kPadX - kButtonSize + 1, rowRect.center().y() - kButtonSize / 2, kButtonSize,
               kButtonSize);
}

QSize ChatHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const RowLook look = lookFor(option.widget);
  const int height =
      kPadY + QFontMetrics(look.titleFont).height() + kLineGap + QFontMetrics(look.timeFont).height() + kPadY + 1;
  return {option.rect.width() > 0 ? option.rect.width() : 320, std::max(height, kButtonSize + 2 * kPadY)};
}

void ChatHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const RowLook look = lookFor(option.widget);
  const QRect row = option.rect;
  painter->save();
  if (option.state & QStyle::State_MouseOver) painter->fillRect(row, look.hover);
  // The row the keyboard is on, while the list has focus: the theme's focus ring inside it.
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    const FocusRingLook& ring = focusRingFor(option.widget);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ring.color, ring.width));
    painter->setBrush(Qt::NoBrush);
    const double inset = ring.width / 2 + 1;
    painter->drawRoundedRect(QRectF(row).adjusted(inset, inset, -inset, -inset), 8, 8);
  }

  const QRect button = deleteButtonRect(row);
  const int textRight = deleteVisible_ ? button.left() - 8 : row.right() - kPadX;
  const QFontMetrics titleMetrics(look.titleFont);
  const QFontMetrics timeMetrics(look.timeFont);
  const int textWidth = std::max(0, textRight - (row.left() + kPadX));

  int y = row.top() + kPadY;
  painter->setFont(look.titleFont);
  painter->setPen(look.titleColor);
  QString text = index.data(Qt::DisplayRole).toString();
  if (!untitled_.isEmpty() && index.data(ChatHistoryListModel::TitleRole).toString().isEmpty()) text = untitled_;
  const QString title = titleMetrics.elidedText(text, Qt::ElideRight, textWidth);
  painter->drawText(QRect(row.left() + kPadX, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    title);
  y += titleMetrics.height() + kLineGap;

  painter->setFont(look.timeFont);
  painter->setPen(look.timeColor);
  const QString since = timeLine_ ? timeLine_(index) : index.data(ChatHistoryListModel::RelativeTimeRole).toString();
  const QString clock = timeLine_ ? QString() : index.data(ChatHistoryListModel::ClockRole).toString();
  int x = row.left() + kPadX;
  painter->drawText(QRect(x, y, textWidth, timeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, since);
  if (!clock.isEmpty()) {
    x += timeMetrics.horizontalAdvance(since) + kTimeGap;
    painter->drawText(QRect(x, y, std::max(0, textRight - x), timeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      timeMetrics.elidedText(clock, Qt::ElideRight, std::max(0, textRight - x)));
  }
  y += timeMetrics.height() + kPadY;

  // The hairline under the time line.
  QPen hairline(look.divider);
  hairline.setWidthF(0.5);
  painter->setPen(hairline);
  painter->drawLine(QPointF(row.left() + kPadX, row.bottom() + 0.5), QPointF(textRight, row.bottom() + 0.5));

  const QRectF icon(button.center().x() - kIconSize / 2.0 + 0.5, button.center().y() - kIconSize / 2.0 + 0.5, kIconSize,
                    kIconSize);
  if (deleteVisible_) paintDeleteIcon(*painter, icon, look.danger);
  painter->restore();
}

bool ChatHistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
  if (deleteVisible_ && deleteButtonRect(option.rect).contains(mouse->position().toPoint()))
    emit deleteClicked(index.data(ChatHistoryListModel::SessionIdRole).toString());
  else
    emit openClicked(index);
  return true;
}

}  // namespace hv
