// The milestone spine board as a user meets it: the empty card, the wide and narrow forms
// by the window's width, selection (the run's current milestone, a pick, a project
// change), stepping through the detail pane, the drag payload, checklist ticks against a
// fake service (spinner until the answer, success and failure), the freeze button's
// labels and what a press sends, and the compact card's lines.
#include "async_test.h"
#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/milestone_board.h"
#include "autopilot/ui/milestone_detail_pane.h"
#include "autopilot/ui/milestone_list_view.h"
#include "fake_backend.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "theme/app_theme.h"

#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const char* kBoardSpine = R"([
  {"milestoneId":"m2","title":"Core flow","sortOrder":2,"status":"in-progress","weight":20,
   "acceptanceCriteria":["Checkout works"],"acceptanceChecks":[{"text":"Checkout works","kind":"TEST_GREEN","testPath":"e2e/checkout"}],
   "checklistItems":[{"id":"c1","text":"Cart","done":false},{"id":"c2","text":"Pay","done":false}],
   "description":"Takes an order from cart to receipt."},
  {"milestoneId":"m1","title":"Foundations","sortOrder":1,"status":"completed"},
  {"milestoneId":"m3","title":"Launch","sortOrder":3,"dependsOn":["m2"]}
])";

AutopilotCanvasState boardState(const QString& projectId, const char* milestones, const QString& current = {}) {
  AutopilotCanvasState s;
  s.projectId = projectId;
  s.loading = false;
  for (const Json& m : json::parse(QByteArray(milestones))) s.milestones.push_back(m);
  if (!current.isEmpty()) s.run.currentMilestoneId = current;
  return s;
}

/// A window of `width` holding the board.
struct BoardHost {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  MilestoneBoard* board = nullptr;
  BoardHost(MilestoneBoardOptions options, int width) {
    window->resize(width, 700);
    board = new MilestoneBoard(std::move(options), window.get());
    board->setGeometry(0, 0, width, 700);
  }
};

}  // namespace

class MilestoneBoardTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<AutopilotCanvasCubit> cubit_;

  void makeCubit(const char* snapshot) {
    AutopilotCanvasDeps deps;
    deps.clock = clock_.get();
    const Json snap = json::parse(QByteArray(snapshot));
    deps.snapshot = [snap](QString) -> QCoro::Task<std::optional<Json>> { co_return snap; };
    deps.openStream = [](QString, std::int64_t) -> QCoro::Task<std::unique_ptr<CanvasEventStream>> {
      throw std::runtime_error("no stream here");
      co_return std::unique_ptr<CanvasEventStream>();
    };
    cubit_ = std::make_unique<AutopilotCanvasCubit>(QStringLiteral("p1"), std::move(deps));
    await(cubit_->_resync());
  }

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

  void emptyCardInBothForms_data() {
    QTest::addColumn<bool>("compact");
    QTest::newRow("full") << false;
    QTest::newRow("compact") << true;
  }
  void emptyCardInBothForms() {
    QFETCH(bool, compact);
    BoardHost host({.state = boardState("p1", "[]"), .compact = compact, .onOpenSpine = [](const QString&) {}}, 1000);
    QCOMPARE(host.board->form(), MilestoneBoard::Form::empty);
    QVERIFY(host.board->freezeButton() == nullptr);
    QVERIFY(host.board->headerText().isEmpty());
    auto* text = host.board->findChild<QLabel*>(QStringLiteral("empty"));
    QVERIFY(text);
    QVERIFY(text->text().startsWith(QStringLiteral("No milestones yet.")));
  }

  void windowWidthChoosesTheForm_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("form");
    QTest::newRow("900: side by side") << 900 << int(MilestoneBoard::Form::wide);
    QTest::newRow("899: the chip strip") << 899 << int(MilestoneBoard::Form::narrow);
  }
  void windowWidthChoosesTheForm() {
    QFETCH(int, width);
    QFETCH(int, form);
    // The board itself is narrower than the window: the window decides.
    BoardHost host({.state = boardState("p1", kBoardSpine)}, width);
    host.board->setGeometry(0, 0, 500, 700);
    host.window->show();
    QTRY_COMPARE(int(host.board->form()), form);
    QVERIFY(host.board->detail());
    QCOMPARE(host.board->list()->count(), 3);
    // Resizing the window across the line switches the form.
    host.window->resize(width == 900 ? 899 : 900, 700);
    QTRY_VERIFY(int(host.board->form()) != form);
    QCOMPARE(host.board->detail()->view().milestoneId, QStringLiteral("m1"));
  }

  void selection() {
    BoardHost host({.state = boardState("p1", kBoardSpine, "m2")}, 1000);
    host.window->show();
    auto* board = host.board;
    // Opens on the run's current milestone, in display order (m1, m2, m3).
    QCOMPARE(board->selectedIndex(), 1);
    QCOMPARE(board->detail()->view().milestoneId, QStringLiteral("m2"));
    // A tap on a row selects it.
    MilestoneListView* list = board->list();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->itemRect(2).center());
    QCOMPARE(board->selectedId(), std::optional<QString>(QStringLiteral("m3")));
    QCOMPARE(board->detail()->view().dependencies, QStringList{QStringLiteral("Core flow")});
    // Another project: its current milestone again, not the stale pick.
    board->setState(boardState("p2", kBoardSpine, "m1"));
    QCOMPARE(board->selectedIndex(), 0);
    // A pick whose milestone went lands on the first, not on the current.
    board->select(QStringLiteral("m3"));
    board->setState(
        boardState("p2", R"([{"milestoneId":"m1","sortOrder":1},{"milestoneId":"m2","sortOrder":2}])", "m2"));
    QCOMPARE(board->selectedIndex(), 0);
  }

  void stepping() {
    BoardHost host({.state = boardState("p1", kBoardSpine)}, 1000);
    host.window->show();
    auto* board = host.board;
    auto* pane = board->detail();
    QCOMPARE(pane->findChild<QLabel*>(QStringLiteral("place"))->text(), QStringLiteral("1 of 3"));
    QVERIFY(!pane->previousButton()->isEnabled());
    QVERIFY(pane->nextButton()->isEnabled());
    pane->nextButton()->click();
    QCOMPARE(board->selectedIndex(), 1);
    QCOMPARE(board->list()->selected(), 1);
    board->detail()->nextButton()->click();
    QVERIFY(!board->detail()->nextButton()->isEnabled());
    QCOMPARE(board->detail()->findChild<QLabel*>(QStringLiteral("place"))->text(), QStringLiteral("3 of 3"));
    board->setState(boardState("p1", R"([{"milestoneId":"only"}])"));
    QCOMPARE(board->detail()->findChild<QLabel*>(QStringLiteral("place"))->text(), QStringLiteral("1 of 1"));
    QVERIFY(!board->detail()->previousButton()->isEnabled());
    QVERIFY(!board->detail()->nextButton()->isEnabled());
  }

  void keyboardWalksTheSpine() {
    BoardHost host({.state = boardState("p1", kBoardSpine)}, 1000);
    host.window->show();
    host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
    auto* list = host.board->list();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(host.board->selectedIndex(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(host.board->selectedIndex(), 0);
    // The step buttons keep the keyboard when the pane is built anew.
    host.board->detail()->nextButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(host.board->detail()->nextButton(), Qt::Key_Space);
    QCOMPARE(host.board->selectedIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host.board->detail()->nextButton()));
    const QString problems = screenProblems(host.board, {});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

  void dragPayload_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("list") << 1000;
    QTest::newRow("strip") << 800;
  }
  void dragPayload() {
    QFETCH(int, width);
    BoardHost host(
        {.state = boardState("p1", R"([{"milestoneId":"m1","title":"Foundations","sortOrder":1},{"sortOrder":2}])")},
        width);
    host.window->show();
    QTRY_VERIFY(host.board->list());
    std::unique_ptr<QMimeData> first(host.board->list()->dragData(0));
    // Only the app's own type: nothing for other programs.
    QCOMPARE(first->formats(), QStringList{kContextRefMime});
    const auto ref = contextRefPayload(first.get());
    QVERIFY(ref);
    QCOMPARE(ref->type, QStringLiteral("MILESTONE"));
    QCOMPARE(ref->id, QStringLiteral("m1"));
    QCOMPARE(ref->title, QStringLiteral("Foundations"));
    std::unique_ptr<QMimeData> second(host.board->list()->dragData(1));
    QCOMPARE(contextRefPayload(second.get())->title, QStringLiteral("—"));
    QCOMPARE(contextRefPayload(second.get())->id, QString());
    QVERIFY(!host.board->list()->dragPicture(0).isNull());
  }

  void tickShowsASpinnerUntilTheAnswer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("error");
    QTest::newRow("saved") << 200 << true << "";
    QTest::newRow("refused") << 409 << false << "Could not save the checklist (409)";
  }
  void tickShowsASpinnerUntilTheAnswer() {
    QFETCH(int, status);
    QFETCH(bool, ticked);
    QFETCH(QString, error);
    makeCubit(
        R"({"status":"running","milestones":[{"milestoneId":"m1","checklistItems":[{"id":"c1","text":"Cart","done":false}]}]})");
    std::shared_ptr<DeferredReply> held;
    server_->route("PUT", "/api/v1/project/p1/milestones/m1", [&held](const FakeRequest&) {
      return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> d) { held = std::move(d); });
    });
    BoardHost host({.state = cubit_->state(), .cubit = cubit_.get()}, 1000);
    QObject::connect(cubit_.get(), &CubitBase::changed, host.board, [&] { host.board->setState(cubit_->state()); });
    host.window->show();
    QWidget* row = host.board->detail()->checklistRow(QStringLiteral("c1"));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    QVERIFY(host.board->pending().contains(QStringLiteral("m1/c1")));
    row = host.board->detail()->checklistRow(QStringLiteral("c1"));
    QVERIFY(row->findChild<QWidget*>(QStringLiteral("saving")));
    // In flight, the row ignores taps: one request only.
    QTest::mouseClick(row, Qt::LeftButton);
    QTRY_VERIFY(held);
    QCOMPARE(server_->requestsTo(QStringLiteral("/api/v1/project/p1/milestones/m1")).size(), 1);
    QVERIFY(!row->property("hvAccessibleChecked").toBool());
    const Json answer = json::parse(R"({"milestoneId":"m1","checklistItems":[{"id":"c1","text":"Cart","done":true}]})");
    held->send(status == 200 ? FakeResponse::json(200, answer) : FakeResponse::empty(status));
    QTRY_VERIFY(host.board->pending().isEmpty());
    row = host.board->detail()->checklistRow(QStringLiteral("c1"));
    QVERIFY(!row->findChild<QWidget*>(QStringLiteral("saving")));
    QCOMPARE(row->property("hvAccessibleChecked").toBool(), ticked);
    QCOMPARE(cubit_->state().error.value_or(QString()), error);
  }

  void freezeButton_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("awaitingSpine");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<QString>("full");  // "": no button
    QTest::addColumn<QString>("shortLabel");
    QTest::addColumn<bool>("andContinue");
    QTest::newRow("the run waits on the spine")
        << "awaiting_approval" << true << false << "Freeze spine & start iteration 3"
        << "Freeze spine & continue" << true;
    QTest::newRow("running, not frozen") << "running" << false << false << "Freeze spine"
                                         << "Freeze spine" << false;
    QTest::newRow("frozen, awaiting something else") << "awaiting_approval" << false << true << ""
                                                     << "" << false;
  }
  void freezeButton() {
    QFETCH(QString, status);
    QFETCH(bool, awaitingSpine);
    QFETCH(bool, frozen);
    QFETCH(QString, full);
    QFETCH(QString, shortLabel);
    QFETCH(bool, andContinue);
    AutopilotCanvasState s = boardState("p1", kBoardSpine);
    s.run.status = status;
    s.run.awaitingSpineApproval = awaitingSpine;
    s.run.spineFrozen = frozen;
    s.run.iterationNumber = 2;
    for (bool compact : {false, true}) {
      QList<bool> sent;
      BoardHost host({.state = s,
                      .compact = compact,
                      .onOpenSpine = [](const QString&) {},
                      .onFreeze = [&sent](bool c) { sent << c; }},
                     1000);
      QPushButton* button = host.board->freezeButton();
      const QString label = compact ? shortLabel : full;
      QCOMPARE(button != nullptr, !label.isEmpty());
      QVERIFY(
          host.board->headerText().contains(frozen ? QStringLiteral("spine frozen") : QStringLiteral("not frozen")));
      if (!button) continue;
      QCOMPARE(button->accessibleName(), label);
      button->click();
      QCOMPARE(sent, QList<bool>{andContinue});
    }
  }

  void header() {
    AutopilotCanvasState s = boardState(
        "p1", R"([{"status":"completed","weight":10},{"status":"Completed","weight":10},{"weight":20},{"weight":5}])");
    BoardHost host({.state = s}, 1000);
    QVERIFY(
        host.board->headerText().startsWith(QStringLiteral("The spine — 4 milestones | not frozen | 2 of 4 "
                                                           "complete · 45 total weight")));
    QCOMPARE(host.board->progress(), 0.5);
    host.board->setState(boardState("p1", R"([{"milestoneId":"x"}])"));
    QVERIFY(host.board->headerText().startsWith(QStringLiteral("The spine — 1 milestone |")));
  }

  void compactLines_data() {
    QTest::addColumn<bool>("withOpener");
    QTest::newRow("with a way into the spine") << true;
    QTest::newRow("without") << false;
  }
  void compactLines() {
    QFETCH(bool, withOpener);
    QStringList opened;
    MilestoneBoardOptions options{.state = boardState("p1", kBoardSpine, "m2"), .compact = true};
    if (withOpener) options.onOpenSpine = [&opened](const QString& id) { opened << id; };
    BoardHost host(std::move(options), 1000);
    host.window->show();
    QCOMPARE(host.board->form(), MilestoneBoard::Form::compact);
    MilestoneListView* lines = host.board->list();
    QCOMPARE(lines->count(), 3);
    QVERIFY(lines->item(1).current);
    QCOMPARE(lines->item(1).meta, QStringLiteral("in-progress"));
    QTest::mouseClick(lines, Qt::LeftButton, {}, lines->itemRect(2).center());
    QPushButton* open = nullptr;
    for (auto* b : host.board->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Open the spine")) open = b;
    if (withOpener) {
      QCOMPARE(opened, QStringList{QStringLiteral("m3")});
      QVERIFY(open);
      open->click();
      QCOMPARE(opened, (QStringList{QStringLiteral("m3"), QString()}));
    } else {
      QVERIFY(opened.isEmpty());
      QCOMPARE(lines->focusPolicy(), Qt::NoFocus);
      QVERIFY(!open);
    }
    QVERIFY(host.board->headerText().startsWith(QStringLiteral("Milestones | not frozen | 1/3 done")));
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
    AutopilotCanvasState s = boardState("p1", kBoardSpine, "m2");
    s.run.status = QStringLiteral("awaiting_approval");
    s.run.awaitingSpineApproval = true;
    s.run.iterationNumber = 1;
    s.plans.push_back(json::parse(R"({"planId":"pA","title":"Cart page","status":"executing","milestoneId":"m2"})"));
    s.plans.push_back(
        json::parse(R"({"planId":"pB","title":"Payment step","status":"failed","milestoneId":"Core flow"})"));
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    for (int width : {1100, 760}) {
      BoardHost host({.state = s, .isDark = dark}, width);
      QPalette pal = host.window->palette();
      pal.setColor(QPalette::Window, AppTheme::bg(dark));
      host.window->setPalette(pal);
      host.window->setAutoFillBackground(true);
      host.window->resize(width, 760);
      host.board->setGeometry(16, 16, width - 32, 728);
      host.window->show();
      QTRY_VERIFY(host.board->detail());
      saveScreenshot(host.board,
                     (width > 900 ? QStringLiteral("spine-wide") : QStringLiteral("spine-narrow")) + suffix);
    }
    BoardHost compact({.state = s, .isDark = dark, .compact = true, .onOpenSpine = [](const QString&) {}}, 560);
    QPalette pal = compact.window->palette();
    pal.setColor(QPalette::Window, AppTheme::bg(dark));
    compact.window->setPalette(pal);
    compact.window->setAutoFillBackground(true);
    const int h = compact.board->heightForWidth(528) > 0 ? compact.board->heightForWidth(528)
                                                         : compact.board->sizeHint().height();
    compact.board->setGeometry(16, 16, 528, h);
    compact.window->resize(560, h + 32);
    compact.window->show();
    saveScreenshot(compact.board, QStringLiteral("spine-compact") + suffix);
  }
};

HV_TEST_MAIN(MilestoneBoardTest)
#include "test_milestone_board.moc"
