#include "models/agent_response.h"

namespace hv {

AgentResponse AgentResponse::fromJson(const Json& map) {
  json::requireObject(map, "closing record");
  AgentResponse r;
  r.sessionId = json::text(map, "sessionId");
  r.messageId = json::optText(map, "messageId");
  r.agentMessageId = json::optText(map, "agentMessageId");
  r.contextUsed = json::optInteger(map, "contextUsed");
  r.contextWindow = json::optInteger(map, "contextWindow");
  r.warnLevel = json::optText(map, "warnLevel");
  r.newSessionId = json::optText(map, "newSessionId");
  r.openProjectId = json::optText(map, "openProjectId");
  r.openProjectName = json::optText(map, "openProjectName");
  r.openProjectPlanner = json::optBool(map, "openProjectPlanner");
  if (const Json* canvas = json::optObject(map, "canvasPayload")) r.canvasPayload = *canvas;
  (void)json::optText(map, "openPlannerMessage");
  return r;
}

}  // namespace hv
