#include "workspace/workspace_stand_ins.h"

#include "projects/project_cubit.h"
#include "workspace/workspace_views.h"

namespace hv {

void fillStandIns(WorkspaceSlots& s) {
  if (!s.timeline) s.timeline = timelineTabView();
  if (!s.notes) s.notes = projectNotesTabView();
  if (!s.boardTasks) s.boardTasks = boardTasksTabView();
  if (!s.taskPlanMonitor) s.taskPlanMonitor = taskPlanMonitorTabView();
  if (!s.skills) s.skills = skillsTabView();
  if (!s.autopilot) s.autopilot = northStarTabView();
  if (!s.settings) s.settings = projectSettingsTabView(nullptr);
  if (!s.course) s.course = courseTabView();
}

}  // namespace hv
