#pragma once

#include "platform/clock.h"
#include "projects/project_state.h"
#include "workspace/workspace_host.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QScrollArea;

namespace hv {

class _FileTab;
class _TabSubHeader;
class _WorkspaceTab;
class WorkspaceStack;

/// The per-project screen beside the chat: a strip of tabs over a stack of tab views
/// (timeline, plans, notes, tasks, groups, skills, agents, autopilot, canvas, settings,
/// course; Chat and History in floating-input mode; a file opened from the files rail).
///
/// It follows the project container: with a project open it shows the workspace,
/// otherwise a spinner, the error with "Retry" and "Close", the project list or the
/// first-run intro. While a plan is "active" or the CEO loop runs it refreshes the
/// project's detail and notes every 5 s (and once more 2 s after the work stops); it
/// fetches the latest task plan every 5 s while a project is open and refreshes the logs
/// around streamed chat answers; it keeps the chat's pinned folder inside the project's
/// folder; finished or failed board meetings become notifications.
class ProjectWorkspacePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kPollMs = 5000;
  static constexpr qint64 kAfterWorkMs = 2000;
  /// The message sent when the user proceeds with an approved task plan.
  static const QString& proceedMessage();

  ProjectWorkspacePanel(WorkspacePanelHost host, WorkspacePanelArgs args, QWidget* parent = nullptr);
  explicit ProjectWorkspacePanel(ProjectWorkspacePanelOptions options, QWidget* parent = nullptr);
  ~ProjectWorkspacePanel() override;

  /// New arguments from the window (its own state changed).
  void setArgs(WorkspacePanelArgs args);
  [[nodiscard]] const WorkspacePanelArgs& args() const { return args_; }
  /// The window hands in a new file path (none closes the file tab).
  void setOpenFilePath(const std::optional<QString>& path);
  void setFloatingInput(bool floating);
  /// Opens the project search of the open project.
  void openSearch();

  /// The coarse page the window shows: the project list (or a state view), a project's
  /// workspace, its settings tab, or the file tab.
  enum class Page { Projects, Project, Settings, File };
  [[nodiscard]] Page page() const;
  /// The id of the project whose workspace shows; empty when none.
  [[nodiscard]] QString shownProjectId() const;

  /// What the panel shows.
  enum class View { Spinner, Intro, Error, ProjectList, Workspace, FocusShell };
  [[nodiscard]] View view() const { return view_; }
  /// The selected tab number.
  [[nodiscard]] int selectedTab() const { return selectedTab_.value(); }
  [[nodiscard]] bool historyTabOpen() const { return historyTabOpen_; }
  /// The tab numbers of the strip, left to right (with the focus mini bar shown: 98, 97
  /// and -1 for "Workspace").
  [[nodiscard]] QList<int> stripTabs() const;
  /// The strip's tab of `number`, when shown.
  [[nodiscard]] _WorkspaceTab* stripTab(int number) const;
  [[nodiscard]] _FileTab* fileTab() const { return fileTab_; }
  [[nodiscard]] _FileTab* historyTab() const { return historyTab_; }
  [[nodiscard]] QToolButton* searchButton() const { return searchButton_; }
  [[nodiscard]] QToolButton* syncButton() const { return syncButton_; }
  [[nodiscard]] QToolButton* settingsButton() const { return settingsButton_; }
  /// Shown while the strip is too narrow for its tabs: a menu of the tabs cut off.
  [[nodiscard]] QToolButton* moreTabsButton() const { return moreTabs_; }
  /// The labels of the shown tabs the strip cuts off, left to right.
  [[nodiscard]] QStringList cutOffTabs() const;
  [[nodiscard]] _TabSubHeader* subHeader() const { return subHeader_; }
  /// The tab view shown at `position` of the current stack (null when none).
  [[nodiscard]] QWidget* tabView(int position) const;
  /// The file preview over the stack, when shown.
  [[nodiscard]] QWidget* fileView() const;
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }
  [[nodiscard]] QPushButton* closeButton() const { return close_; }
  /// The "+" over the project list (which opens its create form); null elsewhere.
  [[nodiscard]] QToolButton* newProjectButton() const { return newProject_; }
  [[nodiscard]] QPushButton* startButton() const;
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] std::optional<QString> latestTaskPlanId() const;
  [[nodiscard]] const std::optional<QString>& focusedTaskPlanId() const { return focusedTaskPlanId_; }
  [[nodiscard]] bool isDetailPolling() const { return detailPollTimer_.isActive(); }
  [[nodiscard]] bool isTaskPlanPolling() const { return taskPlanTimer_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // Listener and polls.
  void onProjectState();
  void onDetailLoaded(const ProjectDetailLoaded& loaded);
  void startPolling(const QString& projectId);
  void stopPolling();
  void startTaskPlanPolling(const QString& projectId);
  void stopTaskPlanPolling();
  void fetchLatestPlan(const QString& projectId);
  void keepPinInside(const Project& project);

  // Meetings and navigation.
  void onMeetingState();
  void selectTab(int number);
  void tapTab(int number);
  void updateStripOverflow();
  /// The shown tabs of the strip with their numbers, left to right.
  [[nodiscard]] QList<std::pair<int, _WorkspaceTab*>> shownStripTabs() const;
  void navigateTo(const ProjectSearchResult& result);
  void navigateToTasks(const QString& taskPlanId);
  void onFabTapped();
  void onOpenSettings();
  void onOpenCanvasRequest();
  void onFocusNav(const QString& name);
  void closeHistoryTab();
  void executeApprovedTasksInChat();
  void syncWorkspace();
  void bindSignals(Observable<int>* settings, Observable<std::optional<QString>>* canvas);

  // Intro.
  void loadIntroFlag();
  void markIntroShown();

  // Views.
  void buildLayout();
  void buildStrip();
  void buildMiniBar();
  void render();
  void renderStrip(const ProjectDetailLoaded& loaded);
  void renderMiniBar();
  void renderStack(const ProjectDetailLoaded& loaded);
  /// Makes the view of one of the fixed positions (all but tasks and autopilot).
  void putFixedView(const QString& projectId, int position);
  /// A light/dark switch: the strip and bars repaint, and every view made with the old
  /// look is made again from its containers (views that follow the theme by themselves
  /// keep what the user typed).
  void followTheme();
  void renderFileView();
  void renderStateContent();
  void ensureFocusShell();
  void syncHistoryFlag();
  [[nodiscard]] WorkspaceSlotContext slotContext(const QString& projectId, int position);
  [[nodiscard]] QWidget* makeStateSpinner();
  void dropStack();
  [[nodiscard]] QString stackProjectId() const;

  [[nodiscard]] const ProjectDetailLoaded* loaded() const;
  [[nodiscard]] QString openProjectId() const;

  WorkspacePanelHost host_;
  WorkspacePanelArgs args_;
  Clock* clock_;

  // View state.
  Observable<int> selectedTab_{3};
  bool historyTabOpen_ = false;
  bool showIntro_ = false;
  std::optional<QString> lastProjectId_;
  bool pollingActive_ = false;
  TimerHandle detailPollTimer_;
  TimerHandle taskPlanTimer_;
  std::optional<QString> taskPlanProjectId_;
  TimerHandle afterWorkRefresh_;
  TimerHandle afterStreamRefresh_;
  bool chatRunSeen_ = false;
  std::optional<TaskPlan> latestTaskPlan_;
  std::optional<QString> focusedTaskPlanId_;
  std::unique_ptr<WorkspaceContainer> notes_;
  QString notesProjectId_;
  std::unique_ptr<WorkspaceContainer> vision_;
  QString visionProjectId_;
  bool groupsBadge_ = false;
  bool autopilotBadge_ = false;
  bool newProjectBadge_ = false;
  Observable<int> plansAddTrigger_{0};
  Observable<int> notesAddTrigger_{0};
  Observable<int> groupsAddTrigger_{0};
  Observable<int> skillsAddTrigger_{0};
  Observable<int> agentsAddTrigger_{0};
  Observable<int> groupsRefreshTrigger_{0};
  Observable<int> projectsAddTrigger_{0};
  /// Raised when the task-plan poll moves to another project or stops: answers of
  /// fetches sent before do not land.
  std::uint64_t taskPlanGeneration_ = 0;
  QPointer<Observable<int>> settingsSignal_;
  QPointer<Observable<std::optional<QString>>> canvasSignal_;
  QMetaObject::Connection settingsConnection_;
  QMetaObject::Connection canvasConnection_;
  int navListener_ = 0;
  TimerHandle firstFrame_;
  TimerHandle listFallback_;
  TimerHandle historyFlag_;
  View view_ = View::Spinner;

  // Widgets.
  QStackedLayout* pages_;
  QWidget* statePage_;
  QWidget* stateContent_ = nullptr;
  QToolButton* newProject_ = nullptr;
  QString shownError_;
  QWidget* miniBar_;
  QWidget* workspacePage_;
  QWidget* strip_;
  QHBoxLayout* stripRow_ = nullptr;
  QScrollArea* stripScroll_ = nullptr;
  QMap<int, _WorkspaceTab*> tabs_;
  _FileTab* historyTab_ = nullptr;
  _FileTab* fileTab_ = nullptr;
  QToolButton* searchButton_ = nullptr;
  QToolButton* syncButton_ = nullptr;
  QToolButton* settingsButton_ = nullptr;
  QToolButton* moreTabs_ = nullptr;
  _TabSubHeader* subHeader_;
  QWidget* stackArea_;
  QStackedLayout* stackLayers_;
  WorkspaceStack* stack_ = nullptr;
  QWidget* fileView_ = nullptr;
  QString fileViewPath_;
  QWidget* shellPage_;
  QWidget* shellMiniBarSlot_;
  QStackedWidget* shellBody_;
  QWidget* chatSurface_ = nullptr;
  QWidget* historySurface_ = nullptr;
  // The mini bar's tabs.
  _WorkspaceTab* miniChat_ = nullptr;
  _FileTab* miniHistory_ = nullptr;
  _WorkspaceTab* miniWorkspace_ = nullptr;
  QPushButton* retry_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* errorLabel_ = nullptr;
};

}  // namespace hv
