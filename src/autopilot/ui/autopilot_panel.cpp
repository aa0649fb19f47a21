#include "autopilot/ui/autopilot_panel.h"

#include "projects/project_cubit.h"

#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QStringListModel>
#include <QVBoxLayout>

namespace hv {

namespace {

QString statusWord(const std::optional<AutopilotState>& status) {
  if (!status) return QObject::tr("Autopilot has not started.");
  switch (status->statusEnum()) {
    case AutopilotStatus::idle:
      return QObject::tr("Autopilot is idle.");
    case AutopilotStatus::running:
      return QObject::tr("Autopilot is running (iteration %1).").arg(status->iterationNumber);
    case AutopilotStatus::awaitingApproval:
      return QObject::tr("Autopilot waits for your approval.");
    case AutopilotStatus::executing:
      return QObject::tr("Autopilot is building.");
    case AutopilotStatus::completed:
      return QObject::tr("Autopilot has completed.");
    case AutopilotStatus::failed:
      return QObject::tr("Autopilot failed: %1").arg(status->failureReason.value_or(QObject::tr("no reason given")));
    case AutopilotStatus::blocked:
      return QObject::tr("Autopilot is blocked: %1").arg(status->blockReason.value_or(QObject::tr("no reason given")));
  }
  return {};
}

}  // namespace

AutopilotPanel::AutopilotPanel(Project project, QList<ProgressLog> logs, bool isDark, ProjectCubit* projects,
                               QWidget* parent)
    : QWidget(parent), project_(std::move(project)), projects_(projects), model_(new QStringListModel(this)) {
  Q_UNUSED(isDark);
  setAccessibleName(tr("Autopilot"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setProperty("hvText", QStringLiteral("titleSmall"));
  list_ = new QListView(this);
  list_->setModel(model_);
  list_->setAccessibleName(tr("Autopilot activity"));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setProperty("hvFocusBorder", true);  // lists show their own focus
  list_->setWordWrap(true);
  column->addWidget(status_);
  column->addWidget(list_, 1);
  show(std::nullopt, logs);
  if (projects_) connect(projects_, &CubitBase::changed, this, &AutopilotPanel::render);
  render();
}

void AutopilotPanel::render() {
  if (!projects_) return;
  const auto* loaded = std::get_if<ProjectDetailLoaded>(&projects_->state());
  if (!loaded || loaded->project.projectId != project_.projectId) return;
  show(loaded->autopilotStatus, loaded->logs);
}

void AutopilotPanel::show(const std::optional<AutopilotState>& status, const QList<ProgressLog>& logs) {
  status_->setText(statusWord(status));
  QStringList rows;
  for (const ProgressLog& log : logs) {
    if (!log.isCeoEvent()) continue;
    rows << QLocale::c().toString(log.createdAt.toLocalTime(), QStringLiteral("MMM d, HH:mm")) + QStringLiteral("  ") +
                log.content.simplified();
  }
  if (rows.isEmpty()) rows << tr("No autopilot activity yet.");
  if (model_->stringList() != rows) model_->setStringList(rows);
}

QString AutopilotPanel::statusText() const { return status_->text(); }
QStringList AutopilotPanel::rows() const { return model_->stringList(); }

}  // namespace hv
