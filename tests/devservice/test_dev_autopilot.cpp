// The development service's scripted autopilot, driven to completion through the canvas
// client: idle until started, every event once and in rising order across a stream that
// the service drops now and then (resumed after "Last-Event-ID"), each gate released by
// its write, an idle run for a project without a script, and a 404 for a project the
// service does not hold; the live runs list only runs that have not finished; the spine's
// ticks and freeze.
#include "async_test.h"
#include "autopilot/autopilot_canvas_api.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QSignalSpy>
#include <QTest>

#include <set>

#include "test_main.h"

using namespace hv;
namespace AutopilotApi = hv::AutopilotCanvasApi;

namespace {
QCoro::Task<void> freezeThenApprove(QString project) {
  (void)co_await AutopilotApi::freezeSpine(project);
  (void)co_await AutopilotApi::approve(project);
}
}  // namespace

class DevAutopilotTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start({{"HV_DEV_AUTOPILOT_PACE_MS", "0"}, {"HV_DEV_AUTOPILOT_DROP_EVERY", "7"}}),
             qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void anUnknownProjectHasNoRun() {
    QVERIFY(!test::await(AutopilotApi::snapshot(QStringLiteral("no-such-project"))).has_value());
  }

  void aProjectWithoutAScriptIsIdle() {
    // A demo project the autopilot has no script for still has a canvas: idle, with its
    // own Start, and a stream that opens and stays quiet.
    const QString project = QStringLiteral("demo-trip-planner");
    const auto idle = test::await(AutopilotApi::snapshot(project));
    QVERIFY(idle);
    QCOMPARE(RunState::fromJson(*idle).status, QStringLiteral("idle"));
    QCOMPARE((*idle).value("projectName", std::string()), std::string("Trip planner"));
    auto stream = test::await(AutopilotApi::openStream(project, 0));
    QVERIFY(stream);
  }

  void runsToCompletionThroughItsGates() {
    const QString project = QStringLiteral("demo-webshop");
    const auto idle = test::await(AutopilotApi::snapshot(project));
    QVERIFY(idle);
    QCOMPARE(RunState::fromJson(*idle).status, QStringLiteral("idle"));
    QVERIFY(test::await(AutopilotApi::liveRuns())->isEmpty());
    (void)test::await(AutopilotApi::start(project));
    QCOMPARE(test::await(AutopilotApi::liveRuns())->size(), 1);

    std::int64_t lastId = 0;
    std::set<std::int64_t> seen;
    QStringList names;
    bool done = false;
    int drops = 0;
    int stalls = 0;
    std::set<QString> released;
    for (int connection = 0; connection < 200 && !done; ++connection) {
      auto stream = test::await(AutopilotApi::openStream(project, lastId));
      QSignalSpy ended(stream.get(), &CanvasEventStream::ended);
      QSignalSpy failed(stream.get(), &CanvasEventStream::failed);
      connect(stream.get(), &CanvasEventStream::event, this, [&](const CanvasEvent& e) {
        if (!e.id) return;  // "open"
        QVERIFY2(*e.id > lastId, "ids rise");
        QVERIFY2(seen.insert(*e.id).second, "each event once");
        lastId = *e.id;
        names << e.event;
        if (e.event == "done") done = true;
        if (e.event != "phase") return;
        const RunState run = RunState::fromJson(e.data);
        // Each gate waits for its write.
        if (run.needsSpineApproval() && !released.contains("spine")) {
          released.insert("spine");
          (void)freezeThenApprove(project);
        } else if (run.awaitingApproval() && !run.awaitingSpineApproval && !released.contains("approval")) {
          released.insert("approval");
          (void)AutopilotApi::approve(project);
        } else if (run.isBlocked() && !released.contains("env")) {
          released.insert("env");
          (void)AutopilotApi::approveEnvSetup(project);
        }
      });
      // A connection that goes quiet for 20 s is given up and resumed, as a client would; a
      // loaded machine can lose a dropped connection's close.
      if (!QTest::qWaitFor([&] { return done || failed.count() > 0 || ended.count() > 0; }, 20000)) {
        stream->close();
        const auto now = test::await(AutopilotApi::snapshot(project));
        qWarning().noquote() << "stalled after event" << lastId << names.value(names.size() - 1) << "; the run is"
                             << (now ? QString::fromStdString((*now).value("status", std::string())) : QString());
        QVERIFY2(++stalls < 4, "the stream keeps stalling");
        continue;
      }
      if (failed.count() > 0) ++drops;
    }
    QVERIFY(done);
    QVERIFY(drops > 0);  // the service dropped the stream and the resume brought it whole
    QCOMPARE(released, (std::set<QString>{"spine", "approval", "env"}));
    for (const char* kind :
         {"define", "feasibility", "meeting", "turn", "artifact", "milestone", "plan", "step", "block"})
      QVERIFY2(names.contains(QString::fromLatin1(kind)), kind);

    const auto final = test::await(AutopilotApi::snapshot(project));
    const RunState run = RunState::fromJson(*final);
    QVERIFY(run.isCompleted());
    QCOMPARE((*final)["lastEventId"].get<std::int64_t>(), lastId);
    int failedPlans = 0;
    for (const Json& log : (*final)["recentLogs"])
      if (RunStep::fromProgressLog(log).state == CanvasStepState::failed) ++failedPlans;
    QCOMPARE(failedPlans, 1);
    QVERIFY(!test::await(AutopilotApi::boardMeetings(project)).isEmpty());
    // A finished run is no longer live: the bell does not list it under "Running".
    QVERIFY(test::await(AutopilotApi::liveRuns())->isEmpty());
  }

  // The product proof and the run-time ledger follow the run: nothing before it starts;
  // once it has finished (the test above), a feature per milestone and every step laid
  // out, with the failed plan's unclaimed minutes and the step that missed the failure.
  void ceoReportsFollowTheRun() {
    const QString idle = QStringLiteral("demo-budget");
    const auto noProof = test::await(AutopilotApi::capabilities(idle));
    QVERIFY(noProof);
    QVERIFY((*noProof)["features"].empty());
    const auto noLedger = test::await(AutopilotApi::runTime(idle));
    QVERIFY(noLedger);
    QCOMPARE((*noLedger)["steps"].get<int>(), 0);

    const QString done = QStringLiteral("demo-webshop");
    const auto proof = test::await(AutopilotApi::capabilities(done));
    QVERIFY(proof);
    QCOMPARE((*proof)["features"].size(), std::size_t(3));
    int counted = 0;
    for (const auto& [status, n] : (*proof)["counts"].items()) counted += n.get<int>();
    QCOMPARE(counted, (*proof)["total"].get<int>());
    QVERIFY((*proof)["proven"].get<int>() > 0);
    QVERIFY((*proof)["vision"]["scopeFrozen"].get<bool>());

    const auto ledger = test::await(AutopilotApi::runTime(done));
    QVERIFY(ledger);
    const auto final = test::await(AutopilotApi::snapshot(done));
    QCOMPARE((*ledger)["steps"].get<std::size_t>(), (*final)["recentLogs"].size());
    QCOMPARE((*ledger)["longest"].size(), std::size_t(12));
    QCOMPARE((*ledger)["gaps"].size(), std::size_t(1));
    QCOMPARE((*ledger)["blindSpots"].size(), std::size_t(1));
    QCOMPARE((*ledger)["unattributedMs"].get<std::int64_t>(), std::int64_t(180'000));
    QCOMPARE((*ledger)["wallMs"].get<std::int64_t>(),
             (*ledger)["attributedMs"].get<std::int64_t>() + (*ledger)["unattributedMs"].get<std::int64_t>());
  }

  // The plan board of a run (after the tests above): plans in every column and hidden
  // ones, meetings that planned the milestones (one still running), a log of several
  // attempts, a log that cannot be read, and Redo refused for one plan and done for another.
  void thePlanBoardHasEveryCase() {
    const QString project = QStringLiteral("demo-webshop");
    const auto snap = test::await(AutopilotApi::snapshot(project));
    QVERIFY(snap);
    std::set<std::string> statuses;
    for (const Json& plan : (*snap)["plans"])
      statuses.insert(QString::fromStdString(plan.value("status", "")).toLower().toStdString());
    for (const char* s : {"completed", "executing", "execution_failed", "ceo_rejected", "parked", "superseded",
                          "duplicate", "abandoned", "planned"})
      QVERIFY2(statuses.count(s), s);
    const auto meetings = test::await(AutopilotApi::boardMeetings(project));
    int forMilestones = 0, live = 0;
    for (const CanvasMeeting& m : meetings) {
      if (m.milestoneId) ++forMilestones;
      if (m.milestoneId && m.isLive()) ++live;
    }
    QCOMPARE(forMilestones, 3);
    QCOMPARE(live, 1);
    const auto logs = test::await(AutopilotApi::planLogs(project, QStringLiteral("demo-webshop-plan-payments")));
    int starts = 0;
    for (const Json& l : logs) starts += l.value("type", "") == "PLAN_STARTED" ? 1 : 0;
    QCOMPARE(starts, 3);
    bool threw = false;
    try {
      (void)test::await(AutopilotApi::planLogs(project, QStringLiteral("demo-webshop-plan-broken-log")));
    } catch (const std::exception&) {
      threw = true;
    }
    QVERIFY(threw);
    bool refused = false;
    try {
      (void)test::await(AutopilotApi::regeneratePlan(project, QStringLiteral("demo-webshop-plan-emails")));
    } catch (const AutopilotActionException& e) {
      refused = e.message().contains(QStringLiteral("rejected"));
    }
    QVERIFY(refused);
    const Json redone =
        test::await(AutopilotApi::regeneratePlan(project, QStringLiteral("demo-webshop-plan-payments")));
    QCOMPARE(redone.value("status", ""), std::string("planned"));
  }

  // The spine a run waits on: its milestones carry what the spine board shows, a tick
  // is answered with the run's own milestone, and a freeze stamps them.
  void theSpineTicksAndFreezes() {
    const QString project = QStringLiteral("demo-budget");
    (void)test::await(AutopilotApi::start(project));
    std::optional<Json> snap;
    QVERIFY(QTest::qWaitFor(
        [&] {
          snap = test::await(AutopilotApi::snapshot(project));
          return snap && RunState::fromJson(*snap).needsSpineApproval() && (*snap)["milestones"].size() == 3;
        },
        20000));
    const Json core = (*snap)["milestones"][1];
    QCOMPARE(core.value("title", std::string()), std::string("Core flow"));
    QCOMPARE(core.value("sortOrder", 0), 2);
    QVERIFY(core["acceptanceChecks"].size() == 2 && core["dependsOn"].size() == 1);
    Json items = core["checklistItems"];
    QCOMPARE(items.size(), std::size_t(3));
    items[1]["done"] = true;
    QList<Json> sent(items.begin(), items.end());
    const QString id = QString::fromStdString(core.value("milestoneId", std::string()));
    const Json answer = test::await(AutopilotApi::updateMilestoneChecklist(project, id, sent));
    QCOMPARE(answer.value("title", std::string()), std::string("Core flow"));
    QCOMPARE(QString::fromStdString(answer["checklistItems"].dump()), QString::fromStdString(items.dump()));
    const Json after = test::await(AutopilotApi::snapshot(project)).value();
    QCOMPARE(QString::fromStdString(after["milestones"][1]["checklistItems"].dump()),
             QString::fromStdString(items.dump()));

    (void)test::await(AutopilotApi::freezeSpine(project));
    const Json frozen = test::await(AutopilotApi::snapshot(project)).value();
    QVERIFY(RunState::fromJson(frozen).spineFrozen);
    for (const Json& m : frozen["milestones"]) QVERIFY(m["frozenAt"].is_number_integer());
  }

  // HV_DEV_RUN_TIME_FORBIDDEN=1: the ledger is refused (403), the admin check still passes.
  void runTimeCanBeForbidden() {
    test::DevServiceProcess forbidding;
    QVERIFY2(forbidding.start({{"HV_DEV_RUN_TIME_FORBIDDEN", "1"}}), qPrintable(forbidding.failure()));
    client_.reset();
    client_.emplace(forbidding.baseUrl(), QStringLiteral("dev-token"));
    const QString project = QStringLiteral("demo-webshop");
    QVERIFY(test::await(AutopilotApi::isAdmin(project)));
    QVERIFY(!test::await(AutopilotApi::runTime(project)).has_value());
    QVERIFY(test::await(AutopilotApi::capabilities(project)).has_value());
  }

  // Under `make run` the bell's live runs are real demo runs: each one's canvas opens.
  void demoLiveRunsHaveACanvas() {
    test::DevServiceProcess demo;
    QVERIFY2(demo.start({{"HV_DEV_DEMO_LIVE_RUNS", "1"}}), qPrintable(demo.failure()));
    client_.reset();
    client_.emplace(demo.baseUrl(), QStringLiteral("dev-token"));
    std::optional<QList<LiveRun>> runs;
    QVERIFY(QTest::qWaitFor(
        [&] {
          runs = test::await(AutopilotApi::liveRuns());
          return runs && runs->size() == 2;
        },
        20000));
    for (const LiveRun& run : *runs) {
      const auto snapshot = test::await(AutopilotApi::snapshot(run.projectId));
      QVERIFY2(snapshot.has_value(), qPrintable(run.projectId));
      QVERIFY(!RunState::fromJson(*snapshot).isCompleted());
    }
  }
};

HV_TEST_MAIN(DevAutopilotTest)
#include "test_dev_autopilot.moc"
