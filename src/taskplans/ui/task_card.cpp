#include "taskplans/ui/task_card.h"

#include "core/log.h"
#include "models/project_context_ref.h"
#include "shared/ui/flow_layout.h"
#include "taskplans/task_plan_rules.h"
#include "taskplans/ui/task_plan_icons.h"
#include "taskplans/ui/task_plan_pieces.h"
#include "taskplans/ui/task_plan_sections.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {

QPushButton* approvalButton(const QString& text, const QString& role, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("hvRole", role);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QWidget* chipRow(QWidget* parent) {
  auto* box = new QWidget(parent);
  new FlowLayout(box, 4, 2);
  box->layout()->setContentsMargins(0, 0, 0, 0);
  return box;
}

}  // namespace

QMimeData* taskDragData(const Task& task) {
  auto* data = new QMimeData;
  setContextRefPayload(*data, ProjectContextRef{QStringLiteral("TASK"), task.taskId, task.title});
  return data;
}

// ---- Approval row --------------------------------------------------------------------------

_TaskApprovalRow::_TaskApprovalRow(const Task& task, const TaskCardArgs& args, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("taskApprovalRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 2, 0, 0);
  row->setSpacing(6);
  const QString id = task.taskId;
  const auto approve = [f = args.onApprove, id] {
    if (f) f(id);
  };
  const auto reject = [f = args.onReject, id] {
    if (f) f(id);
  };
  if (task.status == QLatin1String("SUPERSEDED")) {
    const QColor grey = QColor::fromRgba(task_plan_colors::grey);
    row->addWidget(taskPlanIconLabel(TaskPlanIcon::block, 16, grey, this));
    row->addWidget(taskPlanLabel(tr("Rejected"), this, AppTheme::muted(args.isDark)));
    row->addStretch(1);
    auto* undo = approvalButton(tr("Undo"), QStringLiteral("text"), this);
    undo->setObjectName(QStringLiteral("taskUndo"));
    undo->setAccessibleName(tr("Undo rejecting %1").arg(task.title));
    connect(undo, &QPushButton::clicked, this, approve);
    row->addWidget(undo);
    return;
  }
  if (task.approved) {
    const QColor green = QColor::fromRgba(task_plan_colors::green);
    row->addWidget(taskPlanIconLabel(TaskPlanIcon::checkCircle, 16, green, this));
    row->addWidget(taskPlanLabel(tr("Approved"), this, green));
    row->addStretch(1);
    auto* rejectButton = approvalButton(tr("Reject"), QStringLiteral("text"), this);
    rejectButton->setObjectName(QStringLiteral("taskReject"));
    rejectButton->setAccessibleName(tr("Reject %1").arg(task.title));
    connect(rejectButton, &QPushButton::clicked, this, reject);
    row->addWidget(rejectButton);
    return;
  }
  row->addStretch(1);
  auto* rejectButton = approvalButton(tr("Reject"), QStringLiteral("text"), this);
  rejectButton->setObjectName(QStringLiteral("taskReject"));
  rejectButton->setAccessibleName(tr("Reject %1").arg(task.title));
  rejectButton->setProperty("hvTone", QStringLiteral("danger"));
  connect(rejectButton, &QPushButton::clicked, this, reject);
  row->addWidget(rejectButton);
  auto* approveButton = approvalButton(tr("Approve"), QStringLiteral("tonal"), this);
  approveButton->setObjectName(QStringLiteral("taskApprove"));
  approveButton->setAccessibleName(tr("Approve %1").arg(task.title));
  connect(approveButton, &QPushButton::clicked, this, approve);
  row->addWidget(approveButton);
}

// ---- Card ----------------------------------------------------------------------------------

_TaskCard::_TaskCard(const Task& task, TaskCardArgs args, QWidget* parent)
    : QFrame(parent), task_(task), args_(std::move(args)) {
  setObjectName(QStringLiteral("taskCard-") + task.taskId);
  setAccessibleName(tr("Task: %1 (%2)").arg(task.title, task.status));
  setAccessibleDescription(tr("Drag onto the chat to attach this task"));
  const bool dark = args_.isDark;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);

  // 1. Status, title, priority.
  auto* top = new QWidget(this);
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  if (task.isRunning()) {
    row->addWidget(new _TaskPulsingDot(top), 0, Qt::AlignVCenter);
  } else {
    const TaskStatusLook look = taskStatusLook(task.status);
    auto* icon = taskPlanIconLabel(look.icon, 18, QColor::fromRgba(look.color), top);
    icon->setObjectName(QStringLiteral("taskStatusIcon"));
    icon->setAccessibleName(task.status);
    row->addWidget(icon, 0, Qt::AlignVCenter);
  }
  auto* title = taskPlanLabel(task.title, top, std::nullopt, 0, QFont::DemiBold);
  title->setObjectName(QStringLiteral("taskTitle"));
  row->addWidget(title, 1);
  row->addWidget(makePriorityChip(task.priority, top), 0, Qt::AlignVCenter);
  column->addWidget(top);

  // 2. Description.
  if (task.description && !task.description->isEmpty()) {
    auto* description = new TaskPlanElidedText(*task.description, 2, this);
    description->setColor(AppTheme::muted(dark));
    description->setObjectName(QStringLiteral("taskDescription"));
    column->addWidget(description);
  }
  // 3. Requirement chips.
  if (!task.requirementIds.isEmpty()) {
    QWidget* chips = chipRow(this);
    chips->setObjectName(QStringLiteral("taskRequirements"));
    for (const QString& id : task.requirementIds) chips->layout()->addWidget(makeRequirementChip(id, dark, chips));
    column->addWidget(chips);
  }
  // 4. The coder's instructions, or else the planned changes; never both.
  if (taskHasSpec(task)) {
    column->addWidget(new _SpecSection(*task.specMarkdown, task.hasUnresolvedChange(), dark, args_.sectionExpanded,
                                       args_.onSectionToggled, this));
  } else if (!task.changes.isEmpty()) {
    column->addWidget(new _ChangesSection(task, dark, args_.sectionExpanded, args_.onSectionToggled, this));
  }
  // 5. Tools.
  if (!task.tools.isEmpty()) {
    QWidget* chips = chipRow(this);
    chips->setObjectName(QStringLiteral("taskTools"));
    for (const QString& tool : task.tools) chips->layout()->addWidget(makeToolChip(tool, dark, chips));
    column->addWidget(chips);
  }
  // 6. Result of a done task.
  if (task.isDone() && task.result) {
    class ResultBox : public QWidget {
     public:
      using QWidget::QWidget;

     protected:
      void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(taskPlanTint(task_plan_colors::green, 0.08));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
      }
    };
    auto* box = new ResultBox(this);
    box->setObjectName(QStringLiteral("taskResult"));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 6, 8, 6);
    inner->addWidget(new TaskPlanElidedText(*task.result, 4, box));
    column->addWidget(box);
  }
  // 7. Why a failed task failed.
  if (task.isFailed() && task.failureReason) {
    auto* reason = taskPlanLabel(tr("Reason: ") + *task.failureReason, this, QColor::fromRgba(task_plan_colors::red));
    reason->setObjectName(QStringLiteral("taskFailureReason"));
    column->addWidget(reason);
  }
  // 8. The approval row.
  if (args_.showApproval) column->addWidget(new _TaskApprovalRow(task, args_, this));
}

void _TaskCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::border(args_.isDark), 1));
  p.setBrush(AppTheme::cardBg(args_.isDark));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void _TaskCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    pressPos_ = event->position().toPoint();
  }
  QFrame::mousePressEvent(event);
}

void _TaskCard::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    pressed_ = false;
    startDrag(pressPos_);
    return;
  }
  QFrame::mouseMoveEvent(event);
}

QPixmap _TaskCard::dragPixmap() const {
  const TaskStatusLook look = taskStatusLook(task_.status);
  QFont f = font();
  f.setWeight(QFont::Medium);
  const QString title = dragTitle(task_.title);
  const QFontMetrics fm(f);
  const int h = 32;
  const int w = 12 + 16 + 8 + fm.horizontalAdvance(title) + 14;
  const qreal dpr = devicePixelRatioF();
  QPixmap pm(QSize(w + 6, h + 6) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // A raised, fully rounded chip: a soft shadow under the card colour.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawRoundedRect(QRectF(3, 5, w, h), h / 2.0, h / 2.0);
  p.setBrush(AppTheme::cardBg(args_.isDark));
  p.setPen(QPen(AppTheme::border(args_.isDark), 1));
  p.drawRoundedRect(QRectF(2, 2, w, h), h / 2.0, h / 2.0);
  p.drawPixmap(14, 2 + (h - 16) / 2, taskPlanIcon(look.icon, 16, QColor::fromRgba(look.color), dpr));
  p.setPen(AppTheme::onBg(args_.isDark));
  p.setFont(f);
  p.drawText(QRect(14 + 16 + 8, 2, w, h), Qt::AlignVCenter | Qt::AlignLeft, title);
  return pm;
}

void _TaskCard::startDrag(QPoint grab) {
  // Only the app's own format: the reference means nothing outside this window.
  QPointer<_TaskCard> self(this);
  auto* drag = new QDrag(this);
  drag->setMimeData(taskDragData(task_));
  const QPixmap pm = dragPixmap();
  drag->setPixmap(pm);
  const QSize logical = pm.deviceIndependentSize().toSize();
  drag->setHotSpot(QPoint(std::clamp(grab.x(), 0, logical.width() - 1), std::clamp(grab.y(), 0, logical.height() - 1)));
  auto* faded = new QGraphicsOpacityEffect(this);
  faded->setOpacity(0.4);
  setGraphicsEffect(faded);
  // The list keeps a card that is being dragged, even when a reload changed its task.
  setProperty(kTaskCardDragging, true);
  drag->exec(Qt::CopyAction);
  if (!self) return;
  setGraphicsEffect(nullptr);
  setProperty(kTaskCardDragging, false);
  if (parentWidget()) QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

}  // namespace hv
