#include "models/mcp_routing_response.h"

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
  if (const Json* servers = json::optArray(map, "servers"))
    for (const Json& s : *servers) r.servers.push_back(ServerRoutingDecision::fromJson(s));
  r.availableSpecialists = json::textList(map, "availableSpecialists");
  (void)json::optText(map, "status");
  (void)json::optText(map, "sessionId");
  return r;
}

}  // namespace hv
