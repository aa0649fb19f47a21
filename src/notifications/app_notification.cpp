#include "notifications/app_notification.h"

#include <algorithm>

namespace hv {

QString notificationTypeName(NotificationType type) {
  switch (type) {
    case NotificationType::needsYou:
      return QStringLiteral("needsYou");
    case NotificationType::running:
      return QStringLiteral("running");
    case NotificationType::done:
      return QStringLiteral("done");
    case NotificationType::failed:
      return QStringLiteral("failed");
    case NotificationType::info:
      return QStringLiteral("info");
  }
  return {};
}

std::optional<NotificationType> notificationTypeFromName(const QString& name) {
  for (NotificationType type : kNotificationTypes) {
    if (notificationTypeName(type) == name) return type;
  }
  return std::nullopt;
}

QList<AppNotification> NotificationsState::visible() const {
  QList<AppNotification> items;
  for (const AppNotification& n : live) {
    if (!hidden.contains(n.id)) items.push_back(n);
  }
  std::stable_sort(items.begin(), items.end(), [](const AppNotification& a, const AppNotification& b) {
    return static_cast<int>(a.type) < static_cast<int>(b.type);
  });
  for (const AppNotification& n : events) {
    if (!hidden.contains(n.id)) items.push_back(n);
  }
  return items;
}

bool NotificationsState::hasActivity() const {
  const QList<AppNotification> items = visible();
  return std::any_of(items.begin(), items.end(), [this](const AppNotification& n) {
    return !isMuted(n.type) && n.type != NotificationType::needsYou && (n.isLive || !seen.contains(n.id));
  });
}

int NotificationsState::needsYouCount() const {
  if (isMuted(NotificationType::needsYou)) return 0;
  const QList<AppNotification> items = visible();
  return static_cast<int>(std::count_if(items.begin(), items.end(),
                                        [](const AppNotification& n) { return n.type == NotificationType::needsYou; }));
}

}  // namespace hv
