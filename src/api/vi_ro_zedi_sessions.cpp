#include "api/vi_ro_zedi_sessions.h"

#include "api/url_query.h"
#include "core/log.h"
#include "core/private_log.h"
#include "models/wire_values.h"

#include <QNetworkAccessManager>

#include <algorithm>
#include <memory>

namespace hv::ViRoZedi {

namespace {

// When a session ended, or began when it has not ended: the history's sort key.
QDateTime sortKey(const ChatSession& s) { return s.endTime.value_or(s.startTime); }

PaginatedResponse<ChatSession> readSessionPage(const Json& reply, int page) {
  json::requireObject(reply, "sessions page");
  QList<ChatSession> sessions;
  if (const Json* content = json::optArray(reply, "content"))
    for (const Json& item : *content) sessions.push_back(ChatSession::fromJson(item));
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const ChatSession& a, const ChatSession& b) { return sortKey(a) > sortKey(b); });

  PaginatedResponse<ChatSession> result;
  for (auto& session : sessions) {
    // A repeated id keeps its first place and the later session.
    auto it = std::find_if(result.content.begin(), result.content.end(),
                           [&](const auto& entry) { return entry.first == session.id; });
    if (it != result.content.end())
      it->second = std::move(session);
    else
      result.content.push_back({session.id, std::move(session)});
  }
  const auto last = reply.find("last");
  result.last = last != reply.end() && last->is_boolean() && last->get<bool>();
  result.totalPages = static_cast<int>(json::integer(reply, "totalPages", 1));
  result.page = page;
  return result;
}

}  // namespace

QCoro::Task<QString> createNewChatSession(QString agentName, QString modelName, QString provider) {
  Json body = {{"agentName", json::toStd(agentName)}};
  if (!modelName.isEmpty()) body["modelName"] = json::toStd(modelName);
  if (!provider.isEmpty()) body["provider"] = json::toStd(provider);
  const HeaderMap headers = co_await _headers();
  const HttpResponse response =
      co_await Http::send(http(), "POST", _buildUri(QStringLiteral("/session/new")), headers, json::dump(body));
  hvLog("API") << "createNewChatSession → " << response.status;
  hvPrivateLog("API") << "createNewChatSession → " << response.status << ' ' << response.text();
  const Json reply = _parseResponse(response, QStringLiteral("Failed to pre-create chat session"));
  co_return json::requireText(reply, "sessionId");
}

QCoro::Task<PaginatedResponse<ChatSession>> getChatSessions(int page, QString projectId) {
  return withNetworkErrors([](int page, QString projectId) -> QCoro::Task<PaginatedResponse<ChatSession>> {
    QList<QPair<QString, QString>> query = {{QStringLiteral("page"), QString::number(page)},
                                            {QStringLiteral("size"), QStringLiteral("20")}};
    if (!projectId.isEmpty()) query.push_back({QStringLiteral("projectId"), projectId});
    const HeaderMap headers = co_await _headers();
    const HttpResponse response =
        co_await Http::send(http(), "GET", _buildUri(QStringLiteral("/session"), urlQuery(query)), headers);
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to load chat sessions (HTTP %1) response: %2")
                             .arg(response.status)
                             .arg(response.text()),
                         response.status, response.text());
    co_return readSessionPage(json::parse(response.body), page);
  }(page, std::move(projectId)));
}

QCoro::Task<Json> getSessionMessages(QString sessionId) {
  const QUrl url = _buildUri(
      QStringLiteral("/session/") + pathSegment(sessionId) + QStringLiteral("/messages"),
      urlQuery({{QStringLiteral("page"), QStringLiteral("0")}, {QStringLiteral("size"), QStringLiteral("100")}}));
  const HeaderMap headers = co_await _headers();
  const HttpResponse response = co_await Http::send(http(), "GET", url, headers);
  co_return _parseResponse(response, QStringLiteral("Failed to load session messages"));
}

QCoro::Task<bool> deleteChatSession(QString sessionId) {
  try {
    const QUrl url = _buildUri(QStringLiteral("/session/") + pathSegment(sessionId));
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "DELETE", url, headers);
    co_return response.status == 204;
  } catch (const std::exception& e) {
    hvLog("API") << "deleteChatSession error: " << e.what();
    co_return false;
  }
}

QCoro::Task<bool> deleteManyChatSessions(QStringList sessionIds) {
  try {
    Json ids = Json::array();
    for (const auto& id : sessionIds) ids.push_back(json::toStd(id));
    const Json body = {{"sessionIds", std::move(ids)}};
    const HeaderMap headers = co_await _headers();
    const HttpResponse response =
        co_await Http::send(http(), "DELETE", _buildUri(QStringLiteral("/sessions")), headers, json::dump(body));
    co_return response.status == 200 || response.status == 204;
  } catch (const std::exception& e) {
    hvLog("API") << "deleteManyChatSessions error: " << e.what();
    co_return false;
  }
}

QCoro::Task<void> abortStream(QString streamId, QString token) {
  // Its own client: the abort must not queue behind the answer it stops.
  auto nam = std::make_unique<QNetworkAccessManager>();
  try {
    const QUrl url = _buildUri(QStringLiteral("/stream/") + pathSegment(streamId) + QStringLiteral("/abort"));
    HeaderMap headers;
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    const HttpResponse response = co_await Http::send(*nam, "POST", url, headers);
    hvLog("ViRoZedi") << "abortStream streamId=" << streamId << " status=" << response.status;
  } catch (const std::exception& e) {
    hvLog("ViRoZedi") << "abortStream error: " << e.what();
  }
  nam.release()->deleteLater();
}

QCoro::Task<void> setPreferredAgent(QString sessionId, QString agentName) {
  return withNetworkErrors([](QString sessionId, QString agentName) -> QCoro::Task<void> {
    const QUrl url =
        _buildUri(QStringLiteral("/session/") + pathSegment(sessionId) + QStringLiteral("/preferred-agent"));
    const Json body = {{"agentName", json::toStd(agentName)}};
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "POST", url, headers, json::dump(body));
    hvLog("API") << "setPreferredAgent(" << sessionId << ", " << agentName << ") → " << response.status;
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to set preferred agent (HTTP %1)").arg(response.status),
                         response.status, response.text());
  }(std::move(sessionId), std::move(agentName)));
}

QCoro::Task<QList<AgentInfo>> getAvailableAgents(QString projectId) {
  return withNetworkErrors([](QString projectId) -> QCoro::Task<QList<AgentInfo>> {
    std::optional<QUrlQuery> query;
    if (!projectId.isEmpty()) query = urlQuery({{QStringLiteral("projectId"), projectId}});
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", apiUri(QStringLiteral("/agents"), query), headers);
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to load agents (HTTP %1)").arg(response.status), response.status,
                         response.text());
    co_return wire::recordList<AgentInfo>(json::parse(response.body), "agents");
  }(std::move(projectId)));
}

}  // namespace hv::ViRoZedi
