#pragma once

#include "models/project_models.h"

#include <QString>
#include <QStringList>

namespace hv {

/// A plan's list without its empty and filler entries. Each entry is cleaned alone: white
/// space trimmed, one pair of surrounding brackets dropped, then the runs of quote marks at
/// either end; what is left is dropped when empty or a filler word ("none", "n/a", "todo",
/// "no dependencies" … in any letter case), else kept as it is written.
[[nodiscard]] QStringList _cleanPlanList(const QStringList& list);

/// The markdown the plan viewer renders for a plan: its title, description, numbered steps,
/// files, definition of done, acceptance criteria and dependencies, each section only when
/// it has something to say; "_No details yet._" when nothing is left. Status, priority,
/// tags, milestone and times are shown elsewhere and are not part of the text.
[[nodiscard]] QString composePlanMarkdown(const ProjectPlan& plan);

}  // namespace hv
