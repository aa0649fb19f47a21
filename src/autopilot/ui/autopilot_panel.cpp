#include "autopilot/ui/autopilot_panel.h"

#include "autopilot/ui/ceo_loop_actions.h"
#include "autopilot/ui/ceo_loop_views.h"
#include "projects/project_cubit.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

const ProjectDetailLoaded* panelDetailOf(ProjectCubit* projects, const QString& projectId) {
  if (!projects) return nullptr;
  const auto* loaded = std::get_if<ProjectDetailLoaded>(&projects->state());
  // Another project's detail says nothing about this project's loop.
  if (!loaded || loaded->project.projectId != projectId) return nullptr;
  return loaded;
}

/// The first control inside `root` that Tab can reach, in the order the views build them
/// (their reading order).
QWidget* panelFirstFocusable(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root)) return w;
  }
  return nullptr;
}

}  // namespace

AutopilotPanel::AutopilotPanel(Project project, QList<ProgressLog> logs, bool isDark, ProjectCubit* projects,
                               QWidget* parent, AutopilotPanelOptions options)
    : QWidget(parent),
      project_(std::move(project)),
      logs_(std::move(logs)),
      isDark_(isDark),
      projects_(projects),
      options_(options),
      clock_(options.clock ? options.clock : &Clock::system()),
      actions_(new CeoLoopActions(project_.projectId, projects, this)) {
  setObjectName(QStringLiteral("AutopilotPanel"));
  setAccessibleName(tr("Autopilot"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  spinner_ = new QWidget(this);
  auto* spinnerColumn = new QVBoxLayout(spinner_);
  spinnerColumn->addStretch(1);
  spinnerColumn->addWidget(new ProgressRing(spinner_, 28), 0, Qt::AlignCenter);
  spinnerColumn->addStretch(1);
  column_->addWidget(spinner_, 1);

  connect(actions_, &CeoLoopActions::message, this, &AutopilotPanel::showMessage);
  connect(actions_, &CeoLoopActions::notReady, this, [this](const QStringList& issues) {
    _showNotReadyDialog(this, issues);
    emit notReadyShown(issues);
  });
  if (projects_) connect(projects_, &CubitBase::changed, this, &AutopilotPanel::render);
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (holdsFocus(now)) return;
    if (now) {
      focusParked_ = false;  // the user went elsewhere
      return;
    }
    if (!holdsFocus(old) || old->isEnabled()) return;
    // A button that waits for its request greyed out under the keyboard. The focus stays
    // with the panel (not lost to the window) and goes to the view that shows the answer.
    focusParked_ = true;
    QTimer::singleShot(0, this, [this] {
      if (focusParked_ && !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
    });
  });
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    if (AppTheme::current().isDark == isDark_) return;
    isDark_ = AppTheme::current().isDark;
    // The views take their colours when built: build them again.
    delete banner_;
    banner_ = nullptr;
    delete view_;
    view_ = nullptr;
    shown_.reset();
    render();
  });

  // The timer starts before the first build: while the detail loads it runs at the idle
  // interval and its ticks refresh nothing until a detail is loaded.
  const auto* loaded = panelDetailOf(projects_, project_.projectId);
  syncTimer(loaded ? loaded->autopilotStatus : std::nullopt);
  render();
}

AutopilotPanel::~AutopilotPanel() {
  // Deleting the children moves the focus; by then this is no longer a panel.
  disconnect(focusWatch_);
}

void AutopilotPanel::render() {
  const auto* loaded = panelDetailOf(projects_, project_.projectId);
  if (!loaded) {
    // The timer keeps its interval: a project that went away comes back through the
    // container, and ticks meanwhile refresh nothing.
    delete banner_;
    banner_ = nullptr;
    delete view_;
    view_ = nullptr;
    shown_.reset();
    spinner_->show();
    return;
  }
  spinner_->hide();
  // A keyboard user stays in the panel when a refresh takes away the control they were on.
  const bool hadFocus = holdsFocus(QApplication::focusWidget()) || focusParked_;
  project_ = loaded->project;
  logs_ = loaded->logs;
  const std::optional<AutopilotState>& autopilot = loaded->autopilotStatus;
  const CeoLoopView kind = ceoLoopViewFor(autopilot);
  const AutopilotState shownState = autopilot.value_or(AutopilotState{});

  if (kind == CeoLoopView::awaitingApproval) {
    if (!banner_) {
      banner_ = new CeoApprovalBanner(project_.projectId, shownState, isDark_, actions_, this);
      column_->insertWidget(1, banner_);
      banner_->show();
    } else {
      banner_->setAutopilot(shownState);
    }
  } else if (banner_) {
    delete banner_;
    banner_ = nullptr;
  }

  if (!view_ || shown_ != kind || !view_->update(shownState, logs_)) {
    delete view_;
    const CeoViewArgs args{.projectId = project_.projectId,
                           .autopilot = shownState,
                           .logs = logs_,
                           .isDark = isDark_,
                           .actions = actions_};
    switch (kind) {
      case CeoLoopView::idle:
        view_ = new _IdleView(args, this);
        break;
      case CeoLoopView::running:
        view_ = new _RunningView(args, this);
        break;
      case CeoLoopView::awaitingApproval:
        view_ = new _AwaitingApprovalView(args, this);
        break;
      case CeoLoopView::completed:
        view_ = new _CompletedView(args, this);
        break;
      case CeoLoopView::failed:
        view_ = new _FailedView(args, this);
        break;
      case CeoLoopView::blocked:
        view_ = new _BlockedView(args, this);
        break;
    }
    shown_ = kind;
    column_->addWidget(view_, 1);
    view_->show();
  }
  QWidget* focused = QApplication::focusWidget();
  if (hadFocus && (!focused || focused == this || !isAncestorOf(focused))) {
    QWidget* first = banner_ ? panelFirstFocusable(banner_) : nullptr;
    if (!first && view_) first = panelFirstFocusable(view_);
    if (first) {
      first->setFocus(Qt::OtherFocusReason);
      focusParked_ = false;
    }
  }
  syncTimer(autopilot);
}

bool AutopilotPanel::holdsFocus(const QWidget* widget) const {
  return widget && (widget == this || isAncestorOf(widget));
}

void AutopilotPanel::syncTimer(const std::optional<AutopilotState>& autopilot) {
  const std::optional<qint64> wanted = ceoRefreshIntervalMs(autopilot, options_.hostPollsActiveLoop);
  if (wanted == interval_ && (timer_.isActive() || !wanted)) return;  // the timer keeps its phase
  timer_.cancel();
  interval_ = wanted;
  if (!wanted) return;
  QPointer<ProjectCubit> projects = projects_;
  timer_ = clock_->every(*wanted, this, [this, projects] {
    if (!projects) return;
    [[maybe_unused]] auto t = projects->refreshDetailSilent(project_.projectId);
  });
}

void AutopilotPanel::showMessage(const QString& text, bool failure) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host && window()) host = new SnackBarHost(window());
  if (failure) {
    host->showMessage(text, SnackBarHost::kDefaultDurationMs, AppTheme::danger(isDark_));
  } else {
    host->showMessage(text);
  }
  emit messageShown(text);
}

}  // namespace hv
