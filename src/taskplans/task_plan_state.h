#pragma once

#include "models/project_models.h"

#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// What the task-plan monitor shows: the plan it follows, the plan's tasks in the
/// service's order, whether a load is under way and the text of the last failure.
struct TaskPlanState {
  /// None until the first load succeeds; a failed load keeps the one before.
  std::optional<TaskPlan> plan;
  QList<Task> tasks;
  bool isLoading = false;
  std::optional<QString> error;

  /// Keeps plan and tasks; `error` always takes the given value, so omitting it clears it.
  [[nodiscard]] TaskPlanState copyWith(std::optional<bool> nextIsLoading = std::nullopt,
                                       std::optional<QString> nextError = std::nullopt) const {
    TaskPlanState next = *this;
    if (nextIsLoading) next.isLoading = *nextIsLoading;
    next.error = std::move(nextError);
    return next;
  }
  bool operator==(const TaskPlanState&) const = default;
};

}  // namespace hv
