#pragma once

#include "workspace/workspace_host.h"

namespace hv {

/// Fills every empty factory of `slots` with its stand-in.
void fillStandIns(WorkspaceSlots& slots);

}  // namespace hv
