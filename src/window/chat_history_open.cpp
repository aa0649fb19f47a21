#include "window/chat_history_open.h"

#include "chat/chat_cubit.h"
#include "chat_history/ui/chat_history_widget.h"
#include "projects/home_cubit.h"

#include <QPointer>

namespace hv {

void openHistorySession(ChatCubit& chat, HomeCubit& home, const QString& sessionId, const QString& agentName,
                        const QString& title) {
  // The chat shows its own loading state while the messages come, so the view switches
  // at once rather than after the load.
  (void)chat.loadChatSession(sessionId, agentName.isEmpty() ? std::nullopt : std::optional<QString>(agentName), title);
  home.chatWindow();
}

void connectHistoryToChat(ChatHistoryWidget& widget, ChatCubit& chat, HomeCubit& home) {
  QPointer<ChatCubit> chatGuard(&chat);
  QPointer<HomeCubit> homeGuard(&home);
  QObject::connect(&widget, &ChatHistoryWidget::sessionOpenRequested, &chat,
                   [chatGuard, homeGuard](const QString& id, const QString& agent, const QString& title) {
                     if (chatGuard && homeGuard) openHistorySession(*chatGuard, *homeGuard, id, agent, title);
                   });
}

}  // namespace hv
