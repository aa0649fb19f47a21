#pragma once

#include "models/project_models.h"
#include "taskplans/ui/task_card.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <functional>
#include <vector>

namespace hv {

/// `_TaskList`: the plan's task cards in the service's order, scrolling. Only the cards on
/// or near the screen hold widgets; the others are heights cached per width. A reload that
/// hands in the same tasks keeps every card; a changed task gets a new card. Which cards
/// have their instructions or changes open is kept per task across rebuilds.
class _TaskList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit _TaskList(QWidget* parent = nullptr);

  /// `args` are the cards' common arguments (their section flags are filled per task).
  void setTasks(const QList<Task>& tasks, const TaskCardArgs& args);
  [[nodiscard]] _TaskCard* card(const QString& taskId) const;
  /// Ids of the tasks whose cards exist now, in order.
  [[nodiscard]] QStringList liveTaskIds() const;
  [[nodiscard]] int builds() const { return builds_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Row {
    QString key;
    quint64 version = 0;
  };
  struct Live {
    QPointer<QWidget> widget;
    quint64 version = 0;
  };
  void layoutRows();
  [[nodiscard]] int rowHeight(const Row& row, int width) const;
  [[nodiscard]] int contentWidth() const;

  QList<Task> tasks_;
  TaskCardArgs args_;
  std::vector<Row> rows_;
  QHash<QString, QHash<int, int>> heights_;  ///< by key, then width (for the row's version)
  QHash<QString, quint64> heightVersions_;
  QHash<QString, Live> live_;
  QHash<QString, bool> expanded_;
  bool inLayout_ = false;
  bool layoutQueued_ = false;
  int builds_ = 0;
};

}  // namespace hv
