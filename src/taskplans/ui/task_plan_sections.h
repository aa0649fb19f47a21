#pragma once

#include "models/project_models.h"
#include "taskplans/task_plan_rules.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace hv {

class TaskPlanFoldHeader;

/// `_CoveragePanel`: which of the plan's requirements no standing task covers, and the
/// plan's warnings. Opens expanded when it is first built with warnings; later data keeps
/// whatever the user chose.
class _CoveragePanel : public QFrame {
  Q_OBJECT
 public:
  _CoveragePanel(const TaskPlan& plan, const QList<Task>& tasks, QWidget* parent = nullptr);
  void setData(const TaskPlan& plan, const QList<Task>& tasks);
  [[nodiscard]] bool isExpanded() const;
  [[nodiscard]] const RequirementCoverage& coverage() const { return coverage_; }
  [[nodiscard]] TaskPlanFoldHeader* header() const { return header_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildBody();

  TaskPlan plan_;
  RequirementCoverage coverage_;
  TaskPlanFoldHeader* header_;
  QWidget* body_;
};

/// `_SpecSection`: "Task spec (what the coder implements)", folded at first; open, the
/// coder's instructions rendered as selectable markdown in a box.
class _SpecSection : public QWidget {
  Q_OBJECT
 public:
  /// `expanded` and `onToggled` let a list keep the choice while it rebuilds the card.
  _SpecSection(const QString& spec, bool warning, bool isDark, bool expanded, std::function<void(bool)> onToggled,
               QWidget* parent = nullptr);
  [[nodiscard]] TaskPlanFoldHeader* header() const { return header_; }
  [[nodiscard]] QWidget* body() const { return body_; }

 private:
  void setExpanded(bool expanded);

  QString spec_;
  bool isDark_;
  TaskPlanFoldHeader* header_;
  QWidget* body_ = nullptr;
  std::function<void(bool)> onToggled_;
};

/// `_ChangesSection`: "What changes (n)", folded at first; open, one tile per change.
class _ChangesSection : public QWidget {
  Q_OBJECT
 public:
  _ChangesSection(const Task& task, bool isDark, bool expanded, std::function<void(bool)> onToggled,
                  QWidget* parent = nullptr);
  [[nodiscard]] TaskPlanFoldHeader* header() const { return header_; }
  [[nodiscard]] QWidget* body() const { return body_; }

 private:
  void setExpanded(bool expanded);

  QList<TaskChange> changes_;
  bool isDark_;
  TaskPlanFoldHeader* header_;
  QWidget* body_ = nullptr;
  std::function<void(bool)> onToggled_;
};

/// `_ChangeTile`: one planned change: kind, symbol, resolution, file, intent, why, the
/// resolve note while unresolved, and the code before the change.
class _ChangeTile : public QFrame {
  Q_OBJECT
 public:
  _ChangeTile(const TaskChange& change, bool isDark, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
};

/// The box of tiles and of a task's instructions: the surface colour, a hairline outline, round corners.
void paintTaskPlanBox(QWidget* widget, bool isDark, const QColor& fill);

}  // namespace hv
