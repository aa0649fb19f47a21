// The canvas container against the fake server on the drivable clock: the first load,
// the reconnect back-off, a connection killed inside an event and resumed, the event id
// a lowered snapshot sends, what dispose stops, and the user's actions with their guards,
// follow-ups and failures.
#include "async_test.h"
#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/autopilot_canvas_cubit.h"
#include "fake_backend.h"
#include "platform/clock.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(hv::test::FakeResponse)

namespace {

const QString kState = QStringLiteral("/api/v1/projects/p1/autopilot/state");
const QString kStream = QStringLiteral("/api/v1/projects/p1/autopilot/stream");

QByteArray sse(int id, const char* name, const char* data) {
  return QStringLiteral("id: %1\nevent: %2\ndata: %3\n\n")
      .arg(id)
      .arg(QLatin1String(name), QLatin1String(data))
      .toUtf8();
}

QStringList stepIds(const AutopilotCanvasState& s) {
  QStringList ids;
  for (const RunStep& step : s.steps) ids << step.logId;
  return ids;
}

}  // namespace

class CanvasCubitTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<AutopilotCanvasCubit> cubit_;
  // What the two read routes answer.
  FakeResponse snapshot_;
  int streamStatus_ = 200;
  std::function<void(std::shared_ptr<StreamWriter>, const FakeRequest&)> onStream_;
  QList<std::shared_ptr<StreamWriter>> writers_;
  // When set, the route holds its answer until the test sends it.
  bool deferState_ = false;
  bool deferStream_ = false;
  std::shared_ptr<DeferredReply> pending_;

  void makeCubit() {
    AutopilotCanvasDeps deps;
    deps.clock = clock_.get();
    cubit_ = std::make_unique<AutopilotCanvasCubit>(QStringLiteral("p1"), std::move(deps));
  }
  [[nodiscard]] int streamRequests() const { return int(server_->requestsTo(kStream).size()); }
  /// The "Last-Event-ID" of every stream request that sent one. (Qt may repeat a request
  /// whose connection broke on its own, without the header; that is not a resume.)
  [[nodiscard]] QByteArrayList resumedFrom() const {
    QByteArrayList out;
    for (const FakeRequest& r : server_->requestsTo(kStream))
      if (!r.header("Last-Event-ID").isEmpty()) out << r.header("Last-Event-ID");
    return out;
  }
  [[nodiscard]] int stateRequests() const { return int(server_->requestsTo(kState).size()); }
  [[nodiscard]] qint64 nextDelay() const {
    const auto due = clock_->nextDue();
    return due ? *due - clock_->nowMs() : -1;
  }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    clock_ = std::make_unique<ManualClock>();
    snapshot_ = FakeResponse::json(200, json::parse(R"({"status":"running","projectName":"Shop","lastEventId":0})"));
    streamStatus_ = 200;
    onStream_ = nullptr;
    writers_.clear();
    deferState_ = deferStream_ = false;
    pending_.reset();
    const auto defer = [this] {
      return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> d) { pending_ = std::move(d); });
    };
    server_->route("GET", kState, [this, defer](const FakeRequest&) { return deferState_ ? defer() : snapshot_; });
    server_->route("GET", kStream, [this, defer](const FakeRequest& request) {
      if (deferStream_) return defer();
      if (streamStatus_ != 200) return FakeResponse::empty(streamStatus_);
      return FakeResponse::manual(200,
                                  [this, request](std::shared_ptr<StreamWriter> w) {
                                    writers_.push_back(w);
                                    if (onStream_) onStream_(w, request);
                                  })
          .withHeader("Content-Type", "text/event-stream");
    });
    makeCubit();
  }
  void cleanup() {
    cubit_.reset();
    writers_.clear();
    server_.reset();
    clock_.reset();
  }

  void firstLoad_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("connection");
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("retryIn");  // -1: none
    QTest::newRow("a run goes live") << 200 << int(CanvasConnection::live) << false << "" << qint64(-1);
    QTest::newRow("no run: offline for good") << 404 << int(CanvasConnection::offline) << true << "" << qint64(-1);
    QTest::newRow("a failed load retries") << 500 << int(CanvasConnection::reconnecting) << false
                                           << "Could not load the run: autopilot/state failed: 500" << qint64(1000);
  }
  void firstLoad() {
    QFETCH(int, status);
    QFETCH(int, connection);
    QFETCH(bool, notFound);
    QFETCH(QString, error);
    QFETCH(qint64, retryIn);
    if (status != 200) snapshot_ = FakeResponse::empty(status);
    await(cubit_->open());
    const AutopilotCanvasState& s = cubit_->state();
    QCOMPARE(int(s.connection), connection);
    QCOMPARE(s.notFound, notFound);
    QVERIFY(!s.loading);
    if (error.isEmpty())
      QVERIFY(!s.error);
    else
      QVERIFY2(s.error.value_or(QString()).startsWith(error), qPrintable(s.error.value_or("none")));
    if (connection == int(CanvasConnection::live)) {
      // No retry: only the live connection's health and idle timers run.
      QCOMPARE(clock_->pendingTimers(), 2);
      QCOMPARE(nextDelay(), AutopilotCanvasCubit::kHealthyAfterMs);
    } else {
      QCOMPARE(nextDelay(), retryIn);
    }
    QCOMPARE(streamRequests(), status == 200 ? 1 : 0);
    if (status == 200) QCOMPARE(s.projectName, QStringLiteral("Shop"));
  }

  void reconnectsWithBackOff() {
    streamStatus_ = 503;
    await(cubit_->open());
    QList<qint64> waits;
    for (int attempt = 1; attempt <= 6; ++attempt) {
      QTRY_COMPARE(streamRequests(), attempt);
      QTRY_VERIFY(clock_->pendingTimers() == 1);
      QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::reconnecting));
      waits << nextDelay();
      clock_->advance(waits.last());
    }
    QCOMPARE(waits, (QList<qint64>{1000, 3000, 8000, 20000, 45000, 45000}));

    // A connection that stayed up for the healthy time resets the sequence.
    streamStatus_ = 200;
    QTRY_COMPARE(streamRequests(), 7);
    QTRY_COMPARE(int(cubit_->state().connection), int(CanvasConnection::live));
    QTRY_VERIFY(!writers_.isEmpty());
    writers_.last()->write(": keep-alive\n\n");
    clock_->advance(AutopilotCanvasCubit::kHealthyAfterMs);
    QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::live));
    writers_.last()->abort();
    QTRY_COMPARE(int(cubit_->state().connection), int(CanvasConnection::reconnecting));
    QCOMPARE(clock_->pendingTimers(), 1);
    QCOMPARE(nextDelay(), qint64(1000));
  }

  // A server that answers 200 and closes at once: every open goes live for a moment,
  // and the waits still grow; they start over only after a connection stayed healthy.
  void aConnectionThatDropsAtOnceKeepsTheBackOffGrowing() {
    onStream_ = [](std::shared_ptr<StreamWriter> w, const FakeRequest&) { w->finish(); };
    await(cubit_->open());
    QList<qint64> waits;
    for (int attempt = 1; attempt <= 6; ++attempt) {
      QTRY_COMPARE(streamRequests(), attempt);
      QTRY_COMPARE(int(cubit_->state().connection), int(CanvasConnection::reconnecting));
      QTRY_COMPARE(clock_->pendingTimers(), 1);
      waits << nextDelay();
      clock_->advance(waits.last());
    }
    QCOMPARE(waits, (QList<qint64>{1000, 3000, 8000, 20000, 45000, 45000}));
  }

  // Nothing read for the idle time, not even a keep-alive: the connection is replaced,
  // resuming after the last event held, and the pill says reconnecting meanwhile.
  // Keep-alives alone keep it.
  void aSilentConnectionIsReplaced() {
    onStream_ = [](std::shared_ptr<StreamWriter> w, const FakeRequest& r) {
      if (r.header("Last-Event-ID").isEmpty()) w->write(sse(7, "block", "{}"));
    };
    await(cubit_->open());
    QTRY_COMPARE(cubit_->state().lastEventId, 7);
    QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::live));
    for (int i = 0; i < 3; ++i) {
      clock_->advance(AutopilotCanvasCubit::kIdleTimeoutMs - 1000);
      writers_.last()->write(": keep-alive\n\n");
      QTRY_COMPARE(clock_->nextDue().value_or(0) - clock_->nowMs(), AutopilotCanvasCubit::kIdleTimeoutMs);
      QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::live));
    }
    QCOMPARE(streamRequests(), 1);
    clock_->advance(AutopilotCanvasCubit::kIdleTimeoutMs);
    QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::reconnecting));
    QTRY_VERIFY(!writers_.first()->isOpen());
    snapshot_ = FakeResponse::json(200, json::parse(R"({"status":"running","lastEventId":7})"));
    clock_->advance(nextDelay());
    QTRY_COMPARE(resumedFrom(), QByteArrayList{"7"});
    QTRY_COMPARE(int(cubit_->state().connection), int(CanvasConnection::live));
  }

  void aCompletedRunIsNeverReconnected() {
    onStream_ = [](std::shared_ptr<StreamWriter> w, const FakeRequest&) {
      w->write(sse(1, "phase", R"({"status":"completed","stage":"done"})"));
      w->write(sse(2, "done", "{}"));
      w->finish();
    };
    await(cubit_->open());
    QTRY_COMPARE(int(cubit_->state().connection), int(CanvasConnection::offline));
    QTRY_VERIFY(!writers_.isEmpty() && !writers_.last()->isOpen());
    QTest::qWait(50);  // lets the end of the body reach the client
    snapshot_ = FakeResponse::json(200, json::parse(R"({"status":"completed","stage":"done","lastEventId":2})"));
    clock_->advance(120'000);  // the list refresh the phase asked for, and any retry
    QTRY_VERIFY(stateRequests() >= 2);
    QCOMPARE(clock_->pendingTimers(), 0);
    const int streams = streamRequests();
    clock_->advance(120'000);
    QTest::qWait(20);
    QCOMPARE(streamRequests(), streams);
    QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::offline));
  }

  void aLoweredSnapshotIdIsSentOnReconnect() {
    onStream_ = [](std::shared_ptr<StreamWriter> w, const FakeRequest& r) {
      if (!r.header("Last-Event-ID").isEmpty()) return;
      for (int id = 1; id <= 55; ++id) w->write(sse(id, "block", "{}"));
    };
    await(cubit_->open());
    QTRY_COMPARE(cubit_->state().lastEventId, 55);
    snapshot_ = FakeResponse::json(200, json::parse(R"({"status":"running","lastEventId":40})"));
    writers_.last()->abort();
    QTRY_VERIFY(clock_->pendingTimers() == 1);
    clock_->advance(nextDelay());
    QTRY_COMPARE(resumedFrom(), QByteArrayList{"40"});
  }

  // The connection dies between the two data lines of one event: the reconnect asks
  // for what follows the last whole event, and nothing is held twice, also when the
  // snapshot read on the way lowers the event id and the service replays more.
  void resumesAfterACutInsideAnEvent_data() {
    QTest::addColumn<bool>("loweringSnapshot");
    QTest::addColumn<QByteArray>("resumeFrom");
    QTest::newRow("snapshot read fails: stream only") << false << QByteArray("3");
    QTest::newRow("snapshot lowers the id") << true << QByteArray("1");
  }
  void resumesAfterACutInsideAnEvent() {
    QFETCH(bool, loweringSnapshot);
    QFETCH(QByteArray, resumeFrom);
    const QList<QPair<int, QByteArray>> script{
        {1, sse(1, "step", R"({"logId":"s1","logType":"NOTE"})")},
        {2, sse(2, "artifact", R"({"path":"a.md"})")},
        {3, sse(3, "turn", R"({"meetingId":"A","agentName":"cto","round":1,"timestamp":7})")},
        {4, sse(4, "step", R"({"logId":"s2","logType":"NOTE"})")},
        {5, sse(5, "artifact", R"({"path":"b.md"})")},
    };
    onStream_ = [&](std::shared_ptr<StreamWriter> w, const FakeRequest& r) {
      const QByteArray from = r.header("Last-Event-ID");
      if (from.isEmpty()) {
        for (int i = 0; i < 3; ++i) w->write(script[i].second);
        return;
      }
      for (const auto& [id, bytes] : script)
        if (id > from.toInt()) w->write(bytes);
    };
    await(cubit_->open());
    QTRY_COMPARE(cubit_->state().lastEventId, 3);
    writers_.last()->write("id: 4\nevent: step\ndata: {\"logId\":\n");
    QTest::qWait(20);
    snapshot_ = loweringSnapshot ? FakeResponse::json(200, json::parse(R"({"status":"running","lastEventId":1,
                                       "recentLogs":[{"logId":"s1","type":"NOTE"}],
                                       "meeting":{"meetingId":"A","status":"running","transcript":[
                                         {"meetingId":"A","agentName":"cto","round":1,"timestamp":7}]}})"))
                                 : FakeResponse::empty(502);
    writers_.last()->abort();
    QTRY_VERIFY(clock_->pendingTimers() == 1);
    clock_->advance(nextDelay());
    QTRY_COMPARE(resumedFrom(), QByteArrayList{resumeFrom});
    QTRY_COMPARE(cubit_->state().lastEventId, 5);
    const AutopilotCanvasState& s = cubit_->state();
    QCOMPARE(stepIds(s), (QStringList{"s1", "s2"}));
    QCOMPARE(s.artifacts.size(), 2);
    QCOMPARE(QString::fromStdString(s.artifacts.first().dump()), QStringLiteral(R"({"path":"b.md"})"));
    QVERIFY(s.meeting);
    QCOMPARE(s.meeting->transcript.size(), 1);
    QCOMPARE(int(s.connection), int(CanvasConnection::live));
  }

  void disposeStopsPendingTimers() {
    streamStatus_ = 503;
    await(cubit_->open());
    cubit_->_fold(CanvasEvent{.id = 9, .event = QStringLiteral("milestone"), .data = json::parse(R"({"x":1})")});
    QTRY_COMPARE(clock_->pendingTimers(), 2);  // the retry and the list refresh
    const int requests = int(server_->requests().size());
    QSignalSpy changes(cubit_.get(), &CubitBase::changed);
    cubit_->dispose();
    QCOMPARE(clock_->pendingTimers(), 0);
    clock_->advance(600'000);
    QTest::qWait(20);
    QCOMPARE(int(server_->requests().size()), requests);
    QCOMPARE(changes.count(), 0);
  }

  void disposeDropsLateWork_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("first load") << "open";
    QTest::newRow("resync") << "resync";
  }
  void disposeDropsLateWork() {
    QFETCH(QString, work);
    deferState_ = true;
    QCoro::Task<void> task = work == "open" ? cubit_->open() : cubit_->_resync();
    QTRY_VERIFY(pending_ != nullptr);
    const AutopilotCanvasState before = cubit_->state();
    cubit_->dispose();
    pending_->send(
        FakeResponse::json(200, json::parse(R"({"status":"running","projectName":"Late","lastEventId":7})")));
    await(std::move(task));
    QCOMPARE(cubit_->state(), before);
    QTest::qWait(20);
    QCOMPARE(streamRequests(), 0);
    QCOMPARE(clock_->pendingTimers(), 0);
  }

  void aStreamOpeningAtDisposeIsClosedAsItOpens() {
    deferStream_ = true;
    QCoro::Task<void> task = cubit_->open();
    QTRY_VERIFY(pending_ != nullptr);
    cubit_->dispose();
    std::shared_ptr<StreamWriter> writer;
    pending_->send(FakeResponse::manual(200, [&](std::shared_ptr<StreamWriter> w) {
                     writer = std::move(w);
                   }).withHeader("Content-Type", "text/event-stream"));
    await(std::move(task));
    QVERIFY(writer);
    QTRY_VERIFY(!writer->isOpen());
    QCOMPARE(int(cubit_->state().connection), int(CanvasConnection::connecting));
  }

  // --- actions ----------------------------------------------------------------------

  void guardedActionsSendNothing_data() {
    QTest::addColumn<QString>("op");
    for (const char* op : {"openAsk", "acceptCurrentMilestone", "sendToMeeting", "finalizeMeeting", "stopMeeting",
                           "pauseMeeting", "resumeMeeting", "checklistUnknownMilestone", "checklistNotAList"})
      QTest::newRow(op) << QString::fromLatin1(op);
  }
  void guardedActionsSendNothing() {
    QFETCH(QString, op);
    snapshot_ = FakeResponse::json(200, json::parse(R"({"status":"completed","currentMilestoneId":"",
                                       "milestones":[{"milestoneId":"m1","checklistItems":{}}]})"));
    await(cubit_->_resync());
    cubit_->_fold(CanvasEvent{.event = QStringLiteral("feasibility"), .data = json::parse(R"({"report":"x"})")});
    server_->clearRequests();
    QCoro::Task<ActionOutcome> task = op == "openAsk"                  ? cubit_->openAsk(QStringLiteral(" \t "))
                                      : op == "acceptCurrentMilestone" ? cubit_->acceptCurrentMilestone()
                                      : op == "sendToMeeting"          ? cubit_->sendToMeeting(QStringLiteral("hi"))
                                      : op == "finalizeMeeting"        ? cubit_->finalizeMeeting()
                                      : op == "stopMeeting"            ? cubit_->stopMeeting()
                                      : op == "pauseMeeting"           ? cubit_->pauseMeeting()
                                      : op == "resumeMeeting"          ? cubit_->resumeMeeting()
                                      : op == "checklistUnknownMilestone"
                                          ? cubit_->toggleChecklistItem("m2", "c1", true)
                                          : cubit_->toggleChecklistItem("m1", "c1", true);
    await(std::move(task));
    QTest::qWait(20);
    QCOMPARE(server_->requests().size(), 0);
  }

  void freezeThenApprove_data() {
    QTest::addColumn<int>("freezeStatus");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    QTest::newRow("a failed freeze stops")
        << 409 << QStringList{"POST /api/v1/project/p1/spine/freeze"} << "Spine has open plans";
    QTest::newRow("freeze, resync, approve")
        << 200
        << QStringList{"POST /api/v1/project/p1/spine/freeze", "GET " + kState, "POST /api/v1/projects/p1/ceo/approve"}
        << "";
  }
  void freezeThenApprove() {
    QFETCH(int, freezeStatus);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    snapshot_ = FakeResponse::json(200, json::parse(R"({"status":"completed"})"));
    server_->route("POST", "/api/v1/project/p1/spine/freeze", [&](const FakeRequest&) {
      return freezeStatus == 200
                 ? FakeResponse::json(200, Json::object())
                 : FakeResponse::json(freezeStatus, json::parse(R"({"message":"Spine has open plans"})"));
    });
    server_->route("POST", "/api/v1/projects/p1/ceo/approve",
                   [](const FakeRequest&) { return FakeResponse::json(200, Json::object()); });
    await(cubit_->freezeSpine(true));
    QStringList seen;
    for (const FakeRequest& r : server_->requests()) seen << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
    QCOMPARE(seen, calls);
    QCOMPARE(cubit_->state().error.value_or(QString()), error);
    QCOMPARE(cubit_->lastActionError().has_value(), !error.isEmpty());
  }

  void checklist_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("done");
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("milestones");
    QTest::addColumn<QString>("error");
    const QString before =
        R"([{"milestoneId":"m1","checklistItems":[{"id":"c1","done":true,"completedAt":123},"junk",{"id":"c2","done":false}]}])";
    QTest::newRow("untick clears the time")
        << "c1" << false << FakeResponse::json(200, json::parse(R"({"milestoneId":"m1","status":"open"})"))
        << QByteArray(R"({"checklistItems":[{"id":"c1","done":false,"completedAt":null},{"id":"c2","done":false}]})")
        << R"([{"milestoneId":"m1","status":"open"}])"
        << "";
    QTest::newRow("tick keeps what the item carries")
        << "c2" << true << FakeResponse::json(200, Json::object())
        << QByteArray(
               R"({"checklistItems":[{"id":"c1","done":true,"completedAt":123},{"id":"c2","done":true,"completedAt":null}]})")
        << before << "";
    QTest::newRow("409 without a message")
        << "c2" << true << FakeResponse::empty(409)
        << QByteArray(
               R"({"checklistItems":[{"id":"c1","done":true,"completedAt":123},{"id":"c2","done":true,"completedAt":null}]})")
        << before << "Could not save the checklist (409)";
  }
  void checklist() {
    QFETCH(QString, item);
    QFETCH(bool, done);
    QFETCH(FakeResponse, reply);
    QFETCH(QByteArray, sent);
    QFETCH(QString, milestones);
    QFETCH(QString, error);
    snapshot_ = FakeResponse::json(
        200,
        json::parse(
            R"({"status":"completed","milestones":[{"milestoneId":"m1","checklistItems":[{"id":"c1","done":true,"completedAt":123},"junk",{"id":"c2","done":false}]}]})"));
    await(cubit_->_resync());
    server_->canned("PUT", "/api/v1/project/p1/milestones/m1", reply);
    await(cubit_->toggleChecklistItem(QStringLiteral("m1"), item, done));
    const auto puts = server_->requestsTo(QStringLiteral("/api/v1/project/p1/milestones/m1"));
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().body, sent);
    Json list = Json::array();
    for (const Json& m : cubit_->state().milestones) list.push_back(m);
    QCOMPARE(QString::fromStdString(list.dump()), milestones);
    QCOMPARE(cubit_->state().error.value_or(QString()), error);
    if (!error.isEmpty()) QVERIFY(cubit_->lastActionError()->issues().isEmpty());
  }

  void overlappingTicksOfOneMilestoneBothStay() {
    // The service replaces the whole checklist with what it is sent. Two quick ticks of
    // one milestone: the second save goes once the first is answered, built from that
    // answer, so both ticks stay whichever order the answers would come in.
    snapshot_ = FakeResponse::json(
        200, json::parse(R"({"status":"running","milestones":[{"milestoneId":"m1","checklistItems":[)"
                         R"({"id":"c1","done":false},{"id":"c2","done":false}]}]})"));
    await(cubit_->_resync());
    QList<std::shared_ptr<DeferredReply>> held;
    QList<Json> bodies;
    server_->route("PUT", "/api/v1/project/p1/milestones/m1", [&](const FakeRequest& r) {
      bodies << r.json();
      return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> d) { held << std::move(d); });
    });
    const auto answer = [&](int i) {
      held[i]->send(
          FakeResponse::json(200, Json{{"milestoneId", "m1"}, {"checklistItems", bodies[i]["checklistItems"]}}));
    };
    auto first = cubit_->toggleChecklistItem(QStringLiteral("m1"), QStringLiteral("c1"), true);
    auto second = cubit_->toggleChecklistItem(QStringLiteral("m1"), QStringLiteral("c2"), true);
    QTRY_VERIFY(!held.isEmpty());
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    if (held.size() == 2) {
      // Both went at once: the later answer comes first.
      answer(1);
      answer(0);
    } else {
      answer(0);
      QTRY_COMPARE(held.size(), 2);
      answer(1);
    }
    QVERIFY(!await(std::move(first)));
    QVERIFY(!await(std::move(second)));
    QCOMPARE(bodies.size(), 2);
    const Json both =
        json::parse(R"([{"id":"c1","done":true,"completedAt":null},{"id":"c2","done":true,"completedAt":null}])");
    QCOMPARE(QString::fromStdString(bodies.last()["checklistItems"].dump()), QString::fromStdString(both.dump()));
    QCOMPARE(QString::fromStdString(cubit_->state().milestones.first()["checklistItems"].dump()),
             QString::fromStdString(both.dump()));
  }

  void aFailedSaveLetsTheNextGoFromTheStateItLeft() {
    snapshot_ = FakeResponse::json(
        200, json::parse(R"({"status":"running","milestones":[{"milestoneId":"m1","checklistItems":[)"
                         R"({"id":"c1","done":false},{"id":"c2","done":false}]}]})"));
    await(cubit_->_resync());
    QList<Json> bodies;
    server_->route("PUT", "/api/v1/project/p1/milestones/m1", [&](const FakeRequest& r) {
      bodies << r.json();
      if (bodies.size() == 1) return FakeResponse::json(500, Json{{"message", "Busy"}});
      return FakeResponse::json(200, Json{{"milestoneId", "m1"}, {"checklistItems", r.json()["checklistItems"]}});
    });
    auto first = cubit_->toggleChecklistItem(QStringLiteral("m1"), QStringLiteral("c1"), true);
    auto second = cubit_->toggleChecklistItem(QStringLiteral("m1"), QStringLiteral("c2"), true);
    QCOMPARE(await(std::move(first))->message(), QStringLiteral("Busy"));
    QVERIFY(!await(std::move(second)));
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(QString::fromStdString(bodies.last()["checklistItems"].dump()),
             QStringLiteral(R"([{"id":"c1","done":false},{"id":"c2","done":true,"completedAt":null}])"));
    QVERIFY(!cubit_->state().error);
  }

  void failuresLandInTheState_data() {
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("issues");
    QTest::newRow("message and issues") << FakeResponse::json(
                                               422,
                                               json::parse(R"({"message":"Not now","issues":["plan p1 is open"]})"))
                                        << "Not now" << QStringList{"plan p1 is open"};
    QTest::newRow("status only") << FakeResponse::empty(500) << "Request failed (500)" << QStringList();
    QTest::newRow("a foreign error is wrapped") << FakeResponse::drop() << "" << QStringList();
  }
  void failuresLandInTheState() {
    QFETCH(FakeResponse, reply);
    QFETCH(QString, error);
    QFETCH(QStringList, issues);
    server_->canned("POST", "/api/v1/projects/p1/ceo/retry", reply);
    await(cubit_->retry());
    QVERIFY(cubit_->lastActionError());
    const QString message = cubit_->lastActionError()->message();
    if (!error.isEmpty()) QCOMPARE(message, error);
    QVERIFY(!message.isEmpty());
    QCOMPARE(cubit_->state().error.value_or(QString()), message);
    QCOMPARE(cubit_->lastActionError()->issues(), issues);

    // The next action starts clean.
    server_->canned("POST", "/api/v1/projects/p1/ceo/approve", FakeResponse::json(200, Json::object()));
    await(cubit_->approve());
    QVERIFY(!cubit_->lastActionError());
    QVERIFY(!cubit_->state().error);
  }

  void eachActionReturnsItsOwnOutcome_data() {
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<bool>("secondFails");
    QTest::newRow("the first fails after the second succeeded") << true << false;
    QTest::newRow("the first succeeds after the second failed") << false << true;
    QTest::newRow("both fail") << true << true;
  }
  void eachActionReturnsItsOwnOutcome() {
    QFETCH(bool, firstFails);
    QFETCH(bool, secondFails);
    // Retry is answered only once approve, sent after it, has its answer.
    std::shared_ptr<DeferredReply> held;
    server_->route("POST", "/api/v1/projects/p1/ceo/retry", [&held](const FakeRequest&) {
      return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> d) { held = std::move(d); });
    });
    server_->canned("POST", "/api/v1/projects/p1/ceo/approve",
                    secondFails ? FakeResponse::json(409, json::parse(R"({"message":"Approve refused"})"))
                                : FakeResponse::json(200, Json::object()));
    QCoro::Task<ActionOutcome> first = cubit_->retry();
    QTRY_VERIFY(held != nullptr);
    const ActionOutcome second = await(cubit_->approve());
    held->send(firstFails ? FakeResponse::json(409, json::parse(R"({"message":"Retry refused"})"))
                          : FakeResponse::json(200, Json::object()));
    const ActionOutcome firstOutcome = await(std::move(first));
    QCOMPARE(firstOutcome.has_value(), firstFails);
    if (firstFails) QCOMPARE(firstOutcome->message(), QStringLiteral("Retry refused"));
    QCOMPARE(second.has_value(), secondFails);
    if (secondFails) QCOMPARE(second->message(), QStringLiteral("Approve refused"));
  }

  void meetingControlsUseTheFollowedMeeting() {
    cubit_->_fold(CanvasEvent{.event = QStringLiteral("meeting"),
                              .data = json::parse(R"({"meetingId":"mt 1","status":"running","topic":"t"})")});
    server_->setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json::object()); });
    await(cubit_->sendToMeeting(QStringLiteral("  hi ")));
    await(cubit_->pauseMeeting());
    const auto& r = server_->requests();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].rawPath, QByteArray("/api/v1/project/p1/board-meetings/mt%201/message"));
    QCOMPARE(r[0].body, QByteArray(R"({"message":"  hi "})"));
    QCOMPARE(r[1].rawPath, QByteArray("/api/v1/project/p1/board-meetings/mt%201/pause"));
  }
};

HV_TEST_GUILESS_MAIN(CanvasCubitTest)
#include "test_canvas_cubit.moc"
