// The milestone board tab and a plan's drill-down as the user meets them: the board of
// the selected milestone, the drill-down and back (also when the plan leaves the canvas
// for a while), the rail from 900 units, "Redo plan" answered with an error, meetings of
// an earlier project that arrive late, and a plan log request that fails and is retried.
#include "async_test.h"
#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/milestone_board_rules.h"
#include "autopilot/ui/milestone_board_tab.h"
#include "autopilot/ui/milestone_list_view.h"
#include "autopilot/ui/plan_board_views.h"
#include "autopilot/ui/plan_detail.h"
#include "fake_backend.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const char* kTabMilestones = R"([
  {"milestoneId":"m2","title":"Core flow","sortOrder":2,"description":"Cart to receipt.",
   "checklistItems":[{"id":"c1","text":"Cart","done":true},{"id":"c2","text":"Pay","done":false}]},
  {"milestoneId":"m1","title":"Foundations","sortOrder":1,"status":"completed"}
])";

const char* kTabPlans = R"([
  {"projectPlanId":"pA","milestoneId":"m2","title":"Cart page","status":"EXECUTING"},
  {"projectPlanId":"pB","milestoneId":"Core flow","title":"Payment step","status":"execution_failed",
   "executionAttempts":2,"lastFailureDetail":"## Card refused\nthe sandbox said no"},
  {"projectPlanId":"pC","milestoneId":"m2","title":"Import","status":"parked"},
  {"projectPlanId":"pD","milestoneId":"m2","title":"Old import","status":"superseded"},
  {"projectPlanId":"pE","milestoneId":"m1","title":"Data model","status":"completed"}
])";

AutopilotCanvasState tabState(const QString& projectId = QStringLiteral("p1")) {
  AutopilotCanvasState s;
  s.projectId = projectId;
  s.loading = false;
  for (const Json& m : json::parse(QByteArray(kTabMilestones))) s.milestones.push_back(m);
  for (const Json& p : json::parse(QByteArray(kTabPlans))) s.plans.push_back(p);
  s.run.currentMilestoneId = QStringLiteral("m2");
  s.run.status = QStringLiteral("executing");
  s.run.iterationNumber = 2;
  return s;
}

CanvasMeeting tabMeeting(const QString& id, const QString& milestone) {
  CanvasMeeting m;
  m.meetingId = id;
  m.milestoneId = milestone;
  m.topic = QStringLiteral("Plan ") + id;
  return m;
}

/// Opens once `open` is emitted: an answer the test lets through when it wants.
class TabGate : public QObject {
  Q_OBJECT
 signals:
  void open();
};

QCoro::Task<QList<CanvasMeeting>> tabMeetingsAfter(TabGate* gate, QList<CanvasMeeting> list) {
  co_await qCoro(gate, &TabGate::open);
  co_return list;
}

QCoro::Task<QList<CanvasMeeting>> tabMeetingsNow(QList<CanvasMeeting> list) { co_return list; }

QCoro::Task<QList<Json>> tabLogsNow(QList<Json> logs) { co_return logs; }

QList<Json> tabLogs() {
  QList<Json> out;
  for (const Json& l : json::parse(QByteArray(R"([
    {"logId":"1","type":"TASK_STARTED","content":"prepare","createdAt":1000},
    {"logId":"2","type":"PLAN_STARTED","content":"go","createdAt":2000},
    {"logId":"3","type":"PLAN_FAILED","content":"no","createdAt":3000,"metadata":{"error":"boom"}}
  ])")))
    out.push_back(l);
  return out;
}

/// A window of `width` holding the tab.
struct TabHost {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  MilestoneBoardTab* tab = nullptr;
  TabHost(MilestoneBoardTabOptions options, int width) {
    window->resize(width, 720);
    tab = new MilestoneBoardTab(std::move(options), window.get());
    tab->setGeometry(0, 0, width, 720);
    window->show();
  }
};

MilestoneBoardTabOptions tabOptions(const AutopilotCanvasState& s, bool dark = false) {
  MilestoneBoardTabOptions o;
  o.state = s;
  o.isDark = dark;
  o.boardMeetings = [](QString) { return tabMeetingsNow({tabMeeting(QStringLiteral("past"), QStringLiteral("m2"))}); };
  o.planLogs = [](QString, QString) { return tabLogsNow(tabLogs()); };
  return o;
}

}  // namespace

class MilestoneBoardTabTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<AutopilotCanvasCubit> cubit_;

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    clock_ = std::make_unique<ManualClock>();
  }
  void cleanup() {
    cubit_.reset();
    server_.reset();
    clock_.reset();
  }

  void boardOfTheCurrentMilestone() {
    TabHost host(tabOptions(tabState()), 1200);
    MilestoneBoardTab* tab = host.tab;
    QCOMPARE(spineIdOf(*tab->selected()), QStringLiteral("m2"));
    QCOMPARE(tab->strip()->count(), 2);
    QCOMPARE(tab->strip()->item(0).badge + tab->strip()->item(0).title, QStringLiteral("1 · Foundations"));
    QCOMPARE(tab->strip()->selected(), 1);
    QCOMPARE(tab->countsText(), QStringLiteral("4 PLANS, 1 executing, 1 failed, 0 verified, 1 planned, 1 superseded"));
    QVERIFY(tab->columnShown(PlanColumn::executing));
    QVERIFY(tab->columnShown(PlanColumn::failed));
    QVERIFY(tab->columnShown(PlanColumn::planned));
    QVERIFY(!tab->columnShown(PlanColumn::verified));
    PlanColumnView* failed = tab->column(PlanColumn::failed);
    QCOMPARE(failed->count(), 1);  // the plan belongs through the milestone's title
    QCOMPARE(failed->buttons(0), (QStringList{"Details", "Coder log", "Redo plan"}));
    QCOMPARE(failed->failureLines(0).join(' '), QStringLiteral("Card refused the sandbox said no"));
    QCOMPARE(tab->column(PlanColumn::executing)->buttons(0), (QStringList{"Details", "Coder log"}));
    QCOMPARE(tab->column(PlanColumn::planned)->buttons(0), (QStringList{"Details", "Coder log", "Redo plan"}));

    // Another milestone: a chip tap, then its board.
    tab->strip()->setFocus();
    QTest::keyClick(tab->strip(), Qt::Key_Left);
    QTest::keyClick(tab->strip(), Qt::Key_Return);
    QCOMPARE(tab->selectedId(), std::optional<QString>(QStringLiteral("m1")));
    QCOMPARE(tab->countsText(), QStringLiteral("1 PLAN, 0 executing, 0 failed, 1 verified, 0 planned"));
  }

  void cardOpensTheCoderLogAndTheDrillDown() {
    MilestoneBoardTabOptions o = tabOptions(tabState());
    QList<Json> opened;
    o.onOpenPlanLog = [&opened](const Json& plan) { opened.push_back(plan); };
    TabHost host(std::move(o), 1200);
    PlanColumnView* executing = host.tab->column(PlanColumn::executing);
    QTest::mouseClick(executing, Qt::LeftButton, {}, executing->buttonRect(0, 1).center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(planIdOf(opened[0]), QStringLiteral("pA"));
    executing->setFocus();
    QTest::keyClick(executing, Qt::Key_Left);  // from "Coder log" to "Details"
    QTest::keyClick(executing, Qt::Key_Return);
    QCOMPARE(host.tab->drilledPlanId(), std::optional<QString>(QStringLiteral("pA")));
    QVERIFY(host.tab->detail());
    QCOMPARE(host.tab->detail()->objectName(), QStringLiteral("plan-detail-pA"));
  }

  void drilledPlanMissingThenBack() {
    TabHost host(tabOptions(tabState()), 1200);
    host.tab->drill(tabState().plans[1]);
    QVERIFY(host.tab->detail());
    QTRY_VERIFY(host.tab->detail()->logState() == PlanDetail::LogState::loaded);
    QCOMPARE(host.tab->detail()->attemptsView()->boxCount(), 2);
    QCOMPARE(host.tab->detail()->attemptsView()->boxTitle(0), QStringLiteral("Attempt 2 of 2"));

    AutopilotCanvasState without = tabState();
    without.plans.removeAt(1);
    host.tab->setState(without);
    QVERIFY(!host.tab->detail());  // the board shows while the plan is away
    QCOMPARE(host.tab->drilledPlanId(), std::optional<QString>(QStringLiteral("pB")));
    host.tab->setState(tabState());
    QVERIFY(host.tab->detail());

    // The crumb closes it: the same milestone's board again.
    auto* crumb = host.tab->detail()->findChild<QPushButton*>(QStringLiteral("planCrumb"));
    QVERIFY(crumb);
    crumb->click();
    QVERIFY(!host.tab->drilledPlanId());
    QCOMPARE(spineIdOf(*host.tab->selected()), QStringLiteral("m2"));
  }

  void railFromNineHundred_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("rail");
    QTest::newRow("900") << 900 << true;
    QTest::newRow("899") << 899 << false;
  }
  void railFromNineHundred() {
    QFETCH(int, width);
    QFETCH(bool, rail);
    TabHost host(tabOptions(tabState()), width);
    QCOMPARE(host.tab->railShown(), rail);
  }

  void railShowsTheMeetingAndItsTurns() {
    MilestoneBoardTabOptions o = tabOptions(tabState());
    AutopilotCanvasState s = tabState();
    CanvasMeeting live = tabMeeting(QStringLiteral("live"), QStringLiteral("m2"));
    live.status = QStringLiteral("running");
    QList<BoardTurn> turns;
    for (int i = 0; i < 4; ++i) {
      BoardTurn t;
      t.agentName = QStringLiteral("agent %1").arg(i % 2);
      t.round = 1 + i / 2;
      t.content = QStringLiteral("turn %1").arg(i);
      turns << t;
    }
    live.transcript = SharedList<BoardTurn>::fromList(turns);
    s.meeting = live;
    o.state = s;
    TabHost host(std::move(o), 1200);
    auto* title = host.tab->rail()->findChild<QLabel*>(QStringLiteral("meetingTitle"));
    QVERIFY(title);
    QCOMPARE(title->accessibleName(), QStringLiteral("Plan live"));
    auto* link = host.tab->rail()->findChild<QPushButton*>(QStringLiteral("turnsLink"));
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral("1 more turn"));
    link->click();
    QVERIFY(host.tab->showAllTurns());
    QTRY_COMPARE(host.tab->rail()->findChild<QPushButton*>(QStringLiteral("turnsLink"))->text(),
                 QStringLiteral("Show fewer"));
    // A chip tap folds the turns again.
    host.tab->selectMilestone(QStringLiteral("m1"));
    QVERIFY(!host.tab->showAllTurns());
  }

  // An answer for an earlier project never reaches the rail; the new project starts
  // without selection, drill-down or meetings.
  void meetingsOfAnEarlierProjectAreDropped() {
    TabGate gate;
    MilestoneBoardTabOptions o = tabOptions(tabState(QStringLiteral("a")));
    o.boardMeetings = [&gate](QString projectId) {
      if (projectId == QLatin1String("a"))
        return tabMeetingsAfter(&gate, {tabMeeting(QStringLiteral("from-a"), QStringLiteral("m2"))});
      return tabMeetingsNow({tabMeeting(QStringLiteral("from-b"), QStringLiteral("m2"))});
    };
    TabHost host(std::move(o), 1200);
    host.tab->selectMilestone(QStringLiteral("m1"));
    host.tab->drill(tabState().plans[4]);
    QVERIFY(!host.tab->meetings());
    host.tab->setState(tabState(QStringLiteral("b")));
    QVERIFY(!host.tab->selectedId());
    QVERIFY(!host.tab->drilledPlanId());
    QTRY_VERIFY(host.tab->meetings());
    emit gate.open();
    QCoreApplication::processEvents();
    QCOMPARE(host.tab->meetings()->size(), 1);
    QCOMPARE(host.tab->meetings()->at(0).meetingId, QStringLiteral("from-b"));
  }

  void redoAnsweredWithAnError() {
    server_->route("POST", QStringLiteral("/api/v1/projects/p1/ceo/plans/pB/regenerate"), [](const FakeRequest&) {
      return FakeResponse::json(409, Json{{"message", "Plan is locked"}});
    });
    AutopilotCanvasDeps deps;
    deps.clock = clock_.get();
    cubit_ = std::make_unique<AutopilotCanvasCubit>(QStringLiteral("p1"), std::move(deps));
    MilestoneBoardTabOptions o = tabOptions(tabState());
    o.cubit = cubit_.get();
    TabHost host(std::move(o), 1200);
    auto* snack = new SnackBarHost(host.window.get());
    QSignalSpy shown(snack, &SnackBarHost::messageShown);
    PlanColumnView* failed = host.tab->column(PlanColumn::failed);
    QTest::mouseClick(failed, Qt::LeftButton, {}, failed->buttonRect(0, 2).center());
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Plan is locked"));
  }

  // A failed log request shows an error row with Retry instead of loading for ever.
  void failedPlanLogOffersRetry() {
    int calls = 0;
    PlanDetailOptions o;
    o.state = tabState();
    o.plan = tabState().plans[1];
    o.milestone = tabState().milestones[0];
    o.planLogs = [&calls](QString, QString) -> QCoro::Task<QList<Json>> {
      if (++calls == 1) throw std::runtime_error("transport failed");
      return tabLogsNow(tabLogs());
    };
    QWidget window;
    window.resize(900, 700);
    auto* detail = new PlanDetail(std::move(o), &window);
    detail->setGeometry(0, 0, 900, 700);
    window.show();
    QTRY_VERIFY(detail->logState() == PlanDetail::LogState::failed);
    auto* retry = detail->findChild<QPushButton*>(QStringLiteral("logRetry"));
    QVERIFY(retry);
    retry->click();
    QTRY_VERIFY(detail->logState() == PlanDetail::LogState::loaded);
    QCOMPARE(calls, 2);
    QCOMPARE(detail->attemptsView()->boxOutcome(0).text, QStringLiteral("failed"));
    QCOMPARE(detail->attemptsView()->rowText(detail->attemptsView()->rowCount() - 1), QStringLiteral("prepare"));
    // Sections fold and stay folded while the canvas changes.
    detail->toggle(QStringLiteral("exec"));
    detail->setInputs(tabState(), tabState().plans[1], tabState().milestones[0]);
    QVERIFY(detail->isToggled(QStringLiteral("exec")));
    QVERIFY(!detail->attemptsView());
  }

  // Every control Tab reaches has a name and shows the focus, on the board and in a
  // plan's drill-down.
  void keyboardAlone() {
    TabHost host(tabOptions(tabState()), 1200);
    host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
    QTRY_VERIFY(host.tab->meetings());
    const auto board = auditKeyboard(host.tab);
    QVERIFY2(board.isEmpty(), qPrintable(report(board)));
    host.tab->drill(tabState().plans[1]);
    QTRY_VERIFY(host.tab->detail()->logState() == PlanDetail::LogState::loaded);
    const auto detail = auditKeyboard(host.tab);
    QVERIFY2(detail.isEmpty(), qPrintable(report(detail)));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void screenshots() {
    QFETCH(bool, dark);
    if (qEnvironmentVariableIsEmpty("HV_SCREENSHOT_DIR")) QSKIP("HV_SCREENSHOT_DIR not set");
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    TabHost host(tabOptions(tabState(), dark), 1200);
    QPalette pal = host.window->palette();
    pal.setColor(QPalette::Window, AppTheme::bg(dark));
    host.window->setPalette(pal);
    host.window->setAutoFillBackground(true);
    QTRY_VERIFY(host.tab->meetings());
    saveScreenshot(host.window.get(), QStringLiteral("plan-board") + suffix);
    host.tab->drill(tabState().plans[1]);
    QTRY_VERIFY(host.tab->detail()->logState() == PlanDetail::LogState::loaded);
    saveScreenshot(host.window.get(), QStringLiteral("plan-detail") + suffix);
  }
};

HV_TEST_MAIN(MilestoneBoardTabTest)
#include "test_milestone_board_tab.moc"
