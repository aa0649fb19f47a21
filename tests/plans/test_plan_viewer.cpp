// The plan viewer and its edit form: the footer by status, Redo, the status dialog, the
// facts, the review of a proposal, delete and Escape (through the plans tab), and what the
// edit form saves, including the lock a running plan answers with.
#include "api/api_exception.h"
#include "dialog_driver.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "plans/ui/plan_board_view.h"
#include "plans/ui/plan_edit_form.h"
#include "plans/ui/plan_execution_section.h"
#include "plans/ui/plan_viewer_pane.h"
#include "plans/ui/workspace_plans_tab.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/painted_text.h"
#include "shared/ui/snack_bar_host.h"
#include "test_gate.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;

namespace {

ProjectPlan planViewerPlan(const QString& id, const QString& status) {
  ProjectPlan p;
  p.projectPlanId = id;
  p.title = QStringLiteral("Plan ") + id;
  p.status = status;
  return p;
}

/// What a fake call does when it is made: succeed, or throw one of these.
enum class PlanViewerOutcome { ok, apiError, locked, otherError };

void fail(PlanViewerOutcome outcome) {
  switch (outcome) {
    case PlanViewerOutcome::ok:
      return;
    case PlanViewerOutcome::apiError:
      throw ApiException(QStringLiteral("Boom"), 500);
    case PlanViewerOutcome::locked:
      throw ApiException(QStringLiteral("A run is using this plan."), 409, QString(),
                         QStringLiteral("PLAN_LOCKED_RUN_ACTIVE"));
    case PlanViewerOutcome::otherError:
      throw std::runtime_error("disk full");
  }
}

/// Records the calls of the viewer and the form; each waits at the gate until opened.
struct Calls {
  QStringList log;
  QList<ProjectApi::PlanUpdate> updates;
  QStringList notes;
  PlanViewerOutcome outcome = PlanViewerOutcome::ok;
  bool gated = false;
  test::TestGate gate;

  QCoro::Task<void> wait() {
    if (gated) co_await qCoro(&gate, &test::TestGate::opened);
    fail(outcome);
  }
  PlanViewerActions actions() {
    PlanViewerActions a;
    a.approvePlan = [this](QString, QString id) {
      log << "approve " + id;
      return wait();
    };
    a.rejectPlan = [this](QString, QString id) {
      log << "reject " + id;
      return wait();
    };
    a.updatePlan = [this](QString, QString id, ProjectApi::PlanUpdate u) {
      log << "update " + id;
      updates << u;
      return wait();
    };
    a.regeneratePlan = [this](QString, QString id, QString note) {
      log << "regenerate " + id;
      notes << note;
      return wait();
    };
    a.startDelete = [this](QString id) { log << "delete " + id; };
    a.execute = [this](QString id) { log << "execute " + id; };
    a.onNavigateToTasks = [this](QString id) { log << "tasks " + id; };
    return a;
  }
};

/// A window with a snack-bar host around one viewer.
struct ViewerRig {
  Calls calls;
  QWidget window;
  _PlanViewerPane* viewer = nullptr;
  int backs = 0;

  explicit ViewerRig(const ProjectPlan& p, QList<ProgressLog> logs = {}) {
    new SnackBarHost(&window);
    window.resize(820, 640);
    viewer = new _PlanViewerPane(
        p, QStringLiteral("p1"), std::move(logs), calls.actions(), [this] { ++backs; }, &window);
    viewer->resize(820, 640);
    window.show();
  }
  ~ViewerRig() { test::closeOpenDialogs(); }
  [[nodiscard]] QString snack() const { return SnackBarHost::of(viewer)->currentText(); }
};

template <typename T>
T* waitForPlanViewerDialog() {
  T* found = nullptr;
  [[maybe_unused]] const bool ok = QTest::qWaitFor(
      [&] {
        const auto open = test::openDialogs<T>();
        found = open.isEmpty() ? nullptr : open.first();
        return found != nullptr;
      },
      5000);
  return found;
}

/// The plans tab around a viewer, to see it open, close and follow refreshes.
struct TabRig {
  QStringList calls;
  bool deleteFails = false;
  Observable<int> addTrigger{0};
  QWidget window;
  _WorkspacePlansTab* tab = nullptr;

  TabRig() {
    new SnackBarHost(&window);
    window.resize(900, 700);
    PlansTabActions a;
    a.approvePlan = [this](QString, QString id) -> QCoro::Task<void> {
      calls << "approve " + id;
      co_return;
    };
    a.rejectPlan = [this](QString, QString id) -> QCoro::Task<void> {
      calls << "reject " + id;
      co_return;
    };
    a.deletePlan = [this](QString, QString id) -> QCoro::Task<void> {
      calls << "delete " + id;
      if (deleteFails) throw ApiException(QStringLiteral("Plan is locked"), 409);
      co_return;
    };
    a.updatePlan = [this](QString, QString id, ProjectApi::PlanUpdate) -> QCoro::Task<void> {
      calls << "update " + id;
      co_return;
    };
    tab = new _WorkspacePlansTab(std::move(a), &addTrigger, &window);
    tab->resize(900, 700);
    window.show();
  }
  ~TabRig() { test::closeOpenDialogs(); }
  void feed(QList<ProjectPlan> plans) { tab->setInputs(PlansTabInputs{"p1", std::move(plans), {}, std::nullopt}); }
  void open(const QString& id) { tab->board()->press(id, CardControl::open); }
};

}  // namespace

class TestPlanViewer : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { test::closeOpenDialogs(); }

  void footerByStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("proposal");
    QTest::addColumn<bool>("redo");
    QTest::newRow("ai-proposed") << "ai-proposed" << true << true;
    QTest::newRow("draft") << "draft" << false << true;
    QTest::newRow("execution_failed") << "execution_failed" << false << true;
    QTest::newRow("ceo_rejected") << "ceo_rejected" << false << true;
    QTest::newRow("completed") << "completed" << false << false;
    QTest::newRow("archived") << "archived" << false << false;
    QTest::newRow("active") << "active" << false << false;
  }
  void footerByStatus() {
    QFETCH(QString, status);
    QFETCH(bool, proposal);
    QFETCH(bool, redo);
    ViewerRig rig(planViewerPlan("a", status));
    QWidget* v = rig.viewer;
    QCOMPARE(rig.viewer->approveRow()->isVisibleTo(v), proposal);
    QCOMPARE(rig.viewer->editButton()->isVisibleTo(v), !proposal);
    QCOMPARE(rig.viewer->statusButton()->isVisibleTo(v), !proposal);
    QCOMPARE(rig.viewer->deleteButton()->isVisibleTo(v), !proposal);
    QCOMPARE(rig.viewer->redoButton()->isVisibleTo(v), redo);
    QCOMPARE(rig.viewer->deleteButton()->toolTip(), QStringLiteral("Delete plan"));
  }

  void redo_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("snack");
    QTest::newRow("cancel does nothing") << true << "" << int(PlanViewerOutcome::ok) << "";
    QTest::newRow("empty note") << false << "" << int(PlanViewerOutcome::ok) << "Plan regenerated — review it below.";
    QTest::newRow("note, fails") << false << "split it" << int(PlanViewerOutcome::apiError)
                                 << "Could not regenerate: ApiException: Boom (Status: 500)";
  }
  void redo() {
    QFETCH(bool, cancel);
    QFETCH(QString, note);
    QFETCH(int, outcome);
    QFETCH(QString, snack);
    ViewerRig rig(planViewerPlan("a", "draft"));
    rig.calls.gated = true;
    rig.calls.outcome = PlanViewerOutcome(outcome);
    rig.viewer->redoButton()->click();
    auto* dialog = waitForPlanViewerDialog<_RedoDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->noteField()->placeholderText(),
             QStringLiteral("e.g. more detail, split into two, it's too broad"));
    if (cancel) {
      QVERIFY(test::press(dialog, QStringLiteral("Cancel")));
      QTest::qWait(10);
      QVERIFY(rig.calls.log.isEmpty());
      QVERIFY(!rig.viewer->isRegenerating());
      return;
    }
    dialog->noteField()->setPlainText(note);
    QVERIFY(test::press(dialog, QStringLiteral("Redo")));
    QTRY_COMPARE(rig.calls.notes, QStringList{note});
    // While the rewrite runs, the button says so and takes no press.
    QVERIFY(rig.viewer->isRegenerating());
    QCOMPARE(rig.viewer->redoButton()->text(), QStringLiteral("Redoing…"));
    QVERIFY(!rig.viewer->redoButton()->isEnabled());
    rig.calls.gate.open();
    QTRY_COMPARE(rig.snack(), snack);
    QVERIFY(!rig.viewer->isRegenerating());
    QCOMPARE(rig.viewer->redoButton()->text(), QStringLiteral("Redo"));
    QVERIFY(rig.viewer->redoButton()->isEnabled());
  }

  void statusDialog_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<bool>("enabledAtOnce");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("snack");
    QTest::newRow("executing preselects draft") << "executing"
                                                << "draft" << true << int(PlanViewerOutcome::ok) << "";
    QTest::newRow("draft waits for a choice") << "draft"
                                              << "draft" << false << int(PlanViewerOutcome::ok) << "";
    QTest::newRow("refused") << "draft"
                             << "draft" << false << int(PlanViewerOutcome::apiError) << "Boom";
  }
  void statusDialog() {
    QFETCH(QString, status);
    QFETCH(QString, preselected);
    QFETCH(bool, enabledAtOnce);
    QFETCH(int, outcome);
    QFETCH(QString, snack);
    ViewerRig rig(planViewerPlan("a", status));
    rig.calls.outcome = PlanViewerOutcome(outcome);
    rig.viewer->statusButton()->click();
    auto* dialog = waitForPlanViewerDialog<_UpdateStatusDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->selected(), preselected);
    QCOMPARE(dialog->updateButton()->isEnabled(), enabledAtOnce);
    QVERIFY(!dialog->showsActiveNote());
    QString chosen = preselected;
    if (!enabledAtOnce) {
      dialog->select(QStringLiteral("active"));
      QVERIFY(dialog->showsActiveNote());
      QVERIFY(dialog->updateButton()->isEnabled());
      chosen = QStringLiteral("active");
    }
    dialog->updateButton()->click();
    QTRY_COMPARE(rig.calls.updates.size(), 1);
    // The status alone: nothing else of the plan is sent.
    const auto& sent = rig.calls.updates.first();
    QCOMPARE(sent.status, chosen);
    QCOMPARE(sent.title, std::nullopt);
    QCOMPARE(sent.description, std::nullopt);
    QCOMPARE(sent.objectives, std::nullopt);
    QTRY_COMPARE(rig.snack(), snack);
  }

  void statusDialogCancelSendsNothing() {
    ViewerRig rig(planViewerPlan("a", "completed"));
    rig.viewer->statusButton()->click();
    auto* dialog = waitForPlanViewerDialog<_UpdateStatusDialog>();
    QVERIFY(dialog);
    QVERIFY(test::press(dialog, QStringLiteral("Cancel")));
    QTest::qWait(10);
    QVERIFY(rig.calls.log.isEmpty());
  }

  void factsUnderThePlan() {
    ViewerRig bare(planViewerPlan("a", "draft"));
    QVERIFY(bare.viewer->shownChips().isEmpty());
    auto p = planViewerPlan("b", "active");
    p.linkedTaskPlanId = QStringLiteral("tp9");
    p.tags = {QStringLiteral("ui")};
    ProgressLog mine;
    mine.planId = QStringLiteral("b");
    ProgressLog other;
    other.planId = QStringLiteral("x");
    ViewerRig rig(p, {mine, other, mine});
    QCOMPARE(rig.viewer->_logCount(), 2);
    QStringList texts;
    for (const auto& c : rig.viewer->shownChips()) texts << c.text;
    QCOMPARE(texts, (QStringList{"2 logs", "Task Plan linked", "ui"}));
    // The execution section opens the task monitor of the linked run.
    QCOMPARE(rig.viewer->executionSection()->box(), plans::ExecutionBox::inProgress);
    rig.viewer->executionSection()->press();
    QCOMPARE(rig.calls.log, QStringList{"tasks tp9"});
  }

  void markdownIsRendered() {
    auto p = planViewerPlan("a", "draft");
    p.description = QStringLiteral("See [the doc](https://example.com) and <b>raw</b>.");
    p.objectives = {QStringLiteral("First"), QStringLiteral("none")};
    ViewerRig rig(p);
    const QString md = rig.viewer->markdownView()->markdown();
    QVERIFY(md.startsWith(QStringLiteral("## Plan a")));
    QVERIFY(md.contains(QStringLiteral("1. First")));
    QVERIFY(!md.contains(QStringLiteral("none")));
    // Raw HTML stays text.
    QStringList shown;
    for (auto* label : rig.viewer->markdownView()->findChildren<md::PaintedText*>()) shown << label->text();
    QVERIFY(shown.join('\n').contains(QStringLiteral("&lt;b&gt;raw&lt;/b&gt;")));
    // A link's target is copied; nothing opens.
    for (auto* label : rig.viewer->markdownView()->findChildren<md::PaintedText*>()) {
      if (!label->text().contains(QStringLiteral("the doc"))) continue;
      emit label->linkActivated(QStringLiteral("https://example.com"));
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com"));
  }

  void reviewInTheViewer_data() {
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("newStatus");
    QTest::newRow("approve") << true << "draft";
    QTest::newRow("reject") << false << "ceo_rejected";
  }
  void reviewInTheViewer() {
    QFETCH(bool, approve);
    QFETCH(QString, newStatus);
    TabRig rig;
    rig.feed({planViewerPlan("a", "ai-proposed")});
    rig.open("a");
    auto* viewer = rig.tab->viewer();
    QVERIFY(viewer);
    auto* row = viewer->approveRow();
    (approve ? row->approveButton() : row->rejectButton())->click();
    const QString title = approve ? QStringLiteral("Approve Plan?") : QStringLiteral("Reject Proposal?");
    auto* dialog = test::waitForChoice(title);
    QVERIFY(dialog);
    QVERIFY(test::press(dialog, approve ? QStringLiteral("Approve") : QStringLiteral("Reject")));
    QTRY_COMPARE(rig.calls, QStringList{(approve ? "approve a" : "reject a")});
    // The refresh brings the plan in its new status; the viewer stays on it.
    rig.feed({planViewerPlan("a", newStatus)});
    QCOMPARE(rig.tab->viewer(), viewer);
    QVERIFY(!viewer->approveRow()->isVisibleTo(viewer));
    QVERIFY(viewer->editButton()->isVisibleTo(viewer));
    QVERIFY(!viewer->approveRow()->isBusy());
  }

  void reviewFailureShowsAndComesBack() {
    ViewerRig rig(planViewerPlan("a", "ai-proposed"));
    rig.calls.outcome = PlanViewerOutcome::apiError;
    rig.viewer->approveRow()->approveButton()->click();
    auto* dialog = test::waitForChoice(QStringLiteral("Approve Plan?"));
    QVERIFY(dialog);
    QVERIFY(test::press(dialog, QStringLiteral("Approve")));
    QTRY_COMPARE(rig.snack(), QStringLiteral("Boom"));
    QVERIFY(!rig.viewer->approveRow()->isBusy());
    // Dismissing the question answers no.
    rig.viewer->approveRow()->rejectButton()->click();
    auto* second = test::waitForChoice(QStringLiteral("Reject Proposal?"));
    QVERIFY(second);
    second->reject();
    QTest::qWait(10);
    QCOMPARE(rig.calls.log, QStringList{"approve a"});
  }

  void deleteReturnsAtOnce_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("snack");
    QTest::newRow("deleted") << false << "";
    QTest::newRow("refused") << true << "Plan is locked";
  }
  void deleteReturnsAtOnce() {
    QFETCH(bool, fails);
    QFETCH(QString, snack);
    TabRig rig;
    rig.deleteFails = fails;
    rig.feed({planViewerPlan("a", "draft")});
    rig.open("a");
    rig.tab->viewer()->deleteButton()->click();
    auto* dialog = test::waitForChoice(QStringLiteral("Delete Plan?"));
    QVERIFY(dialog);
    QVERIFY(test::labelTexts(dialog).contains(QStringLiteral("Delete \"Plan a\"? This cannot be undone.")));
    QVERIFY(test::press(dialog, QStringLiteral("Delete")));
    QTRY_COMPARE(rig.calls, QStringList{"delete a"});
    QCOMPARE(rig.tab->selected(), std::nullopt);
    QTRY_COMPARE(SnackBarHost::of(rig.tab)->currentText(), snack);
  }

  void escapeLeavesEditThenViewer() {
    TabRig rig;
    rig.feed({planViewerPlan("a", "draft")});
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.open("a");
    auto* viewer = rig.tab->viewer();
    QVERIFY(viewer->hasFocus());
    viewer->editButton()->click();
    QVERIFY(viewer->isEditing());
    QVERIFY(viewer->editForm());
    QTRY_VERIFY(viewer->editForm()->titleField()->hasFocus());
    QVERIFY(!viewer->footer()->isVisibleTo(viewer));
    QTest::keyClick(viewer->editForm()->titleField(), Qt::Key_Escape);
    QVERIFY(!viewer->isEditing());
    QVERIFY(viewer->footer()->isVisibleTo(viewer));
    QTest::keyClick(viewer, Qt::Key_Escape);
    QCOMPARE(rig.tab->selected(), std::nullopt);
  }

  void savedFormLeavesEditMode() {
    ViewerRig rig(planViewerPlan("a", "draft"));
    rig.viewer->editButton()->click();
    auto* form = rig.viewer->editForm();
    QVERIFY(form);
    form->titleField()->setText(QStringLiteral("Renamed"));
    form->saveButton()->click();
    QTRY_VERIFY(!rig.viewer->isEditing());
    QCOMPARE(rig.calls.updates.first().title, std::optional<QString>("Renamed"));
  }

  // Renders a full plan and its edit form in both palettes for people to look at (build/
  // plan-viewer/*.png). The palette changes while the plan is open: every block of the
  // rebuilt text still gets the height its width asks for.
  void renders() {
    AppTheme::apply(AppTheme::light());
    auto p = planViewerPlan("a", "draft");
    p.title = QStringLiteral("Checkout flow");
    p.priority = QStringLiteral("HIGH");
    p.description = QStringLiteral("Take payment in **one** step with the saved card.");
    p.objectives = {"Add the cart page", "none", "Wire the payment form to `/api/pay`"};
    p.files = {"src/cart.ts", "src/pay.ts"};
    p.definitionOfDone = QStringLiteral("A test order goes through end to end.");
    p.acceptanceCriteria = {"Totals match the basket"};
    p.dependsOn = {"[\"Sign-in\"]"};
    p.tags = {"shop", "payments"};
    p.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    ViewerRig rig(p);
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QTest::qWait(20);
      QCOMPARE(rig.viewer->markdownView()->blocks().size(), size_t(12));
      for (auto* label : rig.viewer->markdownView()->findChildren<QLabel*>())
        QCOMPARE(label->height(), label->heightForWidth(label->width()));
      for (auto* text : rig.viewer->markdownView()->findChildren<md::PaintedText*>())
        QCOMPARE(text->height(), text->heightForWidth(text->width()));
      const QString palette = dark ? QStringLiteral("dark") : QStringLiteral("light");
      QVERIFY(test::saveRender(rig.viewer, QStringLiteral("plan-viewer"), "viewer-" + palette));
      rig.viewer->editButton()->click();
      QTest::qWait(20);
      QVERIFY(test::saveRender(rig.viewer, QStringLiteral("plan-viewer"), "edit-" + palette));
      QTest::keyClick(rig.viewer->editForm(), Qt::Key_Escape);
      rig.viewer->statusButton()->click();
      auto* dialog = waitForPlanViewerDialog<_UpdateStatusDialog>();
      QVERIFY(dialog);
      dialog->select(QStringLiteral("active"));
      QTest::qWait(20);
      QVERIFY(test::saveRender(dialog, QStringLiteral("plan-viewer"), "status-" + palette));
      QVERIFY(test::press(dialog, QStringLiteral("Cancel")));
      QTest::qWait(10);
    }
    AppTheme::apply(AppTheme::light());
  }

  void everyControlIsNamedAndShowsFocus_data() {
    QTest::addColumn<QString>("status");
    QTest::newRow("draft") << "draft";
    QTest::newRow("proposal") << "ai-proposed";
  }
  void everyControlIsNamedAndShowsFocus() {
    QFETCH(QString, status);
    ViewerRig rig(planViewerPlan("a", status));
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const auto findings = test::auditKeyboard(rig.viewer);
    QVERIFY2(findings.isEmpty(), qPrintable(test::report(findings)));
  }
};

// ---- The edit form ------------------------------------------------------------------------

namespace {

struct FormRig {
  Calls calls;
  QWidget window;
  _PlanEditForm* form = nullptr;
  int cancels = 0;
  int saves = 0;

  explicit FormRig(const ProjectPlan& p) {
    new SnackBarHost(&window);
    window.resize(700, 560);
    _PlanEditForm::Hooks hooks;
    hooks.update = calls.actions().updatePlan;
    hooks.onCancel = [this] { ++cancels; };
    hooks.onSaved = [this] { ++saves; };
    form = new _PlanEditForm(p, QStringLiteral("p1"), std::move(hooks), &window);
    form->resize(700, 560);
    window.show();
  }
  [[nodiscard]] QString snack() const { return SnackBarHost::of(form)->currentText(); }
  [[nodiscard]] bool editable() const {
    return form->titleField()->isEnabled() && form->descriptionField()->isEnabled() &&
           form->objectivesField()->isEnabled() && form->statusList()->isEnabled();
  }
};

}  // namespace

class TestPlanEditForm : public QObject {
  Q_OBJECT
 private slots:
  void opensWithThePlan() {
    auto p = planViewerPlan("a", "ceo_approved");
    FormRig rig(p);
    QCOMPARE(rig.form->titleField()->text(), QStringLiteral("Plan a"));
    QCOMPARE(rig.form->descriptionField()->toPlainText(), QString());
    QCOMPARE(rig.form->objectivesField()->toPlainText(), QString());
    // A status the user cannot set: no entry chosen, and it is sent back as it was.
    QCOMPARE(rig.form->statusList()->currentIndex(), -1);
    QCOMPARE(rig.form->statusList()->count(), 4);
    rig.form->_submit();
    QTRY_COMPARE(rig.calls.updates.size(), 1);
    QCOMPARE(rig.calls.updates.first().status, QStringLiteral("ceo_approved"));
    QTRY_COMPARE(rig.saves, 1);
  }

  void sends_data() {
    QTest::addColumn<std::optional<QString>>("description");
    QTest::addColumn<QString>("descriptionField");
    QTest::addColumn<QString>("objectivesField");
    QTest::addColumn<std::optional<QString>>("sentDescription");
    QTest::addColumn<QStringList>("sentObjectives");
    QTest::newRow("three lines, blank middle") << std::optional<QString>() << ""
                                               << "one\n\ntwo" << std::optional<QString>() << QStringList{"one", "two"};
    QTest::newRow("emptied objectives") << std::optional<QString>() << ""
                                        << "" << std::optional<QString>() << QStringList{};
    QTest::newRow("emptied description is cleared") << std::optional<QString>("Old") << "   "
                                                    << "x" << std::optional<QString>("") << QStringList{"x"};
  }
  void sends() {
    QFETCH(std::optional<QString>, description);
    QFETCH(QString, descriptionField);
    QFETCH(QString, objectivesField);
    QFETCH(std::optional<QString>, sentDescription);
    QFETCH(QStringList, sentObjectives);
    auto p = planViewerPlan("a", "draft");
    p.description = description;
    p.objectives = {QStringLiteral("old")};
    FormRig rig(p);
    rig.form->descriptionField()->setPlainText(descriptionField);
    rig.form->objectivesField()->setPlainText(objectivesField);
    rig.form->statusList()->setCurrentIndex(2);
    emit rig.form->statusList()->activated(2);
    rig.form->saveButton()->click();
    QTRY_COMPARE(rig.calls.updates.size(), 1);
    const auto& sent = rig.calls.updates.first();
    QCOMPARE(sent.title, std::optional<QString>("Plan a"));
    QCOMPARE(sent.description, sentDescription);
    QCOMPARE(sent.objectives, std::optional<QStringList>(sentObjectives));
    QCOMPARE(sent.status, QStringLiteral("completed"));
  }

  void blankTitleSendsNothing() {
    FormRig rig(planViewerPlan("a", "draft"));
    rig.form->titleField()->setText(QStringLiteral("   "));
    rig.form->saveButton()->click();
    QTest::qWait(10);
    QVERIFY(rig.calls.updates.isEmpty());
    QVERIFY(rig.form->saveButton()->isEnabled());
    QCOMPARE(rig.snack(), QString());
  }

  void failures_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("snack");
    QTest::newRow("locked by a run") << int(PlanViewerOutcome::locked) << true << "";
    QTest::newRow("other refusal") << int(PlanViewerOutcome::apiError) << false << "Boom";
    QTest::newRow("not a service error") << int(PlanViewerOutcome::otherError) << false << "";
  }
  void failures() {
    QFETCH(int, outcome);
    QFETCH(bool, locked);
    QFETCH(QString, snack);
    FormRig rig(planViewerPlan("a", "draft"));
    rig.calls.gated = true;
    rig.calls.outcome = PlanViewerOutcome(outcome);
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.form->saveButton()->setFocus();
    QTest::keyClick(rig.form->saveButton(), Qt::Key_Space);
    // Saving: the button shows a spinner instead of its label and takes no press; the
    // keyboard stays in the form.
    QVERIFY(rig.form->cancelButton()->hasFocus());
    QVERIFY(rig.form->isSaving());
    QVERIFY(!rig.form->saveButton()->isEnabled());
    QCOMPARE(rig.form->saveButton()->text(), QString());
    rig.calls.gate.open();
    QTRY_VERIFY(!rig.form->isSaving());
    QCOMPARE(rig.saves, 0);
    QCOMPARE(rig.snack(), snack);
    QCOMPARE(rig.form->lockedMessage().has_value(), locked);
    QCOMPARE(rig.editable(), !locked);
    QCOMPARE(rig.form->saveButton()->isEnabled(), !locked);
    QCOMPARE(rig.form->saveButton()->text(), QStringLiteral("Save"));
    if (locked) {
      QVERIFY(rig.form->banner() && rig.form->banner()->isVisibleTo(rig.form));
      QCOMPARE(rig.form->banner()->message(), QStringLiteral("A run is using this plan."));
      rig.form->_submit();  // read-only: nothing more is sent
      QTest::qWait(10);
      QCOMPARE(rig.calls.updates.size(), 1);
    } else {
      QVERIFY(!rig.form->banner());
    }
  }

  void escapeCancels() {
    FormRig rig(planViewerPlan("a", "draft"));
    QTest::keyClick(rig.form->objectivesField(), Qt::Key_Escape);
    QCOMPARE(rig.cancels, 1);
    rig.form->cancelButton()->click();
    QCOMPARE(rig.cancels, 2);
    QVERIFY(rig.calls.updates.isEmpty());
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  // The app's look: buttons draw their focus through the theme's style sheet.
  KeyboardAccess::install(app);
  AppTheme::apply(AppTheme::light());
  int status = 0;
  {
    TestPlanViewer viewer;
    status |= QTest::qExec(&viewer, argc, argv);
  }
  {
    TestPlanEditForm form;
    status |= QTest::qExec(&form, argc, argv);
  }
  return status;
}

#include "test_plan_viewer.moc"
