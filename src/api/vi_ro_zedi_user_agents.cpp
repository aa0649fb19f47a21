#include "api/vi_ro_zedi_user_agents.h"

#include "api/url_query.h"
#include "models/wire_values.h"

namespace hv::ViRoZedi {

namespace {

QUrl userAgentsUri(const QString& path = {}, const std::optional<QUrlQuery>& query = std::nullopt) {
  return apiUri(QStringLiteral("/agents/user") + path, query);
}

QUrl agentUri(const QString& agentName, const QString& rest = {},
              const std::optional<QUrlQuery>& query = std::nullopt) {
  return userAgentsUri(QLatin1Char('/') + pathSegment(agentName) + rest, query);
}

Json textList(const QStringList& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(json::toStd(item));
  return out;
}

void requireOk(const HttpResponse& response, const char* failure) {
  if (response.status != 200)
    throw ApiException(QStringLiteral("%1 (HTTP %2)").arg(QLatin1String(failure)).arg(response.status), response.status,
                       response.text());
}

// One request whose 200 reply is a JSON object; `payload` is the encoded body, empty
// for none (a plain byte array: GCC miscompiles an optional JSON coroutine parameter).
QCoro::Task<Json> requestObject(QByteArray method, QUrl url, QByteArray payload, const char* failure) {
  const HeaderMap headers = co_await _headers();
  const HttpResponse response = co_await Http::send(http(), method, url, headers, payload);
  requireOk(response, failure);
  co_return json::parseObject(response.body);
}

}  // namespace

QCoro::Task<QList<AvailableTool>> getAvailableTools() {
  return withNetworkErrors([]() -> QCoro::Task<QList<AvailableTool>> {
    const HeaderMap headers = co_await _headers();
    const HttpResponse response =
        co_await Http::send(http(), "GET", userAgentsUri(QStringLiteral("/available-tools")), headers);
    requireOk(response, "Failed to load available tools");
    co_return wire::recordList<AvailableTool>(json::parse(response.body), "available tools");
  }());
}

QCoro::Task<AgentDraftRecord> getUserAgentDetail(QString agentName) {
  return withNetworkErrors([](QString agentName) -> QCoro::Task<AgentDraftRecord> {
    const Json reply = co_await requestObject("GET", agentUri(agentName), {}, "Failed to load agent");
    co_return AgentDraftRecord::fromJson(reply);
  }(std::move(agentName)));
}

QCoro::Task<Json> createUserAgent(UserAgentCreateRequest request) {
  Json body = {{"displayName", json::toStd(request.displayName)}};
  if (request.description) body["description"] = json::toStd(*request.description);
  if (request.instruction) body["instruction"] = json::toStd(*request.instruction);
  if (!request.contextScopes.isEmpty()) body["contextScopes"] = textList(request.contextScopes);
  if (!request.toolNames.isEmpty()) body["toolNames"] = textList(request.toolNames);
  if (!request.projectId.isEmpty()) body["projectId"] = json::toStd(request.projectId);
  return withNetworkErrors([](Json body) -> QCoro::Task<Json> {
    co_return co_await requestObject("POST", userAgentsUri(), json::dump(body), "Failed to create agent");
  }(std::move(body)));
}

QCoro::Task<Json> createUserAgentFromPrompt(UserAgentFromPromptRequest request) {
  Json body = {{"prompt", json::toStd(request.prompt)}};
  if (!request.projectId.isEmpty()) body["projectId"] = json::toStd(request.projectId);
  if (!request.contextScopes.isEmpty()) body["contextScopes"] = textList(request.contextScopes);
  if (!request.toolNames.isEmpty()) body["toolNames"] = textList(request.toolNames);
  return withNetworkErrors([](Json body) -> QCoro::Task<Json> {
    co_return co_await requestObject("POST", userAgentsUri(QStringLiteral("/from-prompt")), json::dump(body),
                                     "Failed to create agent");
  }(std::move(body)));
}

QCoro::Task<Json> updateUserAgent(QString agentName, UserAgentUpdateRequest request) {
  return withNetworkErrors([](QString agentName, UserAgentUpdateRequest request) -> QCoro::Task<Json> {
    Json body = Json::object();
    if (request.description) body["description"] = json::toStd(*request.description);
    if (request.instruction) body["instruction"] = json::toStd(*request.instruction);
    if (request.contextScopes) body["contextScopes"] = textList(*request.contextScopes);
    if (request.toolNames) body["toolNames"] = textList(*request.toolNames);
    co_return co_await requestObject("PUT", agentUri(agentName), json::dump(body), "Failed to update agent");
  }(std::move(agentName), std::move(request)));
}

QCoro::Task<void> deleteUserAgent(QString agentName) {
  return withNetworkErrors([](QString agentName) -> QCoro::Task<void> {
    const QUrl url = agentUri(agentName);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "DELETE", url, headers);
    requireOk(response, "Failed to delete agent");
  }(std::move(agentName)));
}

QCoro::Task<Json> cloneUserAgent(QString agentName, QString targetProjectId) {
  return withNetworkErrors([](QString agentName, QString targetProjectId) -> QCoro::Task<Json> {
    const QUrl url =
        agentUri(agentName, QStringLiteral("/clone"), urlQuery({{QStringLiteral("targetProjectId"), targetProjectId}}));
    co_return co_await requestObject("POST", url, {}, "Failed to clone agent");
  }(std::move(agentName), std::move(targetProjectId)));
}

QCoro::Task<AgentDraftRecord> generateAgentDraft(QString description, QString existingDraft) {
  return withNetworkErrors([](QString description, QString existingDraft) -> QCoro::Task<AgentDraftRecord> {
    Json body = {{"description", json::toStd(description)}};
    if (!existingDraft.isEmpty()) body["existingDraft"] = json::toStd(existingDraft);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response =
        co_await Http::send(http(), "POST", userAgentsUri(QStringLiteral("/generate")), headers, json::dump(body));
    if (response.status != 200) {
      // The service explains a refused draft in "error"; anything else is not an answer.
      const Json reply = json::parseObject(response.body);
      const auto error = json::optText(reply, "error");
      throw ApiException(error.value_or(QStringLiteral("Generate failed (HTTP %1)").arg(response.status)),
                         response.status, response.text());
    }
    co_return AgentDraftRecord::fromJson(json::parseObject(response.body));
  }(std::move(description), std::move(existingDraft)));
}

}  // namespace hv::ViRoZedi
