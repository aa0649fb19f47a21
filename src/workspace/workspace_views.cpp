#include "workspace/workspace_views.h"

#include "agents_board/workspace_agents_panel.h"
#include "autopilot/ui/autopilot_canvas_panel.h"
#include "core/error_text.h"
#include "core/log.h"
#include "courses/tovrin_cubit.h"
#include "courses/ui/tovrin_panel.h"
#include "integrations/ui/integrations_settings_section.h"
#include "meetings/project_groups_panel.h"
#include "notes/notes_base_cubit.h"
#include "notes/skills_cubit.h"
#include "notes/ui/board_notes_view.h"
#include "notes/ui/board_tasks_view.h"
#include "notes/ui/workspace_notes_panel.h"
#include "notes/ui/workspace_skills_panel.h"
#include "platform/clock.h"
#include "projects/project_cubit.h"
#include "projects/workspace_tab_numbers.h"
#include "taskplans/ui/task_plan_monitor.h"
#include "theme/app_theme.h"
#include "vision/ui/north_star_autopilot.h"
#include "vision/ui/timeline_tab.h"
#include "vision/vision_cubit.h"
#include "workspace/project_settings_tab.h"

#include <QPointer>

namespace hv {

namespace {

const ProjectDetailLoaded* detailOf(ProjectCubit* projects, const QString& id) {
  if (!projects) return nullptr;
  const auto* l = std::get_if<ProjectDetailLoaded>(&projects->state());
  return l && l->project.projectId == id ? l : nullptr;
}

QList<ProgressLog> noteLogsOf(const ProjectDetailLoaded& loaded) {
  QList<ProgressLog> out;
  for (const ProgressLog& log : loaded.logs)
    if (log.sourceType == QLatin1String("NOTE")) out << log;
  return out;
}

}  // namespace

WorkspaceSlotFactory timelineTabView() {
  return [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    return new _TimelineTab(c.projectId, c.isDark, c.projects, c.isHome ? std::function<void()>() : c.onOpenPlans,
                            parent);
  };
}

WorkspaceSlotFactory notesBoardView(std::function<NotesBaseCubit*()> homeNotes, Observable<int>* homeNotesChanged) {
  return [homeNotes, changed = QPointer<Observable<int>>(homeNotesChanged)](const WorkspaceSlotContext& c,
                                                                            QWidget* parent) -> QWidget* {
    const bool home = c.isHome && homeNotes;
    NotesBaseCubit* cubit = home ? homeNotes() : dynamic_cast<NotesBaseCubit*>(c.notes);
    const auto* loaded = detailOf(c.projects, c.projectId);
    auto* board = new WorkspaceNotesPanel(loaded ? loaded->project.name : c.projectId, c.addTrigger, cubit, parent);
    if (home && changed) {
      // The window makes its workspace notes anew after its settings page.
      QObject::connect(changed, &ObservableBase::changed, board, [board, homeNotes] { board->setCubit(homeNotes()); });
    }
    return board;
  };
}

WorkspaceSlotFactory projectNotesTabView(WorkspaceSlotFactory pinnedBoard) {
  return [pinnedBoard](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    const auto* loaded = detailOf(c.projects, c.projectId);
    QWidget* board = (pinnedBoard ? pinnedBoard : notesBoardView())(c, nullptr);
    auto* tab = new _ProjectNotesTab(loaded ? loaded->project.name : c.projectId, board, c.isDark, parent);
    tab->setObjectName(QStringLiteral("notes-") + c.projectId);
    const auto render = [tab, projects = QPointer<ProjectCubit>(c.projects), id = c.projectId] {
      if (const auto* l = detailOf(projects, id)) tab->setNoteLogs(noteLogsOf(*l));
    };
    render();
    if (c.projects) QObject::connect(c.projects, &CubitBase::changed, tab, render);
    return tab;
  };
}

WorkspaceSlotFactory skillsTabView() {
  return [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    auto* cubit = new SkillsCubit();
    auto* panel = new WorkspaceSkillsPanel(c.addTrigger, cubit, parent);
    panel->setObjectName(QStringLiteral("skills-") + c.projectId);
    // The container lives as long as the tab; a reply still in flight then lands nowhere.
    QObject::connect(panel, &QObject::destroyed, [cubit] {
      cubit->close();
      cubit->deleteLater();
    });
    QCoro::connect(cubit->loadSkills(c.projectId), panel, [] {});
    return panel;
  };
}

WorkspaceSlotFactory boardTasksTabView() {
  return [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    auto* tab = new _BoardTasksTab(c.isDark, parent);
    const auto render = [tab, projects = QPointer<ProjectCubit>(c.projects), id = c.projectId] {
      if (const auto* l = detailOf(projects, id)) tab->setContent(l->project.openTasks, l->project.keyDecisions);
    };
    render();
    if (c.projects) QObject::connect(c.projects, &CubitBase::changed, tab, render);
    return tab;
  };
}

WorkspaceSlotFactory northStarTabView() {
  return [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    const auto* loaded = detailOf(c.projects, c.projectId);
    Project project;
    project.projectId = c.projectId;
    auto* tab =
        new _NorthStarAutopilot(loaded ? loaded->project : project, loaded ? loaded->logs : QList<ProgressLog>(),
                                c.projectId, c.isDark, dynamic_cast<VisionCubit*>(c.vision), c.projects, parent);
    tab->setObjectName(QStringLiteral("ceo-") + c.projectId);
    return tab;
  };
}

WorkspaceSlotFactory taskPlanMonitorTabView() {
  return [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    return new TaskPlanMonitor(
        {.taskPlanId = c.taskPlanId.value_or(QString()), .isDark = c.isDark, .onDone = c.onProceed, .clock = c.clock},
        parent);
  };
}

WorkspaceSlotFactory projectSettingsTabView(ProjectIndexingCubit* indexing) {
  return [indexing = QPointer<ProjectIndexingCubit>(indexing)](const WorkspaceSlotContext& c,
                                                               QWidget* parent) -> QWidget* {
    const auto* loaded = detailOf(c.projects, c.projectId);
    ProjectSettingsTabArgs args{.projectId = c.projectId,
                                .projectName = loaded ? loaded->project.name : c.projectId,
                                .isDark = c.isDark,
                                .showIntegrations = !c.isHome,
                                .chatSessionId = c.isHome ? std::nullopt : c.chatSessionId,
                                .chatSessionSource = c.isHome ? nullptr : c.chatSessionSource,
                                .projects = c.projects,
                                .indexing = indexing.data()};
    // The tab owns the integrations container made for it, loaded at once.
    std::unique_ptr<IntegrationCubit> integrations;
    if (args.showIntegrations) {
      integrations = std::make_unique<IntegrationCubit>(c.projectId);
      QCoro::connect(integrations->loadAll(), integrations.get(), [] {});
      args.integrations = integrations.get();
    }
    auto* tab = new _ProjectSettingsTab(std::move(args), parent);
    if (integrations) {
      IntegrationCubit* cubit = integrations.release();
      cubit->setParent(tab);
      // MCP servers started before the chat had a session are registered once it has one.
      if (c.onChatChanged && c.chatSessionSource) {
        c.onChatChanged(cubit, [cubit, source = c.chatSessionSource] {
          if (cubit->pendingRegistrations().isEmpty()) return;
          const std::optional<QString> session = source();
          if (session && !session->isEmpty()) QCoro::connect(cubit->registerPending(*session), cubit, [] {});
        });
      }
      QObject::connect(tab, &QObject::destroyed, cubit, [cubit] { cubit->close(); });
    }
    return tab;
  };
}

WorkspaceSlotFactory groupsTabView(AgentsCubit* agents) {
  return
      [agents](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* { return makeGroupsTab(c, agents, parent); };
}

WorkspaceSlotFactory agentsTabView(AgentsCubit* agents, HomeCubit* home,
                                   std::function<void(const QString& name)> switchAgent) {
  return [agents, home, switchAgent](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    return new WorkspaceAgentsPanel({.projectId = c.projectId,
                                     .addTrigger = c.addTrigger,
                                     .agents = agents,
                                     .home = home,
                                     .switchAgent = switchAgent},
                                    parent);
  };
}

WorkspaceSlotFactory canvasTabView() {
  return [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    auto* panel = new AutopilotCanvasPanel(c.projectId, c.isDark, {}, parent);
    panel->setProperty(kFollowsThemeProperty, true);
    QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, panel,
                     [panel] { panel->setDark(AppTheme::isDark(panel)); });
    return panel;
  };
}

WorkspaceSlotFactory courseTabView(LessonChat chat) {
  return [chat](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
    const Observable<int>* tab = c.selectedTab;
    const bool active = tab && tab->value() == workspace_tabs::kCourse;
    auto* lists = new TovrinCubit(c.projectId);
    TopicViewerServices services;
    services.chat = chat;
    // Code sources open from the open project's own folder on this machine.
    services.hostRoot = [projects = QPointer<ProjectCubit>(c.projects)]() -> std::optional<QString> {
      if (!projects) return std::nullopt;
      const auto* loaded = std::get_if<ProjectDetailLoaded>(&projects->state());
      if (!loaded || !loaded->project.hostProjectPath || loaded->project.hostProjectPath->isEmpty())
        return std::nullopt;
      return loaded->project.hostProjectPath;
    };
    auto* panel =
        new TovrinPanel(lists, c.isDark, active, c.clock ? *c.clock : Clock::system(), std::move(services), parent);
    panel->setProperty(kFollowsThemeProperty, true);
    if (tab) {
      QObject::connect(tab, &ObservableBase::changed, panel,
                       [panel, tab] { panel->setActive(tab->value() == workspace_tabs::kCourse); });
    }
    [[maybe_unused]] auto load = lists->load();
    return panel;
  };
}

}  // namespace hv
