#pragma once

#include "autopilot/ui/canvas_rules.h"
#include "autopilot/ui/discussion_lane_rules.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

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
    laneTurn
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

/// The iteration timeline of the canvas stream: the run's steps grouped into the
/// autopilot's iterations, newest first, each a card that opens into a rail of its
/// steps. It holds what the user opened or closed, keyed by iteration key and step log
/// id, so new steps from the stream keep it; an iteration never touched follows the
/// default (only the latest open).
class IterationTimeline {
 public:
  /// The head and step rows of every card.
  [[nodiscard]] QList<StreamRow> rows(const AutopilotCanvasState& state) const;
  /// The same rows, added to the end of `out`.
  void appendRows(const AutopilotCanvasState& state, QList<StreamRow>& out) const;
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

 private:
  /// The steps of one iteration: a stretch of the run's log, its mark left out.
  struct Group {
    std::optional<int> number;
    QString key;
    qsizetype begin = 0;
    qsizetype end = 0;
  };
  /// The head row last made for an iteration that is not the newest: it stays right while
  /// the iteration's steps and its open state do.
  struct HeadMemo {
    qsizetype begin = -1;
    qsizetype end = -1;
    bool expanded = false;
    StreamRow row;
  };
  /// Brings the grouping up to `steps`: a log that only grew is grouped from where the
  /// last one ended, any other from the start.
  void regroup(const SharedList<RunStep>& steps) const;

  QHash<QString, bool> overrides_;
  QSet<QString> expandedSteps_;
  // What a new step leaves as it was: each event of a long run would otherwise walk and
  // copy the whole log.
  mutable SharedList<RunStep> groupedSteps_;
  mutable QList<Group> groups_;
  mutable QList<HeadMemo> heads_;
};

/// The lane's rows for a meeting: its head, then (unless collapsed) one row per turn,
/// newest first. Appended to `out`.
void appendLaneRows(QList<StreamRow>& out, const CanvasMeeting& meeting, const LaneView& view);

/// Every row of the stream for a state, in order (error banner, live lane, timeline,
/// summary, ended lane, milestones, hint). The lane's rows follow `lane` (a fresh lane
/// when none).
[[nodiscard]] QList<StreamRow> streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline,
                                          const LaneView* lane = nullptr);
/// The same rows into `out`, emptied first: a list kept from one update to the next keeps
/// its room, so a long run's rows are not reallocated on every event.
void streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline, QList<StreamRow>& out,
                const LaneView* lane = nullptr);

}  // namespace hv
