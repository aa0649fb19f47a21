#include "autopilot/ui/canvas_report_poll.h"

namespace hv {

namespace {

/// Keeps its own copy of the fetch for as long as the request runs, so a poll that goes
/// away mid-request leaves nothing dangling.
QCoro::Task<std::optional<Json>> runReportFetch(CanvasReportFetch fetch, QString projectId) {
  QCoro::Task<std::optional<Json>> request = fetch(projectId);
  std::optional<Json> report = co_await std::move(request);
  co_return report;
}

}  // namespace

CanvasReportPoll::CanvasReportPoll(QString projectId, qint64 intervalMs, CanvasReportFetch fetch, Clock* clock,
                                   QObject* parent)
    : QObject(parent),
      projectId_(std::move(projectId)),
      intervalMs_(intervalMs),
      fetch_(std::move(fetch)),
      clock_(clock ? clock : &Clock::system()) {}

void CanvasReportPoll::setRunning(bool running) {
  if (running == isRunning()) return;
  if (!running) {
    timer_.cancel();
    return;
  }
  timer_ = clock_->every(intervalMs_, this, [this] { fetchNow(); });
  fetchNow();
}

void CanvasReportPoll::setProjectId(const QString& projectId) {
  if (projectId == projectId_) return;
  projectId_ = projectId;
  ++generation_;
  if (!isRunning()) return;
  timer_.cancel();
  setRunning(true);
}

void CanvasReportPoll::fetchNow() {
  if (!fetch_) return;
  const quint64 generation = generation_;
  QCoro::connect(runReportFetch(fetch_, projectId_), this, [this, generation](std::optional<Json> report) {
    if (generation != generation_) return;
    emit replied(report);
  });
}

}  // namespace hv
