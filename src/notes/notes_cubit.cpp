#include "notes/notes_cubit.h"

#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_notes.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace hv {

namespace {

constexpr const char* kNotesCubitTag = "NotesCubit";

/// Resolves once a bearer token is held (at once when one already is).
class TokenGate : public QObject {
  Q_OBJECT
 signals:
  void ready();
};

}  // namespace

NotesCubit::NotesCubit(Fetch fetch, QObject* parent)
    : NotesBaseCubit(NotesInitial{}, parent), fetch_(std::move(fetch)) {
  if (!fetch_) fetch_ = [] { return ViRoZedi::getNotes(); };
}

QCoro::Task<void> NotesCubit::loadNotes() {
  QPointer<NotesCubit> self(this);
  if (!ViRoZedi::currentToken()) {
    TokenGate gate;
    QPointer<TokenGate> gateGuard(&gate);
    ViRoZedi::onceTokenReady([gateGuard] {
      if (gateGuard) emit gateGuard->ready();
    });
    if (!ViRoZedi::currentToken()) co_await qCoro(&gate, &TokenGate::ready);
    if (!self || self->isClosed()) co_return;
  }
  publish(NotesLoading{});
  try {
    const Fetch fetch = fetch_;
    QList<NoteRecord> notes = co_await fetch();
    if (!self) co_return;
    publish(NotesLoaded{std::move(notes)});
  } catch (...) {
    const QString message = errorText(std::current_exception());
    if (!self) co_return;
    hvWarn(kNotesCubitTag) << "loading notes failed: " << message;
    publish(NotesError{message});
  }
}

}  // namespace hv

#include "notes_cubit.moc"
