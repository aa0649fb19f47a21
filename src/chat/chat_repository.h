#pragma once

#include "chat/attachment_draft.h"
#include "models/message.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace hv {

/// The chat's load state.
enum class EditorStateConfig {
  LOADING,  ///< a stored session's messages are being fetched
  HOME,     ///< an empty chat prepared by initChat
};

/// Messages keyed by id in insertion order (the order shown). A value: copies share
/// their storage until one of them changes, so replacing one message in a long chat
/// copies handles, not texts.
class MessageMap {
 public:
  [[nodiscard]] bool isEmpty() const { return order_.isEmpty(); }
  [[nodiscard]] int size() const { return static_cast<int>(order_.size()); }
  [[nodiscard]] bool contains(const QString& id) const;
  [[nodiscard]] const Message* find(const QString& id) const;
  /// Row of the message with that id, or -1.
  [[nodiscard]] int indexOf(const QString& id) const;
  /// Replaces the message with that id in its place, or appends it. Either way the
  /// stored message takes a fresh revision, so views can tell which rows changed.
  void put(Message message);
  [[nodiscard]] const QList<Message>& values() const { return order_; }
  [[nodiscard]] QStringList keys() const;

  bool operator==(const MessageMap& other) const { return order_ == other.order_; }

 private:
  QList<Message> order_;
};

/// The chat record: one immutable value behind every SimpleChatState. The chat
/// container makes a changed copy and publishes it; nobody changes a published one.
struct ChatRepository {
  explicit ChatRepository(std::optional<EditorStateConfig> config = std::nullopt) : stateConfig(config) {}

  std::optional<EditorStateConfig> stateConfig;
  std::optional<QString> title;
  std::optional<QString> sessionId;
  std::shared_ptr<const MessageMap> messages = std::make_shared<const MessageMap>();
  /// True while at least one send is running.
  bool displayIndicator = false;
  bool planMode = false;
  bool learnMode = false;
  bool thinkingEnabled = true;
  std::optional<QString> statusText;
  /// The stream id of the newest running send that announced one.
  std::optional<QString> activeStreamId;
  std::optional<QString> selectedAgentName;
  std::optional<QString> availableSpecialists;
  std::optional<qint64> contextUsed;
  std::optional<qint64> contextWindow;
  std::optional<QString> warnLevel;
  QList<AttachmentDraft> attachments;
  QList<ProjectContextRef> contextRefs;
  std::optional<QString> thinkingText;
  /// The session whose MCP servers are registered, and how many servers were enabled then.
  std::optional<QString> registeredMcpSessionId;
  int enabledServerCount = 0;

  /// A session id that is neither none nor empty.
  [[nodiscard]] bool hasSession() const { return sessionId && !sessionId->isEmpty(); }
  /// A copy of the record whose message map holds `message` (the map is replaced, never
  /// changed, so a listener holding the old one sees it unchanged).
  [[nodiscard]] ChatRepository withMessage(const Message& message) const;

  bool operator==(const ChatRepository& other) const;
};

/// The one state kind of ChatCubit: the current record. Two states are equal when
/// their records hold the same values.
struct SimpleChatState {
  std::shared_ptr<const ChatRepository> repo;

  bool operator==(const SimpleChatState& other) const {
    return repo == other.repo || (repo && other.repo && *repo == *other.repo);
  }
};

}  // namespace hv
