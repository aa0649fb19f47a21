#pragma once

#include "chat/attachment_draft.h"
#include "models/message.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace hv {

/// The chat's load state.
enum class EditorStateConfig {
  LOADING,  ///< a stored session's messages are being fetched
  HOME,     ///< an empty chat prepared by initChat
};

/// Messages keyed by id in insertion order (the order shown).
class MessageMap {
 public:
  [[nodiscard]] bool isEmpty() const { return order_.empty(); }
  [[nodiscard]] int size() const { return static_cast<int>(order_.size()); }
  [[nodiscard]] bool contains(const QString& id) const;
  [[nodiscard]] const Message* find(const QString& id) const;
  /// Replaces the message with that id in its place, or appends it.
  void put(const Message& message);
  [[nodiscard]] const std::vector<Message>& values() const { return order_; }
  [[nodiscard]] QStringList keys() const;

  bool operator==(const MessageMap& other) const { return order_ == other.order_; }

 private:
  std::vector<Message> order_;
};

/// The mutable chat record behind every SimpleChatState. Operations change it in place
/// or replace it by a new record.
struct ChatRepository {
  explicit ChatRepository(std::optional<EditorStateConfig> config = std::nullopt) : stateConfig(config) {}

  std::optional<EditorStateConfig> stateConfig;
  std::optional<QString> title;
  std::optional<QString> sessionId;
  /// Streaming replaces the whole map by a copy, so a listener holding the old one
  /// sees it unchanged.
  std::shared_ptr<const MessageMap> messages = std::make_shared<const MessageMap>();
  bool displayIndicator = false;
  bool planMode = false;
  bool learnMode = false;
  bool thinkingEnabled = true;
  std::optional<QString> statusText;
  std::optional<QString> activeStreamId;
  std::optional<QString> selectedAgentName;
  std::optional<QString> availableSpecialists;
  std::optional<qint64> contextUsed;
  std::optional<qint64> contextWindow;
  std::optional<QString> warnLevel;
  QList<AttachmentDraft> attachments;
  QList<ProjectContextRef> contextRefs;
  std::optional<QString> thinkingText;

  /// A session id that is neither none nor empty.
  [[nodiscard]] bool hasSession() const { return sessionId && !sessionId->isEmpty(); }
  /// Puts `message` into the current map in place (used outside streaming).
  void putMessageInPlace(const Message& message);
  /// Replaces the map by a copy that holds `message` (used by streaming).
  void putMessageCopy(const Message& message);
};

/// The one state kind of ChatCubit: the record it wraps. Equal only when it is the same
/// state object, so every publication reaches every listener.
struct SimpleChatState {
  std::shared_ptr<ChatRepository> repo;
};

}  // namespace hv
