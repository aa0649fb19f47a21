#pragma once

#include "models/project_models.h"

#include <QWidget>

#include <functional>

class QListView;
class QPushButton;
class QStringListModel;

namespace hv {

/// The project timeline: for now the project's log, newest first, and its plans, as one
/// list, with a way to the plans tab when one is given. The timeline views take its place.
class TimelineOverview : public QWidget {
  Q_OBJECT
 public:
  TimelineOverview(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans, bool isDark,
                   std::function<void()> onOpenPlans, QWidget* parent = nullptr);

  void setContent(QList<ProgressLog> logs, QList<ProjectPlan> plans);
  [[nodiscard]] QStringList rows() const;
  [[nodiscard]] QListView* list() const { return list_; }

 private:
  QString projectId_;
  QStringListModel* model_;
  QListView* list_;
  QPushButton* openPlans_ = nullptr;
};

}  // namespace hv
