#pragma once

#include "api/vi_ro_zedi.h"
#include "models/mcp_routing_response.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// One MCP server announced for a session.
struct McpServerRegistration {
  QString name;
  QString url;
  /// "ide", "desktop" or "user_provided"; the bridge itself sends none.
  std::optional<QString> mcpType;
  /// For "desktop": the enabled capabilities joined by ",".
  std::optional<QString> mcpCapabilities;

  /// {"name", "url", then "mcpType" and "mcpCapabilities" when set}.
  [[nodiscard]] Json toJson() const;
};

namespace ViRoZedi {

/// Registers MCP servers for a session, as the base agent "chat-agent" (the project id
/// is sent only when not empty). Throws ApiException "Failed to register MCP tools
/// (HTTP n)" for a status other than 200, or "Network error" for any other failure
/// (a reply of the wrong shape included).
QCoro::Task<McpRoutingResponse> registerMcpToolsMulti(QString sessionId, QList<McpServerRegistration> mcpServers,
                                                      QString projectId = {});

/// Removes a session's MCP servers. Throws ApiException "Failed to deregister MCP tools
/// (HTTP n)" for a status other than 200 (204 included), or "Network error".
QCoro::Task<void> deregisterMcpTools(QString sessionId);

}  // namespace ViRoZedi
}  // namespace hv
