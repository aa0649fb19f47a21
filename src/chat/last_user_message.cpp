#include "chat/last_user_message.h"

namespace hv {

LastUserMessage lastUserAndPrevCount(const MessageMap& messages, const QString& uid) {
  const QList<Message>& all = messages.values();
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    if (all[i].senderId == uid) return {all[i].content, i};
  }
  return {};
}

QString previousMessagesTooltip(int count, bool shown) {
  if (shown) return QStringLiteral("Hide previous messages");
  return QStringLiteral("Show ") + QString::number(count) + QStringLiteral(" previous message") +
         (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace hv
