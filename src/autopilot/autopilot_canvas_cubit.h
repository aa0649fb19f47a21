#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "core/cubit.h"
#include "core/json.h"
#include "core/shared_list.h"
#include "platform/clock.h"

#include <QList>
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
  /// The run's log, oldest first.
  SharedList<RunStep> steps;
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
/// Actions never fail to their caller: a failure lands in the state's `error` and in
/// lastActionError(). Each returns a task the view can await (to disable its control
/// while the action runs).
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
  QCoro::Task<void> start();
  QCoro::Task<void> approve();
  QCoro::Task<void> reject(QString notes);
  QCoro::Task<void> retry();
  QCoro::Task<void> approveEnvSetup();
  /// Nothing without a current milestone.
  QCoro::Task<void> acceptCurrentMilestone();
  QCoro::Task<void> regeneratePlan(QString planId);
  /// Nothing for blank text; resyncs after a success.
  QCoro::Task<void> openAsk(QString text);
  /// Resyncs after a success.
  QCoro::Task<void> setUnattended(bool on);
  /// Freezes the milestone spine, resyncs, then approves when `andContinue`. A failed
  /// freeze does neither.
  QCoro::Task<void> freezeSpine(bool andContinue);
  /// Sends the milestone's whole checklist with one item ticked or unticked; the state
  /// shows the tick once the service answers with the milestone.
  QCoro::Task<void> toggleChecklistItem(QString milestoneId, QString itemId, bool done);
  // Steering the followed meeting: nothing while there is none.
  QCoro::Task<void> sendToMeeting(QString text);
  QCoro::Task<void> finalizeMeeting();
  QCoro::Task<void> stopMeeting();
  QCoro::Task<void> pauseMeeting();
  QCoro::Task<void> resumeMeeting();

  /// The list refresh runs this long after the last event of a burst that changes lists.
  static constexpr qint64 kListRefreshDelayMs = 1200;
  /// Reconnect waits by attempt; every later attempt waits the last one.
  static constexpr std::array<qint64, 5> kReconnectDelaysMs{1'000, 3'000, 8'000, 20'000, 45'000};

 private:
  using Action = std::function<QCoro::Task<Json>()>;

  QCoro::Task<void> connectStream();
  QCoro::Task<void> reopen();
  QCoro::Task<void> refreshLists();
  /// Runs one action: clears the error first, keeps the failure; the reply on success.
  QCoro::Task<std::optional<Json>> _act(Action action);
  QCoro::Task<void> act(Action action);
  /// An action that takes only the project id.
  QCoro::Task<void> runAction(QCoro::Task<Json> (*call)(QString projectId));
  /// Runs the action, then resyncs after a success; true when both ran to the end.
  QCoro::Task<bool> actThenResync(Action action);
  QCoro::Task<void> meetingAction(std::function<QCoro::Task<Json>(QString, QString)> control);

  void scheduleReconnect();
  void scheduleRefresh();
  void teardownStream();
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
  int reconnectAttempts_ = 0;
  quint64 connectGeneration_ = 0;
  bool disposed_ = false;
  std::optional<AutopilotActionException> lastActionError_;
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
