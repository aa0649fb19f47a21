#pragma once

#include "models/project_models.h"

#include <QFrame>
#include <QPoint>

class QMimeData;

#include <functional>

namespace hv {

class TaskPlanCubit;

/// The data a dragged task card carries: a "TASK" reference with the task's id and whole
/// title, in the app's own format only (nothing another program could read).
[[nodiscard]] QMimeData* taskDragData(const Task& task);

/// Set on a card while the user drags it.
inline constexpr const char* kTaskCardDragging = "hvDragging";

/// What a task card needs besides its task.
struct TaskCardArgs {
  bool isDark = false;
  /// The plan awaits approval: the card shows its approval row.
  bool showApproval = false;
  std::function<void(QString taskId)> onApprove;
  std::function<void(QString taskId)> onReject;
  /// Whether the instructions or changes section was open when the card was last built, and
  /// where to keep a new choice.
  bool sectionExpanded = false;
  std::function<void(bool expanded)> onSectionToggled;
};

/// `_TaskApprovalRow`: "Rejected" with Undo, "Approved" with Reject, or Reject and Approve.
class _TaskApprovalRow : public QWidget {
  Q_OBJECT
 public:
  _TaskApprovalRow(const Task& task, const TaskCardArgs& args, QWidget* parent = nullptr);
};

/// `_TaskCard`: one task with its status, title, priority, description, requirement
/// chips, instructions or changes, tools, result or failure reason and, while the plan awaits
/// approval, its approval row. The card can be dragged onto the chat as a "TASK"
/// reference.
class _TaskCard : public QFrame {
  Q_OBJECT
 public:
  _TaskCard(const Task& task, TaskCardArgs args, QWidget* parent = nullptr);
  [[nodiscard]] const Task& task() const { return task_; }
  /// The feedback the drag shows: the status icon and the (cut) title on a raised chip.
  [[nodiscard]] QPixmap dragPixmap() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void startDrag(QPoint grab);

  Task task_;
  TaskCardArgs args_;
  QPoint pressPos_;
  bool pressed_ = false;
};

}  // namespace hv
