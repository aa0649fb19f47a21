#pragma once

#include "core/cubit.h"
#include "core/json.h"
#include "platform/clock.h"
#include "projects/project_link.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// What the footer's code-index indicator shows.
enum class IndexPhase { hidden, preparing, built, failed };

/// The open project's code-index progress. Compared field by field only by the
/// container's duplicate filter (which ignores `filesTotal`); every state the container
/// publishes otherwise reaches the view.
struct IndexingState {
  IndexPhase phase = IndexPhase::hidden;
  QString projectName;
  /// 0 to 100, or -1 while there is no figure.
  int percent = -1;
  std::optional<qint64> etaSeconds;
  qint64 filesDone = 0;
  qint64 filesTotal = 0;

  /// "~45s left", "~1m left", "~1h 30m left"; empty without a positive estimate.
  [[nodiscard]] QString etaLabel() const;
  /// The same indicator as `other`: everything but `filesTotal` equal.
  [[nodiscard]] bool showsSameAs(const IndexingState& other) const;
};

/// Follows the open project's code index for the footer: polls the service's index
/// status every 2 s while indexing runs (and for four polls after a folder was linked,
/// while the service picks the job up), then settles on built, failed or hidden.
class ProjectIndexingCubit : public Cubit<IndexingState>, public ProjectIndexingTracker {
  Q_OBJECT
 public:
  /// The index status of a project: the service's reply, or none for any failure.
  using StatusFetcher = std::function<QCoro::Task<std::optional<Json>>(QString projectId)>;

  /// `fetch` is ProjectApi::getIndexStatus when empty.
  explicit ProjectIndexingCubit(Clock* clock = nullptr, StatusFetcher fetch = {}, QObject* parent = nullptr);
  ~ProjectIndexingCubit() override;

  /// Follows a newly opened project quietly; the project already followed only takes
  /// the new name.
  void onProjectSelected(const QString& projectId, const QString& projectName);
  /// Follows a project whose folder was just linked or re-indexed: shows `preparing` at
  /// once and keeps it for four polls even when the service does not report indexing yet.
  void onProjectLinked(const QString& projectId, const QString& projectName) override;
  /// Stops polling; nothing is published afterwards.
  void close() override;

  [[nodiscard]] bool isPolling() const { return pollTimer_.isActive(); }

 private:
  void startPolling();
  QCoro::Task<void> poll();
  /// Publishes `next` unless it shows the same as the current state.
  void emitFiltered(const IndexingState& next);

  Clock* clock_;
  StatusFetcher fetch_;
  TimerHandle pollTimer_;
  std::optional<QString> projectId_;
  QString projectName_;
  int gracePolls_ = 0;
};

}  // namespace hv
