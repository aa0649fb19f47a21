#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// The service's decision for one MCP server registered for a session: the tools it
/// found there and the agents that get them.
struct ServerRoutingDecision {
  QString serverName;
  QStringList discoveredTools;
  QStringList targetAgents;
  /// "high" when routed; anything else counts as low confidence.
  QString confidence = QStringLiteral("low");
  std::optional<QString> lowConfidenceReason;

  /// Wrong JSON types fail the read (JsonFormatError); "specialistCreated", when
  /// present, must be an object whose "agentName" and "description" are text; it is
  /// checked and not kept.
  [[nodiscard]] static ServerRoutingDecision fromJson(const Json& map);
  [[nodiscard]] bool isRouted() const { return confidence == QLatin1String("high"); }

  bool operator==(const ServerRoutingDecision&) const = default;
};

/// The service's answer to an MCP registration for a session.
struct McpRoutingResponse {
  QList<ServerRoutingDecision> servers;
  /// Specialist agents the session can now hand work to.
  QStringList availableSpecialists;

  /// "status" and "sessionId" must be text or absent and are not kept.
  [[nodiscard]] static McpRoutingResponse fromJson(const Json& map);

  bool operator==(const McpRoutingResponse&) const = default;
};

}  // namespace hv
