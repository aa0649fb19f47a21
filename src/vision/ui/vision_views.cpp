#include "vision/ui/vision_views.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "shared/ui/snack_bar_host.h"
#include "vision/vision_cubit.h"

#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QStringListModel>
#include <QVBoxLayout>

namespace hv {

SpineFreezeButton::SpineFreezeButton(QString projectId, bool anyFrozen, VisionCubit* vision, QWidget* parent)
    : QPushButton(anyFrozen ? tr("Freeze Remaining Milestones") : tr("Approve && Freeze Spine"), parent),
      projectId_(std::move(projectId)),
      vision_(vision) {
  setProperty("hvRole", QStringLiteral("outlined"));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [this] { (void)freeze(); });
}

QCoro::Task<void> SpineFreezeButton::freeze() {
  if (busy_) co_return;
  QPointer<SpineFreezeButton> self(this);
  busy_ = true;
  setEnabled(false);
  std::optional<QString> failure;
  try {
    co_await ProjectApi::freezeSpine(projectId_);
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog("SpineFreezeButton") << "freeze failed: " << *failure;
  }
  if (!self) co_return;
  busy_ = false;
  setEnabled(true);
  if (failure) {
    const QString text = tr("Failed to freeze spine: %1").arg(*failure);
    if (SnackBarHost* host = SnackBarHost::of(this)) host->showMessage(text);
    emit messageShown(text);
    co_return;
  }
  if (vision_) vision_->load();
}

VisionWorkspacePanel::VisionWorkspacePanel(QString projectId, bool isDark, bool editable, bool compact,
                                           std::optional<QString> section, VisionCubit* vision, QWidget* parent)
    : QWidget(parent),
      projectId_(std::move(projectId)),
      section_(std::move(section)),
      vision_(vision),
      model_(new QStringListModel(this)) {
  Q_UNUSED(isDark);
  Q_UNUSED(editable);
  Q_UNUSED(compact);
  setAccessibleName(tr("Vision"));
  stack_ = new QStackedLayout(this);
  statusPage_ = new QWidget(this);
  auto* column = new QVBoxLayout(statusPage_);
  column->addStretch(1);
  status_ = new QLabel(statusPage_);
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  status_->setProperty("hvTone", QStringLiteral("muted"));
  retry_ = new QPushButton(tr("Retry"), statusPage_);
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (vision_) vision_->load();
  });
  column->addWidget(status_);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  list_ = new QListView(this);
  list_->setModel(model_);
  list_->setAccessibleName(tr("Vision entries"));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setProperty("hvFocusBorder", true);  // lists show their own focus
  list_->setWordWrap(true);
  stack_->addWidget(statusPage_);
  stack_->addWidget(list_);
  if (vision_) connect(vision_, &CubitBase::changed, this, &VisionWorkspacePanel::render);
  render();
}

void VisionWorkspacePanel::render() {
  const VisionState state = vision_ ? vision_->state() : VisionState(VisionInitial{});
  if (const auto* error = std::get_if<VisionError>(&state)) {
    status_->setText(error->message);
    retry_->show();
    stack_->setCurrentWidget(statusPage_);
    return;
  }
  const auto* loaded = std::get_if<VisionLoaded>(&state);
  if (!loaded) {
    status_->setText(tr("Loading…"));
    retry_->hide();
    stack_->setCurrentWidget(statusPage_);
    return;
  }
  const QString key = section_.value_or(QString());
  const bool all = key.isEmpty();
  QStringList rows;
  if ((all || key == "vision") && loaded->vision) {
    const ProjectVision& v = *loaded->vision;
    if (v.visionStatement) rows << tr("Vision: %1").arg(*v.visionStatement);
    if (v.problemStatement) rows << tr("Problem: %1").arg(*v.problemStatement);
    for (const QString& u : v.targetUsers) rows << tr("Target user: %1").arg(u);
    for (const QString& m : v.successMetrics) rows << tr("Success metric: %1").arg(m);
  }
  if ((all || key == "scope") && loaded->scope) {
    for (const ScopeItem& i : loaded->scope->inScope) rows << tr("In scope: %1").arg(i.description.value_or("—"));
    for (const ScopeItem& i : loaded->scope->outOfScope)
      rows << tr("Out of scope: %1").arg(i.description.value_or("—"));
    for (const QString& q : loaded->scope->openQuestions) rows << tr("Open question: %1").arg(q);
  }
  if ((all || key == "tech") && loaded->techStack) {
    for (const auto& [name, value] : loaded->techStack->stack) rows << QStringLiteral("%1: %2").arg(name, value);
  }
  if (all || key == "milestones") {
    for (const ProjectMilestone& m : loaded->milestones)
      rows << QStringLiteral("%1 — %2").arg(m.title.value_or(m.milestoneId), m.status.value_or(QStringLiteral("—")));
  }
  if (rows.isEmpty()) {
    status_->setText(tr("Nothing defined yet."));
    retry_->hide();
    stack_->setCurrentWidget(statusPage_);
    return;
  }
  if (model_->stringList() != rows) model_->setStringList(rows);
  stack_->setCurrentWidget(list_);
}

QStringList VisionWorkspacePanel::rows() const { return model_->stringList(); }
QString VisionWorkspacePanel::statusText() const {
  return stack_->currentWidget() == statusPage_ ? status_->text() : QString();
}

}  // namespace hv
