// The board-meeting state machine on the drivable clock: each row is a script of user
// actions, clock moves and service answers, and the expected trace of what the
// container sent and published. Poll replies can be held and answered out of order to
// show which stale replies are dropped.
#include "api/api_exception.h"
#include "meetings/board_meeting_cubit.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <deque>
#include <memory>

#include "test_main.h"

using namespace hv;

/// Opens once the test answers a held request.
class Gate : public QObject {
  Q_OBJECT
 public:
  QString reply;  // a status, or "fail"
 signals:
  void opened();
};

namespace {

struct Script {
  ManualClock clock{1'000'000};
  qint64 t0 = clock.nowMs();
  QStringList trace;
  Json nextTrigger = Json{{"meetingId", "m1"}};
  bool triggerFails = false;
  std::deque<QString> statuses;  // immediate poll answers, in order
  bool holdPolls = false;
  std::vector<std::unique_ptr<Gate>> heldPolls;
  bool holdControls = false;
  bool controlFails = false;
  std::vector<std::unique_ptr<Gate>> heldControls;

  BoardMeeting meeting(const QString& meetingId, const QString& status) const {
    BoardMeeting m;
    m.meetingId = meetingId;
    m.status = status;
    return m;
  }
};

QCoro::Task<Json> trigger(Script* s, QString projectId, QString groupId, std::optional<QString> topic,
                          std::optional<QList<ProjectContextRef>> refs) {
  s->trace << QStringLiteral("trigger %1 %2 %3 %4")
                  .arg(projectId, groupId, topic ? *topic : QStringLiteral("-"),
                       refs ? QString::number(refs->size()) : QStringLiteral("-"));
  if (s->triggerFails) throw ApiException(QStringLiteral("triggerStrategy failed (HTTP 500)"), 500);
  co_return s->nextTrigger;
}

QCoro::Task<BoardMeeting> getMeeting(Script* s, QString projectId, QString meetingId) {
  s->trace << QStringLiteral("GET %1/%2 +%3").arg(projectId, meetingId).arg(s->clock.nowMs() - s->t0);
  QString status;
  if (s->holdPolls) {
    s->heldPolls.push_back(std::make_unique<Gate>());
    Gate* gate = s->heldPolls.back().get();
    co_await qCoro(gate, &Gate::opened);
    status = gate->reply;
  } else if (!s->statuses.empty()) {
    status = s->statuses.front();
    s->statuses.pop_front();
  } else {
    status = QStringLiteral("fail");
  }
  if (status == QLatin1String("fail")) throw ApiException(QStringLiteral("getMeeting failed (HTTP 500)"), 500);
  co_return s->meeting(meetingId, status);
}

QCoro::Task<void> control(Script* s, QString name) {
  s->trace << name;
  if (s->holdControls) {
    s->heldControls.push_back(std::make_unique<Gate>());
    Gate* gate = s->heldControls.back().get();
    co_await qCoro(gate, &Gate::opened);
    if (gate->reply == QLatin1String("fail")) throw ApiException(QStringLiteral("failed"), 500);
    co_return;
  }
  if (s->controlFails) throw ApiException(QStringLiteral("pauseMeeting failed (HTTP 500)"), 500);
}

BoardMeetingDeps depsFor(Script* s) {
  BoardMeetingDeps d;
  d.triggerStrategy = [s](QString p, QString g, std::optional<QString> t, std::optional<QList<ProjectContextRef>> r) {
    return trigger(s, std::move(p), std::move(g), std::move(t), std::move(r));
  };
  d.getMeeting = [s](QString p, QString m) { return getMeeting(s, std::move(p), std::move(m)); };
  d.pauseMeeting = [s](QString, QString) { return control(s, QStringLiteral("pause")); };
  d.resumeMeeting = [s](QString, QString) { return control(s, QStringLiteral("resume")); };
  d.stopMeeting = [s](QString, QString) { return control(s, QStringLiteral("stop")); };
  d.finalizeNow = [s](QString, QString) { return control(s, QStringLiteral("finalize")); };
  d.clock = &s->clock;
  return d;
}

QString boardMeetingCubitDescribe(const BoardMeetingState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, BoardMeetingIdle>) return QStringLiteral("=Idle");
        if constexpr (std::is_same_v<S, BoardMeetingGroupPending>) return QStringLiteral("=Pending ") + s.group.groupId;
        if constexpr (std::is_same_v<S, BoardMeetingStarting>) return QStringLiteral("=Starting");
        if constexpr (std::is_same_v<S, BoardMeetingRunning>) return QStringLiteral("=Running ") + s.meeting.status;
        if constexpr (std::is_same_v<S, BoardMeetingPaused>) return QStringLiteral("=Paused");
        if constexpr (std::is_same_v<S, BoardMeetingComplete>) return QStringLiteral("=Complete ") + s.meeting.status;
        if constexpr (std::is_same_v<S, BoardMeetingStopped>) return QStringLiteral("=Stopped");
        if constexpr (std::is_same_v<S, BoardMeetingError>) return QStringLiteral("=Error ") + s.message;
        return {};
      },
      state);
}

AgentGroup group(const QString& id, std::optional<QString> projectId) {
  AgentGroup g;
  g.groupId = id;
  g.name = QStringLiteral("Board");
  g.projectId = std::move(projectId);
  return g;
}

void settle() { QCoreApplication::processEvents(); }

/// Runs one step of a row's script.
void step(Script& s, BoardMeetingCubit& cubit, const QString& line) {
  const QStringList w = line.split(QLatin1Char(' '));
  const QString& verb = w[0];
  const QString arg = w.value(1);
  if (verb == "select") {
    cubit.selectGroup(group(arg, w.value(2) == "-" ? std::nullopt : std::optional<QString>(w.value(2))),
                      w.value(3).isEmpty() || w.value(3) == "-" ? std::nullopt : std::optional<QString>(w.value(3)));
  } else if (verb == "start") {
    // start <topic|-|""> <refs count|->
    std::optional<QString> topic;
    if (arg == "\"\"")
      topic = QString();
    else if (arg != "-")
      topic = arg;
    std::optional<QList<ProjectContextRef>> refs;
    if (w.value(2) != "-" && !w.value(2).isEmpty()) {
      refs.emplace();
      for (int i = 0; i < w.value(2).toInt(); ++i) refs->push_back(ProjectContextRef{"PLAN", QString::number(i), "t"});
    }
    auto task = cubit.startFromPending(std::move(topic), std::move(refs));
  } else if (verb == "trigger") {
    s.nextTrigger = json::parse(arg.toUtf8());
  } else if (verb == "triggerFails") {
    s.triggerFails = true;
  } else if (verb == "status") {
    for (int i = 1; i < w.size(); ++i) s.statuses.push_back(w[i]);
  } else if (verb == "advance") {
    s.clock.advance(arg.toLongLong());
  } else if (verb == "hold") {
    s.holdPolls = arg != "off";
  } else if (verb == "answer") {  // answer <held poll index> <status>
    Gate* gate = s.heldPolls.at(arg.toInt()).get();
    gate->reply = w.value(2);
    emit gate->opened();
  } else if (verb == "holdControls") {
    s.holdControls = true;
  } else if (verb == "answerControl") {  // answerControl <index> <ok|fail>
    Gate* gate = s.heldControls.at(arg.toInt()).get();
    gate->reply = w.value(2);
    emit gate->opened();
  } else if (verb == "controlFails") {
    s.controlFails = true;
  } else if (verb == "pause") {
    auto t = cubit.pauseMeeting();
  } else if (verb == "resume") {
    auto t = cubit.resumeMeeting();
  } else if (verb == "stop") {
    auto t = cubit.stopMeeting();
  } else if (verb == "finalize") {
    auto t = cubit.finalizeNow();
  } else if (verb == "reset") {
    cubit.reset();
  } else if (verb == "close") {
    cubit.close();
  } else if (verb == "busy?") {
    s.trace << (cubit.controlBusy().value() ? QStringLiteral("busy") : QStringLiteral("free"));
  } else {
    QFAIL(qPrintable("unknown step " + line));
  }
  settle();
}

}  // namespace

class BoardMeetingCubitTest : public QObject {
  Q_OBJECT
 private slots:
  void scripts_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("trace");
    const QString noId =
        "=Error Board discussion triggered but meetingId not returned. Backend persistence coming in Phase A.";

    QTest::newRow("starting, running, paused every 3 s, running, complete")
        << QStringList{"select g1 p1",
                       "start Pricing 1",
                       "status running",
                       "advance 1999",
                       "advance 1",
                       "pause",
                       "status paused",
                       "advance 2000",
                       "advance 1000",
                       "resume",
                       "status synthesizing complete",
                       "advance 2000",
                       "advance 2000",
                       "advance 10000"}
        << QStringList{"=Pending g1",
                       "=Starting",
                       "trigger p1 g1 Pricing 1",
                       "GET p1/m1 +2000",
                       "=Running running",
                       "pause",
                       "GET p1/m1 +5000",
                       "=Paused",
                       "resume",
                       "GET p1/m1 +7000",
                       "=Running synthesizing",
                       "GET p1/m1 +9000",
                       "=Complete complete"};
    QTest::newRow("failed is complete and ends the poll")
        << QStringList{"select g1 p1", "start - -", "status failed", "advance 2000", "advance 10000"}
        << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -", "GET p1/m1 +2000", "=Complete failed"};
    QTest::newRow("stopped ends the poll")
        << QStringList{"select g1 p1", "start - -", "status running stopped", "advance 4000", "advance 10000"}
        << QStringList{"=Pending g1",      "=Starting",       "trigger p1 g1 - -", "GET p1/m1 +2000",
                       "=Running running", "GET p1/m1 +4000", "=Stopped"};
    QTest::newRow("no meeting id") << QStringList{"select g1 p1", "trigger {}", "start - -", "advance 10000"}
                                   << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -", noId};
    QTest::newRow("an empty meeting id") << QStringList{"select g1 p1", "trigger {\"meetingId\":\"\"}", "start - -",
                                                        "advance 10000"}
                                         << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -", noId};
    QTest::newRow("the trigger fails") << QStringList{"select g1 p1", "triggerFails", "start - -", "advance 10000"}
                                       << QStringList{
                                              "=Pending g1", "=Starting", "trigger p1 g1 - -",
                                              "=Error ApiException: triggerStrategy failed (HTTP 500) (Status: 500)"};
    QTest::newRow("the group's project") << QStringList{"select g1 gp", "start - -"}
                                         << QStringList{"=Pending g1", "=Starting", "trigger gp g1 - -"};
    QTest::newRow("the picked project wins")
        << QStringList{"select g1 gp p1", "start - -"} << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -"};
    QTest::newRow("no project: the home project")
        << QStringList{"select g1 -", "start - -"}
        << QStringList{"=Pending g1", "=Starting", "trigger __default__ g1 - -"};
    QTest::newRow("an empty topic is not sent")
        << QStringList{"select g1 p1", "start \"\" 0"} << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - 0"};
    QTest::newRow("start without a pick does nothing") << QStringList{"start T -", "advance 5000"} << QStringList{};
    QTest::newRow("start after reset does nothing")
        << QStringList{"select g1 p1", "reset", "start T -"} << QStringList{"=Pending g1", "=Idle"};
    QTest::newRow("a failed control keeps the interval")
        << QStringList{"select g1 p1", "start - -",    "status running running running",
                       "advance 2000", "controlFails", "pause",
                       "advance 2000", "advance 2000"}
        << QStringList{"=Pending g1", "=Starting",       "trigger p1 g1 - -", "GET p1/m1 +2000", "=Running running",
                       "pause",       "GET p1/m1 +4000", "=Running running",  "GET p1/m1 +6000", "=Running running"};
    QTest::newRow("a poll failure is silent")
        << QStringList{"select g1 p1", "start - -", "status fail running", "advance 2000", "advance 2000"}
        << QStringList{"=Pending g1",     "=Starting",       "trigger p1 g1 - -",
                       "GET p1/m1 +2000", "GET p1/m1 +4000", "=Running running"};
    QTest::newRow("a late running after complete")
        << QStringList{"select g1 p1",      "start - -",        "hold",         "advance 2000", "advance 2000",
                       "answer 1 complete", "answer 0 running", "advance 10000"}
        << QStringList{"=Pending g1",     "=Starting",       "trigger p1 g1 - -",
                       "GET p1/m1 +2000", "GET p1/m1 +4000", "=Complete complete"};
    QTest::newRow("a poll sent before the end answers after it")
        << QStringList{"select g1 p1",      "start - -",       "hold", "advance 2000", "advance 2000",
                       "answer 0 complete", "answer 1 running"}
        << QStringList{"=Pending g1",     "=Starting",       "trigger p1 g1 - -",
                       "GET p1/m1 +2000", "GET p1/m1 +4000", "=Complete complete"};
    QTest::newRow("an older reply never replaces a newer one")
        << QStringList{"select g1 p1",    "start - -",       "hold", "advance 2000", "advance 2000",
                       "answer 1 paused", "answer 0 running"}
        << QStringList{"=Pending g1",     "=Starting",       "trigger p1 g1 - -",
                       "GET p1/m1 +2000", "GET p1/m1 +4000", "=Paused"};
    QTest::newRow("a reply after reset") << QStringList{"select g1 p1", "start - -", "hold",
                                                        "advance 2000", "reset",     "answer 0 running",
                                                        "advance 10000"}
                                         << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -",
                                                        "GET p1/m1 +2000", "=Idle"};
    QTest::newRow("a reply after close") << QStringList{"select g1 p1", "start - -", "hold",
                                                        "advance 2000", "close",     "answer 0 running",
                                                        "advance 10000"}
                                         << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -",
                                                        "GET p1/m1 +2000"};
    QTest::newRow("a reply after a new start")
        << QStringList{"select g1 p1",   "start - -",         "hold",
                       "advance 2000",   "select g2 p1",      "trigger {\"meetingId\":\"m2\"}",
                       "start - -",      "answer 0 complete", "hold off",
                       "status running", "advance 2000"}
        << QStringList{"=Pending g1", "=Starting",         "trigger p1 g1 - -", "GET p1/m1 +2000", "=Pending g2",
                       "=Starting",   "trigger p1 g2 - -", "GET p1/m2 +4000",   "=Running running"};
    QTest::newRow("a group picked mid-poll keeps the start view")
        << QStringList{"select g1 p1", "start - -",    "status running running complete",
                       "advance 2000", "select g2 p1", "advance 2000",
                       "advance 2000", "advance 10000"}
        << QStringList{"=Pending g1",      "=Starting",   "trigger p1 g1 - -", "GET p1/m1 +2000",
                       "=Running running", "=Pending g2", "GET p1/m1 +4000",   "GET p1/m1 +6000"};
    QTest::newRow("a double control sends once")
        << QStringList{"select g1 p1", "start - -",      "status running", "advance 2000", "holdControls",
                       "stop",         "busy?",          "stop",           "finalize",     "answerControl 0 ok",
                       "busy?",        "status stopped", "advance 2000"}
        << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -", "GET p1/m1 +2000", "=Running running", "stop",
                       "busy",        "free",      "GET p1/m1 +4000",   "=Stopped"};
    QTest::newRow("a control answering after reset starts no poll")
        << QStringList{"select g1 p1", "start - -", "status running",     "advance 2000", "holdControls",
                       "pause",        "reset",     "answerControl 0 ok", "advance 10000"}
        << QStringList{"=Pending g1", "=Starting", "trigger p1 g1 - -", "GET p1/m1 +2000", "=Running running",
                       "pause",       "=Idle"};
    QTest::newRow("re-run synthesis after complete")
        << QStringList{"select g1 p1", "start - -",    "status complete",
                       "advance 2000", "resume",       "status synthesizing complete",
                       "advance 2000", "advance 2000", "advance 10000"}
        << QStringList{
               "=Pending g1", "=Starting",       "trigger p1 g1 - -",     "GET p1/m1 +2000", "=Complete complete",
               "resume",      "GET p1/m1 +4000", "=Running synthesizing", "GET p1/m1 +6000", "=Complete complete"};
    QTest::newRow("controls need a followed meeting")
        << QStringList{"pause", "resume", "stop", "finalize", "advance 5000"} << QStringList{};
  }
  void scripts() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, trace);
    Script s;
    BoardMeetingCubit cubit(depsFor(&s));
    connect(&cubit, &CubitBase::changed, this, [&] { s.trace << boardMeetingCubitDescribe(cubit.state()); });
    for (const QString& line : steps) step(s, cubit, line);
    QCOMPARE(s.trace, trace);
  }

  // Every poll publishes, even when nothing changed: views rebuild on each answer.
  void statesPublishByIdentity() {
    Script s;
    BoardMeetingCubit cubit(depsFor(&s));
    int changes = 0;
    connect(&cubit, &CubitBase::changed, this, [&] { ++changes; });
    cubit.selectGroup(group("g1", "p1"));
    cubit.selectGroup(group("g1", "p1"));
    QCOMPARE(changes, 2);
    cubit.reset();
    cubit.reset();
    QCOMPARE(changes, 4);
  }
};

HV_TEST_GUILESS_MAIN(BoardMeetingCubitTest)
#include "test_board_meeting_cubit.moc"
