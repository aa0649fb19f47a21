#include "project/workspace_stand_ins.h"

#include "api/project_api.h"
#include "api/vi_ro_zedi_skills.h"
#include "core/error_text.h"
#include "core/log.h"
#include "project/project_cubit.h"
#include "project/workspace_views.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kWorkspaceStandInsTag = "ProjectWorkspacePanel";

QWidget* placeholder(QWidget* parent, const QString& title, const QString& note) {
  auto* view = new WorkspaceStandInList(title, note, parent);
  view->setEmptyText(note);
  return view;
}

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

QCoro::Task<QStringList> skillRows(QString projectId) {
  QStringList rows;
  const auto skills = co_await ViRoZedi::listSkills(projectId);
  for (const auto& s : skills) rows << QStringLiteral("%1 — %2").arg(s.name, s.description);
  co_return rows;
}

}  // namespace

WorkspaceStandInList::WorkspaceStandInList(QString title, QString note, QWidget* parent)
    : QWidget(parent),
      note_(new QLabel(note, this)),
      empty_(new QLabel(this)),
      list_(new QListView(this)),
      model_(new QStringListModel(this)) {
  setAccessibleName(title);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 8, 12, 8);
  note_->setWordWrap(true);
  note_->setEnabled(false);
  col->addWidget(note_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  col->addWidget(empty_, 1);
  list_->setModel(model_);
  list_->setAccessibleName(title);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setUniformItemSizes(false);
  list_->setWordWrap(true);
  col->addWidget(list_, 1);
  connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { emit activated(i.row()); });
  setEmptyText(tr("Nothing here yet."));
  setRows({});
}

void WorkspaceStandInList::setRows(const QStringList& rows) {
  if (model_->stringList() != rows) model_->setStringList(rows);
  list_->setVisible(!rows.isEmpty());
  empty_->setVisible(rows.isEmpty());
}

void WorkspaceStandInList::setEmptyText(const QString& text) {
  emptyText_ = text;
  empty_->setText(text);
}

QStringList WorkspaceStandInList::rows() const { return model_->stringList(); }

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
  if (!s.course) {
    s.course = [](const WorkspaceSlotContext&, QWidget* parent) -> QWidget* {
      return placeholder(parent, QObject::tr("Learn"), QObject::tr("Courses are on their way."));
    };
  }
}

}  // namespace hv
