#pragma once

// The development service's memory of chat sessions and user agents, shared by the
// chat stream (which records each exchange) and the session and agent routes.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <vector>

namespace hv::dev {

struct DevSession {
  QString id;
  QString title = QStringLiteral("New Chat");
  QString agentName;
  QString projectId;
  qint64 startTime = 0;
  qint64 endTime = 0;
  std::vector<Json> messages;
  Json mcpServers = Json::array();
};

struct DevChatStore {
  std::map<QString, DevSession> sessions;
  std::map<QString, Json> userAgents;  // by agent name: the draft plus its listing fields
  /// Ends a running answer with "[ABORTED]", by stream id, while it streams.
  std::map<QString, std::function<void()>> streamAborts;

  static DevChatStore& instance() {
    static DevChatStore store;
    return store;
  }

  static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

  DevSession& session(const QString& id) {
    DevSession& s = sessions[id];
    if (s.id.isEmpty()) {
      s.id = id;
      s.startTime = QDateTime::currentMSecsSinceEpoch();
    }
    return s;
  }

  /// Stores one streamed exchange: the user's message and the answer.
  void recordExchange(const QString& sessionId, const QString& message, const QString& answer, const QString& agentName,
                      const QString& projectId) {
    DevSession& s = session(sessionId);
    if (s.messages.empty() && s.title == QLatin1String("New Chat")) s.title = message.left(50);
    if (!agentName.isEmpty()) s.agentName = agentName;
    if (!projectId.isEmpty()) s.projectId = projectId;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    s.messages.push_back(Json{{"id", json::toStd(newId())},
                              {"senderId", "dev-user"},
                              {"sessionId", json::toStd(sessionId)},
                              {"content", json::toStd(message)},
                              {"timestamp", now},
                              {"isRead", true},
                              {"messageType", "user"}});
    s.messages.push_back(Json{{"id", json::toStd(newId())},
                              {"senderId", "agent"},
                              {"sessionId", json::toStd(sessionId)},
                              {"content", json::toStd(answer)},
                              {"timestamp", now + 1},
                              {"isRead", true},
                              {"messageType", "agent"}});
    s.endTime = now + 1;
  }
};

}  // namespace hv::dev
