#pragma once

#include "core/observable.h"
#include "models/note_record.h"
#include "notes/ui/notes_board_grid.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QToolButton;

namespace hv {

class FocusedNoteEditor;
class NotesBaseCubit;
class ProgressRing;
class WsAiCreatePanel;
class WsFilterChipWidget;

/// The notes board: a tag row over a masonry of note cards, with select mode and its
/// bulk delete, the update bar for the note the AI changed last, the AI add panel, and
/// the note editor in place of the grid while a card is open. It renders the
/// container's state and calls the container for every change; it keeps only view
/// state (the open note, the ticked notes, whether the add panel shows).
///
/// Keyboard: arrows move between cards, Return opens, Ctrl+Space ticks (select mode),
/// Space ticks in select mode, Delete deletes the current card, Escape leaves select
/// mode or the editor.
class WorkspaceNotesPanel : public QWidget {
  Q_OBJECT
 public:
  /// `addTrigger` (the creator's) opens the add panel on every change; `cubit` may be
  /// replaced later with setCubit.
  WorkspaceNotesPanel(QString title, Observable<int>* addTrigger, NotesBaseCubit* cubit, QWidget* parent = nullptr);
  ~WorkspaceNotesPanel() override;

  /// Follows another container (the home layout makes a new one after its settings page).
  void setCubit(NotesBaseCubit* cubit);
  [[nodiscard]] NotesBaseCubit* cubit() const { return cubit_; }

  /// What the body shows: "grid", "empty", "filteredEmpty", "error", "progress", "editor".
  [[nodiscard]] QString bodyKind() const;
  [[nodiscard]] NotesGridView* grid() const { return grid_; }
  [[nodiscard]] QScrollArea* gridScroll() const { return gridScroll_; }
  [[nodiscard]] NotesBoardModel* model() const { return model_; }
  [[nodiscard]] QWidget* tagRow() const { return tagRow_; }
  [[nodiscard]] QList<WsFilterChipWidget*> tagChips() const { return chips_; }
  [[nodiscard]] QWidget* selectBar() const { return selectBar_; }
  [[nodiscard]] QLabel* selectCount() const { return selectCount_; }
  [[nodiscard]] QPushButton* bulkDeleteButton() const { return bulkDelete_; }
  [[nodiscard]] QWidget* updateBar() const { return updateBar_; }
  [[nodiscard]] QLineEdit* updateField() const { return updateField_; }
  [[nodiscard]] FocusedNoteEditor* editor() const { return editor_; }
  [[nodiscard]] WsAiCreatePanel* addPanel() const { return addPanel_; }
  [[nodiscard]] QLabel* errorLabel() const { return errorText_; }
  [[nodiscard]] bool selectMode() const { return look_.selectMode; }
  [[nodiscard]] QStringList tickedIds() const { return ticked_; }
  [[nodiscard]] std::optional<QString> focusedNoteId() const;

  // What the cards, bars and trigger do.
  void tapCard(int row);
  void longPressCard(int row);
  void openNote(const QString& noteId);
  void closeNote();
  void deleteTicked();
  void cancelSelection();
  void sendUpdate();
  void openAddPanel();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  /// Ends select mode; focus on the select bar goes back to the cards.
  void leaveSelectMode();
  void render();
  void renderTags(const QStringList& tags, const std::optional<QString>& selected);
  void renderSelectBar();
  void showNotice(const QString& text, bool failure);
  void deleteFocused();
  void closeAddPanel();

  QString title_;
  QPointer<Observable<int>> addTrigger_;
  QPointer<NotesBaseCubit> cubit_;
  QMetaObject::Connection cubitConnection_;

  // View state.
  std::optional<NoteRecord> focused_;
  QStringList ticked_;
  NotesBoardLook look_;
  /// The open note is being deleted from its editor: its going is no surprise.
  bool deletingFocused_ = false;

  QStackedWidget* pages_;
  QWidget* board_;
  QScrollArea* tagScroll_;
  QWidget* tagRow_;
  QHBoxLayout* tagLayout_;
  QList<WsFilterChipWidget*> chips_;
  QStringList chipTags_;
  QStackedWidget* body_;
  QWidget* progress_;
  QWidget* error_;
  QLabel* errorText_;
  QWidget* empty_;
  QLabel* emptyFirst_;
  QLabel* emptySecond_;
  QScrollArea* gridScroll_;
  NotesGridView* grid_;
  NotesBoardModel* model_;
  QWidget* editorPage_;
  FocusedNoteEditor* editor_ = nullptr;
  QWidget* selectBar_;
  QLabel* selectCount_;
  QPushButton* bulkDelete_;
  QWidget* updateBar_;
  QLabel* updateTitle_;
  QLineEdit* updateField_;
  QToolButton* updateSend_;
  ProgressRing* updateRing_;
  WsAiCreatePanel* addPanel_ = nullptr;
};

}  // namespace hv
