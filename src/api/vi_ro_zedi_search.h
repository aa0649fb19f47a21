#pragma once

#include "api/vi_ro_zedi.h"
#include "models/chat_session.h"
#include "models/note_record.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace hv::ViRoZedi {

// The two sources of a project-wide search besides the project's own search: the
// user's notes and chat sessions. Neither ever fails: a source that cannot answer
// yields an empty list, so the merged search still shows the other hits.

/// The project's chat sessions that match `query` (at most 50), in the service's
/// order. "projectId" is sent even when empty.
QCoro::Task<QList<ChatSession>> searchSessions(QString projectId, QString query);

/// The project's notes that match `query`, in the service's order, not normalised.
QCoro::Task<QList<NoteRecord>> searchNotes(QString projectId, QString query);

}  // namespace hv::ViRoZedi
