#pragma once

#include "models/note_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace hv {

class NotesBaseCubit;
class ProgressRing;

/// One item row of the editor: its label field (items with a label), its value field
/// (a password-mode line for an obscured value, a text box otherwise) and its buttons.
struct NoteItemRow {
  QLineEdit* label = nullptr;
  /// Obscured items: a line in password mode until revealed.
  QLineEdit* secret = nullptr;
  QPlainTextEdit* value = nullptr;
  QToolButton* reveal = nullptr;
  QToolButton* copy = nullptr;
};

/// Edits one note by hand in place of the board's grid: its title, the label and value
/// of each item, its tags; saves directly, reveals and copies secret values, asks the
/// note agent for a summary and sends an instruction to the AI. Every change goes
/// through the notes container; the editor only holds the text being edited.
///
/// A failed save keeps the edits (still unsaved) and says why; a failed AI edit stops
/// the spinner, keeps the instruction and says why. Escape closes the AI bar, else
/// goes back to the board.
class FocusedNoteEditor : public QWidget {
  Q_OBJECT
 public:
  FocusedNoteEditor(NoteRecord note, NotesBaseCubit* cubit, std::function<void()> onClose,
                    std::function<void()> onDelete, QWidget* parent = nullptr);

  /// The board hands in the newest version of the note: another note, or this one
  /// while nothing is edited, rebuilds the fields; unsaved edits of the same note stay.
  /// A changed note also ends an AI edit under way.
  void setNote(const NoteRecord& note);
  [[nodiscard]] const NoteRecord& note() const { return note_; }

  [[nodiscard]] bool isDirty() const { return dirty_; }
  [[nodiscard]] bool isSaving() const { return saving_; }
  [[nodiscard]] bool isSummarising() const { return summarising_; }
  [[nodiscard]] bool isAiSending() const { return aiSending_; }
  [[nodiscard]] bool aiBarOpen() const { return showAiBar_; }

  [[nodiscard]] QLineEdit* titleField() const { return title_; }
  [[nodiscard]] QLineEdit* tagsField() const { return tags_; }
  [[nodiscard]] QLineEdit* aiField() const { return aiField_; }
  [[nodiscard]] QToolButton* saveButton() const { return save_; }
  [[nodiscard]] QToolButton* summariseButton() const { return summarise_; }
  [[nodiscard]] QToolButton* aiButton() const { return aiToggle_; }
  [[nodiscard]] QToolButton* aiSendButton() const { return aiSend_; }
  [[nodiscard]] QToolButton* deleteButton() const { return delete_; }
  [[nodiscard]] QLabel* summaryBanner() const { return banner_; }
  [[nodiscard]] const QList<NoteItemRow>& rows() const { return rows_; }
  /// The items as they would be saved now.
  [[nodiscard]] QList<NoteItem> _buildItems() const;

  void _save();
  void _summarise();
  void _sendAiInstruction();
  void setAiBarOpen(bool open);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _initControllers();
  void _markDirty();
  void renderFlags();

  NoteRecord note_;
  QPointer<NotesBaseCubit> cubit_;
  std::function<void()> onClose_;
  std::function<void()> onDelete_;

  bool dirty_ = false;
  bool saving_ = false;
  bool summarising_ = false;
  bool aiSending_ = false;
  bool showAiBar_ = false;
  /// Rebuilding the fields sets their text; that is not an edit.
  bool building_ = false;

  QLineEdit* title_;
  QLabel* banner_;
  QWidget* itemsBox_;
  QVBoxLayout* itemsLayout_;
  QList<NoteItemRow> rows_;
  QLineEdit* tags_;
  QWidget* aiBar_;
  QLineEdit* aiField_;
  QToolButton* aiSend_;
  ProgressRing* aiRing_;
  QLabel* stamp_;
  QToolButton* save_;
  ProgressRing* saveRing_;
  QToolButton* summarise_;
  ProgressRing* summariseRing_;
  QToolButton* aiToggle_;
  QToolButton* delete_;
};

}  // namespace hv
