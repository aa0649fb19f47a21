// The development service's task plans through the real client and container: a plan in
// every state with tasks, requirements and changes; approve, reject and undo; proceed
// running the approved tasks to the end; cancel; and failures on demand.
#include "api/project_api.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "taskplans/task_plan_cubit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

class DevTaskPlansTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

  void post(const QString& path, const QByteArray& body) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(service_.baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = nam.post(request, body);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
  }

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }
  void init() {
    post(QStringLiteral("/dev/task-plans/reset"), "{}");
    post(QStringLiteral("/dev/task-plan-faults"), R"({"fail":[]})");
  }

  void everyStateIsThere_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("tasks");
    QTest::newRow("awaiting") << "tp-receipts"
                              << "AWAITING_APPROVAL" << 4;
    QTest::newRow("running") << "tp-trip-bookings"
                             << "RUNNING" << 2;
    QTest::newRow("done") << "tp-trip-login"
                          << "DONE" << 2;
    QTest::newRow("failed") << "tp-trip-photos"
                            << "FAILED" << 2;
    QTest::newRow("planning") << "tp-trip-sync"
                              << "PLANNING" << 0;
  }
  void everyStateIsThere() {
    QFETCH(QString, id);
    QFETCH(QString, status);
    QFETCH(int, tasks);
    QCOMPARE(await(ProjectApi::getTaskPlan(id)).status, status);
    QCOMPARE(await(ProjectApi::getTaskPlanTasks(id)).size(), tasks);
  }

  void latestPlans() {
    QCOMPARE(await(ProjectApi::latestTaskPlan(QStringLiteral("demo-webshop")))->taskPlanId,
             QStringLiteral("tp-receipts"));
    QCOMPARE(await(ProjectApi::latestTaskPlan(QStringLiteral("demo-trip-planner")))->taskPlanId,
             QStringLiteral("tp-trip-bookings"));
    QVERIFY(!await(ProjectApi::latestTaskPlan(QStringLiteral("demo-recipes"))));
  }

  void awaitingPlanShowsEveryPiece() {
    const TaskPlan plan = await(ProjectApi::getTaskPlan(QStringLiteral("tp-receipts")));
    QVERIFY(!plan.requirements.isEmpty() && !plan.planWarnings.isEmpty());
    const auto tasks = await(ProjectApi::getTaskPlanTasks(QStringLiteral("tp-receipts")));
    bool spec = false, changes = false, unresolved = false, rejected = false;
    for (const Task& t : tasks) {
      spec |= t.specMarkdown.has_value();
      changes |= !t.specMarkdown && !t.changes.isEmpty();
      unresolved |= t.hasUnresolvedChange();
      rejected |= t.status == QLatin1String("SUPERSEDED");
    }
    QVERIFY(spec && changes && unresolved && rejected);
  }

  // Through the container, as the monitor drives it.
  void approveRejectProceed() {
    TaskPlanCubit cubit;
    const QString id = QStringLiteral("tp-receipts");
    await(cubit.loadTaskPlan(id));
    await(cubit.approveTask(id, QStringLiteral("task-1")));
    QVERIFY(cubit.state().tasks[0].approved);
    await(cubit.rejectTask(id, QStringLiteral("task-2")));
    QCOMPARE(cubit.state().tasks[1].status, QStringLiteral("SUPERSEDED"));
    await(cubit.approveTask(id, QStringLiteral("task-4")));
    QCOMPARE(cubit.state().tasks[3].status, QStringLiteral("PENDING"));
    QVERIFY(await(cubit.proceed(id)));
    QCOMPARE(cubit.state().plan->status, QStringLiteral("RUNNING"));
    // The run ends after a few reads; approved tasks are done, the rejected one is not.
    for (int i = 0; i < 3; ++i) await(cubit.loadTaskPlan(id));
    QCOMPARE(cubit.state().plan->status, QStringLiteral("DONE"));
    QCOMPARE(cubit.state().tasks[0].status, QStringLiteral("DONE"));
    QCOMPARE(cubit.state().tasks[1].status, QStringLiteral("SUPERSEDED"));
  }

  void cancelFails() {
    TaskPlanCubit cubit;
    await(cubit.cancel(QStringLiteral("tp-trip-bookings")));
    QCOMPARE(cubit.state().plan->status, QStringLiteral("FAILED"));
    QCOMPARE(cubit.state().plan->failureReason, std::optional<QString>(QStringLiteral("Cancelled by the user")));
  }

  void failuresOnDemand() {
    post(QStringLiteral("/dev/task-plan-faults"), R"({"fail":["proceed","load"]})");
    TaskPlanCubit cubit;
    QVERIFY(!await(cubit.proceed(QStringLiteral("tp-receipts"))));
    QVERIFY(cubit.state().error->contains(QStringLiteral("503")));
    await(cubit.loadTaskPlan(QStringLiteral("tp-receipts")));
    QVERIFY(!cubit.state().plan);
    post(QStringLiteral("/dev/task-plan-faults"), R"({"fail":["proceed-unrecorded"]})");
    await(cubit.approveAll(QStringLiteral("tp-receipts")));
    QVERIFY(!await(cubit.proceed(QStringLiteral("tp-receipts"))));
    QVERIFY(!cubit.state().error);
    QCOMPARE(cubit.state().plan->status, QStringLiteral("AWAITING_APPROVAL"));
  }
};

HV_TEST_MAIN(DevTaskPlansTest)
#include "test_dev_task_plans.moc"
