#include "notifications/ui/notification_look.h"

#include "theme/app_theme.h"

namespace hv {

QColor notificationColor(NotificationType type, bool isDark) {
  switch (type) {
    case NotificationType::needsYou:
      return AppTheme::warning(isDark);
    case NotificationType::running:
      return AppTheme::info(isDark);
    case NotificationType::done:
      return AppTheme::success(isDark);
    case NotificationType::failed:
      return AppTheme::danger(isDark);
    case NotificationType::info:
      break;
  }
  return AppTheme::muted(isDark);
}

QString notificationLabel(NotificationType type) {
  switch (type) {
    case NotificationType::needsYou:
      return QStringLiteral("Needs you");
    case NotificationType::running:
      return QStringLiteral("Running");
    case NotificationType::done:
      return QStringLiteral("Done");
    case NotificationType::failed:
      return QStringLiteral("Failed");
    case NotificationType::info:
      break;
  }
  return QStringLiteral("Info");
}

GlyphIcon notificationIcon(NotificationType type) {
  switch (type) {
    case NotificationType::needsYou:
      return GlyphIcon::PendingActions;
    case NotificationType::running:
      return GlyphIcon::Autorenew;
    case NotificationType::done:
      return GlyphIcon::CheckCircle;
    case NotificationType::failed:
      return GlyphIcon::ErrorOutline;
    case NotificationType::info:
      break;
  }
  return GlyphIcon::Info;
}

QString notificationActionLabel(NotificationAction action) {
  switch (action) {
    case NotificationAction::openCanvas:
      return QStringLiteral("Open canvas");
    case NotificationAction::openUpdates:
      return QStringLiteral("View");
    case NotificationAction::none:
      break;
  }
  return {};
}

QString notificationAgo(const QDateTime& createdAt, const QDateTime& now) {
  const qint64 seconds = createdAt.secsTo(now);
  if (seconds < 60) return QStringLiteral("just now");
  if (seconds < 3600) return QStringLiteral("%1m ago").arg(seconds / 60);
  if (seconds < 86400) return QStringLiteral("%1h ago").arg(seconds / 3600);
  return QStringLiteral("%1d ago").arg(seconds / 86400);
}

QString notificationMeta(const AppNotification& n, bool muted, const QDateTime& now) {
  QStringList parts{notificationLabel(n.type)};
  if (n.subtitle && !n.subtitle->isEmpty()) parts << *n.subtitle;
  if (!n.isLive) parts << notificationAgo(n.createdAt, now);
  if (muted) parts << QStringLiteral("muted");
  return parts.join(QStringLiteral(" · "));
}

}  // namespace hv
