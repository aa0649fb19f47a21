#include "models/mcp_routing_response.h"

#include "models/wire_values.h"

namespace hv {

ServerRoutingDecision ServerRoutingDecision::fromJson(const Json& map) {
  json::requireObject(map, "routing decision");
  ServerRoutingDecision d;
  d.serverName = json::text(map, "serverName");
  d.discoveredTools = json::textList(map, "discoveredTools");
  d.targetAgents = json::textList(map, "targetAgents");
  d.confidence = json::text(map, "confidence", QStringLiteral("low"));
  d.lowConfidenceReason = json::optText(map, "lowConfidenceReason");
  if (const Json* specialist = json::optObject(map, "specialistCreated")) {
    (void)json::optText(*specialist, "agentName");
    (void)json::optText(*specialist, "description");
  }
  return d;
}

McpRoutingResponse McpRoutingResponse::fromJson(const Json& map) {
  json::requireObject(map, "routing response");
  McpRoutingResponse r;
  r.servers = wire::records<ServerRoutingDecision>(map, "servers");
  r.availableSpecialists = json::textList(map, "availableSpecialists");
  (void)json::optText(map, "status");
  (void)json::optText(map, "sessionId");
  return r;
}

}  // namespace hv
