#pragma once

#include "core/cubit.h"
#include "notes/notes_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// What the notes board and the note editor read and drive: the notes of the
/// workspace (NotesCubit) or of one project (ProjectNotesCubit), which they never
/// need to tell apart.
///
/// Every operation but the loads and the two selections does nothing unless the
/// state is NotesLoaded, and applies its result to the state current when the
/// service answers, so a tag chosen or another operation finished meanwhile is kept.
/// Operations that can fail answer the text to show (none when they worked); none
/// of them throws.
class NotesBaseCubit : public Cubit<NotesState> {
  Q_OBJECT
 public:
  using Cubit<NotesState>::Cubit;

  /// Fetches the notes: NotesLoading, then NotesLoaded (no tag, no selection) or
  /// NotesError. Without a sign-in token yet it queues itself for the first one.
  virtual QCoro::Task<void> loadNotes() = 0;
  /// Fetches again without passing through NotesLoading: the tag, the selection and
  /// the display flag stay, and a selected note follows its newest version (or goes
  /// when the note is gone). A failure is only logged. Before the first load it loads.
  virtual QCoro::Task<void> refreshNotes() = 0;
  /// Sets the tag filter; none shows every note.
  virtual void selectTag(std::optional<QString> tag) = 0;
  /// Clears the note the update bar works on.
  virtual void selectNote() = 0;
  /// Creates a note from a description; it goes first.
  virtual QCoro::Task<NotesOutcome> addNote(QString content) = 0;
  /// Has the service rewrite a note by an instruction; the result becomes selected.
  virtual QCoro::Task<NotesOutcome> updateNote(QString noteId, QString instruction) = 0;
  /// Stores a hand edit of a note.
  virtual QCoro::Task<NotesOutcome> saveNoteDirect(QString noteId, QString title, QList<NoteItem> items,
                                                   QStringList tags) = 0;
  /// Has the service summarise a note; the reason when it did not.
  virtual QCoro::Task<NotesOutcome> summariseNote(QString noteId) = 0;
  /// Deletes a note: it leaves the lists at once and comes back (with the reason
  /// answered) when the service refuses.
  virtual QCoro::Task<NotesOutcome> deleteNote(QString noteId) = 0;
  /// Deletes several notes one after the other, as deleteNote does each.
  virtual QCoro::Task<NotesOutcome> deleteNotes(QStringList noteIds) = 0;
};

}  // namespace hv
