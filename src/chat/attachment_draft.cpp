#include "chat/attachment_draft.h"

#include <cmath>

namespace hv {

Json AttachmentDraft::toJson() const {
  Json j = Json::object();
  j["fileName"] = fileName.toStdString();
  j["contentType"] = contentType.toStdString();
  j["content"] = content.toStdString();
  if (encoding == QLatin1String("base64")) j["encoding"] = "base64";
  return j;
}

bool AttachmentDraft::isMediaType(const QString& type) {
  return type.startsWith(QLatin1String("image/")) || type.startsWith(QLatin1String("video/")) ||
         type.startsWith(QLatin1String("audio/")) || type == QLatin1String("application/pdf");
}

qint64 AttachmentDraft::maxSizeForType(const QString& type) {
  return isMediaType(type) ? kMaxMediaBytes : kMaxOtherBytes;
}

bool AttachmentDraft::isSupportedType(const QString& type) {
  static const QStringList exact = {QStringLiteral("application/json"), QStringLiteral("application/xml"),
                                    QStringLiteral("application/javascript"), QStringLiteral("application/x-yaml"),
                                    QStringLiteral("application/toml")};
  return isMediaType(type) || type.startsWith(QLatin1String("text/")) || exact.contains(type);
}

QString AttachmentDraft::formatBytes(qint64 bytes) {
  constexpr double kMb = 1'048'576.0;
  if (bytes < 1'048'576)
    return QString::number(static_cast<qint64>(std::round(bytes / 1024.0))) + QStringLiteral(" KB");
  QString mb = QString::number(bytes / kMb, 'f', 1);
  if (mb.endsWith(QLatin1String(".0"))) mb.chop(2);
  return mb + QStringLiteral(" MB");
}

}  // namespace hv
