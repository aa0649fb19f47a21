#pragma once

#include "models/project_models.h"
#include "taskplans/task_plan_state.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

namespace hv {

/// The fixed accent colours of the task-plan monitor (they do not follow the palette).
namespace task_plan_colors {
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb blue400 = 0xFF42A5F5;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb amber = 0xFFFFC107;
}  // namespace task_plan_colors
/// `rgb` at `alpha` (0..1).
[[nodiscard]] QColor taskPlanTint(QRgb rgb, double alpha);

/// The symbols of the monitor; ui/task_plan_icons draws them.
enum class TaskPlanIcon {
  schedule,
  playCircle,
  checkCircle,
  cancel,
  skipNext,
  circle,
  review,
  error,
  stop,
  refresh,
  block,
  pending,
  warning,
  factCheck,
  document,
  difference,
  expandLess,
  expandMore,
  verified,
  help,
  priorityHigh,
};

struct TaskStatusLook {
  TaskPlanIcon icon;
  QRgb color;
  bool operator==(const TaskStatusLook&) const = default;
};
/// The icon of a task's status ("PENDING", "RUNNING", "DONE", "FAILED", "SUPERSEDED";
/// an empty circle for anything else).
[[nodiscard]] TaskStatusLook taskStatusLook(const QString& status);
/// The leading icon of a plan that is not running: check for "DONE", review for
/// "AWAITING_APPROVAL", error for anything else.
[[nodiscard]] TaskStatusLook planStatusLook(const QString& status);

/// "HIGH" red, "MEDIUM" orange, anything else grey; compared exactly.
[[nodiscard]] QRgb priorityColor(const QString& priority);
/// "fix" red, "feature" blue, "refactor" purple, anything else grey; compared exactly.
[[nodiscard]] QRgb requirementTypeColor(const QString& type);
/// "new" green, "delete" red, anything else blue.
[[nodiscard]] QRgb changeKindColor(const QString& kind);

/// The plan's title: its request, or "Execution plan" without one.
[[nodiscard]] QString planTitle(const TaskPlan& plan);
/// The status, with " — " and the failure reason after it when there is one.
[[nodiscard]] QString planSubtitle(const TaskPlan& plan);

/// Tasks that count as approved: approved and not rejected ("SUPERSEDED").
[[nodiscard]] int approvedTaskCount(const QList<Task>& tasks);
/// "Review & approve — {approved} of {total} approved".
[[nodiscard]] QString approvalBarText(const QList<Task>& tasks);

/// Whether a task shows its coder's instructions (present and not blank) rather than its changes.
[[nodiscard]] bool taskHasSpec(const Task& task);
/// At least one change judged unresolved (resolved exactly false).
[[nodiscard]] bool anyUnresolved(const QList<TaskChange>& changes);

/// Which requirements the tasks that still stand cover.
struct RequirementCoverage {
  /// Per requirement of the plan, in order.
  QList<bool> covered;
  int total = 0;
  int coveredCount = 0;
  int warnings = 0;

  [[nodiscard]] QString headerText() const;
  bool operator==(const RequirementCoverage&) const = default;
};
/// A requirement counts as covered when it is of type "explain" or when a task that was
/// not rejected lists its id.
[[nodiscard]] RequirementCoverage requirementCoverage(const TaskPlan& plan, const QList<Task>& tasks);
/// Whether the body shows the coverage panel at all.
[[nodiscard]] bool showsCoverage(const TaskPlan& plan);

/// The title a dragged task carries: at most 40 UTF-16 code units, then "…" when cut.
/// A cut never splits a character: a surrogate pair at the edge goes whole.
[[nodiscard]] QString dragTitle(const QString& title);

/// Whether the poll keeps reloading: until a loaded plan is "DONE" or "FAILED". With no
/// plan yet (the first load slow or failed) it goes on, so a live plan is never dropped.
[[nodiscard]] bool keepsPolling(const TaskPlanState& state);

}  // namespace hv
