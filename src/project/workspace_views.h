#pragma once

#include "project/workspace_host.h"

namespace hv {

class ProjectIndexingCubit;

/// The settings tab of each project; `indexing` is the window's code-index progress
/// (none: the status line stays "Not indexed yet." and a reset starts no polling).
[[nodiscard]] WorkspaceSlotFactory projectSettingsTabView(ProjectIndexingCubit* indexing);

/// The timeline tab: the autopilot start banner over the project timeline.
[[nodiscard]] WorkspaceSlotFactory timelineTabView();

/// The notes tab; `pinnedBoard` makes its "📌 Pinned" notes board (a list of the
/// project's notes when empty).
[[nodiscard]] WorkspaceSlotFactory projectNotesTabView(WorkspaceSlotFactory pinnedBoard = {});

/// The open tasks and key decisions of the project record.
[[nodiscard]] WorkspaceSlotFactory boardTasksTabView();

/// The autopilot tab of a project other than home: the North Star over the autopilot
/// panel, reading the vision container the panel made for the project.
[[nodiscard]] WorkspaceSlotFactory northStarTabView();

}  // namespace hv
