#pragma once

#include "api/vi_ro_zedi.h"
#include "models/note_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv::ViRoZedi {

// Notes under "/api/v1/note": list, pin (create from text), save by hand, rewrite by
// instruction, summarise and delete. A note id enters the path as one
// percent-encoded segment. A project id is sent only when it is not empty.

/// Env::baseUrl() + "/api/v1/note" + path, with the query when one is given.
[[nodiscard]] QUrl _noteUri(const QString& path, const std::optional<QUrlQuery>& queryParameters = std::nullopt);

/// The user's notes (of one project when `projectId` is not empty), in the service's
/// order and not normalised. Throws ApiException "Failed to load notes (HTTP n)", or
/// "Network error" (status 0) for any other failure.
QCoro::Task<QList<NoteRecord>> getNotes(QString projectId = {});

/// Creates a note from pinned text. None on any failure (logged).
QCoro::Task<std::optional<NoteRecord>> pinNote(QString content, QString projectId = {});

/// Saves a note as edited by hand. None on any failure (logged).
QCoro::Task<std::optional<NoteRecord>> saveNoteDirect(QString noteId, QString title, QList<NoteItem> items,
                                                      QStringList tags, QString projectId = {});

/// Has the service rewrite a note from an instruction in words. None on any failure (logged).
QCoro::Task<std::optional<NoteRecord>> updateNote(QString noteId, QString instruction, QString projectId = {});

/// Has the service summarise a note. Any answer but 200 with a "note" object throws
/// a plain error carrying the reply's "error" text, or "The server could not
/// summarise this note (HTTP n)."; a transport failure reaches the caller unchanged.
QCoro::Task<NoteRecord> summariseNote(QString noteId);

/// Deletes a note. Never fails: the status, or the failure, is logged, and the answer
/// says whether the note is gone (a 2xx answer, or 404: the service holds no such note).
QCoro::Task<bool> deleteNote(QString noteId);

}  // namespace hv::ViRoZedi
