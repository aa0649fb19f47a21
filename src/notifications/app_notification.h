#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// The kind of a notification. The order is the order of sorting and of filter chips.
enum class NotificationType {
  needsYou,  ///< an autopilot run waits for the user
  running,   ///< an autopilot run is in progress
  done,      ///< a group discussion finished
  failed,    ///< a group discussion failed or was stopped
  info,      ///< app news, such as an available update
};

inline constexpr NotificationType kNotificationTypes[] = {NotificationType::needsYou, NotificationType::running,
                                                          NotificationType::done, NotificationType::failed,
                                                          NotificationType::info};

/// The stored name of a type ("needsYou", "running", "done", "failed", "info").
[[nodiscard]] QString notificationTypeName(NotificationType type);
/// The type of a stored name; nothing for an unknown name.
[[nodiscard]] std::optional<NotificationType> notificationTypeFromName(const QString& name);

/// What activating a notification does.
enum class NotificationAction {
  openCanvas,   ///< show the autopilot canvas of the notification's project
  openUpdates,  ///< open the updates section of the settings
  none,         ///< nothing: the notification cannot be activated
};

/// One notification. Two notifications with the same id are the same notification.
struct AppNotification {
  QString id;
  NotificationType type = NotificationType::info;
  QString title;
  std::optional<QString> subtitle;
  QDateTime createdAt;
  NotificationAction action = NotificationAction::none;
  std::optional<QString> projectId;
  /// Mirrors a live run and is replaced by each poll; false for pushed events.
  bool isLive = false;

  bool operator==(const AppNotification&) const = default;
};

/// The notification centre's state value.
struct NotificationsState {
  /// Live run items of the last successful poll, in the service's order.
  QList<AppNotification> live;
  /// Pushed events, newest first, at most kMaxEvents.
  QList<AppNotification> events;
  /// Ids the user dismissed or cleared (for the life of the container).
  QSet<QString> hidden;
  /// Ids of events that were stored when the panel opened.
  QSet<QString> seen;
  /// Types that may not badge the bell, in the order they were muted.
  QList<NotificationType> muted;
  /// The last poll of live runs failed; `live` still holds the last known runs.
  bool checkFailed = false;

  static constexpr int kMaxEvents = 50;

  bool operator==(const NotificationsState&) const = default;

  /// Live items not hidden, needs-you before running (stable), then events not hidden.
  [[nodiscard]] QList<AppNotification> visible() const;
  /// Something visible, unmuted and not needs-you is live or unseen.
  [[nodiscard]] bool hasActivity() const;
  /// Visible needs-you items; 0 while needs-you is muted.
  [[nodiscard]] int needsYouCount() const;
  [[nodiscard]] bool isMuted(NotificationType type) const { return muted.contains(type); }
};

}  // namespace hv
