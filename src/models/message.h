#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// One chat message, from the service or made locally while an answer streams.
struct Message {
  QString id;
  /// The user's id for the user's messages, "agent" for answers made locally.
  QString senderId;
  /// None on messages made locally.
  std::optional<QString> sessionId;
  /// The text; markdown for answers.
  QString content;
  QDateTime timestamp;
  bool isRead = false;
  /// "text" from the service by default; locally "user", "agent" or "error".
  QString messageType = QStringLiteral("text");
  /// Display only (never on the wire): one label per folder or file attached to a
  /// message the user just sent, such as "📁 src" or "📎 notes.txt".
  QStringList attachmentLabels;
  /// Display only (never on the wire): set by the chat record each time it stores the
  /// message, so a view re-lays out only the rows whose revision moved.
  quint64 revision = 0;

  /// Reads a message as the service sends it. Wrong JSON types throw JsonFormatError
  /// ("Invalid timestamp format" for a timestamp that is neither integer nor text).
  [[nodiscard]] static Message fromJson(const Json& map);
  /// "id", "senderId", "sessionId", "content", "timestamp" (ISO-8601), "isRead",
  /// "messageType", in this order.
  [[nodiscard]] Json toJson() const;

  bool operator==(const Message&) const = default;
};

}  // namespace hv
