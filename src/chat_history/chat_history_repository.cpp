#include "chat_history/chat_history_repository.h"

#include <QSet>

#include <algorithm>

namespace hv {

void OrderedSessions::upsert(ChatSession session) {
  const auto it = index_.constFind(session.id);
  if (it != index_.constEnd()) {
    items_[static_cast<size_t>(*it)] = std::move(session);
    return;
  }
  index_.insert(session.id, static_cast<qsizetype>(items_.size()));
  items_.push_back(std::move(session));
}

int OrderedSessions::remove(const QStringList& ids) {
  QSet<QString> doomed;
  for (const QString& id : ids)
    if (index_.contains(id)) doomed.insert(id);
  if (doomed.isEmpty()) return 0;
  std::erase_if(items_, [&](const ChatSession& s) { return doomed.contains(s.id); });
  index_.clear();
  for (size_t i = 0; i < items_.size(); ++i) index_.insert(items_[i].id, static_cast<qsizetype>(i));
  return static_cast<int>(doomed.size());
}

const ChatSession* OrderedSessions::find(const QString& id) const {
  const auto it = index_.constFind(id);
  return it == index_.constEnd() ? nullptr : &items_[static_cast<size_t>(*it)];
}

}  // namespace hv
