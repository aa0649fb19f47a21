#pragma once

#include "core/cubit.h"
#include "models/note_record.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <variant>

namespace hv {

struct NotesInitial {};
struct NotesLoading {};
struct NotesLoaded {
  QList<NoteRecord> notes;
};
struct NotesError {
  QString message;
};
/// No equality on purpose: every load publishes, so a reload of the same notes still
/// reaches the views.
using NotesState = std::variant<NotesInitial, NotesLoading, NotesLoaded, NotesError>;

/// What the notes views read: a container of the workspace notes that can be reloaded.
class NotesBaseCubit : public Cubit<NotesState> {
  Q_OBJECT
 public:
  using Cubit<NotesState>::Cubit;
  virtual QCoro::Task<void> loadNotes() = 0;
};

/// The workspace notes, provided around the window's workspace body while it is shown.
///
/// For now the smallest container over the notes API: the notes board and its project
/// container will grow it.
class NotesCubit : public NotesBaseCubit {
  Q_OBJECT
 public:
  using Fetch = std::function<QCoro::Task<QList<NoteRecord>>()>;
  /// `fetch` is ViRoZedi::getNotes (every note of the user) when empty.
  explicit NotesCubit(Fetch fetch = {}, QObject* parent = nullptr);

  /// Waits for the sign-in token when none is held yet; emits NotesLoading, then
  /// NotesLoaded or NotesError with the error's text.
  QCoro::Task<void> loadNotes() override;

 private:
  Fetch fetch_;
};

}  // namespace hv
