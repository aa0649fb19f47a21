// The gates of the canvas panel: the bar at its bottom edge, the unattended toggle in
// its header and the dialogs they open (reject, ask, decisions, issues).
#include "autopilot/ui/autopilot_canvas_panel.h"
#include "autopilot/ui/canvas_action_bar.h"
#include "autopilot/ui/canvas_gate_dialogs.h"

#include "shared/ui/switch_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

namespace hv {

namespace {

/// Calls back whenever the watched widget is resized.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QWidget* watched, std::function<void()> onResize) : QObject(watched), onResize_(std::move(onResize)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && onResize_) onResize_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onResize_;
};

}  // namespace

void AutopilotCanvasPanel::buildGates() {
  // The content's height follows the bar's: the live pill and an open inset are placed
  // again whenever it changes.
  new ResizeWatcher(contentArea_, [this] { placeOverlays(); });
  actionBar_ = new CanvasActionBar(isDark_, bottomSlot_);
  actionBar_->setTabAnchor(tabButton(CanvasTab::define));
  bottomSlot_->layout()->addWidget(actionBar_);
  connect(actionBar_, &CanvasActionBar::actionRequested, this, &AutopilotCanvasPanel::onGateAction);
  connect(actionBar_, &CanvasActionBar::minimiseToggled, this, [this] {
    barMinimised_ = !barMinimised_;
    render();
  });
  unattended_ = new UnattendedToggle(isDark_, toggleSlot_);
  toggleSlot_->layout()->addWidget(unattended_);
  connect(unattended_, &UnattendedToggle::decisionsRequested, this, &AutopilotCanvasPanel::openDecisions);
  connect(unattended_, &UnattendedToggle::switched, this, [this](bool on) {
    if (!cubit_) return;
    // The switch goes back to the run's value when the service refuses.
    QCoro::connect(cubit_->setUnattended(on), this, [this] { render(); });
  });
}

void AutopilotCanvasPanel::renderBottom(const AutopilotCanvasState& s) {
  unattended_->setRun(s.run);
  // Tab reads the header's toggle, the tabs and then the gate, whatever rows of the
  // stream were made in between (new widgets join the end of the window's chain).
  QWidget* previous = unattended_->label();
  for (QWidget* next : std::initializer_list<QWidget*>{unattended_->toggle(), tabButton(CanvasTab::timeline),
                                                       tabButton(CanvasTab::board), tabButton(CanvasTab::product),
                                                       tabButton(CanvasTab::runTime), tabButton(CanvasTab::define)}) {
    if (previous->nextInFocusChain() != next) QWidget::setTabOrder(previous, next);
    previous = next;
  }
  actionBar_->setRun(s.run, s.milestones, barMinimised_);
  bottomSlot_->setVisible(actionBar_->kind() != CanvasBar::none);
}

void AutopilotCanvasPanel::onGateAction(const GateButton& button) {
  if (!cubit_) return;
  AutopilotCanvasCubit* cubit = cubit_.get();
  switch (button.action) {
    case GateAction::freezeSpine: {
      // As the freeze of the milestone board: a refusal opens the issues dialog.
      auto freeze = [](QCoro::Task<void> task, QPointer<AutopilotCanvasPanel> panel,
                       QPointer<AutopilotCanvasCubit> cubit) -> QCoro::Task<void> {
        co_await std::move(task);
        if (!panel || !cubit || cubit != panel->cubit_.get()) co_return;
        if (const auto& error = cubit->lastActionError(); error && panel->deps_.showIssues)
          panel->deps_.showIssues(*error, panel);
      };
      actionBar_->track(button.action, freeze(cubit->freezeSpine(true), this, cubit));
      return;
    }
    case GateAction::reviewMilestones:
    case GateAction::seeCriteria:
      focusStage();
      return;
    case GateAction::reject:
      openReject();
      return;
    case GateAction::askForMore:
      openAsk();
      return;
    case GateAction::approve:
      actionBar_->track(button.action, cubit->approve());
      return;
    case GateAction::approveEnvSetup:
      actionBar_->track(button.action, cubit->approveEnvSetup());
      return;
    case GateAction::retry:
      actionBar_->track(button.action, cubit->retry());
      return;
    case GateAction::acceptMilestone:
      actionBar_->track(button.action, cubit->acceptCurrentMilestone());
      return;
    case GateAction::redoPlan:
      actionBar_->track(button.action, cubit->regeneratePlan(button.planId));
      return;
  }
}

void AutopilotCanvasPanel::openReject() {
  auto* dialog = new GateNoteDialog(rejectDialogForm(), isDark_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<AutopilotCanvasCubit> cubit(cubit_.get());
  connect(dialog, &GateNoteDialog::submitted, this, [this, cubit](const QString& notes) {
    if (!cubit || cubit != cubit_.get()) return;
    actionBar_->track(GateAction::reject, cubit->reject(notes));
  });
  dialog->open();
}

void AutopilotCanvasPanel::openAsk() {
  auto* dialog = new GateNoteDialog(askDialogForm(), isDark_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<AutopilotCanvasCubit> cubit(cubit_.get());
  connect(dialog, &GateNoteDialog::submitted, this, [this, cubit](const QString& text) {
    if (!cubit || cubit != cubit_.get()) return;
    actionBar_->track(GateAction::askForMore, cubit->openAsk(text));
  });
  dialog->open();
}

void AutopilotCanvasPanel::openDecisions() {
  if (!cubit_) return;
  auto* dialog = new DecisionsDialog(cubit_->state().projectId, deps_.decisions, isDark_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void AutopilotCanvasPanel::showIssues(const AutopilotActionException& error) {
  auto* dialog = new IssuesDialog(error, isDark_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace hv
