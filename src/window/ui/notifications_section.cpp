#include "window/ui/notifications_section.h"

#include "notifications/notifications_cubit.h"
#include "notifications/ui/notification_look.h"
#include "settings/ui/settings_views.h"
#include "theme/app_theme.h"

#include <QVBoxLayout>

namespace hv {

namespace {

QString notificationSubtitle(NotificationType type) {
  switch (type) {
    case NotificationType::needsYou:
      return QStringLiteral("An autopilot run is blocked and waiting for your input.");
    case NotificationType::running:
      return QStringLiteral("An autopilot run is in progress.");
    case NotificationType::done:
      return QStringLiteral("A group discussion finished.");
    case NotificationType::failed:
      return QStringLiteral("A group discussion failed or was stopped.");
    case NotificationType::info:
      return QStringLiteral("App news, such as an available update.");
  }
  return {};
}

}  // namespace

_NotificationsSection::_NotificationsSection(NotificationsCubit* notifications, QWidget* parent)
    : QWidget(parent), notifications_(notifications) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  render();
  if (notifications_) connect(notifications_, &CubitBase::changed, this, &_NotificationsSection::render);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    if (body_) {
      body_->deleteLater();
      layout()->removeWidget(body_);
      body_ = nullptr;
    }
    render();
  });
}

void _NotificationsSection::render() {
  using namespace settings_views;
  const bool dark = AppTheme::isDark(this);
  if (body_) {
    // The rows keep their switches: a flip changes only the switch's state.
    const auto rows = body_->findChildren<_SwitchRow*>();
    for (qsizetype i = 0; i < rows.size() && i < qsizetype(std::size(kNotificationTypes)); ++i)
      rows[i]->toggle()->setChecked(!notifications_ || !notifications_->state().isMuted(kNotificationTypes[i]));
    return;
  }
  auto* scroll = new _SettingsScroll(this);
  scroll->addChild(new _SectionHeader(
      GlyphIcon::Bell, QStringLiteral("Notifications"),
      QStringLiteral("Choose what may badge the bell in the title bar. Muted types still appear in the list.")));
  scroll->addSpacing(4);
  for (NotificationType type : kNotificationTypes) {
    const bool on = !notifications_ || !notifications_->state().isMuted(type);
    auto* row = new _SwitchRow(notificationLabel(type), notificationSubtitle(type), on);
    row->setLeadingIcon(notificationIcon(type), notificationColor(type, dark));
    row->toggle()->setEnabled(notifications_ != nullptr);
    connect(row, &_SwitchRow::flipped, this, [this, type](bool on) {
      if (notifications_) notifications_->setMuted(type, !on);
    });
    scroll->addChild(row);
  }
  scroll->finish();
  layout()->addWidget(scroll);
  body_ = scroll;
}

}  // namespace hv
