#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace hv {

/// A file attached to the next chat message. Media (images, video, audio, PDF) travel
/// as base64; other files as text, one character per byte. A draft over its size limit
/// is kept for display with its reason but never sent.
struct AttachmentDraft {
  QString fileName;
  QString contentType;
  QString content;
  /// "base64" or "text".
  QString encoding = QStringLiteral("text");
  bool rejected = false;
  std::optional<QString> rejectReason;

  static constexpr qint64 kMaxMediaBytes = 4'194'304;
  static constexpr qint64 kMaxOtherBytes = 51'200;

  /// {"fileName", "contentType", "content"} and "encoding": "base64" for base64 drafts only.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] static bool isMediaType(const QString& type);
  [[nodiscard]] static qint64 maxSizeForType(const QString& type);
  [[nodiscard]] static bool isSupportedType(const QString& type);
  /// "50 KB", "4 MB", "5.2 MB", "0 KB".
  [[nodiscard]] static QString formatBytes(qint64 bytes);

  bool operator==(const AttachmentDraft&) const = default;
};

}  // namespace hv
