#include "chat/chat_repository.h"

#include <atomic>

namespace hv {

namespace {
// One counter for every map: a message replaced by a reload (same id, new text) still
// gets a revision no view has seen.
std::atomic<quint64> nextRevision{1};
}  // namespace

bool MessageMap::contains(const QString& id) const { return indexOf(id) >= 0; }

const Message* MessageMap::find(const QString& id) const {
  const int i = indexOf(id);
  return i < 0 ? nullptr : &order_.at(i);
}

int MessageMap::indexOf(const QString& id) const {
  // Answers are updated at the end of the transcript; search from the back.
  for (qsizetype i = order_.size() - 1; i >= 0; --i)
    if (order_.at(i).id == id) return static_cast<int>(i);
  return -1;
}

void MessageMap::put(Message message) {
  message.revision = nextRevision.fetch_add(1, std::memory_order_relaxed);
  const int i = indexOf(message.id);
  if (i >= 0)
    order_[i] = std::move(message);
  else
    order_.append(std::move(message));
}

QStringList MessageMap::keys() const {
  QStringList out;
  out.reserve(order_.size());
  for (const auto& m : order_) out << m.id;
  return out;
}

ChatRepository ChatRepository::withMessage(const Message& message) const {
  ChatRepository next = *this;
  auto map = std::make_shared<MessageMap>(*messages);
  map->put(message);
  next.messages = std::move(map);
  return next;
}

bool ChatRepository::operator==(const ChatRepository& o) const {
  const bool sameMessages = messages == o.messages || (messages && o.messages && *messages == *o.messages);
  return sameMessages && stateConfig == o.stateConfig && title == o.title && sessionId == o.sessionId &&
         displayIndicator == o.displayIndicator && planMode == o.planMode && learnMode == o.learnMode &&
         thinkingEnabled == o.thinkingEnabled && statusText == o.statusText && activeStreamId == o.activeStreamId &&
         selectedAgentName == o.selectedAgentName && availableSpecialists == o.availableSpecialists &&
         contextUsed == o.contextUsed && contextWindow == o.contextWindow && warnLevel == o.warnLevel &&
         attachments == o.attachments && contextRefs == o.contextRefs && thinkingText == o.thinkingText &&
         registeredMcpSessionId == o.registeredMcpSessionId && enabledServerCount == o.enabledServerCount;
}

}  // namespace hv
