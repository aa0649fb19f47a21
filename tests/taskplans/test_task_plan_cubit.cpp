// The task-plan container against a fake backend: load transitions (the error cleared by
// the next load, the plan kept on failure), actions that reload only after the service
// took them, overlapping loads, proceed's answer, and answers after close.
#include "async_test.h"
#include "fake_backend.h"
#include "taskplans/task_plan_cubit.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kCubitPlan = QStringLiteral("/api/v1/task/plan/tp1");

Json cubitPlan(const char* status) { return Json{{"taskPlanId", "tp1"}, {"request", "Do it"}, {"status", status}}; }

Json cubitTasks() {
  return Json::array({Json{{"taskId", "t1"}, {"title", "One"}}, Json{{"taskId", "t2"}, {"title", "Two"}}});
}

}  // namespace

class TaskPlanCubitTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  void serve(const char* status = "AWAITING_APPROVAL", int planStatus = 200, int tasksStatus = 200) {
    server_->canned("GET", kCubitPlan,
                    planStatus == 200 ? FakeResponse::json(200, cubitPlan(status))
                                      : FakeResponse::json(planStatus, Json{{"message", "plan down"}}));
    server_->canned("GET", kCubitPlan + "/tasks",
                    tasksStatus == 200 ? FakeResponse::json(200, cubitTasks())
                                       : FakeResponse::json(tasksStatus, Json{{"message", "tasks down"}}));
  }
  [[nodiscard]] int count(const QByteArray& method, const QString& path) const {
    int n = 0;
    for (const FakeRequest& r : server_->requests()) n += (r.method == method && r.path == path) ? 1 : 0;
    return n;
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-taskplan"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  // What a load makes of each pair of answers, from a fresh container and from one that
  // already shows a plan.
  void loadOutcomes_data() {
    QTest::addColumn<int>("planStatus");
    QTest::addColumn<int>("tasksStatus");
    QTest::addColumn<bool>("hadPlan");
    QTest::addColumn<bool>("planAfter");
    QTest::addColumn<QString>("error");
    QTest::newRow("both ok") << 200 << 200 << false << true << QString();
    QTest::newRow("plan fails") << 500 << 200 << false << false << "ApiException: plan down (Status: 500)";
    QTest::newRow("tasks fail") << 200 << 503 << false << false << "ApiException: tasks down (Status: 503)";
    QTest::newRow("plan fails, old plan kept") << 500 << 200 << true << true << "ApiException: plan down (Status: 500)";
    QTest::newRow("tasks fail, old plan kept")
        << 200 << 404 << true << true << "ApiException: tasks down (Status: 404)";
  }
  void loadOutcomes() {
    QFETCH(int, planStatus);
    QFETCH(int, tasksStatus);
    QFETCH(bool, hadPlan);
    QFETCH(bool, planAfter);
    QFETCH(QString, error);
    TaskPlanCubit cubit;
    if (hadPlan) {
      serve("RUNNING");
      await(cubit.loadTaskPlan("tp1"));
      QVERIFY(cubit.state().plan);
    }
    serve("DONE", planStatus, tasksStatus);
    QList<TaskPlanState> seen;
    connect(&cubit, &CubitBase::changed, this, [&] { seen << cubit.state(); });
    await(cubit.loadTaskPlan("tp1"));
    QVERIFY(!seen.isEmpty());
    QVERIFY(seen.first().isLoading);
    QVERIFY(!seen.first().error);
    const TaskPlanState& s = cubit.state();
    QVERIFY(!s.isLoading);
    QCOMPARE(s.plan.has_value(), planAfter);
    QCOMPARE(s.error.value_or(QString()), error);
    if (error.isEmpty()) {
      QCOMPARE(s.plan->status, QStringLiteral("DONE"));
      QCOMPARE(s.tasks.size(), 2);
      QCOMPARE(s.tasks[1].taskId, QStringLiteral("t2"));
    } else if (hadPlan) {
      // What was shown before stays.
      QCOMPARE(s.plan->status, QStringLiteral("RUNNING"));
      QCOMPARE(s.tasks.size(), 2);
    }
  }

  void nextLoadClearsTheError() {
    TaskPlanCubit cubit;
    serve("RUNNING", 500);
    await(cubit.loadTaskPlan("tp1"));
    QVERIFY(cubit.state().error);
    serve("RUNNING");
    bool clearedAtStart = false;
    connect(&cubit, &CubitBase::changed, this, [&] {
      if (cubit.state().isLoading) clearedAtStart = !cubit.state().error;
    });
    await(cubit.loadTaskPlan("tp1"));
    QVERIFY(clearedAtStart);
    QVERIFY(!cubit.state().error);
    QVERIFY(cubit.state().plan);
  }

  // Each action posts once; success reloads, failure keeps the screen and only sets the error.
  void actions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    for (const auto& [name, path] : QList<std::pair<QString, QString>>{{"approve", "/tasks/t1/approve"},
                                                                       {"reject", "/tasks/t1/reject"},
                                                                       {"approveAll", "/approve-all"},
                                                                       {"proceed", "/proceed"},
                                                                       {"cancel", "/cancel"}}) {
      QTest::newRow(qPrintable(name + " ok")) << name << path << 200;
      QTest::newRow(qPrintable(name + " fails")) << name << path << 409;
    }
  }
  void actions() {
    QFETCH(QString, action);
    QFETCH(QString, path);
    QFETCH(int, status);
    serve("AWAITING_APPROVAL");
    server_->canned("POST", kCubitPlan + path,
                    status == 200 ? FakeResponse::empty(200) : FakeResponse::json(status, Json{{"message", "no"}}));
    TaskPlanCubit cubit;
    await(cubit.loadTaskPlan("tp1"));
    const TaskPlanState before = cubit.state();
    const int loadsBefore = count("GET", kCubitPlan);
    if (action == "approve") await(cubit.approveTask("tp1", "t1"));
    if (action == "reject") await(cubit.rejectTask("tp1", "t1"));
    if (action == "approveAll") await(cubit.approveAll("tp1"));
    if (action == "proceed") (void)await(cubit.proceed("tp1"));
    if (action == "cancel") await(cubit.cancel("tp1"));
    QCOMPARE(count("POST", kCubitPlan + path), 1);
    if (action == "proceed") {
      const auto posts = server_->requestsTo(kCubitPlan + path);
      QCOMPARE(posts.first().queryValue(QStringLiteral("clientExecute")), QStringLiteral("true"));
    }
    if (status == 200) {
      QCOMPARE(count("GET", kCubitPlan), loadsBefore + 1);
      QVERIFY(!cubit.state().error);
    } else {
      QCOMPARE(count("GET", kCubitPlan), loadsBefore);
      QCOMPARE(cubit.state().error, std::optional<QString>(QStringLiteral("ApiException: no (Status: 409)")));
      QCOMPARE(cubit.state().plan, before.plan);
      QCOMPARE(cubit.state().tasks, before.tasks);
    }
  }

  // Proceed answers true only when the service took it and the plan moved on.
  void proceedAnswer_data() {
    QTest::addColumn<int>("proceedStatus");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<int>("reloadStatus");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("running after") << 200 << "RUNNING" << 200 << true;
    QTest::newRow("done after") << 200 << "DONE" << 200 << true;
    QTest::newRow("still awaiting") << 200 << "AWAITING_APPROVAL" << 200 << false;
    QTest::newRow("refused") << 500 << "RUNNING" << 200 << false;
    QTest::newRow("reload fails") << 200 << "RUNNING" << 503 << false;
  }
  void proceedAnswer() {
    QFETCH(int, proceedStatus);
    QFETCH(QString, statusAfter);
    QFETCH(int, reloadStatus);
    QFETCH(bool, recorded);
    serve("AWAITING_APPROVAL");
    TaskPlanCubit cubit;
    await(cubit.loadTaskPlan("tp1"));
    server_->canned("POST", kCubitPlan + "/proceed",
                    proceedStatus == 200 ? FakeResponse::empty(200)
                                         : FakeResponse::json(proceedStatus, Json{{"message", "refused"}}));
    serve(qPrintable(statusAfter), reloadStatus);
    QCOMPARE(await(cubit.proceed("tp1")), recorded);
  }

  // Of two overlapping loads, the one started last decides, whichever answers last.
  void olderLoadNeverWins() {
    std::shared_ptr<DeferredReply> slow;
    int planReads = 0;
    server_->route("GET", kCubitPlan, [&](const FakeRequest&) {
      if (++planReads == 1) return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { slow = r; });
      return FakeResponse::json(200, cubitPlan("DONE"));
    });
    server_->canned("GET", kCubitPlan + "/tasks", FakeResponse::json(200, cubitTasks()));
    TaskPlanCubit cubit;
    auto first = cubit.loadTaskPlan("tp1");
    QTRY_VERIFY(slow);
    await(cubit.loadTaskPlan("tp1"));
    QCOMPARE(cubit.state().plan->status, QStringLiteral("DONE"));
    slow->send(FakeResponse::json(200, cubitPlan("RUNNING")));
    await(std::move(first));
    QCOMPARE(cubit.state().plan->status, QStringLiteral("DONE"));
  }

  // An answer that lands after close changes nothing.
  void answersAfterCloseChangeNothing_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("load") << "load";
    QTest::newRow("action") << "action";
  }
  void answersAfterCloseChangeNothing() {
    QFETCH(QString, what);
    std::shared_ptr<DeferredReply> held;
    const auto hold = [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { held = r; });
    };
    server_->canned("GET", kCubitPlan + "/tasks", FakeResponse::json(200, cubitTasks()));
    if (what == "load")
      server_->route("GET", kCubitPlan, hold);
    else
      server_->route("POST", kCubitPlan + "/approve-all", hold);
    auto cubit = std::make_unique<TaskPlanCubit>();
    QSignalSpy changes(cubit.get(), &CubitBase::changed);
    auto task = what == "load" ? cubit->loadTaskPlan("tp1") : cubit->approveAll("tp1");
    QTRY_VERIFY(held);
    const int before = int(changes.size());
    const TaskPlanState stateBefore = cubit->state();
    cubit->close();
    server_->canned("GET", kCubitPlan, FakeResponse::json(200, cubitPlan("DONE")));
    held->send(what == "load" ? FakeResponse::json(200, cubitPlan("DONE")) : FakeResponse::empty(200));
    await(std::move(task));
    QCOMPARE(int(changes.size()), before);
    QCOMPARE(cubit->state(), stateBefore);
    // Nothing is reloaded for a closed container either.
    QCOMPARE(server_->requestsTo(kCubitPlan).size(), what == "load" ? 1 : 0);
  }
};

HV_TEST_MAIN(TaskPlanCubitTest)
#include "test_task_plan_cubit.moc"
