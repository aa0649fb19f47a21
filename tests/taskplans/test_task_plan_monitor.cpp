// The task-plan monitor on screen against a fake backend and the drivable clock: the
// 5-second poll and when it stops, what the body shows for each state, the header and
// approval bar, Proceed's hand-off only after the service recorded it, the coverage
// panel, instructions and change tiles from wire fixtures, the drag's data, keyboard access and
// grabs in both palettes.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "models/project_context_ref.h"
#include "platform/clock.h"
#include "taskplans/task_plan_cubit.h"
#include "taskplans/ui/task_card.h"
#include "taskplans/ui/task_list_view.h"
#include "taskplans/ui/task_plan_monitor.h"
#include "taskplans/ui/task_plan_pieces.h"
#include "taskplans/ui/task_plan_sections.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kMonitorPlan = QStringLiteral("/api/v1/task/plan/tp1");

std::string monitorSlice(int lines) {
  std::string out;
  for (int i = 1; i <= lines; ++i) out += "line " + std::to_string(i) + (i < lines ? "\n" : "");
  return out;
}

Json monitorPlan(const char* status, bool withCoverage = true) {
  Json plan = {{"taskPlanId", "tp1"}, {"request", "Add a receipt page"}, {"status", status}};
  if (withCoverage) {
    plan["requirements"] = Json::array({Json{{"id", "R1"}, {"text", "Order summary"}, {"type", "feature"}},
                                        Json{{"id", "R2"}, {"text", "Explain storage"}, {"type", "explain"}},
                                        Json{{"id", "R3"}, {"text", "Mail a copy"}, {"type", "fix"}}});
    plan["planWarnings"] = Json::array({"R3 is only covered by a rejected task"});
  }
  return plan;
}

Json monitorTasks() {
  return Json::array({Json{{"taskId", "t1"},
                           {"title", "Receipt template"},
                           {"priority", "HIGH"},
                           {"requirementIds", Json::array({"R1"})},
                           {"specMarkdown", "## Goal\nRender the **receipt**."},
                           {"changes", Json::array({Json{{"kind", "new"}, {"resolved", false}}})}},
                      Json{{"taskId", "t2"},
                           {"title", "Round totals once"},
                           {"approved", true},
                           {"specMarkdown", " \n "},
                           {"changes", Json::array({Json{{"file", "src/money.ts"},
                                                         {"symbol", "formatPrice"},
                                                         {"kind", "edit"},
                                                         {"resolved", true},
                                                         {"resolveNote", "hidden once resolved"}},
                                                    Json{{"file", "src/cart.ts"},
                                                         {"kind", "DELETE"},
                                                         {"why", "unused"},
                                                         {"resolved", false},
                                                         {"resolveNote", ""},
                                                         {"beforeSlice", monitorSlice(20)}},
                                                    Json{{"kind", "edit"}, {"intent", "no judgement yet"}}})}},
                      Json{{"taskId", "t3"},
                           {"title", "Mail the receipt"},
                           {"status", "SUPERSEDED"},
                           {"approved", true},
                           {"requirementIds", Json::array({"R3"})}},
                      Json{{"taskId", "t4"},
                           {"title", "Done task"},
                           {"status", "DONE"},
                           {"result", "It works"},
                           {"tools", Json::array({"write_file"})}},
                      Json{{"taskId", "t5"}, {"title", "Failed task"}, {"status", "FAILED"}, {"failureReason", "boom"}},
                      Json{{"taskId", "t6"}, {"title", "Running task"}, {"status", "RUNNING"}}});
}

struct MonitorRig {
  FakeBackend backend{QStringLiteral("tok-monitor")};
  ManualClock clock;
  QWidget window;
  TaskPlanMonitor* monitor = nullptr;
  int done = 0;

  explicit MonitorRig(const Json& plan = monitorPlan("AWAITING_APPROVAL"), const Json& tasks = monitorTasks()) {
    serve(plan, tasks);
    window.resize(620, 900);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    monitor = new TaskPlanMonitor(
        {.taskPlanId = "tp1", .isDark = AppTheme::current().isDark, .onDone = [this] { ++done; }, .clock = &clock},
        &window);
    column->addWidget(monitor);
  }
  void serve(const Json& plan, const Json& tasks = monitorTasks()) {
    backend.canned("GET", kMonitorPlan, FakeResponse::json(200, plan));
    backend.canned("GET", kMonitorPlan + "/tasks", FakeResponse::json(200, tasks));
  }
  void show() {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  void showLoaded() {
    show();
    QTRY_COMPARE(monitor->page(), QStringLiteral("plan"));
    QTRY_VERIFY(!monitor->cubit()->state().isLoading);
  }
  [[nodiscard]] int planLoads() const { return int(backend.requestsTo(kMonitorPlan).size()); }
  /// Lets every load the clock started land.
  void settle() { QTRY_VERIFY(monitor->cubit() && !monitor->cubit()->state().isLoading); }
  [[nodiscard]] _TaskCard* card(const QString& id) const { return monitor->taskList()->card(id); }
};

}  // namespace

class TaskPlanMonitorTest : public QObject {
  Q_OBJECT
 private slots:
  void nothingLoadsUntilShown() {
    MonitorRig rig;
    rig.clock.advance(20000);
    QVERIFY(!rig.monitor->cubit());
    QCOMPARE(rig.planLoads(), 0);
  }

  // The poll reloads every 5 s while the plan may still change, and stops for good once
  // it is done or failed.
  void pollFollowsThePlan_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("awaiting approval") << "AWAITING_APPROVAL" << true;
    QTest::newRow("planning") << "PLANNING" << true;
    QTest::newRow("running") << "RUNNING" << true;
    QTest::newRow("done") << "DONE" << false;
    QTest::newRow("failed") << "FAILED" << false;
  }
  void pollFollowsThePlan() {
    QFETCH(QString, status);
    QFETCH(bool, keeps);
    MonitorRig rig(monitorPlan(qPrintable(status)));
    rig.showLoaded();
    QCOMPARE(rig.planLoads(), 1);
    for (int tick = 1; tick <= 3; ++tick) {
      rig.clock.advance(5000);
      rig.settle();
      QCOMPARE(rig.planLoads(), keeps ? 1 + tick : 1);
    }
    QCOMPARE(rig.monitor->isPolling(), keeps);
    // Refresh still reloads a finished plan.
    rig.monitor->header()->refreshButton()->click();
    QTRY_COMPARE(rig.planLoads(), keeps ? 5 : 2);
  }

  // A first load that fails or is slow does not end the poll: a live plan is followed
  // once it answers.
  void pollOutlastsAFailedFirstLoad() {
    MonitorRig rig;
    rig.backend.canned("GET", kMonitorPlan, FakeResponse::json(503, Json{{"message", "busy"}}));
    rig.show();
    QTRY_COMPARE(rig.monitor->page(), QStringLiteral("error"));
    auto* text = rig.monitor->findChild<QLabel*>(QStringLiteral("taskPlanLoadError"));
    QCOMPARE(text->text(), QStringLiteral("ApiException: busy (Status: 503)"));
    QCOMPARE(text->textFormat(), Qt::PlainText);
    rig.clock.advance(5000);
    rig.settle();
    QCOMPARE(rig.planLoads(), 2);
    QVERIFY(rig.monitor->isPolling());
    rig.serve(monitorPlan("RUNNING"));
    rig.clock.advance(5000);
    QTRY_COMPARE(rig.monitor->page(), QStringLiteral("plan"));
    rig.clock.advance(5000);
    rig.settle();
    QCOMPARE(rig.planLoads(), 4);
  }

  void pollOutlastsASlowFirstLoad() {
    MonitorRig rig;
    std::shared_ptr<DeferredReply> slow;
    int reads = 0;
    rig.backend.route("GET", kMonitorPlan, [&](const FakeRequest&) {
      if (++reads == 1) return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { slow = r; });
      return FakeResponse::json(200, monitorPlan("AWAITING_APPROVAL"));
    });
    rig.show();
    QTRY_VERIFY(slow);
    QCOMPARE(rig.monitor->page(), QStringLiteral("loading"));
    rig.clock.advance(5000);
    QTRY_COMPARE(reads, 2);
    QTRY_COMPARE(rig.monitor->page(), QStringLiteral("plan"));
    QVERIFY(rig.monitor->isPolling());
    // The older, slower answer lands last and changes nothing.
    slow->send(FakeResponse::json(200, monitorPlan("DONE")));
    QTest::qWait(50);
    QCOMPARE(rig.monitor->cubit()->state().plan->status, QStringLiteral("AWAITING_APPROVAL"));
  }

  // A failed reload over a shown plan leaves it in place and shows the error over it,
  // with Retry; the next load clears it.
  void reloadErrorShowsInTheStrip() {
    MonitorRig rig;
    rig.showLoaded();
    QVERIFY(!rig.monitor->errorStrip()->isVisible());
    rig.backend.canned("GET", kMonitorPlan + "/tasks", FakeResponse::json(500, Json{{"message", "down"}}));
    rig.clock.advance(5000);
    QTRY_VERIFY(rig.monitor->errorStrip()->isVisible());
    QCOMPARE(rig.monitor->errorStripText(), QStringLiteral("ApiException: down (Status: 500)"));
    QCOMPARE(rig.monitor->page(), QStringLiteral("plan"));
    QVERIFY(rig.card("t1"));
    rig.serve(monitorPlan("AWAITING_APPROVAL"));
    rig.monitor->findChild<QPushButton*>(QStringLiteral("taskPlanRetry"))->click();
    QTRY_VERIFY(!rig.monitor->errorStrip()->isVisible());
  }

  // Proceed hands the tasks to the chat only when the service recorded the go-ahead.
  void proceedHandsOffOnlyWhenRecorded_data() {
    QTest::addColumn<int>("proceedStatus");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<int>("done");
    QTest::addColumn<QString>("strip");
    QTest::newRow("recorded") << 200 << "RUNNING" << 1 << QString();
    QTest::newRow("refused") << 500 << "RUNNING" << 0 << "ApiException: cannot proceed (Status: 500)";
    QTest::newRow("not recorded") << 200 << "AWAITING_APPROVAL" << 0
                                  << "The plan still awaits approval; nothing was sent to the chat. Try Proceed again.";
  }
  void proceedHandsOffOnlyWhenRecorded() {
    QFETCH(int, proceedStatus);
    QFETCH(QString, statusAfter);
    QFETCH(int, done);
    QFETCH(QString, strip);
    MonitorRig rig;
    rig.showLoaded();
    rig.backend.canned("POST", kMonitorPlan + "/proceed",
                       proceedStatus == 200 ? FakeResponse::empty(200)
                                            : FakeResponse::json(proceedStatus, Json{{"message", "cannot proceed"}}));
    rig.serve(monitorPlan(qPrintable(statusAfter)));
    QPushButton* proceed = rig.monitor->approvalBar()->proceedButton();
    QVERIFY(proceed->isEnabled());
    proceed->click();
    // One proceed at a time: a second click while it runs sends nothing more.
    proceed->click();
    QTRY_COMPARE(rig.backend.requestsTo(kMonitorPlan + "/proceed").size(), 1);
    QTRY_VERIFY(rig.monitor->approvalBar()->isHidden() ||
                rig.monitor->approvalBar()->proceedButton()->text() == QStringLiteral("Proceed"));
    rig.settle();
    QCOMPARE(rig.done, done);
    QCOMPARE(rig.monitor->errorStripText(), strip);
    QCOMPARE(rig.backend.requestsTo(kMonitorPlan + "/proceed").size(), 1);
  }

  void approvalBarCounts() {
    MonitorRig rig;
    rig.showLoaded();
    // t2 approved counts; t3 approved but rejected does not; six tasks in all.
    QCOMPARE(rig.monitor->approvalBar()->text(), QStringLiteral("Review & approve — 1 of 6 approved"));
    QVERIFY(rig.monitor->approvalBar()->approveAllButton()->isEnabled());
    MonitorRig none(monitorPlan("AWAITING_APPROVAL"), Json::array({Json{{"taskId", "a"}, {"title", "A"}}}));
    none.showLoaded();
    QVERIFY(!none.monitor->approvalBar()->proceedButton()->isEnabled());
    QVERIFY(none.monitor->approvalBar()->approveAllButton()->isEnabled());
  }

  // Each row's buttons send their action for their task, then the plan reloads; a
  // failed one reloads nothing.
  void approvalRows_data() {
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("approve undecided") << "t1"
                                       << "taskApprove"
                                       << "/tasks/t1/approve" << 200;
    QTest::newRow("reject undecided") << "t1"
                                      << "taskReject"
                                      << "/tasks/t1/reject" << 200;
    QTest::newRow("reject approved") << "t2"
                                     << "taskReject"
                                     << "/tasks/t2/reject" << 200;
    QTest::newRow("undo rejected") << "t3"
                                   << "taskUndo"
                                   << "/tasks/t3/approve" << 200;
    QTest::newRow("failed approve") << "t1"
                                    << "taskApprove"
                                    << "/tasks/t1/approve" << 500;
  }
  void approvalRows() {
    QFETCH(QString, task);
    QFETCH(QString, button);
    QFETCH(QString, path);
    QFETCH(int, status);
    MonitorRig rig;
    rig.showLoaded();
    rig.backend.canned("POST", kMonitorPlan + path,
                       status == 200 ? FakeResponse::empty(200) : FakeResponse::json(status, Json{{"message", "no"}}));
    auto* b = rig.card(task)->findChild<QPushButton*>(button);
    QVERIFY(b);
    const int loads = rig.planLoads();
    b->click();
    QTRY_COMPARE(rig.backend.requestsTo(kMonitorPlan + path).size(), 1);
    rig.settle();
    QTRY_COMPARE(rig.planLoads(), status == 200 ? loads + 1 : loads);
    // A refused call leaves the loads as they were at once: wait for its answer to show.
    QTRY_COMPARE(rig.monitor->errorStrip()->isVisible(), status != 200);
    // The card that was clicked is still there with its buttons.
    QVERIFY(rig.card(task)->findChild<QPushButton*>(button));
  }

  void noApprovalRowsOutsideApproval() {
    MonitorRig rig(monitorPlan("RUNNING"));
    rig.showLoaded();
    QVERIFY(rig.monitor->approvalBar()->isHidden());
    QVERIFY(!rig.card("t1")->findChild<QWidget*>(QStringLiteral("taskApprovalRow")));
  }

  void headerByStatus_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("planning") << R"({"taskPlanId":"tp1"})" << true << "Execution plan"
                              << "PLANNING";
    QTest::newRow("running") << R"({"taskPlanId":"tp1","request":"R","status":"RUNNING"})" << true << "R"
                             << "RUNNING";
    QTest::newRow("awaiting") << R"({"taskPlanId":"tp1","request":"R","status":"AWAITING_APPROVAL"})" << false << "R"
                              << "AWAITING_APPROVAL";
    QTest::newRow("failed") << R"({"taskPlanId":"tp1","status":"FAILED","failureReason":"disk full"})" << false
                            << "Execution plan"
                            << "FAILED — disk full";
  }
  void headerByStatus() {
    QFETCH(QString, plan);
    QFETCH(bool, cancel);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    MonitorRig rig(json::parse(plan.toUtf8()));
    rig.showLoaded();
    _PlanHeader* header = rig.monitor->header();
    QCOMPARE(header->cancelButton()->isVisible(), cancel);
    QCOMPARE(header->titleText(), title);
    QCOMPARE(header->subtitleText(), subtitle);
    if (cancel) {
      rig.backend.canned("POST", kMonitorPlan + "/cancel", FakeResponse::empty(200));
      header->cancelButton()->click();
      QTRY_COMPARE(rig.backend.requestsTo(kMonitorPlan + "/cancel").size(), 1);
    }
  }

  void emptyPlanShowsPlanning() {
    MonitorRig rig(monitorPlan("AWAITING_APPROVAL", false), Json::array());
    rig.showLoaded();
    QVERIFY(rig.monitor->findChild<QWidget*>(QStringLiteral("taskPlanEmpty"))->isVisible());
    QVERIFY(rig.monitor->approvalBar()->isVisible());
    QVERIFY(!rig.monitor->coveragePanel());
  }

  // Coverage from the fixture: R1 listed by t1, R2 explained, R3 only by the rejected t3;
  // warnings open the panel at first, and later data keeps the reader's choice.
  void coveragePanel() {
    MonitorRig rig;
    rig.showLoaded();
    _CoveragePanel* panel = rig.monitor->coveragePanel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->coverage().covered, (QList<bool>{true, true, false}));
    QCOMPARE(panel->header()->text(), QStringLiteral("3 requirement(s) · 2 covered · 1 warning(s)"));
    QVERIFY(panel->isExpanded());
    QTest::keyClick(panel->header(), Qt::Key_Space);
    QVERIFY(!panel->isExpanded());
    rig.clock.advance(5000);
    rig.settle();
    QCOMPARE(rig.monitor->coveragePanel(), panel);
    QVERIFY(!panel->isExpanded());
    MonitorRig quiet(Json{{"taskPlanId", "tp1"},
                          {"status", "AWAITING_APPROVAL"},
                          {"requirements", Json::array({Json{{"id", "X"}, {"text", "uncovered"}}})}});
    quiet.showLoaded();
    QVERIFY(!quiet.monitor->coveragePanel()->isExpanded());
  }

  // A card shows its coder's instructions when it has them, else its changes; never both.
  void specOrChanges() {
    MonitorRig rig;
    rig.showLoaded();
    QWidget* t1 = rig.card("t1");
    auto* spec = t1->findChild<_SpecSection*>();
    QVERIFY(spec);
    QVERIFY(!t1->findChild<_ChangesSection*>());
    QVERIFY(spec->header()->showsWarning());
    QVERIFY(!spec->body());
    QTest::keyClick(spec->header(), Qt::Key_Space);
    QVERIFY(spec->body() && spec->body()->isVisible());
    QWidget* t2 = rig.card("t2");
    QVERIFY(!t2->findChild<_SpecSection*>());
    auto* changes = t2->findChild<_ChangesSection*>();
    QVERIFY(changes);
    QCOMPARE(changes->header()->text(), QStringLiteral("What changes (3)"));
    QVERIFY(changes->header()->showsWarning());
    // Open instructions stay open when a reload hands in the same task.
    rig.clock.advance(5000);
    rig.settle();
    auto* again = rig.card("t1")->findChild<_SpecSection*>();
    QVERIFY(again->header()->isChecked());
  }

  void changeTiles() {
    MonitorRig rig;
    rig.showLoaded();
    auto* changes = rig.card("t2")->findChild<_ChangesSection*>();
    changes->header()->click();
    const QList<_ChangeTile*> tiles = changes->findChildren<_ChangeTile*>();
    QCOMPARE(tiles.size(), 3);
    // Resolved: the mark, no note.
    QVERIFY(tiles[0]->findChild<QLabel*>(QStringLiteral("changeResolved")));
    QVERIFY(!tiles[0]->findChild<QLabel*>(QStringLiteral("changeResolveNote")));
    QCOMPARE(tiles[0]->findChild<QLabel*>(QStringLiteral("changeSymbol"))->text(), QStringLiteral("formatPrice"));
    // Unresolved with an empty note: the question mark and a bare "⚠ ".
    QVERIFY(tiles[1]->findChild<QLabel*>(QStringLiteral("changeUnresolved")));
    QCOMPARE(tiles[1]->findChild<QLabel*>(QStringLiteral("changeResolveNote"))->text(), QStringLiteral("⚠ "));
    QCOMPARE(tiles[1]->findChild<QLabel*>(QStringLiteral("changeSymbol"))->text(), QStringLiteral("(file-level)"));
    QCOMPARE(tiles[1]->findChild<QLabel*>(QStringLiteral("changeWhy"))->text(), QStringLiteral("why: unused"));
    auto* before = tiles[1]->findChild<TaskPlanElidedText*>(QStringLiteral("changeBefore"));
    const QStringList lines = before->linesAt(400);
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines.last().endsWith(QStringLiteral("…")));
    const auto* kind = tiles[1]->findChild<TaskPlanChip*>();
    QCOMPARE(kind->text(), QStringLiteral("delete"));
    QCOMPARE(kind->color(), QColor::fromRgba(0xFFF44336));
    // Not judged: no mark at all.
    QVERIFY(!tiles[2]->findChild<QLabel*>(QStringLiteral("changeResolved")));
    QVERIFY(!tiles[2]->findChild<QLabel*>(QStringLiteral("changeUnresolved")));
  }

  void cardLines() {
    MonitorRig rig;
    rig.showLoaded();
    QVERIFY(rig.card("t4")->findChild<QWidget*>(QStringLiteral("taskResult")));
    QCOMPARE(rig.card("t5")->findChild<QLabel*>(QStringLiteral("taskFailureReason"))->text(),
             QStringLiteral("Reason: boom"));
    QVERIFY(rig.card("t6")->findChild<_TaskPulsingDot*>());
    QVERIFY(!rig.card("t6")->findChild<QLabel*>(QStringLiteral("taskStatusIcon")));
    QVERIFY(!rig.card("t1")->findChild<QWidget*>(QStringLiteral("taskResult")));
    const QString title = rig.card("t1")->findChild<QLabel*>(QStringLiteral("taskTitle"))->text();
    QCOMPARE(title, QStringLiteral("Receipt template"));
  }

  void dragCarriesOnlyTheAppFormat() {
    Task t = Task::fromJson(Json{{"taskId", "t9"}, {"title", std::string(50, 'x')}});
    std::unique_ptr<QMimeData> data(taskDragData(t));
    QCOMPARE(data->formats(), QStringList{kContextRefMime});
    const auto ref = contextRefPayload(data.get());
    QVERIFY(ref);
    QCOMPARE(ref->type, QStringLiteral("TASK"));
    QCOMPARE(ref->id, QStringLiteral("t9"));
    QCOMPARE(ref->title, t.title);
  }

  void closedMonitorIgnoresLateAnswers() {
    auto rig = std::make_unique<MonitorRig>();
    std::shared_ptr<DeferredReply> held;
    rig->backend.route("GET", kMonitorPlan,
                       [&](const FakeRequest&) { return FakeResponse::deferred([&](auto r) { held = r; }); });
    rig->show();
    QTRY_VERIFY(held);
    QPointer<TaskPlanCubit> cubit = rig->monitor->cubit();
    delete rig->monitor;
    QVERIFY(!cubit);
    held->send(FakeResponse::json(200, monitorPlan("RUNNING")));
    QTest::qWait(30);
    rig->clock.advance(20000);
    QCOMPARE(rig->planLoads(), 1);
  }

  void everyControlIsNamedAndShowsFocus() {
    MonitorRig rig;
    rig.showLoaded();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const auto findings = auditKeyboard(rig.monitor);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }

  // Grabs for people to look at (build/taskplans/*.png): awaiting approval with the coder's
  // instructions and the changes open, and a failed plan.
  void renders() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      const QString palette = dark ? QStringLiteral("dark") : QStringLiteral("light");
      {
        MonitorRig rig;
        rig.showLoaded();
        rig.card("t1")->findChild<_SpecSection*>()->header()->click();
        rig.card("t2")->findChild<_ChangesSection*>()->header()->click();
        QTest::qWait(30);
        QVERIFY(saveRender(&rig.window, QStringLiteral("taskplans"), "awaiting-" + palette));
      }
      {
        Json plan = monitorPlan("FAILED", false);
        plan["failureReason"] = "The thumbnail step failed twice";
        MonitorRig rig(plan);
        rig.showLoaded();
        QVERIFY(saveRender(&rig.window, QStringLiteral("taskplans"), "failed-" + palette));
      }
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  AppTheme::apply(AppTheme::light());
  TaskPlanMonitorTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_task_plan_monitor.moc"
