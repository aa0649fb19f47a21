#pragma once

#include "chat/chat_repository.h"

#include <QString>

#include <optional>

namespace hv {

/// The user's last message in a transcript and how many messages precede it.
struct LastUserMessage {
  std::optional<QString> content;  ///< none when the user has not written yet
  int previousCount = 0;
  bool operator==(const LastUserMessage&) const = default;
};

/// Walks the messages from the newest back to the first one sent by `uid`.
[[nodiscard]] LastUserMessage lastUserAndPrevCount(const MessageMap& messages, const QString& uid);

/// The previous-messages chip's tooltip: "Show 1 previous message", "Show 3 previous
/// messages", or "Hide previous messages" while they are shown.
[[nodiscard]] QString previousMessagesTooltip(int count, bool shown);

}  // namespace hv
