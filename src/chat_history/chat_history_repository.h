#pragma once

#include "models/chat_session.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace hv {

namespace chat_history {
/// What the history list shows. The history's own configuration, apart from the chat's.
enum class EditorStateConfig {
  HOME,     ///< the list is shown
  LOADING,  ///< a page is awaited before anything is shown
  ERROR,    ///< loading or deleting failed
};
}  // namespace chat_history

/// Sessions by id in display order. A new id is appended; an id already held keeps its
/// place and takes the new value, so a session that comes on two pages is listed once.
class OrderedSessions {
 public:
  /// Appends `session`, or replaces the one with its id in place.
  void upsert(ChatSession session);
  /// Removes the sessions of `ids`; returns how many were held.
  int remove(const QStringList& ids);

  [[nodiscard]] const std::vector<ChatSession>& list() const { return items_; }
  [[nodiscard]] int size() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] bool isEmpty() const { return items_.empty(); }
  [[nodiscard]] bool contains(const QString& id) const { return index_.contains(id); }
  [[nodiscard]] const ChatSession* find(const QString& id) const;

  bool operator==(const OrderedSessions& other) const { return items_ == other.items_; }

 private:
  std::vector<ChatSession> items_;
  QHash<QString, qsizetype> index_;  // id → position in items_
};

/// The record behind every history state: what is loaded and where paging stands. An
/// immutable value: the history publishes changed copies.
struct ChatHistoryRepository {
  chat_history::EditorStateConfig stateConfig = chat_history::EditorStateConfig::LOADING;
  /// The sessions loaded so far, in display order.
  OrderedSessions sessions;
  /// Another page may exist.
  bool hasMore = true;
  /// Number of the next page to fetch.
  int page = 0;
  /// Size of a page (the request asks for 20 itself).
  int pageSize = 20;

  bool operator==(const ChatHistoryRepository&) const = default;
};

/// The one kind of history state: the current record. Equal records are equal states.
struct SimpleChatHistoryState {
  std::shared_ptr<const ChatHistoryRepository> repository;

  [[nodiscard]] const ChatHistoryRepository& repo() const { return *repository; }

  bool operator==(const SimpleChatHistoryState& other) const {
    return repository == other.repository || (repository && other.repository && *repository == *other.repository);
  }
};

using ChatHistoryState = SimpleChatHistoryState;

}  // namespace hv
