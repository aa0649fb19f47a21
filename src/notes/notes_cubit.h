#pragma once

#include "notes/notes_base_cubit.h"
#include "projects/workspace_slot.h"

#include <QSet>

#include <functional>

namespace hv {

/// The code the two notes containers share; they differ only in the project they
/// send and the tag of their log lines.
class NotesCubitCore : public NotesBaseCubit {
  Q_OBJECT
 public:
  using Fetch = std::function<QCoro::Task<QList<NoteRecord>>()>;

  QCoro::Task<void> loadNotes() override;
  QCoro::Task<void> refreshNotes() override;
  void selectTag(std::optional<QString> tag) override;
  void selectNote() override;
  QCoro::Task<NotesOutcome> addNote(QString content) override;
  QCoro::Task<NotesOutcome> updateNote(QString noteId, QString instruction) override;
  QCoro::Task<NotesOutcome> saveNoteDirect(QString noteId, QString title, QList<NoteItem> items,
                                           QStringList tags) override;
  QCoro::Task<NotesOutcome> summariseNote(QString noteId) override;
  QCoro::Task<NotesOutcome> deleteNote(QString noteId) override;
  QCoro::Task<NotesOutcome> deleteNotes(QStringList noteIds) override;

  /// The project whose notes these are; empty for the workspace's.
  [[nodiscard]] const QString& projectId() const { return projectId_; }

 protected:
  /// `fetch` is ViRoZedi::getNotes(projectId) when empty.
  NotesCubitCore(QString projectId, const char* logTag, Fetch fetch, QObject* parent);

 private:
  [[nodiscard]] const NotesLoaded* loaded() const { return std::get_if<NotesLoaded>(&state()); }
  void beginWork();
  /// Ends one operation: applies `change` to the loaded state current now (if any)
  /// and clears the display flag once no other operation runs.
  void finishWork(const std::function<void(NotesLoaded&)>& change);
  QCoro::Task<QStringList> deleteNow(QStringList noteIds);

  QString projectId_;
  const char* logTag_;
  Fetch fetch_;
  /// Operations under way; the display flag is set while any runs.
  int busy_ = 0;
  /// A newer load or refresh makes the answer of an older one stale.
  quint64 fetchGeneration_ = 0;
  /// Bumped by every change the container makes on its own; a refresh that began
  /// before one may have read the service before that change landed there.
  quint64 mutations_ = 0;
  /// Notes leaving now, kept out of refreshes until the service has answered.
  QSet<QString> pendingDeletes_;
};

/// The workspace's notes (no project), made by the home layout and kept while its
/// workspace body shows.
class NotesCubit : public NotesCubitCore {
  Q_OBJECT
 public:
  explicit NotesCubit(Fetch fetch = {}, QObject* parent = nullptr);
};

/// The notes of one project, made by the workspace panel for the open project and
/// closed when another one opens. The panel's refreshes and note-change notices
/// reload it quietly.
class ProjectNotesCubit : public NotesCubitCore, public WorkspaceContainer {
  Q_OBJECT
 public:
  explicit ProjectNotesCubit(QString projectId, Fetch fetch = {}, QObject* parent = nullptr);

  /// The first load, else a quiet refresh.
  void load() override;
};

}  // namespace hv
