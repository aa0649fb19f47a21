#include "workspace/workspace_stand_ins.h"
#include "workspace/workspace_stand_in_list.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "projects/project_cubit.h"
#include "workspace/workspace_views.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kWorkspaceStandInsTag = "ProjectWorkspacePanel";

QCoro::Task<QStringList> taskRows(QString taskPlanId) {
  QStringList rows;
  try {
    const auto tasks = co_await ProjectApi::getTaskPlanTasks(taskPlanId);
    for (const auto& t : tasks) rows << QStringLiteral("[%1] %2").arg(t.status, t.title);
  } catch (...) {
    hvLog(kWorkspaceStandInsTag) << "task plan tasks failed: " << errorText(std::current_exception());
    rows << QObject::tr("The tasks could not be loaded.");
  }
  co_return rows;
}

}  // namespace

void fillStandIns(WorkspaceSlots& s) {
  if (!s.timeline) s.timeline = timelineTabView();
  if (!s.notes) s.notes = projectNotesTabView();
  if (!s.boardTasks) s.boardTasks = boardTasksTabView();
  if (!s.taskPlanMonitor) {
    s.taskPlanMonitor = [](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
      auto* host = new QWidget(parent);
      auto* col = new QVBoxLayout(host);
      col->setContentsMargins(0, 0, 0, 0);
      const QString id = c.taskPlanId.value_or(QString());
      auto* view = new WorkspaceStandInList(QObject::tr("Task plan"), QObject::tr("Task plan %1").arg(id), host);
      view->setObjectName(QStringLiteral("taskPlan-") + id);
      col->addWidget(view, 1);
      auto* proceed = new QPushButton(QObject::tr("Proceed"), host);
      QObject::connect(proceed, &QPushButton::clicked, host, [f = c.onProceed] {
        if (f) f();
      });
      col->addWidget(proceed, 0, Qt::AlignRight);
      if (!id.isEmpty()) QCoro::connect(taskRows(id), view, [view](QStringList rows) { view->setRows(rows); });
      return host;
    };
  }
  if (!s.skills) s.skills = skillsTabView();
  if (!s.autopilot) s.autopilot = northStarTabView();
  if (!s.settings) s.settings = projectSettingsTabView(nullptr);
  if (!s.course) s.course = courseTabView();
}

}  // namespace hv
