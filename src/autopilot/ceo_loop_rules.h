#pragma once

#include "models/project_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// Which status view the CEO-loop panel shows.
enum class CeoLoopView { idle, running, awaitingApproval, completed, failed, blocked };

/// The view of a loop status: no status, idle or an unknown status text is the idle view;
/// "executing" shares the running view.
[[nodiscard]] CeoLoopView ceoLoopViewFor(const std::optional<AutopilotState>& autopilot);

/// How often the CEO-loop panel refreshes the project detail, in milliseconds; none when
/// the loop has completed or failed. Idle (or no status) polls every 30 s; running,
/// executing, awaiting approval and blocked every 10 s. Where the panel's host already
/// refreshes the detail while the loop runs or awaits approval (`hostPollsActiveLoop`: the
/// workspace's 5-second poll), the panel leaves those statuses to it, so one detail is not
/// fetched twice within one interval.
[[nodiscard]] std::optional<qint64> ceoRefreshIntervalMs(const std::optional<AutopilotState>& autopilot,
                                                         bool hostPollsActiveLoop);

/// One of the five strategic topics the CEO loop covers, one per iteration.
struct CeoTopic {
  QString key;
  QString emoji;
  QString label;
  /// The longer label of the roadmap card.
  QString roadmapLabel;
};
/// The five canonical topics, in the loop's order.
[[nodiscard]] const QList<CeoTopic>& ceoCanonicalTopics();
/// The display label of a topic key; any key outside the canonical five unchanged.
[[nodiscard]] QString _topicLabel(const QString& key);

/// One chip of the topics-covered row.
struct TopicChip {
  enum class Kind { covered, open, extra };
  QString text;
  Kind kind = Kind::open;
  bool operator==(const TopicChip&) const = default;
};
/// The chips for the covered topic keys: the five canonical topics in order (covered or
/// open), then one chip per other key in the given order. Empty when no topic is covered.
[[nodiscard]] QList<TopicChip> topicChips(const QStringList& topics);

/// What the milestone progress bar shows.
struct SpineProgress {
  /// `progressPercent` clamped to 0..100.
  int percent = 0;
  /// "· 2 done" while a milestone is current and the bar is not full; else empty.
  QString doneNote;
  [[nodiscard]] bool complete() const { return percent == 100; }
};
[[nodiscard]] SpineProgress spineProgress(const AutopilotState& autopilot);
/// Whether the running and awaiting views carry the progress bar.
[[nodiscard]] bool showsSpineProgress(const AutopilotState& autopilot);

/// One row of the roadmap card.
struct RoadmapRow {
  enum class Mark { done, current, open };
  QString text;
  Mark mark = Mark::open;
  /// 1-based position, shown in an open marker.
  int number = 0;
  bool operator==(const RoadmapRow&) const = default;
};
/// The roadmap card: the five topics, or the four phases once the spine is frozen.
struct RoadmapCard {
  bool phases = false;
  QString heading;
  /// "40% MVP" on the phase card (unclamped); empty on the topic card.
  QString percentText;
  bool percentComplete = false;
  QList<RoadmapRow> rows;
};
[[nodiscard]] RoadmapCard roadmapCard(const QStringList& topics, const std::optional<AutopilotState>& autopilot);

/// The running view's log: CEO events and entries of a CEO iteration (metadata
/// "ceoIteration" not null), oldest first. The log comes newest first: of entries with
/// equal times the later one in the log comes first.
[[nodiscard]] QList<ProgressLog> runningLogEntries(const QList<ProgressLog>& logs);
/// The awaiting view's log: CEO events only, oldest first (equal times as above).
[[nodiscard]] QList<ProgressLog> awaitingLogEntries(const QList<ProgressLog>& logs);

/// The reject sheet's limits: at most 200 characters, growing to at most 4 lines.
inline constexpr int kRejectNotesMaxLength = 200;
inline constexpr int kRejectNotesMaxLines = 4;
/// The notes sent with a rejection: the typed text, cut to the limit, trimmed.
[[nodiscard]] QString rejectNotesFrom(const QString& typed);

/// Whether the awaiting view carries the architecture approval strip: the spine is
/// frozen and the architecture not yet approved.
[[nodiscard]] bool showsArchitectureStrip(const AutopilotState& autopilot);

/// The failed view's reason box text; none when the reason is missing or blank (the view
/// then shows its hint instead).
[[nodiscard]] std::optional<QString> failedReasonShown(const AutopilotState& autopilot);

/// What the blocked view shows.
struct BlockedViewModel {
  /// Blocked by a host environment set-up ("env_setup").
  bool envSetup = false;
  QString title;
  QString reason;
  /// The install card: shown only with a non-empty proposal, listing exactly these.
  bool showsInstallCard = false;
  QStringList installables;
  /// "~5 min", or empty.
  QString eta;
  /// "Approve setup & resume" is offered for an environment block; it can be pressed
  /// only while the install card shows what will be installed.
  bool offersApprove = false;
  bool approveEnabled = false;
  QString retryLabel;
};
[[nodiscard]] BlockedViewModel blockedViewFor(const AutopilotState& autopilot);

}  // namespace hv
