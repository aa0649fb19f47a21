#include "projects/project_indexing_cubit.h"

#include "api/project_api.h"

#include <QPointer>

#include <cmath>

namespace hv {

namespace {

constexpr qint64 kPollIntervalMs = 2000;
/// Polls after a link that keep `preparing` while the service has not started the job.
constexpr int kGracePollsAfterLink = 4;

/// The number truncated toward zero, or none when the value is not a number.
std::optional<qint64> wholeNumber(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<qint64>(std::trunc(value));
}

IndexingState preparingFrom(const QString& name, const Json* progress) {
  IndexingState next{.phase = IndexPhase::preparing, .projectName = name};
  if (!progress || !progress->is_object()) return next;
  next.percent = static_cast<int>(wholeNumber(*progress, "percent").value_or(-1));
  next.etaSeconds = wholeNumber(*progress, "etaSeconds");
  next.filesDone = wholeNumber(*progress, "filesDone").value_or(0);
  next.filesTotal = wholeNumber(*progress, "filesTotal").value_or(0);
  return next;
}

}  // namespace

QString IndexingState::etaLabel() const {
  if (!etaSeconds || *etaSeconds <= 0) return {};
  const qint64 seconds = *etaSeconds;
  if (seconds < 60) return QStringLiteral("~%1s left").arg(seconds);
  const qint64 minutes = seconds / 60;
  if (minutes < 60) return QStringLiteral("~%1m left").arg(minutes);
  return QStringLiteral("~%1h %2m left").arg(seconds / 3600).arg(minutes % 60);
}

bool IndexingState::showsSameAs(const IndexingState& other) const {
  return phase == other.phase && projectName == other.projectName && percent == other.percent &&
         etaSeconds == other.etaSeconds && filesDone == other.filesDone;
}

ProjectIndexingCubit::ProjectIndexingCubit(Clock* clock, StatusFetcher fetch, QObject* parent)
    : Cubit<IndexingState>(IndexingState{}, parent),
      clock_(clock ? clock : &Clock::system()),
      fetch_(fetch ? std::move(fetch) : StatusFetcher([](QString id) { return ProjectApi::getIndexStatus(id); })) {}

ProjectIndexingCubit::~ProjectIndexingCubit() = default;

void ProjectIndexingCubit::onProjectSelected(const QString& projectId, const QString& projectName) {
  if (projectId_ == projectId) {
    projectName_ = projectName;
    return;
  }
  projectId_ = projectId;
  projectName_ = projectName;
  gracePolls_ = 0;
  publish(IndexingState{});
  startPolling();
}

void ProjectIndexingCubit::onProjectLinked(const QString& projectId, const QString& projectName) {
  projectId_ = projectId;
  projectName_ = projectName;
  gracePolls_ = kGracePollsAfterLink;
  publish(IndexingState{.phase = IndexPhase::preparing, .projectName = projectName});
  startPolling();
}

void ProjectIndexingCubit::close() {
  pollTimer_.cancel();
  Cubit<IndexingState>::close();
}

void ProjectIndexingCubit::startPolling() {
  if (isClosed()) return;
  pollTimer_ = clock_->every(kPollIntervalMs, this, [this] { (void)poll(); });
  (void)poll();
}

QCoro::Task<void> ProjectIndexingCubit::poll() {
  if (!projectId_ || isClosed()) co_return;
  QPointer<ProjectIndexingCubit> self(this);
  const QString asked = *projectId_;
  const std::optional<Json> reply = co_await fetch_(asked);
  // A reply for a project that is no longer followed (or after close) is dropped.
  if (!self || isClosed() || projectId_ != asked) co_return;

  const bool indexing = reply && reply->value("indexing", Json()).is_boolean() && (*reply)["indexing"].get<bool>();
  QString name = projectName_;
  if (reply) {
    const auto it = reply->find("projectName");
    if (it != reply->end() && it->is_string() && !it->get<std::string>().empty())
      name = QString::fromStdString(it->get<std::string>());
  }

  if (indexing) {
    gracePolls_ = 0;
    const auto progress = reply->find("progress");
    emitFiltered(preparingFrom(name, progress == reply->end() ? nullptr : &*progress));
    co_return;
  }
  if (gracePolls_ > 0) {
    --gracePolls_;
    emitFiltered(preparingFrom(name, nullptr));
    co_return;
  }
  pollTimer_.cancel();
  QString statusText;
  if (reply) {
    const auto status = reply->find("status");
    if (status != reply->end() && status->is_string()) statusText = QString::fromStdString(status->get<std::string>());
  }
  IndexPhase phase = IndexPhase::hidden;
  if (statusText == QStringLiteral("FRESH"))
    phase = IndexPhase::built;
  else if (statusText == QStringLiteral("ERROR"))
    phase = IndexPhase::failed;
  emitFiltered(IndexingState{.phase = phase, .projectName = name});
}

void ProjectIndexingCubit::emitFiltered(const IndexingState& next) {
  if (state().showsSameAs(next)) return;
  publish(next);
}

}  // namespace hv
