#include "workspace/workspace_stand_ins.h"
#include "workspace/workspace_stand_in_list.h"

#include "api/vi_ro_zedi_skills.h"
#include "projects/project_cubit.h"
#include "workspace/workspace_views.h"

namespace hv {

namespace {

QCoro::Task<QStringList> skillRows(QString projectId) {
  QStringList rows;
  const auto skills = co_await ViRoZedi::listSkills(projectId);
  for (const auto& s : skills) rows << QStringLiteral("%1 — %2").arg(s.name, s.description);
  co_return rows;
}

}  // namespace

void fillStandIns(WorkspaceSlots& s) {
  if (!s.timeline) s.timeline = timelineTabView();
  if (!s.notes) s.notes = projectNotesTabView();
  if (!s.boardTasks) s.boardTasks = boardTasksTabView();
  if (!s.taskPlanMonitor) s.taskPlanMonitor = taskPlanMonitorTabView();
  if (!s.skills) {
    s.skills = [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
      auto* view =
          new WorkspaceStandInList(QObject::tr("Skills"), QObject::tr("Skills available in this project."), parent);
      QCoro::connect(skillRows(c.projectId), view, [view](QStringList rows) { view->setRows(rows); });
      return view;
    };
  }
  if (!s.autopilot) s.autopilot = northStarTabView();
  if (!s.settings) s.settings = projectSettingsTabView(nullptr);
  if (!s.course) s.course = courseTabView();
}

}  // namespace hv
