#pragma once

#include "models/project_models.h"

#include <QString>

namespace hv::workspace_tabs {

// The tab numbers of the workspace (1 and 8 to 10 are not used).
inline constexpr int kTimeline = 0;
inline constexpr int kPlans = 2;
inline constexpr int kNotes = 3;
inline constexpr int kTasks = 4;
inline constexpr int kGroups = 5;
inline constexpr int kSkills = 6;
inline constexpr int kAgents = 7;
inline constexpr int kCanvas = 11;
inline constexpr int kAutopilot = 12;
inline constexpr int kSettings = 13;
inline constexpr int kCourse = 14;
inline constexpr int kHistory = 97;
inline constexpr int kChat = 98;
inline constexpr int kFile = 99;

[[nodiscard]] inline bool isHomeId(const QString& id) { return id == QLatin1String(kDefaultProjectId); }

}  // namespace hv::workspace_tabs
