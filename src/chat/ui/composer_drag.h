#pragma once

#include "chat/attachment_draft.h"
#include "models/project_context_ref.h"

#include <QString>

#include <optional>

class QMimeData;

namespace hv {

/// In-window drag payloads the composer accepts: screens that let the user drag an
/// attachment draft (the course viewer's lesson facets) or a context reference (project
/// items) onto the chat put them into their drag's data with these (context references:
/// models/project_context_ref.h).
inline const QString kAttachmentDraftMime = QStringLiteral("application/x-halvenor-attachment-draft");

/// Puts `draft` into `data` (as JSON, with its rejection).
void setAttachmentDraftPayload(QMimeData& data, const AttachmentDraft& draft);

/// The draft carried by `data`, or none (also when it is malformed).
[[nodiscard]] std::optional<AttachmentDraft> attachmentDraftPayload(const QMimeData* data);

}  // namespace hv
