#pragma once

#include "api/vi_ro_zedi.h"
#include "models/agent_info.h"
#include "models/chat_session.h"
#include "models/paginated_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace hv::ViRoZedi {

// Chat sessions outside the streamed answer: create, list page by page, read messages,
// delete, abort a running answer, set the preferred agent, list the agents. Every id
// placed in a path is one percent-encoded segment ("." and ".." are refused). Each
// operation keeps its own failure style, written on it.

/// Creates a session before the first message; the reply's "sessionId". Sends
/// "agentName", and "modelName"/"provider" only when not empty. A status other than
/// 200 throws the plain error "Failed to pre-create chat session"; other failures reach
/// the caller unchanged.
QCoro::Task<QString> createNewChatSession(QString agentName, QString modelName = {}, QString provider = {});

/// One page (20 sessions) of the history, newest first (by end time, else start time),
/// one entry per id. Throws ApiException "Failed to load chat sessions (HTTP n)
/// response: <body>", or "Network error" (status 0) for any other failure.
QCoro::Task<PaginatedResponse<ChatSession>> getChatSessions(int page, QString projectId = {});

/// The first 100 messages of a session: the whole reply object (its "content" lists the
/// messages). A status other than 200 throws the plain error "Failed to load session
/// messages"; other failures reach the caller unchanged.
QCoro::Task<Json> getSessionMessages(QString sessionId);

/// True only on 204; false on any other answer or failure (logged).
QCoro::Task<bool> deleteChatSession(QString sessionId);

/// True on 200 or 204; false on any other answer or failure (logged).
QCoro::Task<bool> deleteManyChatSessions(QStringList sessionIds);

/// Asks the service to stop a running answer, on a connection of its own and with only
/// the given token. Never fails: the status, or the failure, is logged.
QCoro::Task<void> abortStream(QString streamId, QString token);

/// Sets the agent a session prefers. Throws ApiException "Failed to set preferred agent
/// (HTTP n)" for a status other than 200, or "Network error".
QCoro::Task<void> setPreferredAgent(QString sessionId, QString agentName);

/// The agents the user may talk to (of one project when `projectId` is not empty), in
/// the service's order. Throws ApiException "Failed to load agents (HTTP n)", or
/// "Network error".
QCoro::Task<QList<AgentInfo>> getAvailableAgents(QString projectId = {});

}  // namespace hv::ViRoZedi
