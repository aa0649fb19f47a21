#pragma once

#include "autopilot/ui/canvas_rules.h"
#include "autopilot/ui/discussion_lane_rules.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace hv {

/// What one row of the canvas stream shows. The stream is one flat list, so the
/// iteration cards of the timeline are a head row followed by one row per step, each
/// drawing its part of the card.
struct StreamRow {
  enum class Kind {
    errorBanner,
    laneLive,
    iterationHead,
    step,
    summary,
    laneEnded,
    milestones,
    idleHint,
    workingHint,
    laneTurn,
    /// The steps a long log let go: inside the card they belonged to, or below the cards.
    earlierSteps
  };

  Kind kind = Kind::errorBanner;
  QString key;
  /// Error text, summary, hint label.
  QString text;
  /// Working hint: the stage's description.
  QString detail;

  // The iteration card (head and step rows).
  QString iterationKey;
  bool cardLive = false;
  /// The row ends its card (a collapsed head, an empty open one, or the last step).
  bool endsCard = false;

  // Head rows.
  QString title;
  CanvasChip chip;
  bool expanded = false;
  QString summary;
  QString span;

  // Step rows.
  RunStep step;
  std::optional<Json> plan;
  bool liveRow = false;
  bool stepExpanded = false;

  // Lane rows (the followed meeting): the head (laneLive, laneEnded) or one turn.
  std::optional<LaneHeadRow> laneHead;
  std::optional<LaneTurnRow> laneTurn;

  // The milestone row: what the milestone board reads.
  QList<Json> milestones;
  QList<Json> plans;
  RunState run;

  bool operator==(const StreamRow&) const = default;
};

/// A stream row as the row lists hold it: one immutable row shared by every list that
/// shows it, so a row that did not change is the same object from one update to the next
/// and a new list copies no row.
class SharedStreamRow {
 public:
  // Implicit: a row made for a list goes into it as it is.
  SharedStreamRow(StreamRow row) : row_(std::make_shared<const StreamRow>(std::move(row))) {}  // NOLINT

  [[nodiscard]] const StreamRow& operator*() const { return *row_; }
  [[nodiscard]] const StreamRow* operator->() const { return row_.get(); }
  /// The very same row (then they are equal).
  [[nodiscard]] bool isSameAs(const SharedStreamRow& other) const { return row_ == other.row_; }

  friend bool operator==(const SharedStreamRow& a, const SharedStreamRow& b) {
    return a.row_ == b.row_ || *a.row_ == *b.row_;
  }

 private:
  std::shared_ptr<const StreamRow> row_;
};

using StreamRows = QList<SharedStreamRow>;

/// "1 earlier step", "<n> earlier steps".
[[nodiscard]] QString earlierStepsText(qsizetype steps);

/// The iteration timeline of the canvas stream: the run's steps grouped into the
/// autopilot's iterations, newest first, each a card that opens into a rail of its
/// steps. It holds what the user opened or closed, keyed by iteration key and step log
/// id, so new steps from the stream keep it; an iteration never touched follows the
/// default (only the latest open).
class IterationTimeline {
 public:
  /// The head and step rows of every card.
  [[nodiscard]] StreamRows rows(const AutopilotCanvasState& state) const;
  /// The same rows, added to the end of `out`. Rows that show what they showed for the
  /// last state are the rows made then; a step that arrives makes its own row and brings
  /// the rows next to it up to date, whatever the length of the log.
  void appendRows(const AutopilotCanvasState& state, StreamRows& out) const;
  /// How many rows `appendRows` adds for the state last given to it.
  [[nodiscard]] qsizetype rowCount(const AutopilotCanvasState& state) const;

  /// Whether the card of `iterationKey` is open (`latest`: the newest iteration).
  [[nodiscard]] bool isExpanded(const QString& iterationKey, bool latest) const;
  /// A tap on a card's head: flips what it shows now.
  void toggleIteration(const QString& iterationKey, bool latest);
  /// A tap on an expandable step row.
  void toggleStep(const QString& logId);
  [[nodiscard]] bool isStepExpanded(const QString& logId) const { return expandedSteps_.contains(logId); }

  /// A step row can open: it has detail, or it failed with an error text.
  [[nodiscard]] static bool stepExpandable(const RunStep& step);

  /// The lane's rows as appendLaneRows makes them, from the turn rows made for the
  /// earlier values of a growing transcript: a new turn makes its own row only, so an
  /// event costs the same at turn 10 and at turn 1,000.
  void appendLaneRowsKept(StreamRows& out, const CanvasMeeting& meeting, const LaneView& view) const;

 private:
  /// The steps of one iteration: a stretch of the run's log, its mark left out, with the
  /// tally of its steps (those let go from the front of a long log included).
  struct Group {
    std::optional<int> number;
    QString key;
    qsizetype begin = 0;
    qsizetype end = 0;
    StepTally tally;
    /// Its steps let go from the front of the log.
    qsizetype earlier = 0;
  };
  /// The rows last made for a card: the head and one per step (its earlier-steps row
  /// first when it has one), and the plans they were made with.
  struct CardMemo {
    std::optional<SharedStreamRow> head;
    /// What the head was made for.
    qsizetype headSteps = -1;
    bool headExpanded = false;
    bool headLatest = false;
    StreamRows steps;
    QList<Json> plans;
  };
  /// Brings the grouping up to `state`'s log: a log that only grew is grouped from where
  /// the last one ended, any other from the start.
  void regroup(const AutopilotCanvasState& state) const;
  [[nodiscard]] SharedStreamRow headRow(const AutopilotCanvasState& state, qsizetype index) const;
  void appendStepRows(const AutopilotCanvasState& state, qsizetype index, StreamRows& out) const;

  /// The turn rows last made, oldest first, for `laneTurns_` under `laneExpanded_`.
  mutable SharedList<BoardTurn> laneTurns_;
  mutable QSet<QString> laneExpanded_;
  mutable StreamRows laneRows_;
  mutable QSet<QString> laneDedupeKeys_;

  QHash<QString, bool> overrides_;
  QSet<QString> expandedSteps_;
  // What a new step leaves as it was: each event of a long run would otherwise walk and
  // copy the whole log.
  mutable SharedList<RunStep> groupedSteps_;
  mutable EarlierSteps groupedEarlier_;
  mutable QList<Group> groups_;
  mutable QList<CardMemo> cards_;
};

/// The lane's rows for a meeting: its head, then (unless collapsed) one row per turn,
/// newest first. Appended to `out`.
void appendLaneRows(StreamRows& out, const CanvasMeeting& meeting, const LaneView& view);

/// Every row of the stream for a state, in order (error banner, live lane, timeline,
/// summary, ended lane, milestones, hint). The lane's rows follow `lane` (a fresh lane
/// when none).
[[nodiscard]] StreamRows streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline,
                                    const LaneView* lane = nullptr);

}  // namespace hv
