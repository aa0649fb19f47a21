#pragma once

#include "models/project_models.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QListView;
class QStringListModel;

namespace hv {

class ProjectCubit;

/// The status-driven autopilot panel of a project: for now its status and the autopilot's
/// entries of the project log, following the project container. The autopilot views
/// take its place.
class AutopilotPanel : public QWidget {
  Q_OBJECT
 public:
  AutopilotPanel(Project project, QList<ProgressLog> logs, bool isDark, ProjectCubit* projects,
                 QWidget* parent = nullptr);

  [[nodiscard]] QString statusText() const;
  [[nodiscard]] QStringList rows() const;

 private:
  void render();
  void show(const std::optional<AutopilotState>& status, const QList<ProgressLog>& logs);

  Project project_;
  QPointer<ProjectCubit> projects_;
  QLabel* status_;
  QListView* list_;
  QStringListModel* model_;
};

}  // namespace hv
