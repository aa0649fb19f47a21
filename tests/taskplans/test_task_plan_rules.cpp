// The monitor's decisions as plain functions: approval counts, requirement coverage,
// the colours and icons by status, priority, type and kind, the drag title and when the
// poll stops. Records come from wire fixtures, as the service sends them.
#include "taskplans/task_plan_rules.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QList<Task> rulesTasks(const Json& list) {
  QList<Task> out;
  for (const Json& j : list) out << Task::fromJson(j);
  return out;
}

}  // namespace

class TaskPlanRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void approvalCount_data() {
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<int>("approved");
    QTest::addColumn<QString>("text");
    // Five tasks, two approved, one of those rejected since: 1 of 5.
    QTest::newRow("rejected never counts") << R"([
      {"taskId":"a","approved":true},{"taskId":"b","approved":true,"status":"SUPERSEDED"},
      {"taskId":"c"},{"taskId":"d","status":"SUPERSEDED"},{"taskId":"e","approved":false}])"
                                           << 1 << "Review & approve — 1 of 5 approved";
    QTest::newRow("none") << "[]" << 0 << "Review & approve — 0 of 0 approved";
    QTest::newRow("all") << R"([{"taskId":"a","approved":true,"status":"DONE"},{"taskId":"b","approved":true}])" << 2
                         << "Review & approve — 2 of 2 approved";
  }
  void approvalCount() {
    QFETCH(QString, tasks);
    QFETCH(int, approved);
    QFETCH(QString, text);
    const QList<Task> list = rulesTasks(json::parse(tasks.toUtf8()));
    QCOMPARE(approvedTaskCount(list), approved);
    QCOMPARE(approvalBarText(list), text);
  }

  void coverage_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<QList<bool>>("covered");
    QTest::addColumn<QString>("header");
    QTest::newRow("explain counts as covered") << R"({"requirements":[{"id":"r1","type":"EXPLAIN"}]})"
                                               << "[]" << QList<bool>{true} << "1 requirement(s) · 1 covered";
    QTest::newRow("only a rejected task lists it")
        << R"({"requirements":[{"id":"r1"},{"id":"r2","type":"fix"}]})"
        << R"([{"taskId":"a","status":"SUPERSEDED","requirementIds":["r1"]},{"taskId":"b","requirementIds":["r2"]}])"
        << QList<bool>{false, true} << "2 requirement(s) · 1 covered";
    QTest::newRow("warnings without requirements")
        << R"({"planWarnings":["w1","w2"]})"
        << "[]" << QList<bool>{} << "0 requirement(s) · 0 covered · 2 warning(s)";
    QTest::newRow("done and failed tasks still cover")
        << R"({"requirements":[{"id":"r1"},{"id":"r2"}],"planWarnings":["w"]})"
        << R"([{"taskId":"a","status":"DONE","requirementIds":["r1"]},{"taskId":"b","status":"FAILED","requirementIds":["r2"]}])"
        << QList<bool>{true, true} << "2 requirement(s) · 2 covered · 1 warning(s)";
  }
  void coverage() {
    QFETCH(QString, plan);
    QFETCH(QString, tasks);
    QFETCH(QList<bool>, covered);
    QFETCH(QString, header);
    const TaskPlan p = TaskPlan::fromJson(json::parse(plan.toUtf8()));
    const RequirementCoverage c = requirementCoverage(p, rulesTasks(json::parse(tasks.toUtf8())));
    QCOMPARE(c.covered, covered);
    QCOMPARE(c.headerText(), header);
    QVERIFY(showsCoverage(p));
  }

  void noCoverageWithoutRequirementsOrWarnings() {
    QVERIFY(!showsCoverage(TaskPlan::fromJson(Json{{"taskPlanId", "p"}})));
  }

  void looks_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("icon");
    QTest::addColumn<uint>("color");
    QTest::newRow("pending") << "PENDING" << int(TaskPlanIcon::schedule) << uint(task_plan_colors::grey);
    QTest::newRow("running") << "RUNNING" << int(TaskPlanIcon::playCircle) << uint(task_plan_colors::orange);
    QTest::newRow("done") << "DONE" << int(TaskPlanIcon::checkCircle) << uint(task_plan_colors::green);
    QTest::newRow("failed") << "FAILED" << int(TaskPlanIcon::cancel) << uint(task_plan_colors::red);
    QTest::newRow("superseded") << "SUPERSEDED" << int(TaskPlanIcon::skipNext) << uint(task_plan_colors::grey);
    QTest::newRow("unknown") << "done" << int(TaskPlanIcon::circle) << uint(task_plan_colors::grey);
  }
  void looks() {
    QFETCH(QString, status);
    QFETCH(int, icon);
    QFETCH(uint, color);
    QCOMPARE(taskStatusLook(status), (TaskStatusLook{TaskPlanIcon(icon), QRgb(color)}));
  }

  void colours_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<uint>("color");
    QTest::newRow("priority HIGH") << "priority"
                                   << "HIGH" << uint(task_plan_colors::red);
    QTest::newRow("priority MEDIUM") << "priority"
                                     << "MEDIUM" << uint(task_plan_colors::orange);
    QTest::newRow("priority LOW") << "priority"
                                  << "LOW" << uint(task_plan_colors::grey);
    QTest::newRow("priority lower case") << "priority"
                                         << "high" << uint(task_plan_colors::grey);
    QTest::newRow("type fix") << "type"
                              << "fix" << uint(task_plan_colors::red);
    QTest::newRow("type feature") << "type"
                                  << "feature" << uint(task_plan_colors::blue);
    QTest::newRow("type refactor") << "type"
                                   << "refactor" << uint(task_plan_colors::purple);
    QTest::newRow("type explain") << "type"
                                  << "explain" << uint(task_plan_colors::grey);
    QTest::newRow("type other") << "type"
                                << "chore" << uint(task_plan_colors::grey);
    QTest::newRow("kind new") << "kind"
                              << "new" << uint(task_plan_colors::green);
    QTest::newRow("kind delete") << "kind"
                                 << "delete" << uint(task_plan_colors::red);
    QTest::newRow("kind edit") << "kind"
                               << "edit" << uint(task_plan_colors::blue);
    QTest::newRow("kind other") << "kind"
                                << "rename" << uint(task_plan_colors::blue);
  }
  void colours() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(uint, color);
    const QRgb got = kind == "priority" ? priorityColor(value)
                     : kind == "type"   ? requirementTypeColor(value)
                                        : changeKindColor(value);
    QCOMPARE(uint(got), color);
  }

  void headerTexts_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("no request") << R"({"status":"RUNNING"})"
                                << "Execution plan"
                                << "RUNNING";
    QTest::newRow("failed with reason") << R"({"request":"R","status":"FAILED","failureReason":"boom"})"
                                        << "R"
                                        << "FAILED — boom";
    QTest::newRow("status left out") << R"({"request":"R"})"
                                     << "R"
                                     << "PLANNING";
  }
  void headerTexts() {
    QFETCH(QString, plan);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const TaskPlan p = TaskPlan::fromJson(json::parse(plan.toUtf8()));
    QCOMPARE(planTitle(p), title);
    QCOMPARE(planSubtitle(p), subtitle);
  }

  void specOrChanges_data() {
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("spec");
    QTest::addColumn<bool>("unresolved");
    QTest::newRow("spec and changes") << R"({"specMarkdown":"# S","changes":[{"resolved":false}]})" << true << true;
    QTest::newRow("blank spec") << R"({"specMarkdown":"  \n\t\n","changes":[{"kind":"new"}]})" << false << false;
    QTest::newRow("absent resolved") << R"({"changes":[{"kind":"edit"},{"resolved":true}]})" << false << false;
  }
  void specOrChanges() {
    QFETCH(QString, task);
    QFETCH(bool, spec);
    QFETCH(bool, unresolved);
    const Task t = Task::fromJson(json::parse(task.toUtf8()));
    QCOMPARE(taskHasSpec(t), spec);
    QCOMPARE(anyUnresolved(t.changes), unresolved);
    QCOMPARE(t.hasUnresolvedChange(), unresolved);
  }

  void dragTitles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    const QString forty(40, QLatin1Char('a'));
    QTest::newRow("40 kept") << forty << forty;
    QTest::newRow("41 cut") << forty + "b" << forty + "…";
    // A character outside the basic plane straddling the edge goes whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x80");
    QTest::newRow("pair at the edge") << QString(39, QLatin1Char('a')) + emoji + "tail"
                                      << QString(39, QLatin1Char('a')) + "…";
    QTest::newRow("pair inside") << QString(38, QLatin1Char('a')) + emoji + "tail"
                                 << QString(38, QLatin1Char('a')) + emoji + "…";
  }
  void dragTitles() {
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QCOMPARE(dragTitle(title), shown);
  }

  void polling_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("no plan yet") << QString() << true;
    QTest::newRow("planning") << "PLANNING" << true;
    QTest::newRow("running") << "RUNNING" << true;
    QTest::newRow("awaiting approval") << "AWAITING_APPROVAL" << true;
    QTest::newRow("done") << "DONE" << false;
    QTest::newRow("failed") << "FAILED" << false;
  }
  void polling() {
    QFETCH(QString, status);
    QFETCH(bool, keeps);
    TaskPlanState s;
    if (!status.isEmpty()) s.plan = TaskPlan::fromJson(Json{{"status", status.toStdString()}});
    QCOMPARE(keepsPolling(s), keeps);
  }
};

HV_TEST_MAIN(TaskPlanRulesTest)
#include "test_task_plan_rules.moc"
