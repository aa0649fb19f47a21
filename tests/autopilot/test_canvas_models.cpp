// The canvas run records and text helpers, as tables of the service's JSON: step
// states (a log that reports its own failure reads as failed), headline and detail text,
// iteration openers, board-turn keys, the local clock, plan ids, and wrong types.
#include "autopilot/autopilot_canvas_models.h"

#include <QDateTime>
#include <QTest>
#include <ctime>

#include "json_metatype.h"
#include "test_main.h"

using namespace hv;

namespace {
Json j(const char* text) { return Json::parse(text); }
}  // namespace

class CanvasModelsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    qputenv("TZ", "Asia/Kolkata");
    tzset();
  }

  void stepStates_data() {
    QTest::addColumn<QString>("reader");  // "event" or "log"
    QTest::addColumn<Json>("json");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("error");  // "-" for none
    using S = CanvasStepState;
    QTest::newRow("event: blank error, ok") << "event" << j(R"({"error":"  ","state":"ok"})") << int(S::ok) << "  ";
    QTest::newRow("event: error beats ok")
        << "event" << j(R"({"error":"boom","state":"ok"})") << int(S::failed) << "boom";
    QTest::newRow("event: state failed") << "event" << j(R"({"state":"failed"})") << int(S::failed) << "-";
    QTest::newRow("event: no state") << "event" << j(R"({})") << int(S::running) << "-";
    QTest::newRow("log: plan failed without details")
        << "log" << j(R"({"type":"PLAN_FAILED"})") << int(S::failed) << "-";
    QTest::newRow("log: task started") << "log" << j(R"({"type":"TASK_STARTED"})") << int(S::running) << "-";
    QTest::newRow("log: plan created") << "log" << j(R"({"type":"PLAN_CREATED"})") << int(S::ok) << "-";
    QTest::newRow("log: tool error") << "log"
                                     << j(R"({"type":"TASK_COMPLETED","metadata":{"error":" ","toolError":"exit 2 "}})")
                                     << int(S::failed) << "exit 2 ";
    QTest::newRow("log: logType when type is absent")
        << "log" << j(R"({"logType":"DECISION_MADE"})") << int(S::ok) << "-";
    QTest::newRow("log: state key is not read")
        << "log" << j(R"({"type":"X_STARTED","state":"ok"})") << int(S::running) << "-";
  }
  void stepStates() {
    QFETCH(QString, reader);
    QFETCH(Json, json);
    QFETCH(int, state);
    QFETCH(QString, error);
    const RunStep step = reader == "event" ? RunStep::fromJson(json) : RunStep::fromProgressLog(json);
    QCOMPARE(int(step.state), state);
    QCOMPARE(step.error.value_or("-"), error);
  }

  void textHelpers_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("detail");
    QTest::newRow("heading with bold after blank lines") << "\n\n## Plan **three** ready\nthe rest"
                                                         << "Plan three ready"
                                                         << "the rest";
    QTest::newRow("emoji goes, bracket stays") << "🚀 [build] started"
                                               << "[build] started"
                                               << "";
    QTest::newRow("arrow and dash go") << "→ - Step two"
                                       << "Step two"
                                       << "";
    QTest::newRow("parenthesis stays") << "(draft) plan"
                                       << "(draft) plan"
                                       << "";
    QTest::newRow("bullets in the detail") << "Title\n\n- one\n* two"
                                           << "Title"
                                           << "• one\n• two";
    QTest::newRow("nothing") << "  \n \n"
                             << ""
                             << "";
  }
  void textHelpers() {
    QFETCH(QString, content);
    QFETCH(QString, headline);
    QFETCH(QString, detail);
    QCOMPARE(stepHeadline(content), headline);
    QCOMPARE(stepDetail(content), detail);
  }

  void opensIteration_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("iteration");  // -2: none
    QTest::newRow("capitals and two blanks") << "CEO_LOOP_STARTED"
                                             << "Starting ITERATION  7 now" << 7;
    QTest::newRow("no number") << "CEO_LOOP_STARTED"
                               << "loop started" << -1;
    QTest::newRow("too big to parse") << "CEO_LOOP_STARTED"
                                      << "iteration 99999999999999" << -1;
    QTest::newRow("another type") << "PLAN_CREATED"
                                  << "iteration 3" << -2;
  }
  void opensIteration() {
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(int, iteration);
    RunStep step;
    step.logType = type;
    step.content = content;
    QCOMPARE(step.opensIteration().value_or(-2), iteration);
  }

  void dedupeKeys_data() {
    QTest::addColumn<Json>("a");
    QTest::addColumn<Json>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("same time") << j(R"({"agentName":"cfo","round":1,"timestamp":5,"content":"x"})")
                               << j(R"({"agentName":"cfo","round":1,"timestamp":5,"content":"y"})") << true;
    QTest::newRow("no time, other content") << j(R"({"agentName":"cfo","round":1,"content":"x"})")
                                            << j(R"({"agentName":"cfo","round":1,"content":"y"})") << false;
    QTest::newRow("no time, same content") << j(R"({"agentName":"cfo","round":1,"content":"x"})")
                                           << j(R"({"agentName":"cfo","round":1,"content":"x"})") << true;
    QTest::newRow("other round") << j(R"({"agentName":"cfo","round":1,"timestamp":5})")
                                 << j(R"({"agentName":"cfo","round":2,"timestamp":5})") << false;
  }
  void dedupeKeys() {
    QFETCH(Json, a);
    QFETCH(Json, b);
    QFETCH(bool, same);
    QCOMPARE(BoardTurn::fromJson(a).dedupeKey() == BoardTurn::fromJson(b).dedupeKey(), same);
  }

  void theContentHashIsStable() {
    // FNV-1a 64 of "a": the same in every process and on every run.
    QCOMPARE(stableHash(QStringLiteral("a")), std::uint64_t(0xaf63dc4c8601ec8cull));
    QCOMPARE(BoardTurn::fromJson(j(R"({"content":"a"})")).dedupeKey(), QStringLiteral("agent|0|12638187200555641996"));
  }

  void stepClock_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("clock");
    QTest::newRow("none") << qint64(-1) << "";
    QTest::newRow("zero") << qint64(0) << "";
    // The zone is fixed to UTC+05:30 (initTestCase): 03:35 UTC is 09:05 there.
    QTest::newRow("five past nine") << qint64(1772595300000) << "09:05";
    QTest::newRow("late evening") << qint64(1772648940000) << "23:59";
  }
  void stepClock() {
    QFETCH(qint64, ms);
    QFETCH(QString, clock);
    QCOMPARE(hv::stepClock(ms < 0 ? std::nullopt : std::optional<std::int64_t>(ms)), clock);
  }

  void recordsAndDefaults() {
    QCOMPARE(stageFromWire(QStringLiteral("architecture")), CanvasStage::build);
    QCOMPARE(stageFromWire(QStringLiteral("board")), CanvasStage::discuss);
    QCOMPARE(stageFromWire(std::nullopt), CanvasStage::define);
    QCOMPARE(stageFromWire(QStringLiteral("unknown")), CanvasStage::define);
    QCOMPARE(planIdOf(j(R"({"planId":12})")), QStringLiteral("12"));
    QCOMPARE(planIdOf(j(R"({"projectPlanId":"p1","planId":"p2"})")), QStringLiteral("p1"));
    QCOMPARE(planIdOf(j("{}")), QString());
    QVERIFY(!EnvSetupProposal::fromJson(j("[]")));
    QVERIFY(!EnvSetupProposal::fromJson(j(R"("x")")));
    QCOMPARE(EnvSetupProposal::fromJson(j("{}")), std::optional<EnvSetupProposal>(EnvSetupProposal{}));
    const RunState idle = RunState::fromJson(j("{}"));
    QCOMPARE(idle, RunState{});
    QVERIFY(!idle.needsYou());
    QVERIFY(!RunState::fromJson(j(R"({"status":"running"})")).needsYou());
    QVERIFY(RunState::fromJson(j(R"({"status":"blocked"})")).needsYou());
    QCOMPARE(RunState::fromJson(j(R"({"progressPercent":42.9})")).progressPercent, 42);
    const LiveRun live = LiveRun::fromJson(j("{}"));
    QCOMPARE(live.projectName, QStringLiteral("project"));
    QCOMPARE(live.status, QString());
    QCOMPARE(live.iterationNumber, 0);
    QVERIFY(!live.needsYou);
    const CanvasMeeting meeting = CanvasMeeting::fromJson(
        j(R"({"meetingId":"m","status":"running","transcript":[1,{"agentName":"cto"}],"artifacts":["x",{"k":1}]})"));
    QVERIFY(meeting.isLive());
    QCOMPARE(meeting.transcript.size(), 1);
    QCOMPARE(meeting.artifacts.size(), 1);
    QCOMPARE(meeting.copyWith(QStringLiteral("ended")).transcript, meeting.transcript);
  }

  void wrongTypesFailTheRead_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<Json>("json");
    QTest::newRow("run: status list is text") << "run" << j(R"({"currentTopic":["a"]})");
    QTest::newRow("run: number as text") << "run" << j(R"({"iterationNumber":"3"})");
    QTest::newRow("step: createdAt text") << "step" << j(R"({"createdAt":"yesterday"})");
    QTest::newRow("log: metadata list") << "log" << j(R"({"metadata":[]})");
    QTest::newRow("turn: timestamp object") << "turn" << j(R"({"timestamp":{}})");
    QTest::newRow("meeting: transcript object") << "meeting" << j(R"({"transcript":{}})");
    QTest::newRow("live: not an object") << "live" << j("[]");
  }
  void wrongTypesFailTheRead() {
    QFETCH(QString, record);
    QFETCH(Json, json);
    auto read = [&] {
      if (record == "run") (void)RunState::fromJson(json);
      if (record == "step") (void)RunStep::fromJson(json);
      if (record == "log") (void)RunStep::fromProgressLog(json);
      if (record == "turn") (void)BoardTurn::fromJson(json);
      if (record == "meeting") (void)CanvasMeeting::fromJson(json);
      if (record == "live") (void)LiveRun::fromJson(json);
    };
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, read());
  }
};

HV_TEST_GUILESS_MAIN(CanvasModelsTest)
#include "test_canvas_models.moc"
