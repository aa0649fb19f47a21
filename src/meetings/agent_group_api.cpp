#include "meetings/agent_group_api.h"

#include "api/api_exception.h"
#include "api/http.h"
#include "api/url_query.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "models/wire_values.h"

namespace hv {

namespace {

QString seg(const QString& id) { return QLatin1Char('/') + ViRoZedi::pathSegment(id); }

QUrl apiUrl(const QString& path) { return QUrl(Env::baseUrl() + QStringLiteral("/api/v1") + path); }

/// "/api/v1/project/<project>/board-meetings/<meeting>" + tail.
QUrl meetingUrl(const QString& projectId, const QString& meetingId, const QString& tail = {}) {
  return apiUrl(QStringLiteral("/project") + seg(projectId) + QStringLiteral("/board-meetings") + seg(meetingId) +
                tail);
}

/// One authorised request, any status. Before the first sign-in there is no token to
/// refresh, so nothing is sent; afterwards the shared headers refresh a stale one (a
/// meeting polled for an hour outlives its token).
QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray body = {}) {
  if (!ViRoZedi::currentToken()) throw ApiException(QStringLiteral("Auth token not set"), 401, QString());
  const HeaderMap headers = co_await ViRoZedi::_headers();
  co_return co_await Http::send(ViRoZedi::http(), method, url, headers, body);
}

/// The groups' own check: only the status counts, the body never names the error.
void checkGroups(const HttpResponse& response, const char* operation) {
  if (response.status >= 200 && response.status <= 299) return;
  throw ApiException(QStringLiteral("%1 failed (HTTP %2)").arg(QLatin1String(operation)).arg(response.status),
                     response.status, response.text());
}

QCoro::Task<HttpResponse> callGroups(const char* operation, QByteArray method, QUrl url, QByteArray body = {}) {
  HttpResponse response = co_await send(std::move(method), std::move(url), std::move(body));
  checkGroups(response, operation);
  co_return response;
}

QByteArray createBody(const AgentGroupCreate& r) {
  Json body = Json::object();
  body["name"] = json::toStd(r.name);
  wire::putOptional(body, "description", r.description);
  body["memberAgentNames"] = wire::textArray(r.memberAgentNames);
  body["discussionRounds"] = r.discussionRounds;
  body["autoTrigger"] = r.autoTrigger;
  body["projectId"] = json::toStd(r.projectId);
  if (!r.savedTopics.isEmpty()) body["savedTopics"] = wire::textArray(r.savedTopics);
  if (r.tags && !r.tags->isEmpty()) body["tags"] = wire::textArray(*r.tags);
  return json::dump(body);
}

QByteArray updateBody(const AgentGroupUpdate& r) {
  Json body = Json::object();
  body["name"] = json::toStd(r.name);
  wire::putOptional(body, "description", r.description);
  body["memberAgentNames"] = wire::textArray(r.memberAgentNames);
  body["discussionRounds"] = r.discussionRounds;
  body["autoTrigger"] = r.autoTrigger;
  body["savedTopics"] = wire::textArray(r.savedTopics);
  if (r.tags) body["tags"] = wire::textArray(*r.tags);
  return json::dump(body);
}

QByteArray triggerBody(const QString& groupId, const std::optional<QString>& topic,
                       const std::optional<QList<ProjectContextRef>>& refs) {
  Json body = Json::object();
  wire::putOptional(body, "topic", topic);
  body["groupId"] = json::toStd(groupId);
  if (refs && !refs->isEmpty()) body["contextRefs"] = wire::recordArray(*refs);
  return json::dump(body);
}

QCoro::Task<void> control(const char* operation, QString projectId, QString meetingId, QString action) {
  const QUrl url = meetingUrl(projectId, meetingId, QLatin1Char('/') + action);
  co_await callGroups(operation, "POST", url);
}

}  // namespace

namespace AgentGroupApi {

QCoro::Task<QList<AgentGroup>> listGroups(std::optional<QString> projectId) {
  QUrl url = apiUrl(QStringLiteral("/groups"));
  if (projectId) url.setQuery(urlQuery({{QStringLiteral("projectId"), *projectId}}));
  const HttpResponse r = co_await callGroups("listGroups", "GET", url);
  co_return wire::recordList<AgentGroup>(json::parse(r.body), "groups");
}

QCoro::Task<AgentGroup> createGroup(AgentGroupCreate request) {
  const QByteArray body = createBody(request);
  const HttpResponse r = co_await callGroups("createGroup", "POST", apiUrl(QStringLiteral("/groups")), body);
  co_return AgentGroup::fromJson(json::parseObject(r.body));
}

QCoro::Task<AgentGroup> updateGroup(QString groupId, AgentGroupUpdate request) {
  const QUrl url = apiUrl(QStringLiteral("/groups") + seg(groupId));
  const QByteArray body = updateBody(request);
  const HttpResponse r = co_await callGroups("updateGroup", "PUT", url, body);
  co_return AgentGroup::fromJson(json::parseObject(r.body));
}

QCoro::Task<void> deleteGroup(QString groupId) {
  const QUrl url = apiUrl(QStringLiteral("/groups") + seg(groupId));
  co_await callGroups("deleteGroup", "DELETE", url);
}

QCoro::Task<QList<BoardMeeting>> listMeetings(QString projectId) {
  const QUrl url = apiUrl(QStringLiteral("/project") + seg(projectId) + QStringLiteral("/board-meetings"));
  const HttpResponse r = co_await callGroups("listMeetings", "GET", url);
  const Json list = json::parse(r.body);
  if (!list.is_array()) throw JsonFormatError("meetings: expected a list");
  QList<BoardMeeting> out;
  for (const Json& element : list) out.push_back(BoardMeeting::fromJson(element));
  co_return out;
}

QCoro::Task<BoardMeeting> getMeeting(QString projectId, QString meetingId) {
  const QUrl url = meetingUrl(projectId, meetingId);
  const HttpResponse r = co_await callGroups("getMeeting", "GET", url);
  co_return BoardMeeting::fromJson(json::parseObject(r.body));
}

QCoro::Task<void> pauseMeeting(QString projectId, QString meetingId) {
  return control("pauseMeeting", std::move(projectId), std::move(meetingId), QStringLiteral("pause"));
}
QCoro::Task<void> resumeMeeting(QString projectId, QString meetingId) {
  return control("resumeMeeting", std::move(projectId), std::move(meetingId), QStringLiteral("resume"));
}
QCoro::Task<void> stopMeeting(QString projectId, QString meetingId) {
  return control("stopMeeting", std::move(projectId), std::move(meetingId), QStringLiteral("stop"));
}
QCoro::Task<void> finalizeNow(QString projectId, QString meetingId) {
  return control("finalizeNow", std::move(projectId), std::move(meetingId), QStringLiteral("finalize-now"));
}

QCoro::Task<Json> triggerStrategy(QString projectId, QString groupId, std::optional<QString> topic,
                                  std::optional<QList<ProjectContextRef>> contextRefs) {
  const QUrl url = apiUrl(QStringLiteral("/project") + seg(projectId) + QStringLiteral("/strategy/trigger"));
  const QByteArray body = triggerBody(groupId, topic, contextRefs);
  const HttpResponse r = co_await callGroups("triggerStrategy", "POST", url, body);
  co_return json::parseObject(r.body);
}

}  // namespace AgentGroupApi

}  // namespace hv
