#pragma once

#include "api/vi_ro_zedi.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv::ViRoZedi {

/// Stores the one server-side chat preference: whether answers may draw inline UI
/// on the canvas. Never fails: the status, or the failure, is only logged.
QCoro::Task<void> updatePreferences(bool uiCanvasEnabled);

/// Transcribes recorded WAV bytes on the service (multipart upload; the session id
/// goes along when there is one). Returns the text, or none when the service says it
/// did not transcribe (the user's model may have no transcription; the reason is
/// logged). Throws ApiException "Failed to transcribe audio" on a status other than
/// 200, or "Network error" (status 0) for any other failure.
QCoro::Task<std::optional<QString>> transcribeAudio(QByteArray audio, QString sessionId = {});

}  // namespace hv::ViRoZedi
