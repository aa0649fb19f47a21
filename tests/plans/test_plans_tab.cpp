// The plans tab: what it shows for a plan list, the filter, banners, the viewer's
// selection, creating, and what the board's controls do (through fake actions).
#include "api/api_exception.h"
#include "chat/ui/chat_input_field.h"
#include "keyboard_audit.h"
#include "models/project_context_ref.h"
#include "plans/ui/plan_board_view.h"
#include "plans/ui/plan_card_layout.h"
#include "plans/ui/workspace_plans_tab.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "shared/ui/ws_filter_chip.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <coroutine>
#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

/// Resumes on a later turn of the event loop after the gate's next timeout. QCoro's signal
/// wait cannot take QTimer::timeout: it binds the signal's private tag argument, which Qt
/// delivers as a null pointer.
struct NextTimeout {
  QTimer* gate;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        gate, &QTimer::timeout, gate,
        [connection, waiting] {
          if (!QObject::disconnect(*connection)) return;  // a second timeout already queued
          waiting.resume();
        },
        Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

ProjectPlan plansTabPlan(const QString& id, const QString& status, std::optional<QString> milestone = std::nullopt) {
  ProjectPlan p;
  p.projectPlanId = id;
  p.title = QStringLiteral("Plan ") + id;
  p.status = status;
  p.milestoneId = std::move(milestone);
  return p;
}

/// Records what the tab asks of the world; sends and approvals finish when told to.
struct Rig {
  QStringList calls;
  QTimer sendGate;
  QTimer approveGate;
  bool approveFails = false;
  bool deleteFails = false;
  bool confirm = true;
  int bannersMade = 0;
  Observable<int> addTrigger{0};
  QWidget window;
  _WorkspacePlansTab* tab = nullptr;
  int held = 0;  // sends and approvals still waiting at their gate

  Rig() {
    sendGate.setSingleShot(true);
    approveGate.setSingleShot(true);
    new SnackBarHost(&window);
    window.resize(900, 700);
    PlansTabActions a;
    a.createPlan = [this](QString projectId, QString text) -> QCoro::Task<void> {
      calls << QStringLiteral("create %1 %2").arg(projectId, text);
      co_return;
    };
    a.approvePlan = [this](QString, QString planId) { return gated(QStringLiteral("approve ") + planId); };
    a.rejectPlan = [this](QString, QString planId) { return gated(QStringLiteral("reject ") + planId); };
    a.deletePlan = [this](QString, QString planId) -> QCoro::Task<void> {
      calls << QStringLiteral("delete ") + planId;
      if (deleteFails) throw ApiException(QStringLiteral("Plan is locked"), 409);
      co_return;
    };
    a.switchAgent = [this](QString name) { calls << QStringLiteral("switch ") + name; };
    a.sendMessage = [this](QString text) { return send(text); };
    a.onNavigateToTasks = [this](QString id) { calls << QStringLiteral("tasks ") + id; };
    a.makeStartBanner = [this](QString projectId, bool, QWidget* parent) -> QWidget* {
      ++bannersMade;
      auto* w = new QWidget(parent);
      w->setObjectName(QStringLiteral("start-") + projectId);
      return w;
    };
    a.confirmDelete = [this](QWidget*, QString title) -> QCoro::Task<bool> {
      calls << QStringLiteral("confirm ") + title;
      co_return confirm;
    };
    tab = new _WorkspacePlansTab(std::move(a), &addTrigger, &window);
    tab->resize(900, 700);
    window.show();
  }

  // Calls a test left waiting finish before the tab goes, so no coroutine is left at exit.
  ~Rig() {
    if (held == 0) return;
    sendGate.start(0);
    approveGate.start(0);
    if (!QTest::qWaitFor([this] { return held == 0; })) qWarning("a held call never finished");
  }

  struct Held {
    int& count;
    explicit Held(int& c) : count(c) { ++count; }
    ~Held() { --count; }
  };
  QCoro::Task<void> send(QString text) {
    const Held waiting(held);
    calls << QStringLiteral("send ") + text.section(QLatin1Char('\n'), 0, 0);
    co_await NextTimeout{&sendGate};
  }
  QCoro::Task<void> gated(QString what) {
    const Held waiting(held);
    calls << what;
    co_await NextTimeout{&approveGate};
    if (approveFails) throw ApiException(QStringLiteral("Approval failed"), 500);
  }

  void feed(QList<ProjectPlan> plans, QString projectId = QStringLiteral("p1"),
            std::optional<AutopilotState> autopilot = std::nullopt) {
    tab->setInputs(PlansTabInputs{projectId, std::move(plans), {}, std::move(autopilot)});
  }
  [[nodiscard]] QStringList chipLabels() const {
    QStringList out;
    for (auto* c : tab->chips()) out << c->text();
    return out;
  }
  [[nodiscard]] QString snack() const { return SnackBarHost::of(tab)->currentText(); }
};

}  // namespace

class TestPlansTab : public QObject {
  Q_OBJECT
 private slots:
  void noPlans() {
    Rig rig;
    rig.feed({});
    QVERIFY(rig.tab->chips().isEmpty());
    QCOMPARE(rig.tab->emptyText(), QStringLiteral("No plans yet"));
    QVERIFY(!rig.tab->executionBanner()->isVisibleTo(rig.tab));
  }

  void filterChips() {
    Rig rig;
    rig.feed({plansTabPlan("a", "draft"), plansTabPlan("b", "archived"), plansTabPlan("c", "draft")});
    QCOMPARE(rig.chipLabels(), (QStringList{"all", "📝 draft", "🗄️ archived"}));
    rig.tab->chips()[2]->click();
    QCOMPARE(rig.tab->filter(), std::optional<QString>("archived"));
    // Only dead plans: no cards, the collapsed section alone.
    QVERIFY(rig.tab->board()->placedCards().isEmpty());
    QCOMPARE(rig.tab->board()->captions(), QStringList{"🗄️ 1 archived"});
    rig.tab->chips()[2]->click();  // the same chip again clears it
    QCOMPARE(rig.tab->filter(), std::nullopt);
    rig.tab->chips()[1]->click();
    QCOMPARE(rig.tab->board()->placedCards().size(), 2);
    // The archived plan goes away: the stale filter shows nothing and selects no chip.
    rig.tab->setFilter(QStringLiteral("archived"));
    rig.feed({plansTabPlan("a", "draft")});
    QCOMPARE(rig.chipLabels(), (QStringList{"all", "📝 draft"}));
    for (auto* c : rig.tab->chips()) QVERIFY(!c->isSelected());
    QCOMPARE(rig.tab->emptyText(), QStringLiteral("No plans yet"));
    rig.tab->chips()[0]->click();
    QCOMPARE(rig.tab->filter(), std::nullopt);
    QCOMPARE(rig.tab->emptyText(), QString());
  }

  void executionBannerFollowsHiddenActivePlan() {
    Rig rig;
    auto active = plansTabPlan("b", "active");
    rig.feed({plansTabPlan("a", "draft"), active});
    rig.tab->setFilter(QStringLiteral("draft"));
    QVERIFY(rig.tab->executionBanner()->isVisibleTo(rig.tab));
    QCOMPARE(rig.tab->executionBanner()->planTitle(), QStringLiteral("Plan b"));
    rig.tab->executionBanner()->click();
    QCOMPARE(rig.calls.last(), QStringLiteral("tasks "));  // also without a task plan
  }

  void startBanner_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("autopilot");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no loop yet") << "p1"
                                 << "" << true;
    QTest::newRow("idle") << "p1"
                          << "idle" << true;
    QTest::newRow("running") << "p1"
                             << "running" << false;
    QTest::newRow("awaiting approval") << "p1"
                                       << "awaiting_approval" << false;
    QTest::newRow("home project") << "__default__"
                                  << "" << false;
  }
  void startBanner() {
    QFETCH(QString, projectId);
    QFETCH(QString, autopilot);
    QFETCH(bool, shown);
    Rig rig;
    std::optional<AutopilotState> state;
    if (!autopilot.isEmpty()) {
      state = AutopilotState{};
      state->status = autopilot;
    }
    rig.feed({plansTabPlan("a", "draft")}, projectId, state);
    QCOMPARE(rig.tab->startBanner() != nullptr, shown);
    rig.feed({plansTabPlan("a", "draft"), plansTabPlan("b", "draft")}, projectId, state);
    QCOMPARE(rig.bannersMade, shown ? 1 : 0);  // kept across refreshes
  }

  void selectionFollowsRefreshes() {
    Rig rig;
    rig.feed({plansTabPlan("a", "draft"), plansTabPlan("b", "draft")});
    rig.tab->board()->press("b", CardControl::open);
    QCOMPARE(rig.tab->selected()->projectPlanId, QStringLiteral("b"));
    auto changed = plansTabPlan("b", "active");
    changed.title = QStringLiteral("Renamed");
    rig.feed({plansTabPlan("a", "draft"), changed});
    QCOMPARE(rig.tab->selected()->title, QStringLiteral("Renamed"));
    // Back to plans; the filter survives.
    rig.tab->setFilter(QStringLiteral("draft"));
    rig.tab->board()->press("a", CardControl::open);
    auto* back = rig.tab->findChild<QPushButton*>("backToPlans");
    QVERIFY(back && back->isVisibleTo(rig.tab));
    back->click();
    QCOMPARE(rig.tab->selected(), std::nullopt);
    QCOMPARE(rig.tab->filter(), std::optional<QString>("draft"));
    // Deleted elsewhere: the viewer closes at the next refresh.
    rig.tab->board()->press("a", CardControl::open);
    rig.feed({changed});
    QCOMPARE(rig.tab->selected(), std::nullopt);
    // Another project clears the filter, the selection and the create form.
    rig.tab->setFilter(QStringLiteral("active"));
    rig.addTrigger.set(1);
    QVERIFY(rig.tab->isCreating());
    rig.feed({plansTabPlan("x", "draft")}, QStringLiteral("p2"));
    QVERIFY(!rig.tab->isCreating());
    QCOMPARE(rig.tab->filter(), std::nullopt);
  }

  void createWithAi() {
    Rig rig;
    rig.feed({});
    rig.addTrigger.set(rig.addTrigger.value() + 1);
    QVERIFY(rig.tab->createPanel());
    rig.tab->createPanel()->field()->setPlainText(QStringLiteral("  Set up CI  "));
    rig.tab->createPanel()->submitButton()->click();
    QTRY_VERIFY(!rig.tab->isCreating());
    QCOMPARE(rig.calls, QStringList{"create p1 Set up CI"});
  }

  void boardNumbersAndColumns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("559 px") << 559 << QList<int>{0, 0, 0, 0};
    QTest::newRow("560 px") << 560 << QList<int>{0, 1, 0, 1};
  }
  void boardNumbersAndColumns() {
    QFETCH(int, width);
    QFETCH(QList<int>, columns);
    Rig rig;
    rig.feed({plansTabPlan("a", "draft"), plansTabPlan("b", "draft"), plansTabPlan("c", "draft"),
              plansTabPlan("d", "draft")});
    rig.tab->board()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rig.tab->board()->resize(width, 600);
    QCOMPARE(rig.tab->board()->viewport()->width(), width);
    const auto cards = rig.tab->board()->placedCards();
    QList<int> gotColumns, numbers;
    for (const auto& c : cards) {
      gotColumns << c.column;
      numbers << c.number;
    }
    QCOMPARE(gotColumns, columns);
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4}));
    // Row by row: 3 sits under 1.
    QVERIFY(cards[2].rect.top() > cards[0].rect.bottom());
    QCOMPARE(cards[2].rect.left(), cards[0].rect.left());
  }

  void refreshLaysOutOnlyTheChangedCard() {
    Rig rig;
    QList<ProjectPlan> plans;
    for (int i = 0; i < 30; ++i) plans << plansTabPlan(QString::number(i), "draft");
    rig.feed(plans);
    const int before = rig.tab->board()->cardLayoutsBuilt();
    plans[7].title = QStringLiteral("Changed");
    rig.feed(plans);
    QCOMPARE(rig.tab->board()->cardLayoutsBuilt(), before + 1);
  }

  void askCodeAgentSendsOncePerPendingPress() {
    Rig rig;
    auto p = plansTabPlan("a", "draft");
    p.title = QStringLiteral("Add login");
    rig.feed({p});
    QVERIFY(!rig.tab->board()->controlRect("a", CardControl::execute).isEmpty());
    rig.tab->board()->press("a", CardControl::execute);
    QCOMPARE(rig.calls, (QStringList{"switch code-agent", "send Execute plan: \"Add login\"."}));
    QCOMPARE(rig.snack(), QStringLiteral("Sent to code-agent — check the chat panel for progress."));
    // Pressing again (or a repaint after a refresh) while the send runs does nothing.
    rig.tab->board()->press("a", CardControl::execute);
    rig.feed({p});
    rig.tab->_execute("a");
    QCOMPARE(rig.calls.size(), 2);
    QVERIFY(rig.tab->sending().contains("a"));
    rig.sendGate.start(0);
    QTRY_VERIFY(rig.tab->sending().isEmpty());
    rig.tab->board()->press("a", CardControl::execute);
    QCOMPARE(rig.calls.size(), 4);
  }

  void monitorOpensTasks() {
    Rig rig;
    auto p = plansTabPlan("a", "execution_failed");
    p.linkedTaskPlanId = QStringLiteral("tp9");
    rig.feed({p});
    rig.tab->board()->press("a", CardControl::monitor);
    QCOMPARE(rig.calls, QStringList{"tasks tp9"});
  }

  void approveRejectFailuresShow_data() {
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("fails");
    QTest::newRow("approve ok") << true << false;
    QTest::newRow("approve fails") << true << true;
    QTest::newRow("reject fails") << false << true;
  }
  void approveRejectFailuresShow() {
    QFETCH(bool, approve);
    QFETCH(bool, fails);
    Rig rig;
    rig.approveFails = fails;
    rig.feed({plansTabPlan("a", "ai-proposed")});
    const CardControl control = approve ? CardControl::approve : CardControl::reject;
    rig.tab->board()->press("a", control);
    rig.tab->board()->press("a", control);  // busy: the second press does nothing
    QCOMPARE(rig.calls.size(), 1);
    rig.approveGate.start(0);
    if (fails) {
      QTRY_COMPARE(rig.snack(), approve ? QStringLiteral("Approval failed") : QStringLiteral("Approval failed"));
      rig.tab->board()->press("a", control);  // the buttons are back
      QCOMPARE(rig.calls.size(), 2);
    } else {
      QTest::qWait(0);
      rig.tab->board()->press("a", control);  // the spinner stays until the plan changes
      QCOMPARE(rig.calls.size(), 1);
      QCOMPARE(rig.snack(), QString());
    }
  }

  void deleteAsksFirst_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("snack");
    QTest::newRow("no") << false << false << QStringList{"confirm Plan a"} << "";
    QTest::newRow("yes") << true << false << QStringList{"confirm Plan a", "delete a"} << "";
    QTest::newRow("yes, fails") << true << true << QStringList{"confirm Plan a", "delete a"} << "Plan is locked";
  }
  void deleteAsksFirst() {
    QFETCH(bool, confirm);
    QFETCH(bool, fails);
    QFETCH(QStringList, calls);
    QFETCH(QString, snack);
    Rig rig;
    rig.confirm = confirm;
    rig.deleteFails = fails;
    rig.feed({plansTabPlan("a", "draft")});
    rig.tab->board()->press("a", CardControl::remove);
    QTRY_COMPARE(rig.calls, calls);
    QTRY_COMPARE(rig.snack(), snack);
  }

  void deadPlansNotNumberedAndToggle() {
    Rig rig;
    rig.feed({plansTabPlan("x", "parked"), plansTabPlan("a", "draft")});
    QCOMPARE(rig.tab->board()->placedCards().size(), 1);
    QVERIFY(!rig.tab->board()->isDeadExpanded("dead"));
    const QRect toggle = rig.tab->board()->deadToggleRect("dead");
    QVERIFY(!toggle.isEmpty());
    QTest::mouseClick(rig.tab->board()->viewport(), Qt::LeftButton, {}, toggle.center());
    QVERIFY(rig.tab->board()->isDeadExpanded("dead"));
    QCOMPARE(rig.tab->board()->captions(), (QStringList{"🅿️ 1 parked", "  Plan x"}));
  }

  void keyboardWalksTheControls() {
    Rig rig;
    auto p = plansTabPlan("a", "draft");
    rig.feed({p, plansTabPlan("b", "ai-proposed")});
    auto* board = rig.tab->board();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    board->clearFocus();
    board->setFocus(Qt::TabFocusReason);  // as when tabbing in
    QVERIFY(board->hasFocus());
    QVERIFY(board->focusedText().startsWith("1. Plan b"));
    QTest::keyClick(board, Qt::Key_Tab);
    QVERIFY(board->focusedText().startsWith("Reject"));
    QTest::keyClick(board, Qt::Key_Down);
    QVERIFY(board->focusedText().startsWith("2. Plan a"));
    QTest::keyClick(board, Qt::Key_Tab);
    QVERIFY(board->focusedText().startsWith("Ask code-agent"));
    QTest::keyClick(board, Qt::Key_Return);
    QCOMPARE(rig.calls.first(), QStringLiteral("switch code-agent"));
  }

  void everyControlIsNamedAndShowsFocus() {
    Rig rig;
    auto active = plansTabPlan("b", "active");
    rig.feed({plansTabPlan("a", "draft"), active, plansTabPlan("x", "archived")});
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QTest::qWait(0);  // chips added to a shown strip show from the event loop
    const auto findings = test::auditKeyboard(rig.tab);
    QVERIFY2(findings.isEmpty(), qPrintable(test::report(findings)));
  }

  void cardLayout_data() {
    QTest::addColumn<int>("objectives");
    QTest::addColumn<int>("logs");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("chip");
    QTest::newRow("7 objectives, no logs") << 7 << 0 << 5 << "+2 more…"
                                           << "";
    QTest::newRow("5 objectives, 1 log") << 5 << 1 << 5 << ""
                                         << "1 log";
    QTest::newRow("none, 2 logs") << 0 << 2 << 0 << ""
                                  << "2 logs";
  }
  void cardLayout() {
    QFETCH(int, objectives);
    QFETCH(int, logs);
    QFETCH(int, lines);
    QFETCH(QString, more);
    QFETCH(QString, chip);
    auto p = plansTabPlan("a", "draft");
    for (int i = 0; i < objectives; ++i) p.objectives << QStringLiteral("Objective %1").arg(i);
    const auto l = layoutPlanCard(p, logs, 300, PlanCardFonts::from(QFont()));
    QCOMPARE(l.objectiveLines.size(), lines);
    QCOMPARE(l.more, more);
    QCOMPARE(l.logChip, chip);
    QCOMPARE(l.logChipRect.isEmpty(), chip.isEmpty());
    QVERIFY(l.height > 0);
  }

  void dragCarriesPlanToComposer() {
    auto p = plansTabPlan("a", "draft");
    p.title = QString(41, QLatin1Char('t'));
    std::unique_ptr<QMimeData> data(planDragData(p));
    const auto ref = contextRefPayload(data.get());
    QVERIFY(ref);
    QCOMPARE(ref->type, QStringLiteral("PLAN"));
    QCOMPARE(ref->title, p.title);  // the whole title travels; only the pill is cut
    ChatInputField field;
    field.show();
    QSignalSpy added(&field, &ChatInputField::contextRefAdded);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &drop);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().first().value<ProjectContextRef>().id, QStringLiteral("a"));
  }
};

HV_TEST_MAIN(TestPlansTab)
#include "test_plans_tab.moc"
