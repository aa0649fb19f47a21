#include "notifications/ui/notification_bell.h"

#include "notifications/notifications_cubit.h"
#include "notifications/ui/notification_list.h"
#include "notifications/ui/notification_look.h"
#include "notifications/ui/notification_panel.h"
#include "platform/clock.h"
#include "platform/window_translucency.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QPainter>
#include <QVBoxLayout>

namespace hv {

namespace {
/// The panel opens below the title bar and to the left of the bell.
constexpr QPoint kPanelOffset(-330, 6);
constexpr int kIconSize = 19;
}  // namespace

QString NotificationBell::tooltipFor(int n) {
  if (n <= 0) return QStringLiteral("Notifications");
  return QStringLiteral("%1 autopilot run%2 need%3 you")
      .arg(n)
      .arg(n == 1 ? QString() : QStringLiteral("s"))
      .arg(n == 1 ? QStringLiteral("s") : QString());
}

NotificationBell::NotificationBell(NotificationsCubit& cubit, Callbacks callbacks, Clock* clock, QWidget* parent)
    : QAbstractButton(parent),
      cubit_(cubit),
      callbacks_(std::move(callbacks)),
      clock_(clock ? clock : &Clock::system()) {
  setObjectName(QStringLiteral("NotificationBell"));
  setFixedSize(32, 32);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(tr("Notifications"));
  connect(this, &QAbstractButton::clicked, this, &NotificationBell::_toggle);
  connect(&cubit_, &CubitBase::changed, this, &NotificationBell::refresh);
  refresh();
}

NotificationBell::~NotificationBell() { closePanel(); }

NotificationPanel* NotificationBell::panel() const { return panel_.data(); }

int NotificationBell::badgeCount() const { return cubit_.state().needsYouCount(); }

bool NotificationBell::showsDot() const { return badgeCount() == 0 && cubit_.state().hasActivity(); }

void NotificationBell::refresh() {
  const int n = badgeCount();
  setToolTip(tooltipFor(n));
  setAccessibleDescription(n > 0 ? tooltipFor(n) : showsDot() ? tr("New notifications") : QString());
  update();
}

void NotificationBell::_toggle() {
  if (popup_) {
    closePanel();
    return;
  }
  cubit_.refresh();  // not awaited: the open panel follows the state
  auto* popup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  // The card's rounded corners need a see-through window; without a compositor that would
  // come out black, so the popup is then the square card.
  if (translucentWindowsAvailable()) popup->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(0, 0, 0, 0);
  panel_ = new NotificationPanel(
      cubit_, *clock_, [this](const AppNotification& n) { onAction(n); }, popup);
  layout->addWidget(panel_);
  popup_ = popup;
  popup->adjustSize();
  popup->move(mapToGlobal(QPoint(0, height())) + kPanelOffset);
  popup->show();
  panel_->list()->setFocus(Qt::PopupFocusReason);
  cubit_.markSeen();
}

void NotificationBell::closePanel() {
  if (popup_) popup_->close();
  popup_ = nullptr;
  panel_ = nullptr;
}

void NotificationBell::onAction(const AppNotification& notification) {
  closePanel();
  switch (notification.action) {
    case NotificationAction::openCanvas:
      if (notification.projectId && callbacks_.onOpenCanvas) callbacks_.onOpenCanvas(*notification.projectId);
      break;
    case NotificationAction::openUpdates:
      if (callbacks_.onOpenUpdates) callbacks_.onOpenUpdates();
      break;
    case NotificationAction::none:
      break;
  }
}

void NotificationBell::paintEvent(QPaintEvent*) {
  const ThemeData& theme = AppTheme::themeFor(this);
  const bool dark = theme.isDark;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.hoverOverlay);
    p.drawRoundedRect(box, 8, 8);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(theme.palette.primary, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
  }
  const int n = badgeCount();
  const QColor amber = notificationColor(NotificationType::needsYou, dark);
  const QPixmap icon = glyphPixmap(n > 0 ? GlyphIcon::BellActive : GlyphIcon::Bell, kIconSize,
                                   n > 0 ? amber : theme.palette.muted, devicePixelRatioF());
  const QPointF iconAt((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0);
  p.drawPixmap(iconAt, icon);
  const QPointF corner(iconAt.x() + kIconSize + 4, iconAt.y() - 4);  // the icon's top right, 4 px out
  if (n > 0) {
    QFont f = font();
    f.setPixelSize(9);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    const QString label = QString::number(n);
    const QFontMetrics metrics(f);
    const double h = 14;
    const double w = std::max(h, metrics.horizontalAdvance(label) + 8.0);
    const QRectF badge(std::min(corner.x() - w, width() - w), std::max(0.0, corner.y()), w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    p.drawRoundedRect(badge, h / 2, h / 2);
    // Dark ink on the light amber of the dark theme; white on the deep amber of the light one.
    p.setPen(dark ? lerpColor(amber, QColor(Qt::black), 0.88) : QColor(Qt::white));
    p.drawText(badge, Qt::AlignCenter, label);
  } else if (cubit_.state().hasActivity()) {
    const QRectF dot(corner.x() - 10, std::max(0.0, corner.y()) + 1, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.palette.primary);
    p.drawEllipse(dot);
  }
}

}  // namespace hv
