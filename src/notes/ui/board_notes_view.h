#pragma once

#include "models/project_models.h"
#include "notes/board_notes.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <optional>

class QStackedWidget;
class QTabBar;

namespace hv {

/// The notes board meetings wrote into a project's log, one row per entry in the log's
/// order; the sub-tabs show filtered views of this one model.
class BoardNotesModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { LabelRole = Qt::UserRole + 1, BodyRole, KindRole, CreatedRole, IdRole };

  explicit BoardNotesModel(QObject* parent = nullptr);

  /// Replaces the entries; the same entries change nothing.
  void setLogs(QList<ProgressLog> logs);
  [[nodiscard]] const QList<ProgressLog>& logs() const { return logs_; }
  [[nodiscard]] int count(NoteKind kind) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 private:
  QList<ProgressLog> logs_;
};

/// The entries of one kind (none: all of them).
class BoardNotesKindFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  BoardNotesKindFilter(std::optional<NoteKind> kind, BoardNotesModel* source, QObject* parent = nullptr);
  [[nodiscard]] std::optional<NoteKind> kind() const { return kind_; }

 protected:
  [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  std::optional<NoteKind> kind_;
};

/// Paints a note as a card: the kind's chip and the time on top, the body under it.
/// Each card's height is kept per width until the entries change.
class BoardNoteDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit BoardNoteDelegate(bool isDark, QObject* parent = nullptr);
  void setDark(bool isDark);
  void clearCache() { heights_.clear(); }
  [[nodiscard]] int cachedHeights() const { return int(heights_.size()); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  bool isDark_;
  mutable QHash<QString, int> heights_;
};

/// A list of note cards with room under the last one for floating buttons; Ctrl+C
/// copies the current note's text.
class _BoardNotesListView : public QListView {
  Q_OBJECT
 public:
  _BoardNotesListView(QAbstractItemModel* model, bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] BoardNoteDelegate* delegate() const { return delegate_; }

 protected:
  void updateGeometries() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  BoardNoteDelegate* delegate_;
};

/// The notes tab: the pinned notes board alone while the log holds no notes; else
/// sub-tabs "📌 Pinned", "✨ All Insights (n)" and one per kind that has notes.
class _ProjectNotesTab : public QWidget {
  Q_OBJECT
 public:
  /// `board` is the pinned notes board (the tab takes it).
  _ProjectNotesTab(QString projectName, QWidget* board, bool isDark, QWidget* parent = nullptr);

  /// The project's log entries whose source type is "NOTE", in the log's order.
  void setNoteLogs(const QList<ProgressLog>& logs);

  [[nodiscard]] QStringList tabLabels() const;
  [[nodiscard]] QTabBar* tabBar() const { return tabs_; }
  [[nodiscard]] BoardNotesModel* model() const { return model_; }
  /// The list of sub-tab `index` (none for the pinned board).
  [[nodiscard]] _BoardNotesListView* listAt(int index) const;
  [[nodiscard]] QWidget* board() const { return board_; }

 private:
  void rebuildTabs();

  QString projectName_;
  bool isDark_;
  BoardNotesModel* model_;
  QWidget* board_;
  QTabBar* tabs_;
  QWidget* divider_;
  QStackedWidget* pages_;
  /// The kind each tab after "Pinned" shows (none: all).
  QList<std::optional<NoteKind>> tabKinds_;
};

}  // namespace hv
