#include "taskplans/ui/task_plan_monitor.h"

#include "core/log.h"
#include "platform/clock.h"
#include "shared/ui/progress_ring.h"
#include "taskplans/task_plan_cubit.h"
#include "taskplans/task_plan_rules.h"
#include "taskplans/ui/task_list_view.h"
#include "taskplans/ui/task_plan_icons.h"
#include "taskplans/ui/task_plan_pieces.h"
#include "taskplans/ui/task_plan_sections.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kTaskPlanMonitorTag = "TaskPlanMonitor";
constexpr qint64 kTaskPlanPollMs = 5000;

QToolButton* headerButton(TaskPlanIcon icon, const QString& tip, bool isDark, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(QIcon(taskPlanIcon(icon, 18, AppTheme::muted(isDark))));
  b->setIconSize(QSize(18, 18));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

QWidget* centred(QWidget* parent, QWidget* content) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(content, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

}  // namespace

// ---- Header --------------------------------------------------------------------------------

_PlanHeader::_PlanHeader(bool isDark, QWidget* parent)
    : QWidget(parent),
      isDark_(isDark),
      leading_(new QWidget(this)),
      title_(new TaskPlanElidedText(QString(), 2, this)),
      subtitle_(taskPlanLabel(QString(), this, AppTheme::muted(isDark))),
      cancel_(headerButton(TaskPlanIcon::stop, tr("Cancel"), isDark, this)),
      refresh_(headerButton(TaskPlanIcon::refresh, tr("Refresh"), isDark, this)) {
  setObjectName(QStringLiteral("taskPlanHeader"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 8, 10);
  row->setSpacing(10);
  leading_->setFixedSize(22, 22);
  new QHBoxLayout(leading_);
  leading_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(leading_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QFont f = title_->font();
  f.setPointSizeF(f.pointSizeF() + 1.5);
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  title_->setObjectName(QStringLiteral("taskPlanTitle"));
  subtitle_->setObjectName(QStringLiteral("taskPlanStatus"));
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  cancel_->setObjectName(QStringLiteral("taskPlanCancel"));
  refresh_->setObjectName(QStringLiteral("taskPlanRefresh"));
  row->addWidget(cancel_, 0, Qt::AlignVCenter);
  row->addWidget(refresh_, 0, Qt::AlignVCenter);
  connect(cancel_, &QToolButton::clicked, this, &_PlanHeader::cancelRequested);
  connect(refresh_, &QToolButton::clicked, this, &_PlanHeader::refreshRequested);
}

void _PlanHeader::setPlan(const TaskPlan& plan) {
  const bool running = plan.isRunning();
  const TaskStatusLook look = planStatusLook(plan.status);
  const QString key = running ? QStringLiteral("dot") : QString::number(int(look.icon));
  if (key != leadingKey_) {
    leadingKey_ = key;
    while (QLayoutItem* item = leading_->layout()->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    QWidget* mark = running ? static_cast<QWidget*>(new _TaskPulsingDot(leading_))
                            : taskPlanIconLabel(look.icon, 22, QColor::fromRgba(look.color), leading_);
    mark->setObjectName(QStringLiteral("taskPlanStateMark"));
    if (!running) mark->setAccessibleName(plan.status);
    leading_->layout()->addWidget(mark);
  }
  title_->setText(planTitle(plan));
  subtitle_->setText(planSubtitle(plan));
  cancel_->setVisible(running);
}

QString _PlanHeader::titleText() const { return title_->text(); }
QString _PlanHeader::subtitleText() const { return subtitle_->text(); }

// ---- Approval bar --------------------------------------------------------------------------

_ApprovalBar::_ApprovalBar(QWidget* parent)
    : QFrame(parent),
      text_(taskPlanLabel(QString(), this, std::nullopt, 0, QFont::Medium)),
      approveAll_(new QPushButton(tr("Approve all"), this)),
      proceed_(new QPushButton(tr("Proceed"), this)) {
  setObjectName(QStringLiteral("taskPlanApprovalBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 6, 12, 6);
  row->setSpacing(8);
  row->addWidget(taskPlanIconLabel(TaskPlanIcon::review, 18, QColor::fromRgba(task_plan_colors::blue400), this));
  text_->setObjectName(QStringLiteral("taskPlanApprovalText"));
  row->addWidget(text_, 1);
  approveAll_->setProperty("hvRole", QStringLiteral("text"));
  approveAll_->setObjectName(QStringLiteral("taskPlanApproveAll"));
  proceed_->setProperty("hvRole", QStringLiteral("filled"));
  proceed_->setObjectName(QStringLiteral("taskPlanProceed"));
  row->addWidget(approveAll_);
  row->addWidget(proceed_);
  connect(approveAll_, &QPushButton::clicked, this, &_ApprovalBar::approveAllRequested);
  connect(proceed_, &QPushButton::clicked, this, &_ApprovalBar::proceedRequested);
}

void _ApprovalBar::setTasks(const QList<Task>& tasks, bool proceeding) {
  text_->setText(approvalBarText(tasks));
  // A proceed on its way is not sent twice: the chat would get the tasks twice.
  proceed_->setEnabled(approvedTaskCount(tasks) >= 1 && !proceeding);
  proceed_->setText(proceeding ? tr("Proceeding…") : tr("Proceed"));
}

QString _ApprovalBar::text() const { return text_->text(); }

void _ApprovalBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), taskPlanTint(task_plan_colors::blue, 0.06));
}

// ---- Monitor -------------------------------------------------------------------------------

TaskPlanMonitor::TaskPlanMonitor(TaskPlanMonitorArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), clock_(args_.clock ? args_.clock : &Clock::system()) {
  setObjectName(QStringLiteral("taskPlan-") + args_.taskPlanId);
  const bool dark = args_.isDark;
  pages_ = new QStackedLayout(this);

  auto* ring = new ProgressRing(this, 20);
  loadingPage_ = centred(this, ring);
  pages_->addWidget(loadingPage_);

  auto* errorBox = new QWidget(this);
  auto* errorColumn = new QVBoxLayout(errorBox);
  errorText_ = taskPlanLabel(QString(), errorBox, AppTheme::muted(dark), 0);
  errorText_->setProperty("hvText", QStringLiteral("labelSmall"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setObjectName(QStringLiteral("taskPlanLoadError"));
  auto* retry = new QPushButton(tr("Retry"), errorBox);
  retry->setObjectName(QStringLiteral("taskPlanRetryLoad"));
  retry->setProperty("hvRole", QStringLiteral("text"));
  errorColumn->addWidget(errorText_);
  errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
  errorPage_ = centred(this, errorBox);
  pages_->addWidget(errorPage_);

  emptyPage_ = new QWidget(this);
  pages_->addWidget(emptyPage_);

  planPage_ = new QWidget(this);
  planColumn_ = new QVBoxLayout(planPage_);
  planColumn_->setContentsMargins(0, 0, 0, 0);
  planColumn_->setSpacing(0);
  header_ = new _PlanHeader(dark, planPage_);
  planColumn_->addWidget(header_);
  auto* divider = new QFrame(planPage_);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette dp = divider->palette();
  dp.setColor(QPalette::Window, AppTheme::border(dark));
  divider->setPalette(dp);
  planColumn_->addWidget(divider);

  // The container's failures show here, over the plan, with a way to try again.
  errorStrip_ = new QFrame(planPage_);
  errorStrip_->setObjectName(QStringLiteral("taskPlanErrorStrip"));
  errorStrip_->setAutoFillBackground(true);
  QPalette sp = errorStrip_->palette();
  sp.setColor(QPalette::Window, taskPlanTint(task_plan_colors::red, 0.10));
  errorStrip_->setPalette(sp);
  auto* stripRow = new QHBoxLayout(errorStrip_);
  stripRow->setContentsMargins(14, 4, 12, 4);
  stripRow->addWidget(taskPlanIconLabel(TaskPlanIcon::error, 16, AppTheme::danger(dark), errorStrip_));
  errorStripText_ = taskPlanLabel(QString(), errorStrip_, AppTheme::danger(dark));
  errorStripText_->setObjectName(QStringLiteral("taskPlanErrorText"));
  stripRow->addWidget(errorStripText_, 1);
  auto* stripRetry = new QPushButton(tr("Retry"), errorStrip_);
  stripRetry->setObjectName(QStringLiteral("taskPlanRetry"));
  stripRetry->setProperty("hvRole", QStringLiteral("text"));
  stripRow->addWidget(stripRetry);
  errorStrip_->hide();
  planColumn_->addWidget(errorStrip_);

  bar_ = new _ApprovalBar(planPage_);
  bar_->hide();
  planColumn_->addWidget(bar_);

  auto* empty = new QWidget(planPage_);
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(taskPlanIconLabel(TaskPlanIcon::pending, 32, AppTheme::iconMuted(dark), empty), 0,
                         Qt::AlignHCenter);
  auto* emptyText = taskPlanLabel(tr("Planning in progress…"), empty, AppTheme::muted(dark));
  emptyText->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  emptyTasks_ = empty;
  emptyTasks_->setObjectName(QStringLiteral("taskPlanEmpty"));
  emptyTasks_->hide();
  planColumn_->addWidget(emptyTasks_, 1);

  list_ = new _TaskList(planPage_);
  list_->hide();
  planColumn_->addWidget(list_, 1);
  pages_->addWidget(planPage_);
  pages_->setCurrentWidget(emptyPage_);

  const auto reload = [this] {
    note_.clear();
    if (cubit_) (void)cubit_->loadTaskPlan(planId());
  };
  connect(retry, &QPushButton::clicked, this, [this] {
    if (cubit_) (void)cubit_->loadTaskPlan(args_.taskPlanId);
  });
  connect(stripRetry, &QPushButton::clicked, this, reload);
  connect(header_, &_PlanHeader::refreshRequested, this, reload);
  connect(header_, &_PlanHeader::cancelRequested, this, [this] {
    if (cubit_) (void)cubit_->cancel(planId());
  });
  connect(bar_, &_ApprovalBar::approveAllRequested, this, [this] {
    if (cubit_) (void)cubit_->approveAll(planId());
  });
  connect(bar_, &_ApprovalBar::proceedRequested, this, [this] { runProceed(); });
}

TaskPlanMonitor::~TaskPlanMonitor() {
  poll_.reset();
  // Answers that arrive after the monitor has gone change nothing.
  if (cubit_) cubit_->close();
}

TaskPlanCubit* TaskPlanMonitor::cubit() const { return cubit_.data(); }

bool TaskPlanMonitor::isPolling() const { return poll_ && poll_->isActive(); }

QString TaskPlanMonitor::planId() const {
  const auto& plan = cubit_ ? cubit_->state().plan : std::nullopt;
  return plan ? plan->taskPlanId : args_.taskPlanId;
}

void TaskPlanMonitor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!cubit_) start();
}

void TaskPlanMonitor::start() {
  cubit_ = new TaskPlanCubit(this);
  connect(cubit_, &CubitBase::changed, this, [this] { render(); });
  (void)cubit_->loadTaskPlan(args_.taskPlanId);
  // No tick at once: the load just started counts as the first.
  poll_ = std::make_unique<TimerHandle>(clock_->every(kTaskPlanPollMs, this, [this] { tick(); }));
  render();
}

void TaskPlanMonitor::tick() {
  if (!cubit_) return;
  if (!keepsPolling(cubit_->state())) {
    hvLog(kTaskPlanMonitorTag) << "plan " << args_.taskPlanId << " finished; polling stops";
    poll_.reset();
    return;
  }
  (void)cubit_->loadTaskPlan(args_.taskPlanId);
}

void TaskPlanMonitor::runProceed() {
  if (!cubit_ || proceeding_) return;
  proceeding_ = true;
  note_.clear();
  render();
  QPointer<TaskPlanMonitor> self(this);
  QCoro::connect(cubit_->proceed(planId()), this, [this](bool recorded) {
    proceeding_ = false;
    if (recorded) {
      if (args_.onDone) args_.onDone();
    } else if (cubit_ && !cubit_->state().error) {
      // The service took the request but the plan still waits: nothing may run yet.
      note_ = tr("The plan still awaits approval; nothing was sent to the chat. Try Proceed again.");
    }
    render();
  });
}

QString TaskPlanMonitor::errorStripText() const {
  return errorStrip_->isHidden() ? QString() : errorStripText_->text();
}

QString TaskPlanMonitor::page() const {
  QWidget* current = pages_->currentWidget();
  if (current == loadingPage_) return QStringLiteral("loading");
  if (current == errorPage_) return QStringLiteral("error");
  if (current == planPage_) return QStringLiteral("plan");
  return QStringLiteral("none");
}

void TaskPlanMonitor::render() {
  if (!cubit_) {
    pages_->setCurrentWidget(loadingPage_);
    return;
  }
  const TaskPlanState& s = cubit_->state();
  if (!s.plan) {
    if (s.isLoading) {
      pages_->setCurrentWidget(loadingPage_);
    } else if (s.error) {
      errorText_->setText(*s.error);
      pages_->setCurrentWidget(errorPage_);
    } else {
      pages_->setCurrentWidget(emptyPage_);
    }
    return;
  }
  const TaskPlan& plan = *s.plan;
  header_->setPlan(plan);
  const QString stripText = s.error ? *s.error : note_;
  errorStripText_->setText(stripText);
  errorStrip_->setVisible(!stripText.isEmpty());
  const bool awaiting = plan.status == QLatin1String("AWAITING_APPROVAL");
  bar_->setVisible(awaiting);
  bar_->setTasks(s.tasks, proceeding_);
  if (showsCoverage(plan)) {
    if (!coverage_) {
      coverage_ = new _CoveragePanel(plan, s.tasks, planPage_);
      planColumn_->insertWidget(planColumn_->indexOf(bar_) + 1, coverage_);
    } else {
      coverage_->setData(plan, s.tasks);
    }
    coverage_->show();
  } else if (coverage_) {
    coverage_->hide();
  }
  const bool noTasks = s.tasks.isEmpty();
  emptyTasks_->setVisible(noTasks);
  list_->setVisible(!noTasks);
  QPointer<TaskPlanCubit> cubit = cubit_;
  const QString id = plan.taskPlanId;
  TaskCardArgs args{.isDark = args_.isDark,
                    .showApproval = awaiting,
                    .onApprove =
                        [cubit, id](QString taskId) {
                          if (cubit) (void)cubit->approveTask(id, std::move(taskId));
                        },
                    .onReject =
                        [cubit, id](QString taskId) {
                          if (cubit) (void)cubit->rejectTask(id, std::move(taskId));
                        }};
  list_->setTasks(s.tasks, args);
  pages_->setCurrentWidget(planPage_);
}

}  // namespace hv
