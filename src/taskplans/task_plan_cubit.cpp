#include "taskplans/task_plan_cubit.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

namespace hv {

namespace {

constexpr const char* kTaskPlanCubitTag = "TaskPlanCubit";

template <typename T>
struct TaskPlanRead {
  std::optional<T> value;
  QString failure;
};

// Each read keeps its own outcome, so both requests run to their end together and a
// failure of one never leaves the other's task unawaited.
template <typename T>
QCoro::Task<TaskPlanRead<T>> taskPlanGuarded(QCoro::Task<T> read) {
  TaskPlanRead<T> out;
  try {
    out.value = co_await std::move(read);
  } catch (...) {
    out.failure = errorText(std::current_exception());
  }
  co_return out;
}

QCoro::Task<void> taskPlanSend(TaskPlanAction action, QString taskPlanId, QString taskId) {
  switch (action) {
    case TaskPlanAction::approve:
      co_await ProjectApi::approveTask(taskPlanId, taskId);
      break;
    case TaskPlanAction::reject:
      co_await ProjectApi::rejectTask(taskPlanId, taskId);
      break;
    case TaskPlanAction::approveAll:
      co_await ProjectApi::approveAllTasks(taskPlanId);
      break;
    case TaskPlanAction::proceed:
      co_await ProjectApi::proceedTaskPlan(taskPlanId);
      break;
    case TaskPlanAction::cancel:
      co_await ProjectApi::cancelTaskPlan(taskPlanId);
      break;
  }
}

}  // namespace

TaskPlanCubit::TaskPlanCubit(QObject* parent) : Cubit<TaskPlanState>(TaskPlanState{}, parent) {}

TaskPlanCubit::~TaskPlanCubit() { close(); }

QCoro::Task<void> TaskPlanCubit::loadTaskPlan(QString taskPlanId) { (void)co_await reload(std::move(taskPlanId)); }

QCoro::Task<std::optional<TaskPlan>> TaskPlanCubit::reload(QString taskPlanId) {
  QPointer<TaskPlanCubit> self(this);
  const int generation = ++generation_;
  publish(state().copyWith(true));
  // Both requests are on the wire together; the load takes as long as the slower one.
  auto planRead = taskPlanGuarded(ProjectApi::getTaskPlan(taskPlanId));
  auto tasksRead = taskPlanGuarded(ProjectApi::getTaskPlanTasks(taskPlanId));
  TaskPlanRead<TaskPlan> plan = co_await std::move(planRead);
  TaskPlanRead<QList<Task>> tasks = co_await std::move(tasksRead);
  std::optional<TaskPlan> none;
  if (!self || isClosed()) co_return none;
  const bool current = generation == generation_;
  if (!plan.value || !tasks.value) {
    const QString failure = plan.value ? tasks.failure : plan.failure;
    hvLog(kTaskPlanCubitTag) << "load of " << taskPlanId << " failed: " << failure;
    if (current) publish(state().copyWith(false, failure));
    co_return none;
  }
  if (current) {
    TaskPlanState next;
    next.plan = *plan.value;
    next.tasks = std::move(*tasks.value);
    publish(std::move(next));
  } else {
    hvLog(kTaskPlanCubitTag) << "an older load of " << taskPlanId << " came back after a newer one; dropped";
  }
  co_return plan.value;
}

QCoro::Task<std::optional<TaskPlan>> TaskPlanCubit::act(TaskPlanAction action, QString taskPlanId, QString taskId) {
  QPointer<TaskPlanCubit> self(this);
  std::optional<TaskPlan> none;
  QString failure;
  bool sent = false;
  try {
    co_await taskPlanSend(action, taskPlanId, taskId);
    sent = true;
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self || isClosed()) co_return none;
  if (!sent) {
    // Nothing is reloaded: what the screen shows is still what the service holds.
    hvLog(kTaskPlanCubitTag) << "action on " << taskPlanId << " failed: " << failure;
    publish(state().copyWith(std::nullopt, failure));
    co_return none;
  }
  co_return co_await reload(taskPlanId);
}

QCoro::Task<void> TaskPlanCubit::approveTask(QString taskPlanId, QString taskId) {
  (void)co_await act(TaskPlanAction::approve, std::move(taskPlanId), std::move(taskId));
}

QCoro::Task<void> TaskPlanCubit::rejectTask(QString taskPlanId, QString taskId) {
  (void)co_await act(TaskPlanAction::reject, std::move(taskPlanId), std::move(taskId));
}

QCoro::Task<void> TaskPlanCubit::approveAll(QString taskPlanId) {
  const QString noTask;
  (void)co_await act(TaskPlanAction::approveAll, std::move(taskPlanId), noTask);
}

QCoro::Task<void> TaskPlanCubit::cancel(QString taskPlanId) {
  const QString noTask;
  (void)co_await act(TaskPlanAction::cancel, std::move(taskPlanId), noTask);
}

QCoro::Task<bool> TaskPlanCubit::proceed(QString taskPlanId) {
  const QString noTask;
  const std::optional<TaskPlan> after = co_await act(TaskPlanAction::proceed, std::move(taskPlanId), noTask);
  // A plan still awaiting approval has not recorded the go-ahead: nothing may run yet.
  co_return after.has_value() && after->status != QLatin1String("AWAITING_APPROVAL");
}

}  // namespace hv
