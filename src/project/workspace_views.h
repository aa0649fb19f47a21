#pragma once

#include "project/workspace_host.h"

namespace hv {

class ProjectIndexingCubit;

/// The settings tab of each project; `indexing` is the window's code-index progress
/// (none: the status line stays "Not indexed yet." and a reset starts no polling).
[[nodiscard]] WorkspaceSlotFactory projectSettingsTabView(ProjectIndexingCubit* indexing);

}  // namespace hv
