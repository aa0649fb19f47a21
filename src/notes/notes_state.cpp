#include "notes/notes_state.h"

#include <algorithm>

namespace hv {

QList<NoteRecord> notesWithTag(const QList<NoteRecord>& notes, const std::optional<QString>& tag) {
  if (!tag) return notes;
  QList<NoteRecord> out;
  for (const NoteRecord& note : notes)
    if (note.tags.contains(*tag)) out << note;
  return out;
}

QStringList NotesLoaded::allTags() const {
  QStringList tags;
  for (const NoteRecord& note : notes) tags << note.tags;
  // QString's operator< compares UTF-16 code units, which is the order asked for.
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  return tags;
}

NotesLoaded NotesLoaded::withNotes(QList<NoteRecord> next) const {
  NotesLoaded out = *this;
  out.filteredNotes = notesWithTag(next, selectedTag);
  out.notes = std::move(next);
  return out;
}

NotesLoaded NotesLoaded::withTag(std::optional<QString> tag) const {
  NotesLoaded out = *this;
  out.filteredNotes = notesWithTag(notes, tag);
  out.selectedTag = std::move(tag);
  return out;
}

}  // namespace hv
