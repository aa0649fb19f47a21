#include "notifications/ui/notification_list.h"

#include "notifications/ui/notification_look.h"
#include "theme/app_theme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace hv {

namespace {
constexpr int kPadH = 12;
constexpr int kPadV = 10;
constexpr int kDisc = 30;
constexpr int kClose = 26;
constexpr int kGap = 12;

struct RowFonts {
  QFont title, meta, action;
};

RowFonts rowFonts(const ThemeData& theme, const QFont& base) {
  RowFonts f;
  f.title = theme.textTheme[TextRole::BodyMedium].font(base);
  f.title.setWeight(QFont::DemiBold);
  f.meta = theme.textTheme[TextRole::BodySmall].font(base);
  f.action = theme.textTheme[TextRole::LabelMedium].font(base);
  return f;
}
}  // namespace

// ---- Model ----------------------------------------------------------------------------

void NotificationListModel::setItems(QList<AppNotification> items, QList<NotificationType> muted, QDateTime now) {
  beginResetModel();
  items_ = std::move(items);
  muted_ = std::move(muted);
  now_ = std::move(now);
  endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const AppNotification& n = items_.at(index.row());
  const bool muted = muted_.contains(n.type);
  switch (role) {
    case Qt::DisplayRole:
      return n.title;
    case MetaRole:
      return notificationMeta(n, muted, now_);
    case MutedRole:
      return muted;
    case Qt::AccessibleTextRole: {
      QString text = n.title + QStringLiteral(". ") + notificationMeta(n, muted, now_);
      if (n.action != NotificationAction::none) text += QStringLiteral(". ") + notificationActionLabel(n.action);
      return text;
    }
    case Qt::ToolTipRole:
      return n.title;
    default:
      return {};
  }
}

// ---- Delegate -------------------------------------------------------------------------

NotificationRowDelegate::NotificationRowDelegate(Callbacks callbacks, QObject* parent)
    : QStyledItemDelegate(parent), callbacks_(std::move(callbacks)) {}

QRect NotificationRowDelegate::closeRect(const QRect& rowRect) {
  return {rowRect.right() - kPadH - kClose + 1, rowRect.top() + kPadV - 4, kClose, kClose};
}

QString NotificationRowDelegate::closeTip(const AppNotification& n) {
  return n.isLive ? QStringLiteral("Hide for this session") : QStringLiteral("Dismiss");
}

QSize NotificationRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ThemeData& theme = AppTheme::themeFor(option.widget);
  const RowFonts fonts = rowFonts(theme, option.font);
  const auto* model = static_cast<const NotificationListModel*>(index.model());
  const AppNotification& n = model->item(index.row());
  int height = kPadV + QFontMetrics(fonts.title).height() + 2 + QFontMetrics(fonts.meta).height();
  if (n.action != NotificationAction::none) height += 4 + QFontMetrics(fonts.action).height();
  height += kPadV;
  return {option.rect.width(), std::max(height, kDisc + 2 * kPadV)};
}

void NotificationRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const ThemeData& theme = AppTheme::themeFor(option.widget);
  const bool dark = theme.isDark;
  const HvPalette& p = theme.palette;
  const RowFonts fonts = rowFonts(theme, option.font);
  const auto* model = static_cast<const NotificationListModel*>(index.model());
  const AppNotification& n = model->item(index.row());
  const QRect r = option.rect;

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (option.state.testFlag(QStyle::State_MouseOver)) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(p.cardHover);
    painter->drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 8, 8);
  }
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    painter->setPen(QPen(p.primary, 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(r).adjusted(4.5, 1.5, -4.5, -1.5), 8, 8);
  }

  const QColor color = notificationColor(n.type, dark);
  const QRectF disc(r.left() + kPadH, r.top() + kPadV, kDisc, kDisc);
  painter->setPen(Qt::NoPen);
  painter->setBrush(AppTheme::statusContainer(color, dark));
  painter->drawEllipse(disc);
  const QPixmap icon = glyphPixmap(notificationIcon(n.type), 16, color, painter->device()->devicePixelRatioF());
  painter->drawPixmap(QPointF(disc.center().x() - 8, disc.center().y() - 8), icon);

  const int textLeft = r.left() + kPadH + kDisc + kGap;
  const int textWidth = closeRect(r).left() - 6 - textLeft;
  int y = r.top() + kPadV;
  const QFontMetrics titleMetrics(fonts.title);
  painter->setFont(fonts.title);
  painter->setPen(p.onBg);
  painter->drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(n.title, Qt::ElideRight, textWidth));
  y += titleMetrics.height() + 2;
  const QFontMetrics metaMetrics(fonts.meta);
  painter->setFont(fonts.meta);
  painter->setPen(p.muted);
  painter->drawText(
      QRect(textLeft, y, textWidth, metaMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
      metaMetrics.elidedText(index.data(NotificationListModel::MetaRole).toString(), Qt::ElideRight, textWidth));
  y += metaMetrics.height();
  if (n.action != NotificationAction::none) {
    y += 4;
    const QFontMetrics actionMetrics(fonts.action);
    painter->setFont(fonts.action);
    painter->setPen(dark ? p.onPrimaryContainer : p.primary);
    painter->drawText(QRect(textLeft, y, textWidth, actionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      notificationActionLabel(n.action) + QStringLiteral(" →"));
  }

  const QRect cross = closeRect(r);
  const QPixmap closeIcon = glyphPixmap(GlyphIcon::Close, 16, p.faint, painter->device()->devicePixelRatioF());
  painter->drawPixmap(cross.center() - QPoint(8, 8) + QPoint(1, 1), closeIcon);
  painter->restore();
}

void NotificationRowDelegate::activate(const QModelIndex& index) const {
  const auto* model = static_cast<const NotificationListModel*>(index.model());
  const AppNotification n = model->item(index.row());
  if (n.action == NotificationAction::none) return;  // a row without an action ignores taps
  if (callbacks_.onTap) callbacks_.onTap(n);
}

void NotificationRowDelegate::dismiss(const QModelIndex& index) const {
  const auto* model = static_cast<const NotificationListModel*>(index.model());
  const QString id = model->item(index.row()).id;
  if (callbacks_.onDismiss) callbacks_.onDismiss(id);
}

bool NotificationRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  if (closeRect(option.rect).contains(mouse->position().toPoint())) {
    dismiss(index);
  } else {
    activate(index);
  }
  return true;
}

bool NotificationRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && closeRect(option.rect).contains(event->pos())) {
    const auto* model = static_cast<const NotificationListModel*>(index.model());
    QToolTip::showText(event->globalPos(), closeTip(model->item(index.row())), view);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- View -----------------------------------------------------------------------------

NotificationListView::NotificationListView(NotificationRowDelegate* delegate, QWidget* parent)
    : QListView(parent), delegate_(delegate) {
  setItemDelegate(delegate);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setUniformItemSizes(false);
  setAccessibleName(QStringLiteral("Notifications"));
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

int NotificationListView::contentHeight() const {
  if (!model()) return 0;
  int total = 0;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = QRect(0, 0, viewport()->width(), 0);
  for (int row = 0; row < model()->rowCount(); ++row) {
    total += delegate_->sizeHint(option, model()->index(row, 0)).height();
  }
  return total;
}

void NotificationListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      delegate_->activate(current);
      return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
      delegate_->dismiss(current);
      return;
    }
  }
  QListView::keyPressEvent(event);
}

}  // namespace hv
