#pragma once

#include "core/cubit.h"
#include "taskplans/task_plan_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// A decision the user sends about a plan or one of its tasks.
enum class TaskPlanAction { approve, reject, approveAll, proceed, cancel };

/// Follows one task plan: loads the plan and its tasks together and sends the user's
/// decisions (approve, reject, approve all, proceed, cancel) to the service, reloading
/// after each one that the service took. Operations never throw; a failure lands in the
/// state's `error`, and an answer that arrives after close() changes nothing.
class TaskPlanCubit : public Cubit<TaskPlanState> {
  Q_OBJECT
 public:
  explicit TaskPlanCubit(QObject* parent = nullptr);
  ~TaskPlanCubit() override;

  /// Publishes loading (clearing the last error), then the plan and tasks, or the
  /// failure's text with the plan and tasks shown before. Of overlapping loads only the
  /// one started last lands: an older answer never replaces a newer one.
  QCoro::Task<void> loadTaskPlan(QString taskPlanId);

  QCoro::Task<void> approveTask(QString taskPlanId, QString taskId);
  QCoro::Task<void> rejectTask(QString taskPlanId, QString taskId);
  QCoro::Task<void> approveAll(QString taskPlanId);
  QCoro::Task<void> cancel(QString taskPlanId);
  /// Asks the service to let the client run the approved tasks, then reloads. True only
  /// when the service took the request and the reloaded plan no longer awaits approval:
  /// the caller hands the tasks to the agent on true, and never on false.
  QCoro::Task<bool> proceed(QString taskPlanId);

 private:
  /// Sends one decision; on success reloads and answers the plan the reload brought
  /// (none when the reload failed), on failure publishes the error and answers none.
  QCoro::Task<std::optional<TaskPlan>> act(TaskPlanAction action, QString taskPlanId, QString taskId);
  /// One load; answers the plan it fetched (none on failure), whether or not it landed.
  QCoro::Task<std::optional<TaskPlan>> reload(QString taskPlanId);

  int generation_ = 0;
};

}  // namespace hv
