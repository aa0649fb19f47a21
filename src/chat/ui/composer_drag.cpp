#include "chat/ui/composer_drag.h"

#include "core/log.h"

#include <QMimeData>

namespace hv {

void setAttachmentDraftPayload(QMimeData& data, const AttachmentDraft& draft) {
  Json j = draft.toJson();
  j["encoding"] = draft.encoding.toStdString();
  j["rejected"] = draft.rejected;
  if (draft.rejectReason) j["rejectReason"] = draft.rejectReason->toStdString();
  data.setData(kAttachmentDraftMime, QByteArray::fromStdString(j.dump()));
}

std::optional<AttachmentDraft> attachmentDraftPayload(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(kAttachmentDraftMime)) return std::nullopt;
  try {
    const Json j = json::parseObject(data->data(kAttachmentDraftMime));
    AttachmentDraft draft;
    draft.fileName = json::requireText(j, "fileName");
    draft.contentType = json::requireText(j, "contentType");
    draft.content = json::optText(j, "content").value_or(QString());
    draft.encoding = json::optText(j, "encoding").value_or(QStringLiteral("text"));
    draft.rejected = json::optBool(j, "rejected").value_or(false);
    draft.rejectReason = json::optText(j, "rejectReason");
    return draft;
  } catch (const std::exception& e) {
    hvLog("ChatInputField") << "dragged draft unreadable: " << e.what();
    return std::nullopt;
  }
}

}  // namespace hv
