#include "chat/chat_repository.h"

namespace hv {

bool MessageMap::contains(const QString& id) const { return find(id) != nullptr; }

const Message* MessageMap::find(const QString& id) const {
  for (const auto& m : order_)
    if (m.id == id) return &m;
  return nullptr;
}

void MessageMap::put(const Message& message) {
  // Answers are updated at the end of the transcript; search from the back.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    if (it->id == message.id) {
      *it = message;
      return;
    }
  }
  order_.push_back(message);
}

QStringList MessageMap::keys() const {
  QStringList out;
  out.reserve(static_cast<qsizetype>(order_.size()));
  for (const auto& m : order_) out << m.id;
  return out;
}

void ChatRepository::putMessageInPlace(const Message& message) {
  // The map is shared with published states only through copies made by streaming;
  // writing through here is the in-place change the callers ask for.
  std::const_pointer_cast<MessageMap>(messages)->put(message);
}

void ChatRepository::putMessageCopy(const Message& message) {
  auto copy = std::make_shared<MessageMap>(*messages);
  copy->put(message);
  messages = std::move(copy);
}

}  // namespace hv
