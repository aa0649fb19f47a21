#include "workspace/project_workspace_panel.h"

#include "projects/host_folder_policy.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "files/ui/workspace_file_view.h"
#include "meetings/board_meeting_cubit.h"
#include "notes/note_change_notifier.h"
#include "plans/ui/workspace_plans_tab.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/ui/project_search_overlay.h"
#include "projects/workspace_sync.h"
#include "projects/workspace_tab_numbers.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "workspace/workspace_stand_ins.h"
#include "workspace/workspace_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kWorkspacePanelTag = "ProjectWorkspacePanel";
constexpr const char* kIntroKey = "hv_intro_shown";

bool hasActiveWork(const ProjectDetailLoaded& loaded) {
  for (const auto& plan : loaded.plans)
    if (plan.status == QLatin1String("active")) return true;
  const auto& ceo = loaded.autopilotStatus;
  return ceo && (ceo->isActive() || ceo->isAwaitingApproval());
}

/// An answer of the latest-plan fetch; failures are dropped quietly.
struct LatestPlanAnswer {
  bool ok = false;
  std::optional<TaskPlan> plan;
};

QCoro::Task<LatestPlanAnswer> fetchQuietly(std::function<QCoro::Task<std::optional<TaskPlan>>(QString)> fetch,
                                           QString projectId) {
  LatestPlanAnswer answer;
  try {
    auto plan = co_await fetch(projectId);
    answer.ok = true;
    answer.plan = std::move(plan);
  } catch (...) {
    hvLog(kWorkspacePanelTag) << "latest task plan failed: " << errorText(std::current_exception());
  }
  co_return answer;
}

enum class SyncOutcome { Document, Nothing, Failed };

QCoro::Task<SyncOutcome> syncQuietly(std::function<QCoro::Task<bool>(QString)> sync, QString projectId) {
  SyncOutcome outcome = SyncOutcome::Failed;
  try {
    const bool hadDocument = co_await sync(projectId);
    outcome = hadDocument ? SyncOutcome::Document : SyncOutcome::Nothing;
  } catch (...) {
    hvLog(kWorkspacePanelTag) << "sync failed: " << errorText(std::current_exception());
  }
  co_return outcome;
}

}  // namespace

using namespace workspace_tabs;

ProjectWorkspacePanel::ProjectWorkspacePanel(WorkspacePanelHost host, WorkspacePanelArgs args, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), args_(std::move(args)) {
  clock_ = host_.clock ? host_.clock : &Clock::system();
  if (!host_.tabViews.plans) host_.tabViews.plans = makeWorkspacePlansTab;
  fillStandIns(host_.tabViews);
  if (!host_.latestTaskPlan) host_.latestTaskPlan = [](QString id) { return ProjectApi::latestTaskPlan(id); };
  if (!host_.syncWorkspace) {
    host_.syncWorkspace = [](QString id) -> QCoro::Task<bool> {
      auto doc = co_await ProjectWorkspaceSyncService::instance().refresh(id);
      co_return doc.has_value();
    };
  }
  setAccessibleName(tr("Project workspace"));

  buildLayout();

  // Start: the intro flag, the note and navigation streams, the window's signals.
  loadIntroFlag();
  connect(&NoteChangeNotifier::instance(), &NoteChangeNotifier::onChanged, this, [this] {
    if (notes_) notes_->load();
  });
  if (args_.openFilePath) {
    selectedTab_.set(kFile);
  } else if (args_.floatingInputMode) {
    selectedTab_.set(kChat);
  }
  if (host_.focusNav) {
    navListener_ = host_.focusNav->listen(this, [this](const QString& name) { onFocusNav(name); });
  }
  bindSignals(args_.openSettingsSignal, args_.openCanvasSignal);
  firstFrame_ = clock_->singleShot(0, this, [this] { onOpenCanvasRequest(); });

  if (host_.projects) connect(host_.projects, &CubitBase::changed, this, &ProjectWorkspacePanel::onProjectState);
  if (host_.meetings) connect(host_.meetings, &CubitBase::changed, this, &ProjectWorkspacePanel::onMeetingState);
  connect(&selectedTab_, &ObservableBase::changed, this, &ProjectWorkspacePanel::render);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ProjectWorkspacePanel::followTheme);
  // Ctrl+F anywhere in the workspace opens the project search (as the search icon does).
  auto* find = new QShortcut(QKeySequence::Find, this);
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, &ProjectWorkspacePanel::openSearch);
  onProjectState();
}

namespace {

WorkspacePanelHost hostOf(ProjectWorkspacePanelOptions& options) {
  WorkspacePanelHost host = std::move(options.host);
  if (!host.projects) host.projects = options.projects;
  if (!host.meetings) host.meetings = options.meeting;
  return host;
}

}  // namespace

ProjectWorkspacePanel::ProjectWorkspacePanel(ProjectWorkspacePanelOptions options, QWidget* parent)
    : ProjectWorkspacePanel(hostOf(options),
                            WorkspacePanelArgs{.isDark = options.isDark,
                                               .openFilePath = options.openFilePath,
                                               .onCloseFile = options.onCloseFile,
                                               .openSettingsSignal = options.settingsRequests,
                                               .openCanvasSignal = options.canvasRequest,
                                               .floatingInputMode = options.floatingInput},
                            parent) {}

ProjectWorkspacePanel::~ProjectWorkspacePanel() {
  taskPlanTimer_.cancel();
  detailPollTimer_.cancel();
  if (host_.focusNav && navListener_) host_.focusNav->unlisten(navListener_);
  disconnect(settingsConnection_);
  disconnect(canvasConnection_);
  // The stack's views close their own containers; then the panel's two.
  dropStack();
  notes_.reset();
  vision_.reset();
}

// ---- Arguments and signals ---------------------------------------------------------------

void ProjectWorkspacePanel::setArgs(WorkspacePanelArgs args) {
  const auto oldPath = args_.openFilePath;
  auto* settings = args.openSettingsSignal;
  auto* canvas = args.openCanvasSignal;
  const bool signalsMoved = settings != settingsSignal_.data() || canvas != canvasSignal_.data();
  args_ = std::move(args);
  if (signalsMoved) bindSignals(settings, canvas);
  if (args_.openFilePath != oldPath) {
    if (args_.openFilePath) {
      selectedTab_.set(kFile);
    } else if (selectedTab_.value() == kFile) {
      selectedTab_.set(kNotes);
    }
  }
  render();
}

void ProjectWorkspacePanel::setOpenFilePath(const std::optional<QString>& path) {
  WorkspacePanelArgs next = args_;
  next.openFilePath = path;
  setArgs(std::move(next));
}

void ProjectWorkspacePanel::setFloatingInput(bool floating) {
  WorkspacePanelArgs next = args_;
  next.floatingInputMode = floating;
  setArgs(std::move(next));
}

ProjectWorkspacePanel::Page ProjectWorkspacePanel::page() const {
  if (view_ != View::Workspace) return Page::Projects;
  if (selectedTab_.value() == kFile && args_.openFilePath) return Page::File;
  return selectedTab_.value() == kSettings ? Page::Settings : Page::Project;
}

QString ProjectWorkspacePanel::shownProjectId() const { return view_ == View::Workspace ? openProjectId() : QString(); }

void ProjectWorkspacePanel::bindSignals(Observable<int>* settings, Observable<std::optional<QString>>* canvas) {
  disconnect(settingsConnection_);
  disconnect(canvasConnection_);
  settingsSignal_ = settings;
  canvasSignal_ = canvas;
  if (settings) {
    settingsConnection_ = connect(settings, &ObservableBase::changed, this, &ProjectWorkspacePanel::onOpenSettings);
  }
  if (canvas) {
    canvasConnection_ = connect(canvas, &ObservableBase::changed, this, &ProjectWorkspacePanel::onOpenCanvasRequest);
  }
}

// ---- Listener ----------------------------------------------------------------------------

const ProjectDetailLoaded* ProjectWorkspacePanel::loaded() const {
  return host_.projects ? std::get_if<ProjectDetailLoaded>(&host_.projects->state()) : nullptr;
}

QString ProjectWorkspacePanel::openProjectId() const {
  const auto* l = loaded();
  return l ? l->project.projectId : QString();
}

void ProjectWorkspacePanel::onProjectState() {
  if (!host_.projects) return;
  const auto& state = host_.projects->state();
  if (const auto* l = std::get_if<ProjectDetailLoaded>(&state)) {
    onDetailLoaded(*l);
  } else if (std::holds_alternative<ProjectsLoaded>(state)) {
    stopPolling();
    stopTaskPlanPolling();
    focusedTaskPlanId_.reset();
    latestTaskPlan_.reset();
    lastProjectId_.reset();
  }
  render();
}

void ProjectWorkspacePanel::onDetailLoaded(const ProjectDetailLoaded& loaded) {
  const QString id = loaded.project.projectId;
  const bool home = isHomeId(id);
  if (!home) keepPinInside(loaded.project);
  startTaskPlanPolling(id);

  if (hasActiveWork(loaded)) {
    pollingActive_ = true;
    startPolling(id);
  } else {
    if (pollingActive_) {
      QPointer<ProjectCubit> projects = host_.projects;
      afterWorkRefresh_ = clock_->singleShot(kAfterWorkMs, this, [projects, id] {
        if (projects) {
          [[maybe_unused]] auto t = projects->refreshDetailSilent(id);
        }
      });
    }
    pollingActive_ = false;
    stopPolling();
  }

  if (lastProjectId_ != id) {
    lastProjectId_ = id;
    focusedTaskPlanId_.reset();
    latestTaskPlan_.reset();
    newProjectBadge_ = !home;
    // The old project's tab views go before the containers they were given.
    if (stackProjectId() != id) dropStack();
    if (notesProjectId_ != id) {
      notes_.reset();
      notesProjectId_ = id;
      if (host_.makeNotes) {
        notes_ = host_.makeNotes(id);
        if (notes_) notes_->load();
      }
    }
    if (visionProjectId_ != id && !home) {
      vision_.reset();
      visionProjectId_ = id;
      if (host_.makeVision) {
        vision_ = host_.makeVision(id);
        if (vision_) vision_->load();
      }
    }
    selectedTab_.set(args_.floatingInputMode ? kChat : kNotes);
  }
  // The home project has no plans, groups, autopilot or canvas. Such a tab may still be
  // selected from before: a canvas asked for while its project failed to open, the home
  // project then opened again by the error's Close. It would show an empty page.
  const int selected = selectedTab_.value();
  if (home && (selected == kPlans || selected == kGroups || selected == kAutopilot || selected == kCanvas))
    selectedTab_.set(args_.floatingInputMode ? kChat : kNotes);

  if (loaded.autopilotStatus && loaded.autopilotStatus->isAwaitingApproval() && selectedTab_.value() != kAutopilot) {
    autopilotBadge_ = true;
  }
}

void ProjectWorkspacePanel::keepPinInside(const Project& project) {
  if (!host_.setPinnedHostPath) return;
  const QString host = project.hostProjectPath.value_or(QString());
  // Only a folder that exists on this machine is pinned: the service's path may name a
  // folder of another machine, and the chat hands its pin to local tools.
  const bool hostUsable =
      !host.isEmpty() && isExistingFolder(host) && host_folders::allowed(host, host_folders::Use::Browse);
  const auto pinned = host_.pinnedHostPath ? host_.pinnedHostPath() : std::nullopt;
  if (hostUsable && pinned && workspacePathUnder(*pinned, host)) return;
  const std::optional<QString> next = hostUsable ? std::optional<QString>(host) : std::nullopt;
  if (next == pinned) return;
  host_.setPinnedHostPath(next);
}

// ---- Polls -------------------------------------------------------------------------------

void ProjectWorkspacePanel::startPolling(const QString& projectId) {
  QPointer<ProjectCubit> projects = host_.projects;
  detailPollTimer_ = clock_->every(kPollMs, this, [this, projects, projectId] {
    if (projects) {
      [[maybe_unused]] auto t = projects->refreshDetailSilent(projectId);
    }
    if (notes_) notes_->load();
  });
}

void ProjectWorkspacePanel::stopPolling() { detailPollTimer_.cancel(); }

void ProjectWorkspacePanel::startTaskPlanPolling(const QString& projectId) {
  if (taskPlanProjectId_ == projectId && taskPlanTimer_.isActive()) return;
  taskPlanTimer_.cancel();
  ++taskPlanGeneration_;
  taskPlanProjectId_ = projectId;
  fetchLatestPlan(projectId);
  taskPlanTimer_ = clock_->every(kPollMs, this, [this, projectId] {
    if (!focusedTaskPlanId_) fetchLatestPlan(projectId);
    const auto stream = host_.activeStreamId ? host_.activeStreamId() : std::nullopt;
    if (!host_.projects) return;
    if (stream) {
      chatRunSeen_ = true;
      [[maybe_unused]] auto t = host_.projects->refreshLogs(projectId);
    } else if (chatRunSeen_) {
      chatRunSeen_ = false;
      [[maybe_unused]] auto t = host_.projects->refreshLogs(projectId);
      QPointer<ProjectCubit> projects = host_.projects;
      afterStreamRefresh_ = clock_->singleShot(kAfterWorkMs, this, [projects, projectId] {
        if (projects) {
          [[maybe_unused]] auto again = projects->refreshLogs(projectId);
        }
      });
    }
  });
}

void ProjectWorkspacePanel::stopTaskPlanPolling() {
  taskPlanTimer_.cancel();
  taskPlanProjectId_.reset();
  ++taskPlanGeneration_;
}

void ProjectWorkspacePanel::fetchLatestPlan(const QString& projectId) {
  const std::uint64_t generation = taskPlanGeneration_;
  QCoro::connect(
      fetchQuietly(host_.latestTaskPlan, projectId), this, [this, generation, projectId](LatestPlanAnswer answer) {
        if (!answer.ok) return;
        // An answer for a project that is no longer polled would put another
        // project's plan into this one's tasks tab.
        if (generation != taskPlanGeneration_ || taskPlanProjectId_ != projectId) return;
        const auto newId = answer.plan ? std::optional<QString>(answer.plan->taskPlanId) : std::nullopt;
        const auto oldId = latestTaskPlan_ ? std::optional<QString>(latestTaskPlan_->taskPlanId) : std::nullopt;
        if (newId == oldId) return;
        latestTaskPlan_ = std::move(answer.plan);
        render();
      });
}

std::optional<QString> ProjectWorkspacePanel::latestTaskPlanId() const {
  return latestTaskPlan_ ? std::optional<QString>(latestTaskPlan_->taskPlanId) : std::nullopt;
}

// ---- Board meetings ----------------------------------------------------------------------

void ProjectWorkspacePanel::onMeetingState() {
  const auto* l = loaded();
  if (!l || !host_.meetings) return;
  const auto& state = host_.meetings->state();
  const bool pendingOrStarting =
      std::holds_alternative<BoardMeetingGroupPending>(state) || std::holds_alternative<BoardMeetingStarting>(state);
  const auto* error = std::get_if<BoardMeetingError>(&state);
  const auto* complete = std::get_if<BoardMeetingComplete>(&state);
  if (!pendingOrStarting && !error && !complete) return;

  if (host_.pushNotice) {
    if (error) {
      host_.pushNotice(WorkspaceNotice{.id = QStringLiteral("meeting-error:") + QString::number(clock_->nowMs()),
                                       .failed = true,
                                       .title = tr("Group discussion failed"),
                                       .subtitle = error->message,
                                       .time = clock_->now()});
    } else if (complete) {
      const auto& meeting = complete->meeting;
      const QString name =
          meeting.groupName.value_or(QString()).isEmpty() ? tr("Group discussion") : *meeting.groupName;
      const bool failed = meeting.status == QLatin1String("failed");
      host_.pushNotice(WorkspaceNotice{
          .id = QStringLiteral("meeting:") + meeting.meetingId,
          .failed = failed,
          .title = name + (failed ? tr(" failed") : tr(" finished")),
          .subtitle = failed ? meeting.failureReason.value_or(QString()) : meeting.topic.value_or(QString()),
          .time = clock_->now()});
    }
  }
  if (args_.floatingInputMode && pendingOrStarting) {
    selectedTab_.set(kChat);
    return;
  }
  if (complete) {
    if (selectedTab_.value() != kGroups) groupsBadge_ = true;
    [[maybe_unused]] auto t = host_.projects->refreshDetailSilent(l->project.projectId);
    if (notes_) notes_->load();
    render();
  }
}

// ---- Navigation --------------------------------------------------------------------------

void ProjectWorkspacePanel::selectTab(int number) { selectedTab_.set(number); }

void ProjectWorkspacePanel::tapTab(int number) {
  if (number == kGroups) {
    groupsBadge_ = false;
    groupsRefreshTrigger_.set(groupsRefreshTrigger_.value() + 1);
  } else if (number == kAutopilot) {
    autopilotBadge_ = false;
    newProjectBadge_ = false;
    if (vision_) vision_->load();
  }
  selectedTab_.set(number);
  render();
}

void ProjectWorkspacePanel::navigateTo(const ProjectSearchResult& result) {
  const QString type = result.type.toUpper();
  if (type == QLatin1String("LOG") || type == QLatin1String("DECISION")) {
    selectTab(kTimeline);
  } else if (type == QLatin1String("PLAN")) {
    selectTab(kPlans);
  } else if (type == QLatin1String("NOTE")) {
    selectTab(kNotes);
  } else if (type == QLatin1String("TASK")) {
    selectTab(kTasks);
  } else if (type == QLatin1String("SESSION")) {
    // The hit carries no session id, so "Open" can only dismiss.
    if (auto* snacks = SnackBarHost::of(this)) {
      snacks->showAction(
          tr("Session: ") + result.title, tr("Open"), [] {}, 0);
    }
  }
}

void ProjectWorkspacePanel::navigateToTasks(const QString& taskPlanId) {
  // A plan still waiting for its task agent has no task plan yet: the tab opens on the
  // latest plan, which stays polled.
  if (taskPlanId.isEmpty())
    focusedTaskPlanId_.reset();
  else
    focusedTaskPlanId_ = taskPlanId;
  selectedTab_.set(kTasks);
  render();
}

void ProjectWorkspacePanel::onFabTapped() {
  Observable<int>* trigger = nullptr;
  switch (selectedTab_.value()) {
    case kPlans:
      trigger = &plansAddTrigger_;
      break;
    case kNotes:
      trigger = &notesAddTrigger_;
      break;
    case kGroups:
      trigger = &groupsAddTrigger_;
      break;
    case kSkills:
      trigger = &skillsAddTrigger_;
      break;
    case kAgents:
      trigger = &agentsAddTrigger_;
      break;
    default:
      return;
  }
  trigger->set(trigger->value() + 1);
}

void ProjectWorkspacePanel::onOpenSettings() { selectTab(kSettings); }

void ProjectWorkspacePanel::onOpenCanvasRequest() {
  if (!canvasSignal_ || !canvasSignal_->value()) return;
  canvasSignal_->set(std::nullopt);  // notifies again; finds none
  selectTab(kCanvas);
}

void ProjectWorkspacePanel::onFocusNav(const QString& name) {
  if (!args_.floatingInputMode) return;
  if (name == QLatin1String("history")) {
    if (selectedTab_.value() == kHistory) {
      closeHistoryTab();
      return;
    }
    historyTabOpen_ = true;
    selectedTab_.set(kHistory);
    if (host_.initChatHistory) host_.initChatHistory();
    render();
  } else {
    selectTab(kChat);
  }
}

void ProjectWorkspacePanel::closeHistoryTab() {
  historyTabOpen_ = false;
  if (selectedTab_.value() == kHistory) selectedTab_.set(kChat);
  render();
}

void ProjectWorkspacePanel::executeApprovedTasksInChat() {
  if (host_.sendMessageToCloud) host_.sendMessageToCloud(proceedMessage());
}

void ProjectWorkspacePanel::openSearch() {
  const QString id = openProjectId();
  if (id.isEmpty()) return;
  QPointer<ProjectWorkspacePanel> self(this);
  auto onNavigate = [self](const ProjectSearchResult& r) {
    if (self) self->navigateTo(r);
  };
  if (host_.openSearch) {
    host_.openSearch(id, onNavigate, this);
    return;
  }
  showProjectSearchOverlay(this, id, onNavigate, host_.clock);
}

void ProjectWorkspacePanel::syncWorkspace() {
  const QString id = openProjectId();
  if (id.isEmpty()) return;
  syncButton_->setEnabled(false);
  QCoro::connect(syncQuietly(host_.syncWorkspace, id), this, [this, id](SyncOutcome outcome) {
    syncButton_->setEnabled(true);
    if (host_.projects) {
      [[maybe_unused]] auto a = host_.projects->refreshDetailSilent(id);
      [[maybe_unused]] auto b = host_.projects->refreshProjectsListSilently();
    }
    if (vision_) vision_->load();
    const QString text = outcome == SyncOutcome::Document  ? tr("✓ Synced & refreshed")
                         : outcome == SyncOutcome::Nothing ? tr("⚠️ Nothing to sync")
                                                           : tr("⚠️ Project service unavailable");
    if (auto* snacks = SnackBarHost::of(this)) snacks->showMessage(text, 2000);
  });
}

// ---- Intro -------------------------------------------------------------------------------

void ProjectWorkspacePanel::loadIntroFlag() {
  if (!host_.preferences) return;  // unreadable store: no intro
  showIntro_ = !host_.preferences->getBool(QString::fromLatin1(kIntroKey)).value_or(false);
}

void ProjectWorkspacePanel::markIntroShown() {
  QPointer<ProjectCubit> projects = host_.projects;
  if (host_.preferences) host_.preferences->setBool(QString::fromLatin1(kIntroKey), true);
  showIntro_ = false;
  if (projects) {
    [[maybe_unused]] auto t = projects->ensureDefaultProject();
  }
  render();
}

QPushButton* ProjectWorkspacePanel::startButton() const {
  return stateContent_ ? stateContent_->findChild<QPushButton*>(QStringLiteral("getStarted")) : nullptr;
}

QString ProjectWorkspacePanel::errorText() const { return errorLabel_ ? errorLabel_->text() : QString(); }

}  // namespace hv
