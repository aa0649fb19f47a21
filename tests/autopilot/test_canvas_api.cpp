// The canvas client against the fake server: one table of method, path, query and body
// per call; the resume header; write failures with and without a JSON reply; snapshot
// and soft-read failures; both plan-log shapes; ids kept to one path segment; and the
// live stream, broken between two data lines, dropping only its unfinished event.
#include "async_test.h"
#include "autopilot/autopilot_canvas_api.h"
#include "fake_backend.h"
#include "log_capture.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
namespace Api = hv::AutopilotCanvasApi;

namespace {

const char* kCanvasApiToken = "tok-canvas";

QCoro::Task<Json> runWrite(const QString& op) {
  const QString p = QStringLiteral("p/1");
  if (op == "start") return Api::start(p);
  if (op == "approve") return Api::approve(p);
  if (op == "reject") return Api::reject(p, QStringLiteral("too big"));
  if (op == "retry") return Api::retry(p);
  if (op == "approveEnvSetup") return Api::approveEnvSetup(p);
  if (op == "acceptMilestone") return Api::acceptMilestone(p, QStringLiteral("m 1"));
  if (op == "regeneratePlan") return Api::regeneratePlan(p, QStringLiteral("pl1"));
  if (op == "openAsk") return Api::openAsk(p, QStringLiteral("why?"));
  if (op == "setUnattended") return Api::setUnattended(p, true);
  if (op == "freezeSpine") return Api::freezeSpine(p);
  if (op == "sendMeetingMessage") return Api::sendMeetingMessage(p, QStringLiteral("mt"), QStringLiteral("hi"));
  if (op == "finalizeMeeting") return Api::finalizeMeeting(p, QStringLiteral("mt"));
  if (op == "stopMeeting") return Api::stopMeeting(p, QStringLiteral("mt"));
  if (op == "pauseMeeting") return Api::pauseMeeting(p, QStringLiteral("mt"));
  if (op == "resumeMeeting") return Api::resumeMeeting(p, QStringLiteral("mt"));
  return Api::updateMilestoneChecklist(p, QStringLiteral("m1"), {Json{{"id", "c1"}, {"done", true}}});
}

QString canvasApiOutcome(const QString& op) {
  try {
    return QStringLiteral("value:") + QString::fromStdString(await(runWrite(op)).dump());
  } catch (const std::exception& e) {
    return QStringLiteral("error:") + QString::fromUtf8(e.what());
  }
}

QString failure(const std::function<void()>& run) {
  try {
    run();
    return QStringLiteral("ok");
  } catch (const AutopilotActionException& e) {
    return QStringLiteral("action:%1|%2").arg(e.message(), e.issues().join(QLatin1Char(';')));
  } catch (const std::exception& e) {
    return QStringLiteral("plain:") + QString::fromUtf8(e.what());
  }
}

}  // namespace

class CanvasApiTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QString::fromLatin1(kCanvasApiToken));
    QVERIFY(server_->isListening());
  }
  void cleanup() { server_.reset(); }

  void writesSendTheirShape_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QByteArray>("body");
    const QByteArray c = "/api/v1/projects/p%2F1", p = "/api/v1/project/p%2F1";
    QTest::newRow("start") << "start" << QByteArray("POST") << c + "/ceo/start" << QByteArray("{}");
    QTest::newRow("approve") << "approve" << QByteArray("POST") << c + "/ceo/approve" << QByteArray();
    QTest::newRow("reject") << "reject" << QByteArray("POST") << c + "/ceo/reject"
                            << QByteArray(R"({"notes":"too big"})");
    QTest::newRow("retry") << "retry" << QByteArray("POST") << c + "/ceo/retry" << QByteArray();
    QTest::newRow("approveEnvSetup") << "approveEnvSetup" << QByteArray("POST") << c + "/ceo/setup-env/approve"
                                     << QByteArray();
    QTest::newRow("acceptMilestone") << "acceptMilestone" << QByteArray("POST") << c + "/ceo/milestones/m%201/accept"
                                     << QByteArray();
    QTest::newRow("regeneratePlan") << "regeneratePlan" << QByteArray("POST") << c + "/ceo/plans/pl1/regenerate"
                                    << QByteArray("{}");
    QTest::newRow("openAsk") << "openAsk" << QByteArray("POST") << c + "/ceo/asks" << QByteArray(R"({"ask":"why?"})");
    QTest::newRow("setUnattended") << "setUnattended" << QByteArray("POST") << c + "/ceo/unattended"
                                   << QByteArray(R"({"on":true})");
    QTest::newRow("freezeSpine") << "freezeSpine" << QByteArray("POST") << p + "/spine/freeze" << QByteArray();
    QTest::newRow("sendMeetingMessage") << "sendMeetingMessage" << QByteArray("POST")
                                        << p + "/board-meetings/mt/message" << QByteArray(R"({"message":"hi"})");
    for (const char* last : {"finalize-now", "stop", "pause", "resume"}) {
      const QString op = QString::fromLatin1(last) == "finalize-now" ? "finalizeMeeting"
                         : QString::fromLatin1(last) == "stop"       ? "stopMeeting"
                         : QString::fromLatin1(last) == "pause"      ? "pauseMeeting"
                                                                     : "resumeMeeting";
      QTest::newRow(qPrintable(op)) << op << QByteArray("POST") << p + "/board-meetings/mt/" + last << QByteArray();
    }
    QTest::newRow("checklist") << "checklist" << QByteArray("PUT") << p + "/milestones/m1"
                               << QByteArray(R"({"checklistItems":[{"id":"c1","done":true}]})");
  }
  void writesSendTheirShape() {
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, rawPath);
    QFETCH(QByteArray, body);
    server_->setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json{{"ok", true}}); });
    QCOMPARE(canvasApiOutcome(op), QStringLiteral(R"(value:{"ok":true})"));
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.rawPath, rawPath);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kCanvasApiToken);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
  }

  void readsSendTheirShape_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("snapshot") << "snapshot" << QByteArray("/api/v1/projects/p%2F1/autopilot/state");
    QTest::newRow("isAdmin") << "isAdmin" << QByteArray("/api/v1/projects/p%2F1/ceo/admin");
    QTest::newRow("capabilities") << "capabilities" << QByteArray("/api/v1/projects/p%2F1/ceo/capabilities");
    QTest::newRow("runTime") << "runTime" << QByteArray("/api/v1/projects/p%2F1/ceo/time?longest=12");
    QTest::newRow("decisions") << "decisions" << QByteArray("/api/v1/projects/p%2F1/ceo/decisions?limit=100");
    QTest::newRow("liveRuns") << "liveRuns" << QByteArray("/api/v1/projects/live-autopilots");
    QTest::newRow("boardMeetings") << "boardMeetings" << QByteArray("/api/v1/project/p%2F1/board-meetings?limit=40");
    QTest::newRow("planLogs") << "planLogs" << QByteArray("/api/v1/project/p%2F1/plans/a%2Fb/logs?limit=500");
  }
  void readsSendTheirShape() {
    QFETCH(QString, op);
    QFETCH(QByteArray, target);
    server_->setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json::object()); });
    const QString p = QStringLiteral("p/1");
    if (op == "snapshot") (void)await(Api::snapshot(p));
    if (op == "isAdmin") (void)await(Api::isAdmin(p));
    if (op == "capabilities") (void)await(Api::capabilities(p));
    if (op == "runTime") (void)await(Api::runTime(p));
    if (op == "decisions") (void)await(Api::decisions(p));
    if (op == "liveRuns") (void)await(Api::liveRuns());
    if (op == "boardMeetings") (void)await(Api::boardMeetings(p));
    if (op == "planLogs") (void)await(Api::planLogs(p, QStringLiteral("a/b")));
    QCOMPARE(server_->requests().size(), 1);
    QCOMPARE(server_->requests().first().method, QByteArray("GET"));
    QCOMPARE(server_->requests().first().target, target);
  }

  void writeFailures_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::newRow("422 with issues") << "approve" << 422 << QByteArray(R"({"message":"Not now","issues":["a",2]})")
                                     << "action:Not now|a;2";
    QTest::newRow("500 empty") << "approve" << 500 << QByteArray() << "action:Request failed (500)|";
    QTest::newRow("500 not JSON") << "approve" << 500 << QByteArray("<html>oops") << "action:Request failed (500)|";
    // Taken by the service: a reply it could not encode must not read as a failure.
    QTest::newRow("200 not JSON") << "approve" << 200 << QByteArray("OK") << "ok";
    QTest::newRow("200 a list") << "approve" << 200 << QByteArray("[1]") << "ok";
    QTest::newRow("checklist 409") << "checklist" << 409 << QByteArray("{}")
                                   << "action:Could not save the checklist (409)|";
    QTest::newRow("checklist keeps no issues")
        << "checklist" << 422 << QByteArray(R"({"message":"Bad","issues":["x"]})") << "action:Bad|";
  }
  void writeFailures() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    server_->setFallback([=](const FakeRequest&) { return FakeResponse::text(status, body, "application/json"); });
    QCOMPARE(failure([&] { (void)await(runWrite(op)); }), result);
  }

  void aRefusedIdFailsBeforeSending_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
  }
  void aRefusedIdFailsBeforeSending() {
    QFETCH(QString, id);
    QVERIFY(failure([&] { (void)await(Api::approve(id)); }).startsWith("plain:invalid path identifier"));
    QVERIFY(failure([&] { (void)await(Api::acceptMilestone(QStringLiteral("p"), id)); }).startsWith("plain:invalid"));
    QVERIFY(!await(Api::isAdmin(id)));  // soft: false, nothing sent
    server_->clearRequests();
    QVERIFY(failure([&] { (void)await(Api::planLogs(QStringLiteral("p"), id)); }).startsWith("plain:invalid"));
    QVERIFY(server_->requests().isEmpty());
  }

  void snapshotAndSoftReads() {
    server_->canned("GET", "/api/v1/projects/none/autopilot/state", FakeResponse::json(404, Json::object()));
    server_->canned("GET", "/api/v1/projects/bad/autopilot/state", FakeResponse::text(500, "boom"));
    QVERIFY(!await(Api::snapshot(QStringLiteral("none"))).has_value());
    QCOMPARE(failure([&] { (void)await(Api::snapshot(QStringLiteral("bad"))); }),
             QStringLiteral("plain:autopilot/state failed: 500 boom"));

    // Soft reads on a transport error: false or none, and a log line.
    LogCapture logs;
    server_->close();
    QVERIFY(!await(Api::isAdmin(QStringLiteral("x"))));
    QVERIFY(!await(Api::capabilities(QStringLiteral("x"))).has_value());
    QVERIFY(!await(Api::runTime(QStringLiteral("x"))).has_value());
    QVERIFY(!await(Api::liveRuns()).has_value());
    QVERIFY(await(Api::boardMeetings(QStringLiteral("x"))).isEmpty());
    for (const char* op : {"isAdmin", "capabilities", "runTime", "liveRuns"})
      QVERIFY2(logs.contains(QStringLiteral("AutopilotCanvasApi.%1 failed: ").arg(op)), op);
  }

  void listReads() {
    server_->canned("GET", "/api/v1/project/a/plans/p/logs",
                    FakeResponse::json(200, Json::parse(R"([{"logId":"1"},3])")));
    server_->canned("GET", "/api/v1/project/b/plans/p/logs",
                    FakeResponse::json(200, Json::parse(R"({"logs":[{"logId":"2"}]})")));
    server_->canned("GET", "/api/v1/project/a/board-meetings",
                    FakeResponse::json(200, Json::parse(R"([{"meetingId":"m1"},{"meetingId":""},{"topic":"x"},7])")));
    server_->canned("GET", "/api/v1/projects/live-autopilots",
                    FakeResponse::json(200, Json::parse(R"({"runs":[{"projectId":"a","needsYou":true},"x"]})")));
    QCOMPARE(await(Api::planLogs(QStringLiteral("a"), QStringLiteral("p"))).size(), 1);
    QCOMPARE(await(Api::planLogs(QStringLiteral("b"), QStringLiteral("p"))).first().value("logId", ""),
             std::string("2"));
    const auto meetings = await(Api::boardMeetings(QStringLiteral("a")));
    QCOMPARE(meetings.size(), 1);
    QCOMPARE(meetings.first().meetingId, QStringLiteral("m1"));
    const auto runs = await(Api::liveRuns());
    QVERIFY(runs && runs->size() == 1 && runs->first().needsYou);
  }

  void theStreamResumesAndDropsOnlyTheBrokenEvent_data() {
    QTest::addColumn<qint64>("lastEventId");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("from the start") << qint64(0) << QByteArray();
    QTest::newRow("after 17") << qint64(17) << QByteArray("17");
  }
  void theStreamResumesAndDropsOnlyTheBrokenEvent() {
    QFETCH(qint64, lastEventId);
    QFETCH(QByteArray, header);
    std::shared_ptr<StreamWriter> writer;
    server_->route("GET", "/api/v1/projects/p/autopilot/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(200, [&](std::shared_ptr<StreamWriter> w) { writer = std::move(w); })
          .withHeader("Content-Type", "text/event-stream");
    });
    auto stream = await(Api::openStream(QStringLiteral("p"), lastEventId));
    QVERIFY(stream);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.header("Last-Event-ID"), header);
    QCOMPARE(r.header("Accept"), QByteArray("text/event-stream"));
    QCOMPARE(r.header("Cache-Control"), QByteArray("no-cache"));

    QList<CanvasEvent> events;
    QStringList ends;
    connect(stream.get(), &CanvasEventStream::event, this, [&](const CanvasEvent& e) { events << e; });
    connect(stream.get(), &CanvasEventStream::failed, this, [&](const QString& e) { ends << "failed " + e; });
    connect(stream.get(), &CanvasEventStream::ended, this, [&] { ends << "ended"; });
    QTRY_VERIFY(writer);
    writer->write("retry: 3000\n: keep-alive\n\nid: 18\nevent: step\ndata: {\"logId\":\"a\"}\n\n");
    writer->write("id: 19\nevent: step\ndata: {\"logId\":");
    QTRY_COMPARE(events.size(), 1);
    writer->abort();
    QTRY_COMPARE(ends.size(), 1);
    // Usually a failure; a reset that loses the last piece in flight reads as an end at
    // an event boundary. Either way the cut event is never emitted.
    QCoreApplication::processEvents();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().id, std::optional<std::int64_t>(18));
  }

  void aBodyCutBetweenTwoDataLinesNeverEmitsTheHalfEvent_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("connection dropped") << true;
    QTest::newRow("body ended") << false;
  }
  void aBodyCutBetweenTwoDataLinesNeverEmitsTheHalfEvent() {
    // Long data comes on two data lines; a cut between them must not hand out the first
    // half under the event's id, or the resume after that id would lose the event.
    QFETCH(bool, dropped);
    std::shared_ptr<StreamWriter> writer;
    server_->route("GET", "/api/v1/projects/p/autopilot/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(200, [&](std::shared_ptr<StreamWriter> w) { writer = std::move(w); })
          .withHeader("Content-Type", "text/event-stream");
    });
    auto stream = await(Api::openStream(QStringLiteral("p"), 0));
    QVERIFY(stream);
    QList<CanvasEvent> events;
    QStringList ends;
    connect(stream.get(), &CanvasEventStream::event, this, [&](const CanvasEvent& e) { events << e; });
    connect(stream.get(), &CanvasEventStream::failed, this, [&](const QString& e) { ends << "failed " + e; });
    connect(stream.get(), &CanvasEventStream::ended, this, [&] { ends << "ended"; });
    QTRY_VERIFY(writer);
    writer->write("id: 18\nevent: step\ndata: {\"logId\":\"a\"}\n\n");
    writer->write("id: 19\nevent: phase\ndata: {\"status\":\"awaiting\n");
    QTRY_COMPARE(events.size(), 1);
    if (dropped)
      writer->abort();
    else
      writer->finish();
    QTRY_COMPARE(ends.size(), 1);
    QVERIFY2(ends.first().startsWith(QLatin1String("failed ")), qPrintable(ends.first()));
    QCoreApplication::processEvents();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().id, std::optional<std::int64_t>(18));
  }

  void aStreamRefusedByStatusFails() {
    server_->canned("GET", "/api/v1/projects/p/autopilot/stream", FakeResponse::json(503, Json::object()));
    QCOMPARE(failure([&] { (void)await(Api::openStream(QStringLiteral("p"), 0)); }),
             QStringLiteral("plain:autopilot/stream failed: 503"));
  }
};

HV_TEST_MAIN(CanvasApiTest)
#include "test_canvas_api.moc"
