#pragma once

#include "courses/ui/topic_content_viewer.h"
#include "projects/workspace_slot.h"

#include <functional>

namespace hv {

class AgentsCubit;
class HomeCubit;
class NotesBaseCubit;
class ProjectIndexingCubit;

/// The settings tab of each project; `indexing` is the window's code-index progress
/// (none: the status line stays "Not indexed yet." and a reset starts no polling).
[[nodiscard]] WorkspaceSlotFactory projectSettingsTabView(ProjectIndexingCubit* indexing);

/// The timeline tab: the autopilot start banner over the project timeline.
[[nodiscard]] WorkspaceSlotFactory timelineTabView();

/// The notes tab; `pinnedBoard` makes its "📌 Pinned" notes board (notesBoardView()
/// when empty).
[[nodiscard]] WorkspaceSlotFactory projectNotesTabView(WorkspaceSlotFactory pinnedBoard = {});

/// The notes board of the notes tab: a project's own notes container, or on the home
/// project the window's workspace notes (`homeNotes`, asked again on every change of
/// `homeNotesChanged`).
[[nodiscard]] WorkspaceSlotFactory notesBoardView(std::function<NotesBaseCubit*()> homeNotes = {},
                                                  Observable<int>* homeNotesChanged = nullptr);

/// The skills tab: the skills board over a skills container made for the project (the
/// home workspace's on the home project), loading at once and closed with the tab.
[[nodiscard]] WorkspaceSlotFactory skillsTabView();

/// The open tasks and key decisions of the project record.
[[nodiscard]] WorkspaceSlotFactory boardTasksTabView();

/// The autopilot tab of a project other than home: the North Star over the autopilot
/// panel, reading the vision container the panel made for the project.
[[nodiscard]] WorkspaceSlotFactory northStarTabView();

/// The tasks tab with a task plan: the task-plan monitor of the context's plan; its
/// Proceed hands the approved tasks to the chat through the context's `onProceed`.
[[nodiscard]] WorkspaceSlotFactory taskPlanMonitorTabView();

/// The groups tab over the app-wide agents list.
[[nodiscard]] WorkspaceSlotFactory groupsTabView(AgentsCubit* agents);

/// The agents tab over the app-wide agents list; `switchAgent` chats with an agent.
[[nodiscard]] WorkspaceSlotFactory agentsTabView(AgentsCubit* agents, HomeCubit* home,
                                                 std::function<void(const QString& name)> switchAgent);

/// The autopilot canvas of the project's run. The stack keeps its tab views for the
/// project's life, so the canvas follows the theme itself.
[[nodiscard]] WorkspaceSlotFactory canvasTabView();

/// The course tab: the project's courses and lessons over a container made for the
/// project, loading at once; it polls only while the course tab is the selected one.
/// `chat` takes the lessons' questions and attachments to the course agent.
[[nodiscard]] WorkspaceSlotFactory courseTabView(LessonChat chat = {});

}  // namespace hv
