#include "notes/notes_cubit.h"

#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_notes.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

#include <algorithm>

namespace hv {

namespace {

QList<NoteRecord> normalizedAll(const QList<NoteRecord>& notes) {
  QList<NoteRecord> out;
  out.reserve(notes.size());
  for (const NoteRecord& note : notes) out << note.normalize();
  return out;
}

qsizetype indexOfNote(const QList<NoteRecord>& notes, const QString& noteId) {
  for (qsizetype i = 0; i < notes.size(); ++i)
    if (notes.at(i).noteId == noteId) return i;
  return -1;
}

/// `notes` with the note of `record`'s id replaced by it; unchanged when absent.
QList<NoteRecord> replacedById(QList<NoteRecord> notes, const NoteRecord& record) {
  const qsizetype at = indexOfNote(notes, record.noteId);
  if (at >= 0) notes[at] = record;
  return notes;
}

QString leadRemoved(QString text) {
  if (text.startsWith(QLatin1String("Exception: "))) text.remove(0, 11);
  return text;
}

}  // namespace

NotesCubitCore::NotesCubitCore(QString projectId, const char* logTag, Fetch fetch, QObject* parent)
    : NotesBaseCubit(NotesInitial{}, parent),
      projectId_(std::move(projectId)),
      logTag_(logTag),
      fetch_(std::move(fetch)) {
  if (!fetch_) fetch_ = [id = projectId_] { return ViRoZedi::getNotes(id); };
}

QCoro::Task<void> NotesCubitCore::loadNotes() {
  if (isClosed()) co_return;
  QPointer<NotesCubitCore> self(this);
  if (!ViRoZedi::currentToken()) {
    ViRoZedi::onceTokenReady([self] {
      if (self && !self->isClosed()) QCoro::connect(self->loadNotes(), self.data(), [] {});
    });
    co_return;
  }
  const quint64 generation = ++fetchGeneration_;
  publish(NotesLoading{});
  try {
    const Fetch fetch = fetch_;
    QList<NoteRecord> notes = normalizedAll(co_await fetch());
    if (!self || isClosed() || generation != fetchGeneration_) co_return;
    NotesLoaded next;
    next.filteredNotes = notes;
    next.notes = std::move(notes);
    publish(std::move(next));
  } catch (...) {
    const QString message = errorText(std::current_exception());
    if (!self || isClosed() || generation != fetchGeneration_) co_return;
    hvWarn(logTag_) << "loadNotes error: " << message;
    publish(NotesError{message});
  }
}

QCoro::Task<void> NotesCubitCore::refreshNotes() {
  if (isClosed()) co_return;
  if (std::holds_alternative<NotesInitial>(state())) {
    co_await loadNotes();
    co_return;
  }
  // A load under way answers for this refresh too.
  if (std::holds_alternative<NotesLoading>(state())) co_return;
  QPointer<NotesCubitCore> self(this);
  const quint64 generation = ++fetchGeneration_;
  const quint64 mutationsBefore = mutations_;
  QList<NoteRecord> fetched;
  try {
    const Fetch fetch = fetch_;
    fetched = normalizedAll(co_await fetch());
  } catch (...) {
    if (self) hvLog(logTag_) << "refreshNotes error: " << errorText(std::current_exception());
    co_return;
  }
  if (!self || isClosed() || generation != fetchGeneration_) co_return;
  if (mutations_ != mutationsBefore) {
    // The list may predate a change made here meanwhile; the next refresh brings it.
    hvLog(logTag_) << "refreshNotes: dropped an answer older than a local change";
    co_return;
  }
  fetched.removeIf([this](const NoteRecord& n) { return pendingDeletes_.contains(n.noteId); });
  if (const NotesLoaded* current = loaded()) {
    NotesLoaded next = current->withNotes(std::move(fetched));
    if (next.selectedNote) {
      const qsizetype at = indexOfNote(next.notes, next.selectedNote->noteId);
      next.selectedNote = at >= 0 ? std::optional<NoteRecord>(next.notes.at(at)) : std::nullopt;
    }
    publish(std::move(next));
  } else if (std::holds_alternative<NotesError>(state())) {
    NotesLoaded next;
    next.filteredNotes = fetched;
    next.notes = std::move(fetched);
    next.isProcessing = busy_ > 0;
    publish(std::move(next));
  }
}

void NotesCubitCore::selectTag(std::optional<QString> tag) {
  if (const NotesLoaded* current = loaded()) publish(current->withTag(std::move(tag)));
}

void NotesCubitCore::selectNote() {
  if (const NotesLoaded* current = loaded()) {
    NotesLoaded next = *current;
    next.selectedNote.reset();
    publish(std::move(next));
  }
}

void NotesCubitCore::beginWork() {
  ++busy_;
  if (const NotesLoaded* current = loaded(); current && !current->isProcessing) {
    NotesLoaded next = *current;
    next.isProcessing = true;
    publish(std::move(next));
  }
}

void NotesCubitCore::finishWork(const std::function<void(NotesLoaded&)>& change) {
  busy_ = std::max(0, busy_ - 1);
  ++mutations_;
  if (const NotesLoaded* current = loaded()) {
    NotesLoaded next = *current;
    if (change) change(next);
    next.isProcessing = busy_ > 0;
    publish(std::move(next));
  }
}

QCoro::Task<NotesOutcome> NotesCubitCore::addNote(QString content) {
  if (!loaded()) co_return std::nullopt;
  QPointer<NotesCubitCore> self(this);
  beginWork();
  const std::optional<NoteRecord> reply = co_await ViRoZedi::pinNote(content, projectId_);
  if (!self) co_return std::nullopt;
  if (!reply) {
    hvLog(logTag_) << "addNote error: the service saved no note";
    finishWork({});
    co_return tr("The note could not be created. Try again in a moment.");
  }
  const NoteRecord note = reply->normalize();
  finishWork([&note](NotesLoaded& s) {
    QList<NoteRecord> notes = s.notes;
    const qsizetype at = indexOfNote(notes, note.noteId);
    if (at >= 0)
      notes[at] = note;  // a refresh brought it in already
    else
      notes.prepend(note);
    s = s.withNotes(std::move(notes));
  });
  co_return std::nullopt;
}

QCoro::Task<NotesOutcome> NotesCubitCore::updateNote(QString noteId, QString instruction) {
  if (!loaded()) co_return std::nullopt;
  QPointer<NotesCubitCore> self(this);
  beginWork();
  const std::optional<NoteRecord> reply = co_await ViRoZedi::updateNote(noteId, instruction, projectId_);
  if (!self) co_return std::nullopt;
  if (!reply) {
    hvLog(logTag_) << "updateNote error: the service changed nothing";
    finishWork({});
    co_return tr("The AI could not update the note. Your instruction is kept; try again.");
  }
  const NoteRecord note = reply->normalize();
  finishWork([&note](NotesLoaded& s) {
    // A note deleted meanwhile stays deleted.
    if (indexOfNote(s.notes, note.noteId) < 0) return;
    s = s.withNotes(replacedById(s.notes, note));
    s.selectedNote = note;
  });
  co_return std::nullopt;
}

QCoro::Task<NotesOutcome> NotesCubitCore::saveNoteDirect(QString noteId, QString title, QList<NoteItem> items,
                                                         QStringList tags) {
  if (!loaded()) co_return std::nullopt;
  QPointer<NotesCubitCore> self(this);
  beginWork();
  const std::optional<NoteRecord> reply =
      co_await ViRoZedi::saveNoteDirect(noteId, title, std::move(items), std::move(tags), projectId_);
  if (!self) co_return std::nullopt;
  if (!reply) {
    hvLog(logTag_) << "saveNoteDirect error: the service saved nothing";
    finishWork({});
    co_return tr("The note could not be saved. Your edits are kept; try again.");
  }
  const NoteRecord note = reply->normalize();
  finishWork([&note](NotesLoaded& s) {
    if (indexOfNote(s.notes, note.noteId) < 0) return;
    s = s.withNotes(replacedById(s.notes, note));
    if (s.selectedNote && s.selectedNote->noteId == note.noteId) s.selectedNote = note;
  });
  co_return std::nullopt;
}

QCoro::Task<NotesOutcome> NotesCubitCore::summariseNote(QString noteId) {
  if (!loaded()) co_return std::nullopt;
  QPointer<NotesCubitCore> self(this);
  beginWork();
  try {
    const NoteRecord note = (co_await ViRoZedi::summariseNote(noteId)).normalize();
    if (!self) co_return std::nullopt;
    finishWork([&note](NotesLoaded& s) {
      if (indexOfNote(s.notes, note.noteId) < 0) return;
      s = s.withNotes(replacedById(s.notes, note));
      if (s.selectedNote && s.selectedNote->noteId == note.noteId) s.selectedNote = note;
    });
    co_return std::nullopt;
  } catch (...) {
    const QString reason = leadRemoved(errorText(std::current_exception()));
    if (!self) co_return reason;
    hvLog(logTag_) << "summariseNote error: " << reason;
    finishWork({});
    co_return reason;
  }
}

QCoro::Task<QStringList> NotesCubitCore::deleteNow(QStringList noteIds) {
  // The notes leave the lists at once; those the service keeps come back where they
  // stood, counted in the list current when the answer lands.
  const NotesLoaded* current = loaded();
  QList<std::pair<qsizetype, NoteRecord>> removed;
  for (qsizetype i = 0; i < current->notes.size(); ++i)
    if (noteIds.contains(current->notes.at(i).noteId)) removed.append({i, current->notes.at(i)});
  NotesLoaded next = *current;
  QList<NoteRecord> rest = next.notes;
  rest.removeIf([&noteIds](const NoteRecord& n) { return noteIds.contains(n.noteId); });
  next = next.withNotes(std::move(rest));
  if (next.selectedNote && noteIds.contains(next.selectedNote->noteId)) next.selectedNote.reset();
  for (const QString& id : noteIds) pendingDeletes_.insert(id);
  ++mutations_;
  publish(std::move(next));

  QPointer<NotesCubitCore> self(this);
  QStringList failed;
  for (const QString& id : noteIds) {
    const bool gone = co_await ViRoZedi::deleteNote(id);
    if (!self) co_return failed;
    pendingDeletes_.remove(id);
    if (!gone) failed << id;
  }
  ++mutations_;
  if (failed.isEmpty()) co_return failed;
  if (const NotesLoaded* now = loaded()) {
    QList<NoteRecord> notes = now->notes;
    for (const auto& [index, note] : removed) {
      if (!failed.contains(note.noteId) || indexOfNote(notes, note.noteId) >= 0) continue;
      notes.insert(std::min(index, notes.size()), note);
    }
    publish(now->withNotes(std::move(notes)));
  }
  co_return failed;
}

QCoro::Task<NotesOutcome> NotesCubitCore::deleteNote(QString noteId) {
  if (!loaded()) co_return std::nullopt;
  QPointer<NotesCubitCore> self(this);
  QStringList ids;
  ids << noteId;
  const QStringList failed = co_await deleteNow(std::move(ids));
  if (!self || failed.isEmpty()) co_return std::nullopt;
  hvLog(logTag_) << "deleteNote error: the service kept " << noteId;
  co_return QString(tr("The note could not be deleted; it is back on the board."));
}

QCoro::Task<NotesOutcome> NotesCubitCore::deleteNotes(QStringList noteIds) {
  if (!loaded() || noteIds.isEmpty()) co_return std::nullopt;
  QPointer<NotesCubitCore> self(this);
  beginWork();
  const QStringList failed = co_await deleteNow(noteIds);
  if (!self) co_return std::nullopt;
  finishWork({});
  if (failed.isEmpty()) co_return std::nullopt;
  hvLog(logTag_) << "deleteNotes error: the service kept " << failed.size() << " of " << noteIds.size();
  co_return failed.size() == 1 ? tr("1 note could not be deleted; it is back on the board.")
                               : tr("%1 notes could not be deleted; they are back on the board.").arg(failed.size());
}

NotesCubit::NotesCubit(Fetch fetch, QObject* parent)
    : NotesCubitCore(QString(), "NotesCubit", std::move(fetch), parent) {}

ProjectNotesCubit::ProjectNotesCubit(QString projectId, Fetch fetch, QObject* parent)
    : NotesCubitCore(std::move(projectId), "ProjectNotesCubit", std::move(fetch), parent) {}

void ProjectNotesCubit::load() {
  if (std::holds_alternative<NotesInitial>(state()))
    QCoro::connect(loadNotes(), this, [] {});
  else
    QCoro::connect(refreshNotes(), this, [] {});
}

}  // namespace hv
