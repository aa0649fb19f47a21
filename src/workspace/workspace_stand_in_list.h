#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListView;
class QStringListModel;

namespace hv {

/// A stand-in tab view: a short line saying what the tab will hold, over a list of what
/// the service already gives for it. Used until the real views are wired in.
class WorkspaceStandInList : public QWidget {
  Q_OBJECT
 public:
  WorkspaceStandInList(QString title, QString note, QWidget* parent = nullptr);

  void setRows(const QStringList& rows);
  /// Shown instead of an empty list.
  void setEmptyText(const QString& text);
  [[nodiscard]] QListView* list() const { return list_; }
  [[nodiscard]] QStringList rows() const;

 signals:
  /// Return or a double click on a row.
  void activated(int row);

 private:
  QLabel* note_;
  QLabel* empty_;
  QListView* list_;
  QStringListModel* model_;
  QString emptyText_;
};

}  // namespace hv
