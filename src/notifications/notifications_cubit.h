#pragma once

#include "autopilot/live_run.h"
#include "core/cubit.h"
#include "notifications/app_notification.h"
#include "platform/clock.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

class PreferencesStore;
struct UpdateState;

/// Collaborators of the notification centre; empty fields take the real ones.
struct NotificationsDeps {
  /// The poll of live runs: the list, or nothing when it failed.
  std::function<QCoro::Task<std::optional<QList<LiveRun>>>()> liveRuns;
  /// The update service whose status becomes update events; null: no update events.
  Cubit<UpdateState>* updates = nullptr;
  Clock* clock = nullptr;
  PreferencesStore* preferences = nullptr;
  /// The running app's version as shown to users (AppConfig::displayVersion() when empty).
  QString currentVersion;
};

/// The app-wide notification centre: one item per live autopilot run (polled every 45 s),
/// one event per offered update, and events pushed by other parts of the window; it
/// keeps what the user has seen, hidden and muted. Only the muted types are stored.
class NotificationsCubit : public Cubit<NotificationsState> {
  Q_OBJECT
 public:
  /// Starts at once: loads the muted types, polls, starts the 45 s timer, listens to
  /// the update service and turns its current status into an event.
  explicit NotificationsCubit(NotificationsDeps deps = {}, QObject* parent = nullptr);
  ~NotificationsCubit() override;

  /// Polls the live runs once. Polls may overlap; an answer is applied only when no poll
  /// started after it has been applied already, so an older answer never replaces newer runs.
  QCoro::Task<void> refresh();
  /// Adds an event at the front (at most 50, one per id), shown again as new.
  void push(AppNotification notification);
  void dismiss(const QString& id);
  /// Every stored event counts as seen; live items are not touched.
  void markSeen();
  /// Hides every stored event; live items stay.
  void clearEvents();
  /// Mutes or unmutes a type (the badge only) and stores the muted set.
  void setMuted(NotificationType type, bool muted);
  /// Stops the timer and the update listener, then closes the container.
  void close() override;

  /// A run as its notification: "run:<projectId>:needs" or ":running".
  [[nodiscard]] AppNotification _fromRun(const LiveRun& run) const;

  static constexpr qint64 kPollIntervalMs = 45'000;
  static inline const QString kMutedTypesKey = QStringLiteral("notifications.mutedTypes");

 private:
  void _loadMuted();
  void _onUpdate();
  void apply(NotificationsState next) { publish(std::move(next)); }

  NotificationsDeps deps_;
  TimerHandle timer_;
  QMetaObject::Connection updateConnection_;
  std::optional<QString> _lastUpdateKey;
  quint64 pollsStarted_ = 0;
  quint64 pollApplied_ = 0;
};

}  // namespace hv
