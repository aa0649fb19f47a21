#include "models/agent_info.h"

namespace hv {

AgentInfo AgentInfo::fromJson(const Json& map) {
  json::requireObject(map, "agent");
  AgentInfo a;
  a.agentName = json::requireText(map, "agentName");
  a.displayName = json::optText(map, "displayName");
  a.description = json::optText(map, "description");
  a.serviceOwner = json::text(map, "serviceOwner");
  a.agentType = json::text(map, "agentType", QStringLiteral("LLM"));
  a.editable = json::boolean(map, "editable", false);
  a.projectId = json::optText(map, "projectId");
  a.builtin = json::boolean(map, "builtin", false);
  return a;
}

QString AgentInfo::label() const {
  if (displayName && !displayName->isEmpty()) return *displayName;
  return agentName;
}

bool AgentInfo::isPlatform() const { return builtin || agentType == QLatin1String("builtin"); }

}  // namespace hv
