#pragma once

#include "core/observable.h"
#include "models/project_models.h"
#include "plans/ui/plan_edit_form.h"
#include "projects/workspace_slot.h"
#include "shared/ui/ws_ai_create_panel.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

class PlanBoardView;
class _PlanViewerPane;
class WsFilterChipWidget;

/// What the plans tab is handed on every refresh of the open project.
struct PlansTabInputs {
  QString projectId;
  QList<ProjectPlan> plans;
  QList<ProgressLog> logs;
  /// The CEO loop's status; none outside a loaded project detail.
  std::optional<AutopilotState> autopilot;
};

/// What the plans tab does to the world: the project container's plan operations, the
/// chat, the tasks page and the start banner. Every plan change goes through these, and
/// the tab shows its result when the next plan list arrives.
struct PlansTabActions {
  std::function<QCoro::Task<void>(QString projectId, QString text)> createPlan;
  std::function<QCoro::Task<void>(QString projectId, QString planId)> approvePlan;
  std::function<QCoro::Task<void>(QString projectId, QString planId)> rejectPlan;
  std::function<QCoro::Task<void>(QString projectId, QString planId)> deletePlan;
  PlanUpdateAction updatePlan;
  std::function<QCoro::Task<void>(QString projectId, QString planId, QString note)> regeneratePlan;
  std::function<void(QString agentName)> switchAgent;
  /// Finishes when the send has finished.
  std::function<QCoro::Task<void>(QString text)> sendMessage;
  std::function<void(QString taskPlanId)> onNavigateToTasks;
  /// The CEO-loop start banner of a project; none leaves its place empty.
  std::function<QWidget*(QString projectId, bool isDark, QWidget* parent)> makeStartBanner;
  /// Asks "Delete Plan?"; true to delete. The card dialog when empty.
  std::function<QCoro::Task<bool>(QWidget* over, QString title)> confirmDelete;
};

/// The orange strip over the board while a plan is "active": a pulsing dot, what the run
/// is doing and the plan's title; pressing it opens the task monitor.
class _ExecutionBanner : public QAbstractButton {
  Q_OBJECT
 public:
  explicit _ExecutionBanner(QWidget* parent = nullptr);
  void setPlan(const ProjectPlan& plan);
  [[nodiscard]] QString headline() const { return headline_; }
  [[nodiscard]] QString planTitle() const { return title_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString headline_;
  QString title_;
  QWidget* dot_;
};

/// The Plans page of the project workspace: the start and execution banners, the status
/// filter strip and the painted board of plan cards; the AI create form when the add
/// button asks for it; an opened plan in place of everything.
class _WorkspacePlansTab : public QWidget {
  Q_OBJECT
 public:
  _WorkspacePlansTab(PlansTabActions actions, Observable<int>* addTrigger, QWidget* parent = nullptr);

  /// Hands in the open project's plans; the selection follows its plan by id.
  void setInputs(PlansTabInputs inputs);

  [[nodiscard]] const std::optional<QString>& filter() const { return filter_; }
  void setFilter(std::optional<QString> filter);
  [[nodiscard]] const std::optional<ProjectPlan>& selected() const { return selected_; }
  [[nodiscard]] bool isCreating() const { return creating_; }
  [[nodiscard]] PlanBoardView* board() const { return board_; }
  [[nodiscard]] QList<WsFilterChipWidget*> chips() const { return chips_; }
  [[nodiscard]] _ExecutionBanner* executionBanner() const { return banner_; }
  [[nodiscard]] QWidget* startBanner() const { return startBanner_; }
  [[nodiscard]] WsAiCreatePanel* createPanel() const { return createPanel_; }
  /// The open plan's viewer; none while the board shows.
  [[nodiscard]] _PlanViewerPane* viewer() const;
  /// The text in place of the board, empty while the board shows.
  [[nodiscard]] QString emptyText() const;
  /// Plans whose "Ask code-agent" send is still running.
  [[nodiscard]] const QSet<QString>& sending() const { return sending_; }

  /// Starts an execution of the plan (its "Ask code-agent").
  void _execute(const QString& planId);

 private:
  void _onAddTriggered();
  void render();
  void renderChips();
  void openViewer();
  void approveOrReject(const QString& planId, bool approve);
  void confirmAndDelete(const QString& planId);
  /// Deletes without asking (the viewer asked); a failure shows here.
  void startDelete(const QString& planId);
  void closeViewer();
  void dropViewer();
  void syncSending();
  [[nodiscard]] std::optional<ProjectPlan> planById(const QString& planId) const;
  /// The message a failure shows: an ApiException's message, else the error's text.
  [[nodiscard]] static std::optional<QString> failureText(std::exception_ptr error);
  void showFailure(const QString& what, const QString& message);

  PlansTabActions actions_;
  PlansTabInputs inputs_;
  bool hasInputs_ = false;
  bool creating_ = false;
  std::optional<QString> filter_;
  std::optional<ProjectPlan> selected_;
  QSet<QString> sending_;
  QSet<QString> busy_;

  QStackedWidget* pages_;
  QWidget* listPage_;
  QVBoxLayout* startBannerSlot_;
  QWidget* startBanner_ = nullptr;
  QString startBannerProject_;
  QScrollArea* strip_;
  QHBoxLayout* chipRow_;
  QList<WsFilterChipWidget*> chips_;
  _ExecutionBanner* banner_;
  QWidget* divider_;
  QStackedWidget* content_;
  QLabel* empty_;
  PlanBoardView* board_;
  QPointer<WsAiCreatePanel> createPanel_;
  QPointer<_PlanViewerPane> viewer_;
};

/// The plans tab of the workspace stack, fed from the open project's detail.
[[nodiscard]] QWidget* makeWorkspacePlansTab(const WorkspaceSlotContext& context, QWidget* parent);

}  // namespace hv
