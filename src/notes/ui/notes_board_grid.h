#pragma once

#include "models/note_record.h"
#include "shared/ui/masonry_view.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QStaticText>
#include <QTimer>

namespace hv {

/// The notes the board shows (the container's filtered list), one row each. A new list
/// with the same notes in the same order changes only the rows that differ, so a quiet
/// refresh repaints one card instead of the board.
class NotesBoardModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { NoteIdRole = Qt::UserRole + 1 };

  explicit NotesBoardModel(QObject* parent = nullptr);

  void setNotes(const QList<NoteRecord>& notes);
  [[nodiscard]] const QList<NoteRecord>& notes() const { return notes_; }
  [[nodiscard]] const NoteRecord* noteAt(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<NoteRecord> notes_;
};

/// How the board wants its cards drawn beyond the notes themselves.
struct NotesBoardLook {
  /// The container's selected note (primary highlight).
  QString selectedId;
  /// Ticked notes (error highlight and a filled circle).
  QSet<QString> checkedIds;
  bool selectMode = false;
};

/// Paints a note card: the note's own fill, the title, the preview, the creation time,
/// the summary warning and, outside select mode, the trash control; in select mode the
/// tick circle. Previews are laid out once per note text and width.
class NoteCardDelegate : public MasonryDelegate {
 public:
  enum Control { Trash = 1, Warning = 2 };
  static constexpr int kCardHeight = 168;

  NoteCardDelegate(const NotesBoardModel* model, const NotesBoardLook* look, QFont font);

  [[nodiscard]] int cardHeight(const QModelIndex& index, int width) const override;
  void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                 const MasonryCardState& state) const override;
  [[nodiscard]] QList<MasonryControl> controls(const QModelIndex& index, const QSize& size) const override;
  [[nodiscard]] QString accessibleText(const QModelIndex& index) const override;

 private:
  struct Preview {
    QString text;
    int width = 0;
    QStaticText layout;
  };
  const QStaticText& previewFor(const NoteRecord& note, int width) const;

  const NotesBoardModel* model_;
  const NotesBoardLook* look_;
  QFont font_;
  mutable QHash<QString, Preview> previews_;
};

/// The masonry of note cards (260-px columns) with what the board needs on top of
/// MasonryView: a long press (or Ctrl+Space) asks for select mode, and the click that
/// ends a long press opens nothing.
class NotesGridView : public MasonryView {
  Q_OBJECT
 public:
  static constexpr int kColumnWidth = 260;
  static constexpr int kLongPressMs = 500;

  explicit NotesGridView(QWidget* parent = nullptr);

 signals:
  /// A card was tapped (clicked, Return or Space), not at the end of a long press.
  void cardTapped(int row);
  /// A card was held down, or Ctrl+Space on the current card.
  void cardLongPressed(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTimer longPress_;
  int pressRow_ = -1;
  QPoint pressAt_;
  bool swallowTap_ = false;
};

}  // namespace hv
