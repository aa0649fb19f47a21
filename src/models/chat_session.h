#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace hv {

/// The summary of one chat session, as the history lists it.
struct ChatSession {
  QString title = QStringLiteral("New Chat");
  QString id;
  QString userId;
  QDateTime startTime;
  std::optional<QDateTime> endTime;
  std::optional<std::int64_t> numTurns;
  std::optional<QString> agentName;
  std::optional<QString> projectId;

  /// Reads a session as the service lists it ("id", else "chatId"). Wrong JSON types
  /// throw JsonFormatError ("Invalid date format" for a time of the wrong type).
  [[nodiscard]] static ChatSession fromJson(const Json& map);
  /// "title", "id", "userId", "startTime", "endTime" (or null), "numTurns" (or null),
  /// then "agentName" and "projectId" only when set.
  [[nodiscard]] Json toJson() const;

  bool operator==(const ChatSession&) const = default;
};

}  // namespace hv
