#pragma once

#include <QString>

namespace hv {

class ChatCubit;
class ChatHistoryWidget;
class HomeCubit;

/// Reopens a past session: the chat loads it, and the home view goes back to the chat.
void openHistorySession(ChatCubit& chat, HomeCubit& home, const QString& sessionId, const QString& agentName,
                        const QString& title);

/// Makes a click on a row of `widget` reopen that session (openHistorySession).
void connectHistoryToChat(ChatHistoryWidget& widget, ChatCubit& chat, HomeCubit& home);

}  // namespace hv
