#include "api/vi_ro_zedi_mcp.h"

#include "core/log.h"
#include "models/wire_values.h"

namespace hv {

Json McpServerRegistration::toJson() const {
  Json out = Json::object();
  out["name"] = json::toStd(name);
  out["url"] = json::toStd(url);
  if (mcpType) out["mcpType"] = json::toStd(*mcpType);
  if (mcpCapabilities) out["mcpCapabilities"] = json::toStd(*mcpCapabilities);
  return out;
}

namespace ViRoZedi {

namespace {
QUrl mcpToolsUri(const QString& sessionId) {
  return _buildUri(QStringLiteral("/session/") + pathSegment(sessionId) + QStringLiteral("/tools/mcp"));
}
}  // namespace

QCoro::Task<McpRoutingResponse> registerMcpToolsMulti(QString sessionId, QList<McpServerRegistration> mcpServers,
                                                      QString projectId) {
  return withNetworkErrors([](QString sessionId, QList<McpServerRegistration> mcpServers,
                              QString projectId) -> QCoro::Task<McpRoutingResponse> {
    Json body = {{"baseAgentName", "chat-agent"}, {"mcpServers", wire::recordArray(mcpServers)}};
    if (!projectId.isEmpty()) body["projectId"] = json::toStd(projectId);
    const QUrl url = mcpToolsUri(sessionId);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "POST", url, headers, json::dump(body));
    hvLog("API") << "registerMcpToolsMulti(" << sessionId << ") → " << response.status;
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to register MCP tools (HTTP %1)").arg(response.status), response.status,
                         response.text());
    co_return McpRoutingResponse::fromJson(json::parse(response.body));
  }(std::move(sessionId), std::move(mcpServers), std::move(projectId)));
}

QCoro::Task<void> deregisterMcpTools(QString sessionId) {
  return withNetworkErrors([](QString sessionId) -> QCoro::Task<void> {
    const QUrl url = mcpToolsUri(sessionId);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "DELETE", url, headers);
    hvLog("API") << "deregisterMcpTools(" << sessionId << ") → " << response.status;
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to deregister MCP tools (HTTP %1)").arg(response.status),
                         response.status, response.text());
  }(std::move(sessionId)));
}

}  // namespace ViRoZedi
}  // namespace hv
