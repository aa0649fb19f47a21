#pragma once

#include "core/json.h"
#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// Fetches one of a project's CEO reports; none on any failure.
using CanvasReportFetch = std::function<QCoro::Task<std::optional<Json>>(QString projectId)>;

/// The poll of a canvas report tab: while running it fetches at once and then every
/// interval. Fetches are not serialised; each reply is handed on as it arrives, unless
/// the project changed since it was asked for (or the poll has gone), when it is dropped.
class CanvasReportPoll : public QObject {
  Q_OBJECT
 public:
  CanvasReportPoll(QString projectId, qint64 intervalMs, CanvasReportFetch fetch, Clock* clock, QObject* parent);

  /// Starts (a fetch now, then the timer) or stops the poll; a repeated call changes nothing.
  void setRunning(bool running);
  [[nodiscard]] bool isRunning() const { return timer_.isActive(); }
  /// Switches to another project: replies for the earlier one are dropped from now on;
  /// a running poll fetches at once and restarts its timer.
  void setProjectId(const QString& projectId);
  [[nodiscard]] const QString& projectId() const { return projectId_; }

 signals:
  /// A reply for the current project: the report, or none when the fetch failed.
  void replied(const std::optional<hv::Json>& report);

 private:
  void fetchNow();

  QString projectId_;
  qint64 intervalMs_;
  CanvasReportFetch fetch_;
  Clock* clock_;
  TimerHandle timer_;
  /// Counts project changes; a reply carries the count it was asked under.
  quint64 generation_ = 0;
};

}  // namespace hv
