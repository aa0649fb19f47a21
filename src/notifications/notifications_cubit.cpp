#include "notifications/notifications_cubit.h"

#include "autopilot/autopilot_canvas_api.h"
#include "config/env.h"
#include "core/log.h"
#include "platform/preferences.h"
#include "services/update_service.h"

namespace hv {

NotificationsCubit::NotificationsCubit(NotificationsDeps deps, QObject* parent)
    : Cubit<NotificationsState>(NotificationsState{}, parent), deps_(std::move(deps)) {
  if (!deps_.liveRuns) deps_.liveRuns = [] { return AutopilotCanvasApi::liveRuns(); };
  if (!deps_.clock) deps_.clock = &Clock::system();
  if (!deps_.preferences) deps_.preferences = &PreferencesStore::instance();
  if (deps_.currentVersion.isEmpty()) deps_.currentVersion = AppConfig::displayVersion();

  _loadMuted();
  refresh();  // not awaited: its outcome arrives as a state
  timer_ = deps_.clock->every(kPollIntervalMs, this, [this] { refresh(); });
  if (deps_.updates) {
    updateConnection_ = connect(deps_.updates, &CubitBase::changed, this, &NotificationsCubit::_onUpdate);
    _onUpdate();
  }
}

NotificationsCubit::~NotificationsCubit() {
  if (!isClosed()) close();
}

QCoro::Task<void> NotificationsCubit::refresh() {
  if (isClosed()) co_return;
  const quint64 poll = ++pollsStarted_;
  QPointer<NotificationsCubit> self(this);
  const auto fetch = deps_.liveRuns;
  const std::optional<QList<LiveRun>> runs = co_await fetch();
  if (!self || isClosed()) co_return;
  // Polls overlap (timer, opening the panel, "Check now"). An answer older than one
  // already applied would bring back runs that have since changed, for up to 45 s.
  if (poll < pollApplied_) co_return;
  pollApplied_ = poll;
  NotificationsState next = state();
  if (!runs) {
    next.checkFailed = true;
  } else {
    next.live.clear();
    next.live.reserve(runs->size());
    for (const LiveRun& run : *runs) next.live.push_back(_fromRun(run));
    next.checkFailed = false;
  }
  apply(std::move(next));
}

AppNotification NotificationsCubit::_fromRun(const LiveRun& run) const {
  AppNotification n;
  n.id = QStringLiteral("run:") + run.projectId + QLatin1Char(':') +
         (run.needsYou ? QStringLiteral("needs") : QStringLiteral("running"));
  n.type = run.needsYou ? NotificationType::needsYou : NotificationType::running;
  n.title = QStringLiteral("Autopilot on ") + run.projectName +
            (run.needsYou ? QStringLiteral(" needs you") : QStringLiteral(" is running"));
  QStringList parts;
  const QString status = QString(run.status).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
  if (!status.isEmpty()) parts << status;
  if (run.iterationNumber > 0) parts << QStringLiteral("iteration %1").arg(run.iterationNumber);
  n.subtitle = parts.join(QStringLiteral(" · "));
  n.createdAt = deps_.clock->now();
  n.action = NotificationAction::openCanvas;
  n.projectId = run.projectId;
  n.isLive = true;
  return n;
}

void NotificationsCubit::push(AppNotification notification) {
  if (isClosed()) return;
  NotificationsState next = state();
  QList<AppNotification> events;
  events.reserve(NotificationsState::kMaxEvents);
  events.push_back(notification);
  for (const AppNotification& e : next.events) {
    if (events.size() >= NotificationsState::kMaxEvents) break;
    if (e.id != notification.id) events.push_back(e);
  }
  next.events = std::move(events);
  next.hidden.remove(notification.id);
  next.seen.remove(notification.id);
  apply(std::move(next));
}

void NotificationsCubit::dismiss(const QString& id) {
  NotificationsState next = state();
  next.hidden.insert(id);
  apply(std::move(next));
}

void NotificationsCubit::markSeen() {
  NotificationsState next = state();
  for (const AppNotification& e : next.events) next.seen.insert(e.id);
  apply(std::move(next));
}

void NotificationsCubit::clearEvents() {
  NotificationsState next = state();
  for (const AppNotification& e : next.events) next.hidden.insert(e.id);
  apply(std::move(next));
}

void NotificationsCubit::setMuted(NotificationType type, bool muted) {
  if (isClosed()) return;
  NotificationsState next = state();
  if (muted && !next.muted.contains(type)) next.muted.push_back(type);
  if (!muted) next.muted.removeAll(type);
  const QList<NotificationType> set = next.muted;
  apply(std::move(next));
  QStringList names;
  for (NotificationType t : set) names << notificationTypeName(t);
  deps_.preferences->setStringList(kMutedTypesKey, names);
}

void NotificationsCubit::_loadMuted() {
  const QStringList stored = deps_.preferences->getStringList(kMutedTypesKey).value_or(QStringList{});
  QList<NotificationType> muted;
  for (NotificationType type : kNotificationTypes) {
    if (stored.contains(notificationTypeName(type))) muted.push_back(type);
  }
  if (muted.isEmpty()) return;
  NotificationsState next = state();
  next.muted = muted;
  apply(std::move(next));
}

void NotificationsCubit::_onUpdate() {
  if (isClosed() || !deps_.updates) return;
  const UpdateState& update = deps_.updates->state();
  if (!update.info || update.info->version.isEmpty()) return;
  const QString version = update.info->version;
  QString title;
  QString subtitle;
  switch (update.status) {
    case UpdateStatus::available:
    case UpdateStatus::downloading:
      title = QStringLiteral("Halvenor %1 is available").arg(version);
      subtitle = QStringLiteral("You have %1.").arg(deps_.currentVersion);
      break;
    case UpdateStatus::downloaded:
      title = QStringLiteral("Halvenor %1 is ready to install").arg(version);
      subtitle = QStringLiteral("Downloaded and verified.");
      break;
    case UpdateStatus::installed:
      title = QStringLiteral("Restart to finish updating to %1").arg(version);
      subtitle = QStringLiteral("Installed beside %1.").arg(deps_.currentVersion);
      break;
    default:
      return;  // the last event stays in place
  }
  const QString key = version + QLatin1Char(':') + title;
  if (_lastUpdateKey == key) return;
  _lastUpdateKey = key;
  push({.id = QStringLiteral("update:") + version,
        .type = NotificationType::info,
        .title = title,
        .subtitle = subtitle,
        .createdAt = deps_.clock->now(),
        .action = NotificationAction::openUpdates,
        .projectId = std::nullopt,
        .isLive = false});
}

void NotificationsCubit::close() {
  timer_.cancel();
  disconnect(updateConnection_);
  Cubit<NotificationsState>::close();
}

}  // namespace hv
