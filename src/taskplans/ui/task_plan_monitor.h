#pragma once

#include "taskplans/task_plan_state.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace hv {

class Clock;
class TimerHandle;
class TaskPlanCubit;
class _TaskList;
class _CoveragePanel;
class TaskPlanElidedText;

/// The monitor's arguments.
struct TaskPlanMonitorArgs {
  QString taskPlanId;
  bool isDark = false;
  /// Runs once the service has recorded the go-ahead of Proceed (never after a failure).
  std::function<void()> onDone;
  /// The clock of the 5-second poll; null: the system clock.
  Clock* clock = nullptr;
};

/// `_PlanHeader`: the plan's state icon (the pulsing dot while it runs), its request, its
/// status (with the failure reason) and the Cancel (while running) and Refresh controls.
class _PlanHeader : public QWidget {
  Q_OBJECT
 public:
  _PlanHeader(bool isDark, QWidget* parent = nullptr);
  void setPlan(const TaskPlan& plan);
  [[nodiscard]] QToolButton* cancelButton() const { return cancel_; }
  [[nodiscard]] QToolButton* refreshButton() const { return refresh_; }
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString subtitleText() const;

 signals:
  void cancelRequested();
  void refreshRequested();

 private:
  bool isDark_;
  QWidget* leading_;
  TaskPlanElidedText* title_;
  QLabel* subtitle_;
  QToolButton* cancel_;
  QToolButton* refresh_;
  QString leadingKey_;
};

/// `_ApprovalBar`: "Review & approve — n of m approved" with Approve all and Proceed.
class _ApprovalBar : public QFrame {
  Q_OBJECT
 public:
  explicit _ApprovalBar(QWidget* parent = nullptr);
  void setTasks(const QList<Task>& tasks, bool proceeding);
  [[nodiscard]] QPushButton* approveAllButton() const { return approveAll_; }
  [[nodiscard]] QPushButton* proceedButton() const { return proceed_; }
  [[nodiscard]] QString text() const;

 signals:
  void approveAllRequested();
  void proceedRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_;
  QPushButton* approveAll_;
  QPushButton* proceed_;
};

/// `TaskPlanMonitor`: follows one task plan. It makes its own `TaskPlanCubit` when first
/// shown and loads the plan at once, then reloads every 5 s until the plan is done or
/// failed (also while the first load is slow or failed, so a live plan is never dropped).
/// The caller keys it by plan id: a new plan gets a new monitor.
class TaskPlanMonitor : public QWidget {
  Q_OBJECT
 public:
  explicit TaskPlanMonitor(TaskPlanMonitorArgs args, QWidget* parent = nullptr);
  ~TaskPlanMonitor() override;

  /// None until first shown.
  [[nodiscard]] TaskPlanCubit* cubit() const;
  [[nodiscard]] bool isPolling() const;
  [[nodiscard]] const QString& taskPlanId() const { return args_.taskPlanId; }

  // The pieces, for tests and grabs.
  [[nodiscard]] _PlanHeader* header() const { return header_; }
  [[nodiscard]] _ApprovalBar* approvalBar() const { return bar_; }
  [[nodiscard]] _CoveragePanel* coveragePanel() const { return coverage_; }
  [[nodiscard]] _TaskList* taskList() const { return list_; }
  /// The strip over the plan that shows the container's error; hidden without one.
  [[nodiscard]] QWidget* errorStrip() const { return errorStrip_; }
  [[nodiscard]] QString errorStripText() const;
  /// What the body shows: "loading", "error", "none" or "plan".
  [[nodiscard]] QString page() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void start();
  void render();
  void tick();
  void runProceed();
  [[nodiscard]] QString planId() const;

  TaskPlanMonitorArgs args_;
  Clock* clock_;
  QPointer<TaskPlanCubit> cubit_;
  std::unique_ptr<TimerHandle> poll_;
  bool proceeding_ = false;
  /// A note of the monitor's own in the error strip (a proceed the service did not record).
  QString note_;

  QStackedLayout* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QWidget* planPage_ = nullptr;
  QVBoxLayout* planColumn_ = nullptr;
  _PlanHeader* header_ = nullptr;
  QWidget* errorStrip_ = nullptr;
  QLabel* errorStripText_ = nullptr;
  _ApprovalBar* bar_ = nullptr;
  _CoveragePanel* coverage_ = nullptr;
  QWidget* emptyTasks_ = nullptr;
  _TaskList* list_ = nullptr;
};

}  // namespace hv
