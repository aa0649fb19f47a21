#include "autopilot/autopilot_canvas_cubit.h"

#include "autopilot/autopilot_canvas_api.h"
#include "core/signal_wait.h"
#include "models/wire_values.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>

namespace hv {

namespace {

/// Canvas log lines carry the class name as their prefix.
QDebug canvasLog() { return qDebug().noquote().nospace() << "AutopilotCanvasCubit: "; }

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

/// The step log types after which the service's lists (plans, milestones) have changed.
bool changesLists(const QString& logType) {
  static const QSet<QString> kTypes{
      QStringLiteral("PLAN_CREATED"),          QStringLiteral("PLAN_STARTED"),       QStringLiteral("PLAN_COMPLETED"),
      QStringLiteral("PLAN_FAILED"),           QStringLiteral("STRATEGY_COMPLETED"), QStringLiteral("CEO_REVIEW"),
      QStringLiteral("CEO_AWAITING_APPROVAL"), QStringLiteral("CEO_APPROVED"),       QStringLiteral("CEO_REJECTED"),
      QStringLiteral("CEO_LOOP_STARTED"),      QStringLiteral("CEO_LOOP_COMPLETED"), QStringLiteral("DECISION_MADE"),
      QStringLiteral("UNATTENDED_DECISION")};
  return kTypes.contains(logType);
}

/// The text form of a key; empty when absent or null.
QString cubitTextOfKey(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? QString() : wire::textOf(*it);
}

/// The JSON objects of a list key; absent gives an empty list, another type throws.
QList<Json> objectsOf(const Json& obj, std::string_view key) {
  QList<Json> out;
  if (const Json* list = json::optArray(obj, key))
    for (const Json& e : *list)
      if (e.is_object()) out.push_back(e);
  return out;
}

std::int64_t lastEventIdOf(const Json& snapshot) {
  const auto n = json::optNumber(snapshot, "lastEventId");
  if (!n) return 0;
  if (!std::isfinite(*n) || std::abs(*n) > 9.0e18) throw JsonFormatError("\"lastEventId\": out of range");
  return static_cast<std::int64_t>(std::trunc(*n));
}

/// Index of the first milestone whose "milestoneId" reads as `id`; -1 when none.
qsizetype milestoneIndex(const QList<Json>& milestones, const QString& id) {
  for (qsizetype i = 0; i < milestones.size(); ++i)
    if (cubitTextOfKey(milestones[i], "milestoneId") == id) return i;
  return -1;
}

/// True when the key is there and not null.
bool present(const Json& data, std::string_view key) {
  const auto it = data.find(key);
  return it != data.end() && !it->is_null();
}

/// A meeting placeholder for turns that arrive before their meeting's own event.
CanvasMeeting placeholderMeeting(const QString& id) {
  CanvasMeeting m;
  m.meetingId = id;
  m.status = QStringLiteral("running");
  return m;
}

}  // namespace

AutopilotCanvasState AutopilotCanvasState::copyWith(AutopilotCanvasChanges c) const {
  AutopilotCanvasState s = *this;
  if (c.projectName) s.projectName = std::move(*c.projectName);
  if (c.loading) s.loading = *c.loading;
  if (c.error) s.error = std::move(c.error);
  if (c.clearError) s.error.reset();
  if (c.notFound) s.notFound = *c.notFound;
  if (c.connection) s.connection = *c.connection;
  if (c.lastEventId) s.lastEventId = *c.lastEventId;
  if (c.run) s.run = std::move(*c.run);
  if (c.stage) s.stage = *c.stage;
  if (c.define) s.define = std::move(*c.define);
  if (c.feasibility) s.feasibility = std::move(c.feasibility);
  if (c.groups) s.groups = std::move(*c.groups);
  if (c.milestones) s.milestones = std::move(*c.milestones);
  if (c.plans) s.plans = std::move(*c.plans);
  if (c.artifacts) s.artifacts = std::move(*c.artifacts);
  if (c.steps) s.steps = std::move(*c.steps);
  if (c.earlierSteps) s.earlierSteps = std::move(*c.earlierSteps);
  if (c.meeting) s.meeting = std::move(c.meeting);
  if (c.clearMeeting) s.meeting.reset();
  if (c.following) s.following = *c.following;
  if (c.queuedWhilePinned) s.queuedWhilePinned = *c.queuedWhilePinned;
  return s;
}

void letGoOfEarlierSteps(SharedList<RunStep>& steps, EarlierSteps& earlier, qsizetype keep) {
  const qsizetype drop = steps.size() - std::max<qsizetype>(keep, 0);
  if (drop <= 0) return;
  // The iteration being walked: the one continued from an earlier fold, if any.
  bool open = earlier.continued;
  std::optional<int> number = earlier.continuedNumber;
  StepTally tally = earlier.continuedTally;
  const auto closeIteration = [&] {
    if (!open) return;
    ++earlier.iterations;
    earlier.steps += tally.steps;
    open = false;
    number.reset();
    tally = {};
  };
  for (qsizetype i = 0; i < drop; ++i) {
    const RunStep& step = steps[i];
    if (const auto mark = step.opensIteration()) {
      closeIteration();
      open = true;
      number = *mark;
      continue;
    }
    if (!open) {
      // Steps before the first mark make an iteration without a number.
      open = true;
      number.reset();
    }
    tally.add(step);
  }
  // The first kept step either opens an iteration of its own or goes on with this one.
  if (steps[drop].opensIteration()) closeIteration();
  earlier.continued = open;
  earlier.continuedNumber = open ? number : std::nullopt;
  earlier.continuedTally = open ? tally : StepTally{};
  earlier.letGo += drop;
  SharedList<RunStep> kept;
  for (qsizetype i = drop; i < steps.size(); ++i) kept.push_back(steps[i]);
  steps = std::move(kept);
}

namespace {
AutopilotCanvasState initialState(QString projectId) {
  AutopilotCanvasState s;
  s.projectId = std::move(projectId);
  return s;
}
}  // namespace

AutopilotCanvasCubit::AutopilotCanvasCubit(QString projectId, AutopilotCanvasDeps deps, QObject* parent)
    : Cubit(initialState(std::move(projectId)), parent), deps_(std::move(deps)) {
  if (!deps_.clock) deps_.clock = &Clock::system();
  if (!deps_.snapshot) deps_.snapshot = [](QString id) { return AutopilotCanvasApi::snapshot(std::move(id)); };
  if (!deps_.openStream)
    deps_.openStream = [](QString id, std::int64_t lastEventId) {
      return AutopilotCanvasApi::openStream(std::move(id), lastEventId);
    };
}

AutopilotCanvasCubit::~AutopilotCanvasCubit() { dispose(); }

void AutopilotCanvasCubit::update(AutopilotCanvasChanges changes) {
  if (disposed_) return;
  publish(state().copyWith(std::move(changes)));
}

QCoro::Task<std::optional<Json>> AutopilotCanvasCubit::readSnapshot() { return deps_.snapshot(state().projectId); }

// --- loading ------------------------------------------------------------------------

QCoro::Task<void> AutopilotCanvasCubit::open() {
  if (disposed_) co_return;
  update({.loading = true, .clearError = true});
  const QPointer<AutopilotCanvasCubit> self(this);
  std::optional<QString> failure;
  bool found = true;
  try {
    const std::optional<Json> snapshot = co_await readSnapshot();
    if (!self || disposed_) co_return;
    if (!snapshot) {
      found = false;
    } else {
      publish(withSnapshot(*snapshot));
    }
  } catch (const std::exception& e) {
    failure = errorText(e);
  }
  if (!self || disposed_) co_return;
  if (failure) {
    update({.loading = false,
            .error = QStringLiteral("Could not load the run: ") + *failure,
            .connection = CanvasConnection::offline});
    scheduleReconnect();
    co_return;
  }
  if (!found) {
    update({.loading = false, .notFound = true, .connection = CanvasConnection::offline});
    co_return;
  }
  co_await connectStream();
}

AutopilotCanvasState AutopilotCanvasCubit::withSnapshot(const Json& snap) const {
  json::requireObject(snap, "run snapshot");
  AutopilotCanvasChanges c;
  c.projectName = json::text(snap, "projectName");
  c.lastEventId = lastEventIdOf(snap);
  c.run = RunState::fromJson(snap);
  c.stage = stageFromWire(json::optText(snap, "stage"));
  const Json* define = json::optObject(snap, "define");
  c.define = define ? *define : Json::object();
  c.feasibility = json::optText(snap, "feasibility");
  c.groups = objectsOf(snap, "groups");
  c.milestones = objectsOf(snap, "milestones");
  c.plans = objectsOf(snap, "plans");

  QList<RunStep> steps;
  if (const auto logs = snap.find("recentLogs"); logs != snap.end() && logs->is_array()) {
    for (const Json& e : *logs) {
      if (!e.is_object()) continue;
      RunStep step = RunStep::fromProgressLog(e);
      if (!step.logId.isEmpty()) steps.push_back(std::move(step));
    }
  }
  std::stable_sort(steps.begin(), steps.end(), [](const RunStep& a, const RunStep& b) {
    return a.createdAt.value_or(0) < b.createdAt.value_or(0);
  });
  SharedList<RunStep> held = SharedList<RunStep>::fromList(steps);
  // A snapshot is the run's log anew: what was folded before goes with the old log.
  EarlierSteps earlier;
  if (held.size() > kMaxHeldSteps) letGoOfEarlierSteps(held, earlier, kHeldStepsAfterFold);
  c.steps = std::move(held);
  c.earlierSteps = std::move(earlier);

  if (const auto meeting = snap.find("meeting"); meeting == snap.end() || meeting->is_null()) {
    c.clearMeeting = true;
  } else if (meeting->is_object()) {
    c.meeting = CanvasMeeting::fromJson(*meeting);
  }
  c.loading = false;
  c.notFound = false;
  c.clearError = true;
  return state().copyWith(std::move(c));
}

AutopilotCanvasState AutopilotCanvasCubit::withLists(const Json& snap) const {
  json::requireObject(snap, "run snapshot");
  AutopilotCanvasChanges c;
  c.run = RunState::fromJson(snap);
  c.stage = stageFromWire(json::optText(snap, "stage"));
  c.milestones = objectsOf(snap, "milestones");
  c.plans = objectsOf(snap, "plans");
  return state().copyWith(std::move(c));
}

// --- the stream ---------------------------------------------------------------------

void AutopilotCanvasCubit::teardownStream() {
  idleTimer_.cancel();
  healthyTimer_.cancel();
  if (!stream_) return;
  stream_->disconnect(this);
  stream_->close();
  stream_.release()->deleteLater();
}

QCoro::Task<void> AutopilotCanvasCubit::connectStream() {
  if (disposed_) co_return;
  teardownStream();
  update({.connection = reconnectAttempts_ > 0 ? CanvasConnection::reconnecting : CanvasConnection::connecting});
  const quint64 generation = ++connectGeneration_;
  const QPointer<AutopilotCanvasCubit> self(this);
  std::unique_ptr<CanvasEventStream> stream;
  std::optional<QString> failure;
  try {
    stream = co_await deps_.openStream(state().projectId, state().lastEventId);
  } catch (const std::exception& e) {
    failure = errorText(e);
  }
  // Disposed meanwhile, or a later connect took over: this stream is closed as it opens.
  if (!self || disposed_ || generation != connectGeneration_) {
    if (stream) stream->close();
    co_return;
  }
  if (failure) {
    canvasLog() << "connect failed: " << *failure;
    scheduleReconnect();
    co_return;
  }
  attachStream(std::move(stream));
  // The back-off starts over only once this connection has proved itself.
  healthyTimer_ = deps_.clock->singleShot(kHealthyAfterMs, this, [this] { reconnectAttempts_ = 0; });
  // A retry that was still pending would only tear this stream down again.
  reconnectTimer_.cancel();
  update({.connection = CanvasConnection::live, .clearError = true});
}

void AutopilotCanvasCubit::attachStream(std::unique_ptr<CanvasEventStream> stream) {
  teardownStream();
  stream_ = std::move(stream);
  CanvasEventStream* s = stream_.get();
  connect(s, &CanvasEventStream::event, this, [this, s](const CanvasEvent& e) {
    if (s == stream_.get()) _fold(e);
  });
  connect(s, &CanvasEventStream::activity, this, [this, s] {
    if (s == stream_.get()) armIdleTimer();
  });
  armIdleTimer();
  connect(s, &CanvasEventStream::failed, this, [this, s](const QString& error) {
    if (s != stream_.get()) return;
    canvasLog() << "stream error: " << error;
    teardownStream();
    scheduleReconnect();
  });
  connect(s, &CanvasEventStream::ended, this, [this, s] {
    if (s != stream_.get()) return;
    teardownStream();
    if (!state().run.isCompleted()) scheduleReconnect();
  });
}

void AutopilotCanvasCubit::armIdleTimer() {
  idleTimer_ = deps_.clock->singleShot(kIdleTimeoutMs, this, [this] {
    if (disposed_ || !stream_) return;
    canvasLog() << "nothing read for " << kIdleTimeoutMs / 1000 << " s — reconnecting";
    teardownStream();
    scheduleReconnect();
  });
}

void AutopilotCanvasCubit::scheduleReconnect() {
  if (disposed_ || state().run.isCompleted()) return;
  reconnectTimer_.cancel();
  const auto index = static_cast<std::size_t>(std::min(reconnectAttempts_, int(kReconnectDelaysMs.size()) - 1));
  const qint64 delay = kReconnectDelaysMs[index];
  ++reconnectAttempts_;
  update({.connection = CanvasConnection::reconnecting});
  reconnectTimer_ = deps_.clock->singleShot(delay, this, [this] {
    if (!disposed_) reopen();
  });
}

QCoro::Task<void> AutopilotCanvasCubit::reopen() {
  const QPointer<AutopilotCanvasCubit> self(this);
  try {
    const std::optional<Json> snapshot = co_await readSnapshot();
    if (self && !disposed_ && snapshot) publish(withSnapshot(*snapshot));
  } catch (const std::exception& e) {
    canvasLog() << "reconnect snapshot failed, resuming stream only: " << errorText(e);
  }
  if (!self || disposed_) co_return;
  co_await connectStream();
}

QCoro::Task<void> AutopilotCanvasCubit::_resync() {
  if (disposed_) co_return;
  const QPointer<AutopilotCanvasCubit> self(this);
  try {
    const std::optional<Json> snapshot = co_await readSnapshot();
    if (!self || disposed_) co_return;
    if (snapshot) publish(withSnapshot(*snapshot));
  } catch (const std::exception& e) {
    if (self && !disposed_) canvasLog() << "resync failed: " << errorText(e);
    co_return;
  }
  if (state().run.isCompleted() || state().connection == CanvasConnection::live) co_return;
  reconnectAttempts_ = 0;
  co_await connectStream();
}

void AutopilotCanvasCubit::scheduleRefresh() {
  if (disposed_) return;
  refreshTimer_ = deps_.clock->singleShot(kListRefreshDelayMs, this, [this] {
    if (!disposed_) refreshLists();
  });
}

QCoro::Task<void> AutopilotCanvasCubit::refreshLists() {
  const QPointer<AutopilotCanvasCubit> self(this);
  try {
    const std::optional<Json> snapshot = co_await readSnapshot();
    if (!self || disposed_ || !snapshot) co_return;
    publish(withLists(*snapshot));
  } catch (const std::exception& e) {
    if (self && !disposed_) canvasLog() << "list refresh failed: " << errorText(e);
  }
}

void AutopilotCanvasCubit::pin() {
  if (state().following) update({.following = false, .queuedWhilePinned = 0});
}

void AutopilotCanvasCubit::follow() {
  if (!state().following) update({.following = true, .queuedWhilePinned = 0});
}

void AutopilotCanvasCubit::dispose() {
  if (disposed_) return;
  refreshTimer_.cancel();
  disposed_ = true;
  reconnectTimer_.cancel();
  teardownStream();
  Cubit::close();
}

// --- folding ------------------------------------------------------------------------

std::optional<CanvasMeeting> AutopilotCanvasCubit::foldMeeting(const Json& data, bool& counted) const {
  const QString id = cubitTextOfKey(data, "meetingId");
  if (id.isEmpty()) return std::nullopt;
  counted = true;
  const std::optional<CanvasMeeting>& current = state().meeting;
  if (!current || current->meetingId != id) {
    if (json::boolean(data, "ended")) return std::nullopt;
    return CanvasMeeting::fromJson(data);
  }
  const bool hasTopic = current->topic && !current->topic->isEmpty();
  const bool bringsTopic = present(data, "topic") || present(data, "groupName");
  if (hasTopic || !bringsTopic) {
    const std::optional<QString> status = json::optText(data, "status");
    return current->copyWith(status ? status : current->status);
  }
  CanvasMeeting next = CanvasMeeting::fromJson(data);
  next.transcript = current->transcript;
  if (!current->artifacts.isEmpty()) next.artifacts = current->artifacts;
  return next;
}

std::optional<CanvasMeeting> AutopilotCanvasCubit::foldTurn(const BoardTurn& turn, bool& counted) {
  const std::optional<CanvasMeeting>& current = state().meeting;
  const bool namesMeeting = turn.meetingId && !turn.meetingId->isEmpty();
  CanvasMeeting meeting;
  if (!current) {
    if (!namesMeeting) return std::nullopt;
    meeting = placeholderMeeting(*turn.meetingId);
  } else if (namesMeeting && *turn.meetingId != current->meetingId) {
    meeting = placeholderMeeting(*turn.meetingId);
  } else {
    meeting = *current;
  }
  if (!indexedTranscript_.isSameAs(meeting.transcript)) {
    turnKeys_.clear();
    for (const BoardTurn& held : meeting.transcript) turnKeys_.insert(held.dedupeKey());
    indexedTranscript_ = meeting.transcript;
  }
  const QString key = turn.dedupeKey();
  if (turnKeys_.contains(key)) return std::nullopt;
  meeting.transcript = meeting.transcript.appended(turn);
  indexedTranscript_ = meeting.transcript;
  turnKeys_.insert(key);
  counted = true;
  return meeting;
}

bool AutopilotCanvasCubit::holdsStep(const QString& logId) {
  const SharedList<RunStep>& steps = state().steps;
  if (!indexedSteps_.isSameAs(steps)) {
    stepIds_.clear();
    for (const RunStep& s : steps)
      if (!s.logId.isEmpty()) stepIds_.insert(s.logId);
    indexedSteps_ = steps;
  }
  return stepIds_.contains(logId);
}

bool AutopilotCanvasCubit::foldInto(const CanvasEvent& event, AutopilotCanvasChanges& c) {
  const Json& data = event.data;
  const QString& name = event.event;
  if (name == QLatin1String("open")) {
    c.connection = CanvasConnection::live;
    c.clearError = true;
    return false;
  }
  if (name == QLatin1String("phase")) {
    scheduleRefresh();
    c.run = RunState::fromJson(data);
    c.stage = stageFromWire(json::optText(data, "stage"));
    return true;
  }
  if (name == QLatin1String("block")) return true;
  if (name == QLatin1String("done")) {
    c.connection = CanvasConnection::offline;
    return false;
  }
  if (name == QLatin1String("define")) {
    const QString kind = cubitTextOfKey(data, "kind");
    if (kind.isEmpty()) return false;
    Json define = state().define;
    const auto value = data.find("value");
    define[json::toStd(kind)] = value == data.end() ? Json() : *value;
    c.define = std::move(define);
    return true;
  }
  if (name == QLatin1String("feasibility")) {
    const QString report = cubitTextOfKey(data, "report");
    if (report.isEmpty()) return false;
    c.feasibility = report;
    return true;
  }
  if (name == QLatin1String("meeting") || name == QLatin1String("turn")) {
    bool counted = false;
    std::optional<CanvasMeeting> meeting =
        name == QLatin1String("meeting") ? foldMeeting(data, counted) : foldTurn(BoardTurn::fromJson(data), counted);
    if (meeting) c.meeting = std::move(meeting);
    return counted;
  }
  if (name == QLatin1String("artifact")) {
    // The service may restart its event numbering; a snapshot then lowers the last event
    // id and the stream replays artifacts that are held already.
    if (!artifactsSeen_.insert(data).second) return false;
    c.artifacts = state().artifacts.appended(data);
    return true;
  }
  if (name == QLatin1String("milestone")) {
    scheduleRefresh();
    const QString id = cubitTextOfKey(data, "milestoneId");
    if (id.isEmpty()) return false;
    QList<Json> milestones = state().milestones;
    const qsizetype at = milestoneIndex(milestones, id);
    if (at >= 0) {
      Json changed = milestones[at];
      const auto status = data.find("status");
      changed["status"] = status == data.end() ? Json() : *status;
      milestones[at] = std::move(changed);
    } else {
      milestones.push_back(data);
    }
    c.milestones = std::move(milestones);
    return true;
  }
  if (name == QLatin1String("plan") || name == QLatin1String("step")) {
    RunStep step = RunStep::fromJson(data);
    if (changesLists(step.logType)) scheduleRefresh();
    if (!step.logId.isEmpty() && holdsStep(step.logId)) return false;
    const QString logId = step.logId;
    c.steps = state().steps.appended(std::move(step));
    if (c.steps->size() > kMaxHeldSteps) {
      // Folded as they arrive: a long run keeps its counts, not every step. A step let go
      // is no longer matched against replays (only the steps held are).
      EarlierSteps earlier = state().earlierSteps;
      letGoOfEarlierSteps(*c.steps, earlier, kHeldStepsAfterFold);
      c.earlierSteps = std::move(earlier);
      return true;
    }
    indexedSteps_ = *c.steps;
    if (!logId.isEmpty()) stepIds_.insert(logId);
    return true;
  }
  return false;
}

void AutopilotCanvasCubit::_fold(const CanvasEvent& event) {
  if (disposed_) return;
  AutopilotCanvasChanges c;
  if (event.id && *event.id > state().lastEventId) c.lastEventId = *event.id;
  if (event.event == QLatin1String("resync")) {
    update(std::move(c));
    canvasLog() << "resync requested — re-reading snapshot";
    _resync();
    return;
  }
  bool counted = false;
  try {
    counted = foldInto(event, c);
  } catch (const std::exception& e) {
    // The event is dropped; the stream goes on.
    canvasLog() << "dropped a \"" << event.event << "\" event that could not be read: " << errorText(e);
    AutopilotCanvasChanges idOnly;
    idOnly.lastEventId = c.lastEventId;
    c = std::move(idOnly);
    counted = false;
  }
  if (counted && !state().following) c.queuedWhilePinned = state().queuedWhilePinned + 1;
  update(std::move(c));
}

// --- actions ------------------------------------------------------------------------

void AutopilotCanvasCubit::failAction(const AutopilotActionException& error) {
  lastActionError_ = error;
  update({.error = error.message()});
}

QCoro::Task<AutopilotCanvasCubit::ActReply> AutopilotCanvasCubit::_act(Action action) {
  if (disposed_) co_return ActReply{};
  lastActionError_.reset();
  update({.clearError = true});
  const QPointer<AutopilotCanvasCubit> self(this);
  ActReply out;
  try {
    out.reply = co_await action();
  } catch (const AutopilotActionException& e) {
    out.outcome = e;
  } catch (const std::exception& e) {
    out.outcome = AutopilotActionException(errorText(e));
  }
  if (!self || disposed_) co_return ActReply{};
  if (out.outcome) {
    out.reply.reset();
    failAction(*out.outcome);
  }
  co_return out;
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::act(Action action) {
  co_return (co_await _act(std::move(action))).outcome;
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::runAction(QCoro::Task<Json> (*call)(QString projectId)) {
  const QString id = state().projectId;
  return act([id, call] { return call(id); });
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::actThenResync(Action action, bool* resynced) {
  const QPointer<AutopilotCanvasCubit> self(this);
  ActReply done = co_await _act(std::move(action));
  if (!self || disposed_ || !done.reply) co_return std::move(done.outcome);
  co_await _resync();
  if (resynced) *resynced = self && !disposed_;
  co_return std::nullopt;
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::start() { return runAction(&AutopilotCanvasApi::start); }
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::approve() { return runAction(&AutopilotCanvasApi::approve); }
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::retry() { return runAction(&AutopilotCanvasApi::retry); }
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::approveEnvSetup() {
  return runAction(&AutopilotCanvasApi::approveEnvSetup);
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::reject(QString notes) {
  const QString id = state().projectId;
  return act([id, notes] { return AutopilotCanvasApi::reject(id, notes); });
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::acceptCurrentMilestone() {
  const std::optional<QString> milestone = state().run.currentMilestoneId;
  if (!milestone || milestone->isEmpty()) co_return std::nullopt;
  const QString id = state().projectId;
  const QString milestoneId = *milestone;
  Action action = [id, milestoneId] { return AutopilotCanvasApi::acceptMilestone(id, milestoneId); };
  co_return co_await act(std::move(action));
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::regeneratePlan(QString planId) {
  const QString id = state().projectId;
  return act([id, planId] { return AutopilotCanvasApi::regeneratePlan(id, planId); });
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::openAsk(QString text) {
  const QString ask = text.trimmed();
  if (ask.isEmpty()) co_return std::nullopt;
  const QString id = state().projectId;
  Action action = [id, ask] { return AutopilotCanvasApi::openAsk(id, ask); };
  co_return co_await actThenResync(std::move(action));
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::setUnattended(bool on) {
  const QString id = state().projectId;
  Action action = [id, on] { return AutopilotCanvasApi::setUnattended(id, on); };
  co_return co_await actThenResync(std::move(action));
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::freezeSpine(bool andContinue) {
  const QString id = state().projectId;
  Action action = [id] { return AutopilotCanvasApi::freezeSpine(id); };
  bool frozen = false;
  ActionOutcome outcome = co_await actThenResync(std::move(action), &frozen);
  if (outcome || !frozen || !andContinue) co_return outcome;
  co_return co_await approve();
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::toggleChecklistItem(QString milestoneId, QString itemId, bool done) {
  // The service replaces a milestone's whole checklist with what it is sent, so two saves
  // of one milestone built from the same state would undo each other's tick. They go one
  // after another instead, each built from the state the previous answer left.
  const QPointer<AutopilotCanvasCubit> self(this);
  const QPointer<QObject> before = checklistSaves_.value(milestoneId);
  auto mine = std::make_unique<QObject>();
  checklistSaves_.insert(milestoneId, mine.get());
  if (before) {
    SignalOrGone previousEnded(before.data(), [before](std::function<void()> fire) {
      return QObject::connect(before.data(), &QObject::destroyed, std::move(fire));
    });
    co_await previousEnded;
  }
  if (!self || disposed_) co_return std::nullopt;
  QCoro::Task<ActionOutcome> save = saveChecklistItem(milestoneId, itemId, done);
  ActionOutcome outcome = co_await std::move(save);
  if (self && checklistSaves_.value(milestoneId) == mine.get()) checklistSaves_.remove(milestoneId);
  mine.reset();
  co_return outcome;
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::saveChecklistItem(QString milestoneId, QString itemId, bool done) {
  const qsizetype at = milestoneIndex(state().milestones, milestoneId);
  if (at < 0) co_return std::nullopt;
  const Json& milestone = state().milestones[at];
  const auto list = milestone.find("checklistItems");
  if (list == milestone.end() || !list->is_array()) co_return std::nullopt;
  QList<Json> items;
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    if (cubitTextOfKey(item, "id") != itemId) {
      items.push_back(item);
      continue;
    }
    Json changed = item;
    changed["done"] = done;
    // Ticking keeps the completion time the item carries; unticking clears it. The
    // service stamps times, never the client.
    const auto completedAt = item.find("completedAt");
    changed["completedAt"] = done && completedAt != item.end() ? *completedAt : Json();
    items.push_back(std::move(changed));
  }
  const QString id = state().projectId;
  const QPointer<AutopilotCanvasCubit> self(this);
  Action action = [id, milestoneId, items] {
    return AutopilotCanvasApi::updateMilestoneChecklist(id, milestoneId, items);
  };
  ActReply saved = co_await _act(std::move(action));
  if (!self || disposed_ || !saved.reply) co_return std::move(saved.outcome);
  const Json& reply = *saved.reply;
  if (!reply.is_object() || reply.empty()) co_return std::nullopt;
  QList<Json> milestones = state().milestones;
  const qsizetype now = milestoneIndex(milestones, milestoneId);
  if (now < 0) co_return std::nullopt;
  milestones[now] = reply;
  update({.milestones = std::move(milestones)});
  co_return std::nullopt;
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::meetingAction(
    std::function<QCoro::Task<Json>(QString, QString)> control) {
  if (!state().meeting || state().meeting->meetingId.isEmpty()) co_return std::nullopt;
  const QString id = state().projectId;
  const QString meetingId = state().meeting->meetingId;
  Action action = [id, meetingId, control] { return control(id, meetingId); };
  co_return co_await act(std::move(action));
}

QCoro::Task<ActionOutcome> AutopilotCanvasCubit::sendToMeeting(QString text) {
  return meetingAction([text](QString id, QString meetingId) {
    return AutopilotCanvasApi::sendMeetingMessage(std::move(id), std::move(meetingId), text);
  });
}
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::finalizeMeeting() {
  return meetingAction(&AutopilotCanvasApi::finalizeMeeting);
}
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::stopMeeting() {
  return meetingAction(&AutopilotCanvasApi::stopMeeting);
}
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::pauseMeeting() {
  return meetingAction(&AutopilotCanvasApi::pauseMeeting);
}
QCoro::Task<ActionOutcome> AutopilotCanvasCubit::resumeMeeting() {
  return meetingAction(&AutopilotCanvasApi::resumeMeeting);
}

}  // namespace hv
