#pragma once

#include "models/project_models.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

class QStackedWidget;

namespace hv {

/// The open tasks and key decisions of a project record as one list: a heading, the
/// tasks, a gap, a heading and the decisions (each part only when it has rows).
class BoardTasksModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum class RowType { tasksHeading, task, gap, decisionsHeading, decision };
  enum Role { TypeRole = Qt::UserRole + 1, TextRole, BadgeRole, BadgeColourRole, DateRole };

  explicit BoardTasksModel(QObject* parent = nullptr);

  /// Replaces the content; the same content changes nothing.
  void setContent(QList<ProjectTask> tasks, QList<ProjectDecision> decisions);
  [[nodiscard]] bool isEmpty() const { return tasks_.isEmpty() && decisions_.isEmpty(); }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Row {
    RowType type;
    int at = -1;  // index into tasks_ or decisions_
  };
  QList<ProjectTask> tasks_;
  QList<ProjectDecision> decisions_;
  QList<Row> rows_;
};

/// Paints the rows of BoardTasksModel: headings, task cards with their priority badge
/// (_TaskRow), amber decision cards (_DecisionRow). Heights are kept per width.
class BoardTasksDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit BoardTasksDelegate(bool isDark, QObject* parent = nullptr);
  void clearCache() { heights_.clear(); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintTask(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintDecision(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  bool isDark_;
  mutable QHash<QString, int> heights_;
};

/// The tasks place of the workspace while no task plan is followed: the project's open
/// tasks and key decisions, or a hint to start a board meeting when there are none.
class _BoardTasksTab : public QWidget {
  Q_OBJECT
 public:
  explicit _BoardTasksTab(bool isDark, QWidget* parent = nullptr);

  void setContent(QList<ProjectTask> tasks, QList<ProjectDecision> decisions);
  [[nodiscard]] BoardTasksModel* model() const { return model_; }
  [[nodiscard]] QListView* list() const { return list_; }
  [[nodiscard]] bool showsEmpty() const;

 private:
  bool isDark_;
  BoardTasksModel* model_;
  QStackedWidget* stack_;
  QWidget* empty_;
  QListView* list_;
};

}  // namespace hv
