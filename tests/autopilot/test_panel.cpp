// The canvas panel over a run container fed by a fake snapshot: the not-found page, real
// scrolls of the stream (pin, follow, jumps, the live pill), insets that pin, Escape only
// while the inset has the focus, the plan log's requests and rows, cards that keep their
// expansion, and a switch of projects while on Run time.
#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/ui/autopilot_canvas_panel.h"
#include "autopilot/ui/canvas_inset.h"
#include "autopilot/ui/canvas_stream_view.h"
#include "autopilot/ui/milestone_board_tab.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

Json snapshotWith(int steps, const char* status = "running") {
  Json snap = json::parse(R"({"projectName":"Shop","lastEventId":0,"stage":"build","iterationNumber":2})");
  snap["status"] = status;
  Json logs = Json::array();
  logs.push_back(
      Json{{"logId", "mark"}, {"type", "CEO_LOOP_STARTED"}, {"content", "iteration 2"}, {"createdAt", 1000}});
  for (int i = 0; i < steps; ++i) {
    logs.push_back(Json{{"logId", "s" + std::to_string(i)},
                        {"type", "TASK_COMPLETED"},
                        {"content", "Step " + std::to_string(i) + " wrote a file"},
                        {"createdAt", 2000 + i}});
  }
  snap["recentLogs"] = logs;
  snap["plans"] = Json::array({Json{{"planId", "pA"}, {"title", "Plan A"}, {"status", "executing"}},
                               Json{{"planId", "pB"}, {"title", "Plan B"}, {"status", "completed"}}});
  return snap;
}

CanvasEvent stepEvent(const QString& id) {
  CanvasEvent e;
  e.event = QStringLiteral("step");
  e.data = Json{{"logId", json::toStd(id)}, {"logType", "TASK_COMPLETED"}, {"content", "arrived"}, {"state", "ok"}};
  return e;
}

}  // namespace

class CanvasPanelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ManualClock> clock_;
  QHash<QString, std::optional<Json>> snapshots_;
  QStringList planLogRequests_;
  QList<Json> planLogs_;
  bool admin_ = false;
  int snapshotCalls_ = 0;
  int adminCalls_ = 0;
  std::unique_ptr<AutopilotCanvasPanel> panel_;

  AutopilotCanvasPanelDeps deps() {
    AutopilotCanvasPanelDeps d;
    d.makeCubit = [this](QString id) {
      AutopilotCanvasDeps c;
      c.clock = clock_.get();
      c.snapshot = [this](QString projectId) -> QCoro::Task<std::optional<Json>> {
        ++snapshotCalls_;
        co_return snapshots_.value(projectId);
      };
      c.openStream = [](QString, std::int64_t) -> QCoro::Task<std::unique_ptr<CanvasEventStream>> {
        throw std::runtime_error("no stream here");
        co_return std::unique_ptr<CanvasEventStream>();
      };
      return std::make_unique<AutopilotCanvasCubit>(id, std::move(c));
    };
    d.isAdmin = [this](QString) -> QCoro::Task<bool> {
      ++adminCalls_;
      co_return admin_;
    };
    d.planLogs = [this](QString, QString planId) -> QCoro::Task<QList<Json>> {
      planLogRequests_ << planId;
      co_return planLogs_;
    };
    d.mermaid = [](QString, QString, QString, QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    return d;
  }

  AutopilotCanvasPanel* show(const QString& id = QStringLiteral("p1")) {
    panel_ = std::make_unique<AutopilotCanvasPanel>(id, false, deps());
    panel_->resize(700, 520);
    panel_->show();
    panel_->activateWindow();
    [&] { QTRY_COMPARE(panel_->pageName(), QStringLiteral("main")); }();
    QCoreApplication::processEvents();
    return panel_.get();
  }
  /// A scroll the user makes (by the scroll bar).
  void userScroll(int offset) { panel_->stream()->verticalScrollBar()->setValue(offset); }
  [[nodiscard]] const AutopilotCanvasState& state() const { return panel_->cubit()->state(); }

 private slots:
  // As the app has it: the keyboard's focus ring and the screen-reader roles.
  void initTestCase() { KeyboardAccess::install(*qApp); }
  void init() {
    clock_ = std::make_unique<ManualClock>();
    snapshots_.clear();
    snapshots_.insert(QStringLiteral("p1"), snapshotWith(60));
    planLogRequests_.clear();
    planLogs_.clear();
    admin_ = false;
    snapshotCalls_ = adminCalls_ = 0;
  }
  void cleanup() {
    panel_.reset();
    QCoreApplication::processEvents();
  }

  void opensWhenFirstShown() {
    // The workspace builds every tab view of a project at once: nothing is asked of the
    // service until the canvas shows.
    panel_ = std::make_unique<AutopilotCanvasPanel>(QStringLiteral("p1"), false, deps());
    QCoreApplication::processEvents();
    QCOMPARE(snapshotCalls_, 0);
    QCOMPARE(adminCalls_, 0);
    QCOMPARE(panel_->pageName(), QStringLiteral("loading"));
    panel_->show();
    QTRY_COMPARE(panel_->pageName(), QStringLiteral("main"));
    QCOMPARE(snapshotCalls_, 1);
    QCOMPARE(adminCalls_, 1);
    panel_->hide();
    panel_->show();
    QCOMPARE(snapshotCalls_, 1);
  }

  void notFound() {
    snapshots_.insert(QStringLiteral("gone"), std::nullopt);
    panel_ = std::make_unique<AutopilotCanvasPanel>(QStringLiteral("gone"), false, deps());
    panel_->show();
    QTRY_COMPARE(panel_->pageName(), QStringLiteral("notFound"));
  }

  void headerAndVirtualRows() {
    show();
    QCOMPARE(panel_->headerText(), QStringLiteral("Shop | iteration 2 | reconnecting | running | 0%"));
    // 60 steps in an open card: only the rows near the screen hold widgets.
    QCOMPARE(panel_->streamRows().size(), 61);
    const auto live = panel_->stream()->liveKeys();
    QVERIFY2(live.size() < 40, qPrintable(QString::number(live.size())));
    QVERIFY(live.contains(panel_->streamRows().first()->key));
  }

  // A log longer than the state holds: the card counts every step, and says in itself how
  // many of its oldest steps it no longer lists.
  void aLongLogShowsItsEarlierSteps() {
    snapshots_.insert(QStringLiteral("p1"), snapshotWith(1'400, "completed"));
    show();
    QVERIFY(panel_->cubit()->state().steps.size() <= AutopilotCanvasCubit::kMaxHeldSteps);
    const StreamRows& rows = panel_->streamRows();
    QCOMPARE(rows[0]->kind, StreamRow::Kind::iterationHead);
    QCOMPARE(rows[0]->chip.text, QStringLiteral("1400 events"));
    QCOMPARE(rows[1]->kind, StreamRow::Kind::earlierSteps);
    QCOMPARE(rows[1]->text, QStringLiteral("650 earlier steps"));
    QWidget* earlier = panel_->stream()->rowWidget(rows[1]->key);
    QVERIFY(earlier);
    QCOMPARE(earlier->accessibleName(), QStringLiteral("650 earlier steps"));
    QCOMPARE(rows.size(), 1 + 1 + AutopilotCanvasCubit::kHeldStepsAfterFold);
    QVERIFY(test::saveRender(panel_.get(), "screenshots/canvas", "earlier_steps_light"));
  }

  void aNewStepMakesOneWidget() {
    // A short card shows whole: the step that ended it, and showed the spinner, is told
    // in place that it no longer does; only the new step gets a widget of its own.
    snapshots_.insert(QStringLiteral("p1"), snapshotWith(3));
    show();
    auto* view = panel_->stream();
    const QStringList before = view->liveKeys();
    QCOMPARE(before.size(), 4);
    QHash<QString, QWidget*> widgets;
    for (const auto& key : before) widgets.insert(key, view->rowWidget(key));
    const QString lastStep = before.last();
    QCOMPARE(widgets.value(lastStep)->findChildren<ProgressRing*>().size(), 1);
    const int made = view->widgetsMade();

    panel_->cubit()->_fold(stepEvent(QStringLiteral("s3")));
    QTRY_COMPARE(view->liveKeys().size(), 5);
    for (const auto& key : before) QCOMPARE(view->rowWidget(key), widgets.value(key));
    QCOMPARE(view->widgetsMade() - made, 1);
    QCOMPARE(widgets.value(lastStep)->findChildren<ProgressRing*>().size(), 0);
    QCOMPARE(view->rowWidget(view->liveKeys().last())->findChildren<ProgressRing*>().size(), 1);
    // The rows stand one under the other, measured again where they changed.
    for (int i = 1; i < view->liveKeys().size(); ++i) {
      const auto* above = view->rowWidget(view->liveKeys()[i - 1]);
      QCOMPARE(view->rowWidget(view->liveKeys()[i])->y(), above->y() + above->height());
    }
  }

  void scrolls_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("following");
    QTest::newRow("49 pins") << 49 << false;
    QTest::newRow("48 follows") << 48 << true;
    QTest::newRow("400 pins") << 400 << false;
  }
  void scrolls() {
    QFETCH(int, offset);
    QFETCH(bool, following);
    show();
    QVERIFY(state().following);
    userScroll(offset);
    QCOMPARE(state().following, following);
  }

  void pillCountsAndReturns() {
    show();
    userScroll(300);
    QVERIFY(!state().following);
    panel_->cubit()->_fold(stepEvent(QStringLiteral("n1")));
    panel_->cubit()->_fold(stepEvent(QStringLiteral("n2")));
    QCOMPARE(state().queuedWhilePinned, 2);
    QTRY_VERIFY(panel_->livePill()->isVisible());
    QCOMPARE(panel_->livePill()->text(), QStringLiteral("live ↓ 2"));
    QVERIFY(!state().following);
    QTest::mouseClick(panel_->livePill(), Qt::LeftButton);
    QVERIFY(state().following);
    QCOMPARE(state().queuedWhilePinned, 0);
    QTRY_COMPARE(panel_->stream()->offset(), 0);
    QVERIFY(!panel_->livePill()->isVisible());
  }

  void jumpNeverPins() {
    show();
    panel_->stream()->jumpTo(300);
    QVERIFY(state().following);
    // Following, every new state brings the list back to its top.
    panel_->cubit()->_fold(stepEvent(QStringLiteral("n1")));
    QTRY_COMPARE(panel_->stream()->offset(), 0);
    QVERIFY(state().following);
  }

  void insetPinsAndEscape() {
    show();
    panel_->openPlan(Json{{"planId", "pA"}, {"title", "Plan A"}});
    QVERIFY(!state().following);
    QTRY_VERIFY(panel_->insetWidget() && panel_->insetWidget()->isVisible());
    panel_->cubit()->_fold(stepEvent(QStringLiteral("n1")));
    QCOMPARE(state().queuedWhilePinned, 1);
    auto* inset = panel_->insetWidget();
    // Other keys go on; Escape while the focus is elsewhere does nothing.
    QTest::keyClick(inset, Qt::Key_A);
    QVERIFY(panel_->inset());
    auto* tab = panel_->tabButton(CanvasTab::board);
    tab->setFocus();
    QTest::keyClick(tab, Qt::Key_Escape);
    QVERIFY(panel_->inset());
    inset->setFocus();
    QTest::keyClick(inset, Qt::Key_Escape);
    QVERIFY(!panel_->inset());
    // Closing does not follow again.
    QVERIFY(!state().following);
  }

  void insetOnTabs() {
    show();
    panel_->openArtifact(Json{{"title", "ADR"}});
    panel_->selectTab(CanvasTab::product);
    QVERIFY(panel_->inset());
    QVERIFY(!panel_->insetWidget() || !panel_->insetWidget()->isVisible());
    panel_->selectTab(CanvasTab::define);
    QTRY_VERIFY(panel_->insetWidget() && panel_->insetWidget()->isVisible());
    // Focusing the milestones closes the inset.
    panel_->selectTab(CanvasTab::timeline);
    panel_->focusStage();
    QVERIFY(!panel_->inset());
    QCOMPARE(panel_->focus(), std::optional<CanvasStage>(CanvasStage::spine));
    QVERIFY(!state().following);
    panel_->backToLive();
    QVERIFY(!panel_->focus());
    QVERIFY(state().following);
  }

  void planLog() {
    planLogs_ = {Json{{"logId", "b"}, {"type", "TASK"}, {"content", "second"}, {"createdAt", 20}},
                 Json{{"logId", "a"}, {"type", "TASK"}, {"content", "first"}, {"createdAt", 10}},
                 Json{{"logId", "c"},
                      {"type", "PLAN_FAILED"},
                      {"content", "broke"},
                      {"createdAt", 30},
                      {"metadata", Json{{"error", "boom"}}}}};
    show();
    panel_->openPlanLog(Json{{"planId", "pA"}, {"title", "Plan A"}});
    QTRY_VERIFY(panel_->insetWidget());
    auto* body = panel_->insetWidget()->findChild<PlanLogInsetBody*>();
    QVERIFY(body);
    QTRY_VERIFY(!body->isLoading());
    QCOMPARE(body->rowTexts(), (QStringList{"first", "second", QStringLiteral("broke\n— boom")}));
    // Another plan while one is open: a new body, a new request.
    planLogs_.clear();
    panel_->openPlanLog(Json{{"planId", "pB"}});
    QTRY_VERIFY(panel_->insetWidget() && panel_->insetWidget()->findChild<PlanLogInsetBody*>() &&
                panel_->insetWidget()->findChild<PlanLogInsetBody*>()->planId() == QStringLiteral("pB"));
    auto* second = panel_->insetWidget()->findChild<PlanLogInsetBody*>();
    QTRY_VERIFY(!second->isLoading());
    QCOMPARE(second->rowTexts(), QStringList{"No steps recorded for this plan."});
    QCOMPARE(planLogRequests_, (QStringList{"pA", "pB"}));
    // A plan without an id opens nothing.
    panel_->closeInset();
    panel_->openPlanLog(Json{{"title", "no id"}});
    QVERIFY(!panel_->inset());
  }

  void cardToggleByKeyboard() {
    show();
    const QString headKey = panel_->streamRows().first()->key;
    QVERIFY(panel_->streamRows().first()->expanded);
    auto* head = panel_->stream()->rowWidget(headKey);
    QVERIFY(head);
    head->setFocus();
    QTest::keyClick(head, Qt::Key_Space);
    QCOMPARE(panel_->streamRows().size(), 1);
    QVERIFY(!panel_->streamRows().first()->expanded);
    // New steps keep the card folded.
    panel_->cubit()->_fold(stepEvent(QStringLiteral("n1")));
    QCoreApplication::processEvents();
    QCOMPARE(panel_->cubit()->state().steps.size(), 62);
    QCOMPARE(panel_->streamRows().size(), 1);
  }

  void switchOnRunTime() {
    admin_ = true;
    snapshots_.insert(QStringLiteral("p2"), snapshotWith(2));
    show();
    QTRY_VERIFY(panel_->isAdmin());
    QVERIFY(panel_->tabButton(CanvasTab::runTime)->isVisibleTo(panel_.get()));
    panel_->focusStage();
    panel_->openPlan(Json{{"planId", "pA"}});
    panel_->selectTab(CanvasTab::runTime);
    QPointer<AutopilotCanvasCubit> old(panel_->cubit());
    admin_ = false;
    panel_->setProjectId(QStringLiteral("p2"));
    QVERIFY(old->isDisposed());
    QCOMPARE(panel_->tab(), CanvasTab::timeline);
    QVERIFY(!panel_->inset());
    QVERIFY(!panel_->focus());
    QTRY_VERIFY(!old);
    QCOMPARE(panel_->cubit()->state().projectId, QStringLiteral("p2"));
    QTRY_VERIFY(!panel_->isAdmin());
    QVERIFY(!panel_->tabButton(CanvasTab::runTime)->isVisibleTo(panel_.get()));
  }

  // Grabs the panel in both palettes when HV_SCREENSHOT_DIR is set (to look at by hand).
  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void screenshots() {
    QFETCH(bool, dark);
    if (qEnvironmentVariableIsEmpty("HV_SCREENSHOT_DIR")) QSKIP("HV_SCREENSHOT_DIR not set");
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Json snap = snapshotWith(3, "blocked");
    snap["progressPercent"] = 40;
    snap["milestonesTotal"] = 5;
    snap["milestonesCompleted"] = 2;
    snap["currentMilestoneId"] = "m1";
    snap["milestones"] = Json::array({Json{{"milestoneId", "m1"}, {"title", "Checkout"}, {"status", "in_progress"}},
                                      Json{{"milestoneId", "m2"}, {"title", "Payments"}, {"status", "planned"}}});
    snap["plans"] =
        Json::array({Json{{"planId", "pA"},
                          {"title", "Cart page"},
                          {"status", "execution_failed"},
                          {"milestoneId", "m1"},
                          {"executionAttempts", 2},
                          {"files", Json::array({"a", "b"})}},
                     Json{{"planId", "pB"}, {"title", "Plan B"}, {"status", "completed"}, {"milestoneId", "m1"}}});
    auto& logs = snap["recentLogs"];
    logs.push_back(Json{{"logId", "p1"},
                        {"type", "PLAN_STARTED"},
                        {"planId", "pA"},
                        {"content", "## Build the cart page\nThe cart lists items and totals."},
                        {"createdAt", 1'700'000'100'000}});
    logs.push_back(Json{{"logId", "f1"},
                        {"type", "PLAN_FAILED"},
                        {"planId", "pA"},
                        {"content", "Build failed"},
                        {"metadata", Json{{"error", "npm ERR! missing script: build"}}},
                        {"createdAt", 1'700'000'400'000}});
    logs.push_back(Json{{"logId", "u1"},
                        {"type", "UNATTENDED_DECISION"},
                        {"content", "Retry with a build script"},
                        {"createdAt", 1'700'000'500'000}});
    snap["iterationSummary"] = "**Two** plans ran; one failed.";
    snapshots_.insert(QStringLiteral("p1"), snap);
    panel_ = std::make_unique<AutopilotCanvasPanel>(QStringLiteral("p1"), dark, deps());
    panel_->resize(900, 760);
    panel_->show();
    QTRY_COMPARE(panel_->pageName(), QStringLiteral("main"));
    QTest::qWait(50);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    test::saveScreenshot(panel_.get(), QStringLiteral("canvas-stream") + suffix);
    panel_->openPlan(snap["plans"][0]);
    QTest::qWait(50);
    test::saveScreenshot(panel_.get(), QStringLiteral("canvas-inset") + suffix);
    panel_->closeInset();
    panel_->openDiagram(QStringLiteral("graph TD; A-->B"), QStringLiteral("Flow"));
    QTest::qWait(50);
    test::saveScreenshot(panel_.get(), QStringLiteral("canvas-diagram") + suffix);
    panel_->closeInset();
    panel_->selectTab(CanvasTab::board);
    QTest::qWait(50);
    test::saveScreenshot(panel_.get(), QStringLiteral("canvas-board") + suffix);
    AppTheme::apply(AppTheme::light());
  }

  void keyboard() {
    show();
    const QString problems =
        test::screenProblems(panel_.get(), {QStringLiteral("Unattended, decisions"), QStringLiteral("Unattended mode"),
                                            QStringLiteral("Timeline"), QStringLiteral("Milestone board"),
                                            QStringLiteral("Product"), QStringLiteral("Define")});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // Every control Tab reaches has a name.
    for (QWidget* w : test::tabOrder(panel_.get()))
      QVERIFY2(!test::accessibleName(w).isEmpty(), qPrintable(test::describe(w)));
  }

  // The board tab lives only while its tab is shown: back on it, it starts afresh.
  void boardTabLivesWhileShown() {
    show();
    panel_->selectTab(CanvasTab::board);
    QPointer<MilestoneBoardTab> first = panel_->findChild<MilestoneBoardTab*>();
    QVERIFY(first);
    panel_->selectTab(CanvasTab::timeline);
    QTRY_VERIFY(!first);
    panel_->selectTab(CanvasTab::board);
    QVERIFY(panel_->findChild<MilestoneBoardTab*>());
  }

  // The canvas's sub-tabs read as page tabs, the shown one selected, not as check boxes.
  void subTabsArePageTabs() {
    show();
    panel_->selectTab(CanvasTab::board);
    const QList<std::pair<CanvasTab, QString>> tabs{{CanvasTab::timeline, QStringLiteral("Timeline")},
                                                    {CanvasTab::board, QStringLiteral("Milestone board")}};
    for (const auto& [tab, name] : tabs) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(panel_->tabButton(tab));
      QVERIFY(face);
      QCOMPARE(face->role(), QAccessible::PageTab);
      QCOMPARE(face->text(QAccessible::Name), name);
      QVERIFY(face->state().selectable);
      QVERIFY(!face->state().checkable);
      QCOMPARE(face->state().selected, tab == CanvasTab::board);
    }
  }
};

HV_TEST_MAIN(CanvasPanelTest)
#include "test_panel.moc"
