#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "core/cubit.h"
#include "core/json.h"
#include "core/shared_list.h"
#include "platform/clock.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

namespace hv {

class CanvasEventStream;

/// What the canvas still knows of the steps it let go from the front of a long log.
struct EarlierSteps {
  /// Entries let go in all, iteration marks included.
  qsizetype letGo = 0;
  /// Steps let go whose iterations were let go whole (iteration marks not counted).
  qsizetype steps = 0;
  /// How many iterations were let go whole.
  qsizetype iterations = 0;
  /// The oldest held steps continue an iteration whose mark, and maybe some of whose
  /// steps, were let go: its number as its mark reads (see `RunStep::opensIteration`;
  /// none before the first mark) and the tally of its steps let go.
  bool continued = false;
  std::optional<int> continuedNumber;
  StepTally continuedTally;

  [[nodiscard]] bool isEmpty() const { return letGo == 0; }
  bool operator==(const EarlierSteps&) const = default;
};

/// Lets go of the oldest entries of `steps` so that `keep` remain, folding them into
/// `earlier`: the whole iterations among them into its counts, the iteration the oldest
/// kept step belongs to into its continued tally.
void letGoOfEarlierSteps(SharedList<RunStep>& steps, EarlierSteps& earlier, qsizetype keep);

/// Fields of a new canvas state: a field left empty keeps its value. `error` and
/// `meeting` cannot be emptied by leaving them out; `clearError` and `clearMeeting` do that.
struct AutopilotCanvasChanges {
  std::optional<QString> projectName;
  std::optional<bool> loading;
  std::optional<QString> error;
  std::optional<bool> notFound;
  std::optional<CanvasConnection> connection;
  std::optional<std::int64_t> lastEventId;
  std::optional<RunState> run;
  std::optional<CanvasStage> stage;
  std::optional<Json> define;
  std::optional<QString> feasibility;
  std::optional<QList<Json>> groups;
  std::optional<QList<Json>> milestones;
  std::optional<QList<Json>> plans;
  std::optional<SharedList<Json, true>> artifacts;
  std::optional<SharedList<RunStep>> steps;
  std::optional<EarlierSteps> earlierSteps;
  std::optional<CanvasMeeting> meeting;
  std::optional<bool> following;
  std::optional<int> queuedWhilePinned;
  bool clearError = false;
  bool clearMeeting = false;
};

/// One project's live autopilot run as the canvas shows it. The growing lists (steps,
/// artifacts, the meeting's transcript) are shared between values, so a new value that
/// adds one element copies none of the others.
struct AutopilotCanvasState {
  QString projectId;
  QString projectName;
  /// A first load is running.
  bool loading = true;
  /// The message shown over the canvas: a failed load or the last failed action.
  std::optional<QString> error;
  /// The project has no autopilot run.
  bool notFound = false;
  CanvasConnection connection = CanvasConnection::connecting;
  /// Highest event id seen; the next connect resumes after it.
  std::int64_t lastEventId = 0;
  RunState run;
  CanvasStage stage = CanvasStage::define;
  /// The define-stage items captured so far, by kind.
  Json define = Json::object();
  std::optional<QString> feasibility;
  QList<Json> groups;
  /// The milestone spine; only "milestoneId", "status" and "checklistItems" are read here.
  QList<Json> milestones;
  QList<Json> plans;
  /// Artifacts announced by events, newest first.
  SharedList<Json, true> artifacts;
  /// The run's log, oldest first: its newest steps, at most kMaxHeldSteps of them.
  SharedList<RunStep> steps;
  /// What is known of the steps before those.
  EarlierSteps earlierSteps;
  /// The board meeting being followed.
  std::optional<CanvasMeeting> meeting;
  /// The view follows the live end of the stream (false once pinned).
  bool following = true;
  /// Items that arrived while the view was pinned.
  int queuedWhilePinned = 0;

  [[nodiscard]] AutopilotCanvasState copyWith(AutopilotCanvasChanges changes) const;
  bool operator==(const AutopilotCanvasState&) const = default;
};

/// Collaborators of the canvas container; empty fields take the real ones.
struct AutopilotCanvasDeps {
  Clock* clock = nullptr;
  /// The snapshot read (AutopilotCanvasApi::snapshot when empty): none for a project
  /// without a run.
  std::function<QCoro::Task<std::optional<Json>>(QString projectId)> snapshot;
  /// Opens the event stream (AutopilotCanvasApi::openStream when empty).
  std::function<QCoro::Task<std::unique_ptr<CanvasEventStream>>(QString projectId, std::int64_t lastEventId)>
      openStream;
};

/// Loads one project's autopilot run, follows its event stream, folds every event into
/// one state value, reconnects with back-off, and carries out the user's actions on the
/// run. The canvas panel owns one per project and disposes it with itself; after
/// dispose() nothing is published, no timer starts and no stream opens, also for work
/// that was in flight.
///
/// Actions never throw to their caller: a failure lands in the state's `error` and is
/// the action's own outcome, which its task returns (a view awaits it to disable its
/// control while the action runs and to react to that action's failure only; actions
/// overlap, so the shared lastActionError() may already belong to another).
class AutopilotCanvasCubit : public Cubit<AutopilotCanvasState> {
  Q_OBJECT
 public:
  explicit AutopilotCanvasCubit(QString projectId, AutopilotCanvasDeps deps = {}, QObject* parent = nullptr);
  ~AutopilotCanvasCubit() override;

  /// First load: the snapshot, then the stream. A project without a run ends offline
  /// with `notFound`; a failed load shows its error and retries with back-off.
  QCoro::Task<void> open();
  /// Stops following the live end; counts what arrives meanwhile.
  void pin();
  /// Follows the live end again; the count goes back to 0.
  void follow();
  /// Re-reads the snapshot and reconnects when the stream is not live and the run not
  /// completed ("Reload from the server"). Failures are logged only.
  QCoro::Task<void> _resync();
  /// End of life: cancels the timers and closes the stream; nothing changes afterwards.
  void dispose();
  void close() override { dispose(); }
  [[nodiscard]] bool isDisposed() const { return disposed_; }

  /// The error of the last failed action; none once an action starts.
  [[nodiscard]] const std::optional<AutopilotActionException>& lastActionError() const { return lastActionError_; }

  /// Folds one event as the stream delivers it.
  void _fold(const CanvasEvent& event);

  // The user's actions on the run.
  QCoro::Task<ActionOutcome> start();
  QCoro::Task<ActionOutcome> approve();
  QCoro::Task<ActionOutcome> reject(QString notes);
  QCoro::Task<ActionOutcome> retry();
  QCoro::Task<ActionOutcome> approveEnvSetup();
  /// Nothing without a current milestone.
  QCoro::Task<ActionOutcome> acceptCurrentMilestone();
  QCoro::Task<ActionOutcome> regeneratePlan(QString planId);
  /// Nothing for blank text; resyncs after a success.
  QCoro::Task<ActionOutcome> openAsk(QString text);
  /// Resyncs after a success.
  QCoro::Task<ActionOutcome> setUnattended(bool on);
  /// Freezes the milestone spine, resyncs, then approves when `andContinue`. A failed
  /// freeze does neither.
  QCoro::Task<ActionOutcome> freezeSpine(bool andContinue);
  /// Sends the milestone's whole checklist with one item ticked or unticked; the state
  /// shows the tick once the service answers with the milestone. Saves of one milestone
  /// run one after another, each built from the state the one before left, so quick
  /// ticks of several items all stay.
  QCoro::Task<ActionOutcome> toggleChecklistItem(QString milestoneId, QString itemId, bool done);
  // Steering the followed meeting: nothing while there is none.
  QCoro::Task<ActionOutcome> sendToMeeting(QString text);
  QCoro::Task<ActionOutcome> finalizeMeeting();
  QCoro::Task<ActionOutcome> stopMeeting();
  QCoro::Task<ActionOutcome> pauseMeeting();
  QCoro::Task<ActionOutcome> resumeMeeting();

  /// The list refresh runs this long after the last event of a burst that changes lists.
  static constexpr qint64 kListRefreshDelayMs = 1200;
  /// Reconnect waits by attempt; every later attempt waits the last one.
  static constexpr std::array<qint64, 5> kReconnectDelaysMs{1'000, 3'000, 8'000, 20'000, 45'000};
  /// A connection counts as healthy, and the back-off starts over, once it stayed open
  /// this long: a server that accepts and drops at once is not hammered.
  static constexpr qint64 kHealthyAfterMs = 30'000;
  /// The most steps the state holds one by one. Past it the oldest are folded into
  /// `earlierSteps` until kHeldStepsAfterFold remain: a run of any length keeps its
  /// counts in bounded memory, and a fold (which regroups the timeline) comes once in
  /// so many steps rather than with every one.
  static constexpr qsizetype kMaxHeldSteps = 1'000;
  static constexpr qsizetype kHeldStepsAfterFold = 750;
  /// With nothing at all read for this long (not even a keep-alive) the connection is
  /// taken as dead and replaced, resuming after the last event held.
  static constexpr qint64 kIdleTimeoutMs = 60'000;

 private:
  using Action = std::function<QCoro::Task<Json>()>;

  QCoro::Task<void> connectStream();
  QCoro::Task<void> reopen();
  QCoro::Task<void> refreshLists();
  /// The reply of an action that succeeded, or its failure.
  struct ActReply {
    std::optional<Json> reply;
    ActionOutcome outcome;
  };
  /// Runs one action: clears the error first, keeps the failure; the reply on success.
  QCoro::Task<ActReply> _act(Action action);
  QCoro::Task<ActionOutcome> act(Action action);
  /// An action that takes only the project id.
  QCoro::Task<ActionOutcome> runAction(QCoro::Task<Json> (*call)(QString projectId));
  /// Runs the action, then resyncs after a success; `resynced` tells whether both ran to
  /// the end (a failed resync is logged only).
  QCoro::Task<ActionOutcome> actThenResync(Action action, bool* resynced = nullptr);
  QCoro::Task<ActionOutcome> meetingAction(std::function<QCoro::Task<Json>(QString, QString)> control);
  /// One checklist save, built from the current state.
  QCoro::Task<ActionOutcome> saveChecklistItem(QString milestoneId, QString itemId, bool done);

  void scheduleReconnect();
  void scheduleRefresh();
  void teardownStream();
  void armIdleTimer();
  void attachStream(std::unique_ptr<CanvasEventStream> stream);
  void update(AutopilotCanvasChanges changes);
  /// The state with the snapshot applied; throws on a value of the wrong type.
  [[nodiscard]] AutopilotCanvasState withSnapshot(const Json& snapshot) const;
  [[nodiscard]] AutopilotCanvasState withLists(const Json& snapshot) const;
  /// Puts one event's changes into `c`; true when the event counts while pinned.
  bool foldInto(const CanvasEvent& event, AutopilotCanvasChanges& c);
  [[nodiscard]] std::optional<CanvasMeeting> foldMeeting(const Json& data, bool& counted) const;
  [[nodiscard]] std::optional<CanvasMeeting> foldTurn(const BoardTurn& turn, bool& counted);
  [[nodiscard]] bool holdsStep(const QString& logId);
  [[nodiscard]] QCoro::Task<std::optional<Json>> readSnapshot();
  void failAction(const AutopilotActionException& error);

  AutopilotCanvasDeps deps_;
  std::unique_ptr<CanvasEventStream> stream_;
  TimerHandle reconnectTimer_;
  TimerHandle refreshTimer_;
  TimerHandle idleTimer_;
  TimerHandle healthyTimer_;
  int reconnectAttempts_ = 0;
  quint64 connectGeneration_ = 0;
  bool disposed_ = false;
  std::optional<AutopilotActionException> lastActionError_;
  /// The last checklist save of each milestone, queued or running; it is destroyed when
  /// it ends, which lets the next one go.
  QHash<QString, QPointer<QObject>> checklistSaves_;
  /// The artifacts held, to drop one the stream replays after a lowered event id.
  std::unordered_set<Json> artifactsSeen_;
  // Lookups for the dedupe of steps and turns, valid for the list value they were built
  // for and rebuilt when a snapshot replaced it; they keep folding linear.
  SharedList<RunStep> indexedSteps_;
  QSet<QString> stepIds_;
  SharedList<BoardTurn> indexedTranscript_;
  QSet<QString> turnKeys_;
};

}  // namespace hv
