#pragma once

#include "agents/agents_cubit.h"
#include "chat/ui/chat_input_field.h"

#include <QObject>
#include <QPointer>

namespace hv {

class ChatCubit;
class ProjectIndexingTracker;
class ProjectLinker;
struct ChatRepository;

/// Ties a ChatInputField to the chat. It renders ChatCubit's and AgentsCubit's state (and
/// the pinned folder) into the composer on every change of any of them, and carries each
/// of the composer's intents to ChatCubit: the typed text to sendMessageToCloud (the model
/// argument is not used), stop, drafts and context references added and removed, mode,
/// thinking and unpinning. While the chat waits for an answer whose stream id has not yet
/// arrived, the composer ignores the pointer (keys still work).
///
/// The binding is a child of the composer and ends with it.
class ChatInputBinding : public QObject {
  Q_OBJECT
 public:
  struct Options {
    /// Dropped folders are linked as projects here; without one they are skipped.
    ProjectLinker* projects = nullptr;
    ProjectIndexingTracker* indexing = nullptr;
    /// Takes over text put into ChatCubit::composerPrefill (the visible chat composer does).
    bool takesPrefill = false;
  };

  ChatInputBinding(ChatInputField& field, ChatCubit& chat, AgentsCubit& agents, Options options);
  ChatInputBinding(ChatInputField& field, ChatCubit& chat, AgentsCubit& agents)
      : ChatInputBinding(field, chat, agents, Options{}) {}

  /// The slice of the chat's and the agents list's state that the composer shows.
  [[nodiscard]] static ComposerChatView viewOf(const ChatRepository& repo, const AgentsState& agents,
                                               const std::optional<QString>& pinnedHostPath);
  /// The chat shows its answer indicator but the stream has not announced its id yet.
  [[nodiscard]] static bool awaitingStreamId(const ChatRepository& repo);

 private:
  void render();
  void takePrefill();

  QPointer<ChatInputField> field_;
  QPointer<ChatCubit> chat_;
  QPointer<AgentsCubit> agents_;
};

}  // namespace hv
