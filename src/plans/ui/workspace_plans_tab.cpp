#include "plans/ui/workspace_plans_tab.h"

#include "api/api_exception.h"
#include "autopilot/ui/ceo_loop_start_banner.h"
#include "core/error_text.h"
#include "core/log.h"
#include "plans/plans_board.h"
#include "plans/ui/plan_board_view.h"
#include "plans/ui/plan_card_layout.h"
#include "plans/ui/plan_viewer_pane.h"
#include "projects/project_cubit.h"
#include "projects/ui/pulsing_dot.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kWorkspacePlansTabTag = "WorkspacePlansTab";
/// How long the "sent" note stays.
constexpr int kSentSnackMs = 3000;

/// A hairline under the banners.
class Hairline : public QWidget {
 public:
  using QWidget::QWidget;
  [[nodiscard]] QSize sizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::border(AppTheme::isDark(this)));
  }
};

/// The filter strip's background: the palette's background colour.
class StripBackground : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::isDark(this) ? AppTheme::darkBg() : AppTheme::lightBg());
  }
};

QCoro::Task<bool> askDelete(QWidget* over, QString title) {
  ChoiceDialogSpec spec;
  spec.title = QObject::tr("Delete Plan?");
  spec.blocks = {DialogBlock{DialogBlock::Kind::Body, QStringLiteral("Delete \"%1\"?").arg(title)}};
  spec.choices = {DialogChoice{QObject::tr("Cancel"), false, CardDialog::ActionKind::Text},
                  DialogChoice{QObject::tr("Delete"), true, CardDialog::ActionKind::Danger}};
  const std::optional<bool> answer = co_await askChoice(over, std::move(spec));
  co_return answer.value_or(false);
}

}  // namespace

// ---- _ExecutionBanner -----------------------------------------------------------------------

_ExecutionBanner::_ExecutionBanner(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  dot_ = new _PulsingDot(AppTheme::warning(AppTheme::isDark(this)), this);
  dot_->setGeometry(14, 0, 8, 8);
}

void _ExecutionBanner::setPlan(const ProjectPlan& plan) {
  headline_ = plans::bannerHeadline(plan);
  title_ = plan.title;
  setAccessibleName(headline_);
  setAccessibleDescription(title_);
  updateGeometry();
  update();
}

QSize _ExecutionBanner::sizeHint() const {
  const QFontMetrics fm(font());
  return {200, 2 * fm.lineSpacing() + 18};
}

void _ExecutionBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor warn = AppTheme::warningOf(this);
  QColor tint = warn;
  tint.setAlphaF(underMouse() ? 0.18 : 0.11);
  p.fillRect(rect(), tint);
  dot_->move(14, height() / 2 - 4);
  const QFontMetrics fm(font());
  QFont bold = font();
  bold.setWeight(QFont::DemiBold);
  const int line = fm.lineSpacing();
  const QRect text(32, (height() - 2 * line) / 2, width() - 32 - 36, line);
  p.setFont(bold);
  p.setPen(warn);
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(bold).elidedText(headline_, Qt::ElideRight, text.width()));
  p.setFont(font());
  p.setPen(dark ? warn.lighter(115) : warn);
  p.drawText(text.translated(0, line), Qt::AlignLeft | Qt::AlignVCenter,
             fm.elidedText(title_, Qt::ElideRight, text.width()));
  paintBoardMark(p, BoardMark::chevronRight, QRectF(width() - 28, height() / 2.0 - 8, 16, 16), warn);
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(AppTheme::primary(dark), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

// ---- _WorkspacePlansTab ---------------------------------------------------------------------

_WorkspacePlansTab::_WorkspacePlansTab(PlansTabActions actions, Observable<int>* addTrigger, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setAccessibleName(tr("Plans"));
  if (!actions_.confirmDelete) actions_.confirmDelete = askDelete;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  listPage_ = new QWidget(pages_);
  auto* col = new QVBoxLayout(listPage_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // The CEO loop's start banner stands first (for projects other than the home one).
  startBannerSlot_ = new QVBoxLayout;
  startBannerSlot_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(startBannerSlot_);

  strip_ = new QScrollArea(listPage_);
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setWidgetResizable(true);
  strip_->setFixedHeight(40);
  strip_->setFocusPolicy(Qt::NoFocus);
  auto* stripInner = new StripBackground(strip_);
  chipRow_ = new QHBoxLayout(stripInner);
  chipRow_->setContentsMargins(12, 6, 12, 6);
  chipRow_->setSpacing(6);
  chipRow_->addStretch(1);
  strip_->setWidget(stripInner);
  col->addWidget(strip_);

  banner_ = new _ExecutionBanner(listPage_);
  connect(banner_, &QAbstractButton::clicked, this, [this] {
    const auto plan = plans::bannerPlan(inputs_.plans);
    if (plan && actions_.onNavigateToTasks) actions_.onNavigateToTasks(plan->linkedTaskPlanId.value_or(QString()));
  });
  col->addWidget(banner_);
  divider_ = new Hairline(listPage_);
  divider_->setFixedHeight(1);
  col->addWidget(divider_);

  content_ = new QStackedWidget(listPage_);
  empty_ = new QLabel(tr("No plans yet"), content_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setEnabled(false);
  content_->addWidget(empty_);
  board_ = new PlanBoardView(content_);
  content_->addWidget(board_);
  col->addWidget(content_, 1);
  pages_->addWidget(listPage_);

  connect(board_, &PlanBoardView::openRequested, this, [this](const QString& id) {
    if (const auto plan = planById(id)) {
      selected_ = plan;
      render();
    }
  });
  connect(board_, &PlanBoardView::executeRequested, this, &_WorkspacePlansTab::_execute);
  connect(board_, &PlanBoardView::monitorRequested, this, [this](const QString& id) {
    const auto plan = planById(id);
    if (plan && plan->linkedTaskPlanId && actions_.onNavigateToTasks)
      actions_.onNavigateToTasks(*plan->linkedTaskPlanId);
  });
  connect(board_, &PlanBoardView::approveRequested, this, [this](const QString& id) { approveOrReject(id, true); });
  connect(board_, &PlanBoardView::rejectRequested, this, [this](const QString& id) { approveOrReject(id, false); });
  connect(board_, &PlanBoardView::deleteRequested, this, &_WorkspacePlansTab::confirmAndDelete);

  if (addTrigger) connect(addTrigger, &ObservableBase::changed, this, &_WorkspacePlansTab::_onAddTriggered);
  render();
}

void _WorkspacePlansTab::_onAddTriggered() {
  creating_ = true;
  render();
}

void _WorkspacePlansTab::setInputs(PlansTabInputs inputs) {
  if (hasInputs_ && inputs.projectId != inputs_.projectId) {
    creating_ = false;
    filter_.reset();
    selected_.reset();
  } else if (selected_) {
    // The viewer shows the latest version of its plan, and closes when it is gone.
    std::optional<ProjectPlan> fresh;
    for (const auto& p : inputs.plans)
      if (p.projectPlanId == selected_->projectPlanId) fresh = p;
    selected_ = fresh;
  }
  inputs_ = std::move(inputs);
  hasInputs_ = true;
  render();
}

void _WorkspacePlansTab::setFilter(std::optional<QString> filter) {
  filter_ = std::move(filter);
  render();
}

std::optional<ProjectPlan> _WorkspacePlansTab::planById(const QString& planId) const {
  for (const auto& p : inputs_.plans)
    if (p.projectPlanId == planId) return p;
  return std::nullopt;
}

QString _WorkspacePlansTab::emptyText() const {
  return content_->currentWidget() == empty_ ? empty_->text() : QString();
}

void _WorkspacePlansTab::render() {
  const bool dark = AppTheme::isDark(this);
  // 1. An opened plan: only the viewer.
  if (selected_) {
    openViewer();
    pages_->setCurrentWidget(viewer_);
    return;
  }
  dropViewer();
  // 2. The create form.
  if (creating_) {
    if (!createPanel_) {
      WsAiCreatePanelConfig config;
      config.hint = QStringLiteral("e.g. Migrate auth module to Firebase v2, set up CI pipeline…");
      config.submitLabel = QStringLiteral("Create Plan");
      config.subtitle = QStringLiteral("Describe what you want to plan and AI will set it up for you.");
      config.onSubmit = [this](QString text) { return actions_.createPlan(inputs_.projectId, std::move(text)); };
      QPointer<_WorkspacePlansTab> self(this);
      config.onClose = [self] {
        if (!self) return;
        self->creating_ = false;
        self->render();
      };
      createPanel_ = new WsAiCreatePanel(std::move(config), pages_);
      pages_->addWidget(createPanel_);
    }
    pages_->setCurrentWidget(createPanel_);
    return;
  }
  if (createPanel_) createPanel_->deleteLater();
  createPanel_ = nullptr;
  pages_->setCurrentWidget(listPage_);

  // The start banner: projects other than the home one, while the CEO loop is idle.
  const bool wantStart = !inputs_.projectId.isEmpty() && inputs_.projectId != QLatin1String(kDefaultProjectId) &&
                         (!inputs_.autopilot || inputs_.autopilot->statusEnum() == AutopilotStatus::idle);
  if (!wantStart || startBannerProject_ != inputs_.projectId) {
    delete startBanner_;
    startBanner_ = nullptr;
    startBannerProject_.clear();
  }
  if (wantStart && !startBanner_ && actions_.makeStartBanner) {
    startBanner_ = actions_.makeStartBanner(inputs_.projectId, dark, listPage_);
    if (startBanner_) {
      startBannerSlot_->addWidget(startBanner_);
      startBannerProject_ = inputs_.projectId;
    }
  }

  renderChips();
  const auto active = plans::bannerPlan(inputs_.plans);
  banner_->setVisible(active.has_value());
  if (active) banner_->setPlan(*active);

  const QList<ProjectPlan> filtered = plans::filterPlans(inputs_.plans, filter_);
  if (filtered.isEmpty()) {
    content_->setCurrentWidget(empty_);
    board_->setBlocks({}, {});
  } else {
    board_->setBlocks(plans::boardBlocks(filtered), plans::logCounts(inputs_.logs));
    board_->setSending(sending_);
    board_->setBusy(busy_);
    content_->setCurrentWidget(board_);
  }
}

void _WorkspacePlansTab::renderChips() {
  const auto chips = plans::filterChips(inputs_.plans, filter_);
  strip_->setVisible(!chips.isEmpty());
  // Chips are few (one per status): reuse the widgets, add or drop only the difference.
  while (chips_.size() > chips.size()) delete chips_.takeLast();
  for (int i = 0; i < chips.size(); ++i) {
    const plans::FilterChip chip = chips[i];
    WsFilterChipConfig config{chip.label, chip.selected, [this, chip] { setFilter(plans::tapChip(chip, filter_)); }};
    if (i < chips_.size()) {
      chips_[i]->setConfig(std::move(config));
    } else {
      auto* w = new WsFilterChipWidget(std::move(config), strip_->widget());
      chipRow_->insertWidget(i, w);
      chips_ << w;
    }
    chips_[i]->setAccessibleName(tr("Filter: %1").arg(chip.label));
  }
}

void _WorkspacePlansTab::openViewer() {
  if (viewer_ && viewer_->plan().projectPlanId == selected_->projectPlanId) {
    viewer_->setPlan(*selected_, inputs_.logs);
    return;
  }
  dropViewer();
  PlanViewerActions a;
  a.approvePlan = actions_.approvePlan;
  a.rejectPlan = actions_.rejectPlan;
  a.updatePlan = actions_.updatePlan;
  a.regeneratePlan = actions_.regeneratePlan;
  a.startDelete = [this](QString planId) { startDelete(planId); };
  a.execute = [this](QString planId) { _execute(planId); };
  a.onNavigateToTasks = actions_.onNavigateToTasks;
  QPointer<_WorkspacePlansTab> self(this);
  viewer_ = new _PlanViewerPane(
      *selected_, inputs_.projectId, inputs_.logs, std::move(a),
      [self] {
        if (self) self->closeViewer();
      },
      pages_);
  pages_->addWidget(viewer_);
  syncSending();
  pages_->setCurrentWidget(viewer_);
  // The viewer takes the keyboard as it opens, so Escape reaches it at once.
  viewer_->setFocus(Qt::OtherFocusReason);
}

_PlanViewerPane* _WorkspacePlansTab::viewer() const { return viewer_.data(); }

void _WorkspacePlansTab::dropViewer() {
  if (!viewer_) return;
  // It may be closing from its own handlers: it leaves the tab now and goes once they
  // have returned.
  viewer_->hide();
  pages_->removeWidget(viewer_);
  viewer_->setParent(nullptr);
  viewer_->deleteLater();
  viewer_ = nullptr;
}

void _WorkspacePlansTab::closeViewer() {
  selected_.reset();
  render();
  board_->setFocus(Qt::OtherFocusReason);
}

void _WorkspacePlansTab::syncSending() {
  board_->setSending(sending_);
  if (viewer_) viewer_->setSending(sending_.contains(viewer_->plan().projectPlanId));
}

void _WorkspacePlansTab::startDelete(const QString& planId) {
  if (!actions_.deletePlan) return;
  QPointer<_WorkspacePlansTab> self(this);
  auto run = [](QPointer<_WorkspacePlansTab> self, PlansTabActions actions, QString projectId,
                QString planId) -> QCoro::Task<void> {
    std::optional<QString> failure;
    try {
      co_await actions.deletePlan(projectId, planId);
    } catch (...) {
      failure = failureText(std::current_exception());
    }
    if (failure && self) self->showFailure(QStringLiteral("delete"), *failure);
  };
  [[maybe_unused]] auto t = run(self, actions_, inputs_.projectId, planId);
}

void _WorkspacePlansTab::_execute(const QString& planId) {
  // One send per press: further presses wait until this send has finished.
  if (sending_.contains(planId)) return;
  const auto plan = planById(planId);
  if (!plan) return;
  sending_.insert(planId);
  syncSending();
  QPointer<_WorkspacePlansTab> self(this);
  const auto done = [self, planId] {
    if (!self) return;
    self->sending_.remove(planId);
    self->syncSending();
  };
  try {
    const QString message = plans::executeMessage(*plan);
    if (actions_.switchAgent) actions_.switchAgent(QString::fromLatin1(plans::kCodeAgent));
    if (!actions_.sendMessage) throw std::runtime_error("the chat is not available");
    auto send = actions_.sendMessage(message);
    if (auto* host = SnackBarHost::of(this))
      host->showMessage(tr("Sent to code-agent — check the chat panel for progress."), kSentSnackMs);
    QCoro::connect(std::move(send), this, done);
  } catch (...) {
    const QString error = errorText(std::current_exception());
    hvLog(kWorkspacePlansTabTag) << "execute failed: " << error;
    if (auto* host = SnackBarHost::of(this))
      host->showMessage(tr("Failed to send to code-agent: ") + error, SnackBarHost::kDefaultDurationMs,
                        AppTheme::dangerOf(this));
    done();
  }
}

std::optional<QString> _WorkspacePlansTab::failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
    return errorText(std::current_exception());
  }
}

void _WorkspacePlansTab::showFailure(const QString& what, const QString& message) {
  hvLog(kWorkspacePlansTabTag) << what << " failed: " << message;
  if (auto* host = SnackBarHost::of(this)) host->showMessage(message);
}

void _WorkspacePlansTab::approveOrReject(const QString& planId, bool approve) {
  if (busy_.contains(planId)) return;
  const auto& act = approve ? actions_.approvePlan : actions_.rejectPlan;
  if (!act) return;
  busy_.insert(planId);
  board_->setBusy(busy_);
  QPointer<_WorkspacePlansTab> self(this);
  auto run = [](std::function<QCoro::Task<void>(QString, QString)> act, QString projectId,
                QString planId) -> QCoro::Task<std::optional<QString>> {
    std::optional<QString> failure;
    try {
      co_await act(projectId, planId);
    } catch (...) {
      failure = failureText(std::current_exception());
    }
    co_return failure;
  };
  QCoro::connect(run(act, inputs_.projectId, planId), this, [self, planId, approve](std::optional<QString> failure) {
    if (!self || !failure) return;  // on success the spinner stays until the plan changes
    self->busy_.remove(planId);
    self->board_->setBusy(self->busy_);
    self->showFailure(approve ? QStringLiteral("approve") : QStringLiteral("reject"), *failure);
  });
}

void _WorkspacePlansTab::confirmAndDelete(const QString& planId) {
  const auto plan = planById(planId);
  if (!plan || !actions_.deletePlan) return;
  QPointer<_WorkspacePlansTab> self(this);
  auto run = [](QPointer<_WorkspacePlansTab> self, PlansTabActions actions, QString projectId,
                ProjectPlan plan) -> QCoro::Task<void> {
    const bool yes = co_await actions.confirmDelete(self.data(), plan.title);
    if (!yes || !self) co_return;
    std::optional<QString> failure;
    try {
      co_await actions.deletePlan(projectId, plan.projectPlanId);
    } catch (...) {
      failure = failureText(std::current_exception());
    }
    if (failure && self) self->showFailure(QStringLiteral("delete"), *failure);
  };
  [[maybe_unused]] auto t = run(self, actions_, inputs_.projectId, *plan);
}

// ---- The stack's factory --------------------------------------------------------------------

QWidget* makeWorkspacePlansTab(const WorkspaceSlotContext& c, QWidget* parent) {
  QPointer<ProjectCubit> projects(c.projects);
  PlansTabActions actions;
  // The project container outlives the workspace's tabs.
  actions.createPlan = [projects](QString projectId, QString text) {
    return projects->createPlan(std::move(projectId), std::move(text));
  };
  actions.approvePlan = [projects](QString projectId, QString planId) {
    return projects->approvePlan(std::move(projectId), std::move(planId));
  };
  actions.rejectPlan = [projects](QString projectId, QString planId) {
    return projects->rejectPlan(std::move(projectId), std::move(planId));
  };
  actions.deletePlan = [projects](QString projectId, QString planId) {
    return projects->deletePlan(std::move(projectId), std::move(planId));
  };
  actions.updatePlan = [projects](QString projectId, QString planId, ProjectApi::PlanUpdate update) {
    return projects->updatePlan(std::move(projectId), std::move(planId), std::move(update));
  };
  actions.regeneratePlan = [projects](QString projectId, QString planId, QString note) {
    return projects->regeneratePlan(std::move(projectId), std::move(planId), std::move(note));
  };
  actions.switchAgent = c.switchAgent;
  actions.sendMessage = c.sendMessage;
  actions.onNavigateToTasks = c.onNavigateToTasks;
  actions.makeStartBanner = [projects](QString projectId, bool isDark, QWidget* parent) -> QWidget* {
    return new _CeoLoopStartBanner(std::move(projectId), isDark, projects, parent);
  };
  auto* tab = new _WorkspacePlansTab(std::move(actions), c.addTrigger, parent);
  const auto feed = [tab, projects, id = c.projectId] {
    if (!projects) return;
    const auto* loaded = std::get_if<ProjectDetailLoaded>(&projects->state());
    if (!loaded || loaded->project.projectId != id) return;
    tab->setInputs(PlansTabInputs{id, loaded->plans, loaded->logs, loaded->autopilotStatus});
  };
  feed();
  if (c.projects) QObject::connect(c.projects, &CubitBase::changed, tab, feed);
  return tab;
}

}  // namespace hv
