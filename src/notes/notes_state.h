#pragma once

#include "models/note_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace hv {

/// Created; nothing fetched yet (also while a load waits for the sign-in token).
struct NotesInitial {
  bool operator==(const NotesInitial&) const = default;
};

/// The notes are being fetched.
struct NotesLoading {
  bool operator==(const NotesLoading&) const = default;
};

/// The notes are known.
struct NotesLoaded {
  /// Every note, in the service's order (a note added here goes first), each normalised.
  QList<NoteRecord> notes;
  /// `notes` filtered by `selectedTag`, same order.
  QList<NoteRecord> filteredNotes;
  /// The tag filter; none shows every note.
  std::optional<QString> selectedTag;
  /// The note the board's AI-update bar works on.
  std::optional<NoteRecord> selectedNote;
  /// A display flag: an add, AI update, save, summary or bulk delete is under way.
  bool isProcessing = false;

  /// Every tag of every note in `notes` once, sorted by UTF-16 code units (so
  /// case-sensitive: "Zeta" before "alpha").
  [[nodiscard]] QStringList allTags() const;

  /// A copy holding `next` as its notes, with `filteredNotes` recomputed for the
  /// copy's tag.
  [[nodiscard]] NotesLoaded withNotes(QList<NoteRecord> next) const;
  /// A copy filtered by `tag`.
  [[nodiscard]] NotesLoaded withTag(std::optional<QString> tag) const;

  bool operator==(const NotesLoaded&) const = default;
};

/// The load failed; `message` is the error's text.
struct NotesError {
  QString message;
  bool operator==(const NotesError&) const = default;
};

/// What the notes containers publish. A load always passes through NotesLoading, so
/// a reload of unchanged notes still reaches the views; a quiet refresh that finds
/// nothing new publishes nothing.
using NotesState = std::variant<NotesInitial, NotesLoading, NotesLoaded, NotesError>;

/// The notes of `notes` that carry `tag` (exact, case-sensitive), in order; all of
/// them when `tag` is none.
[[nodiscard]] QList<NoteRecord> notesWithTag(const QList<NoteRecord>& notes, const std::optional<QString>& tag);

/// The outcome of a container operation: none when it worked, else the text to show.
using NotesOutcome = std::optional<QString>;

}  // namespace hv
