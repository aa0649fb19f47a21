#include "models/agent_draft_record.h"

namespace hv {

AgentDraftRecord AgentDraftRecord::fromJson(const Json& map) {
  json::requireObject(map, "agent draft");
  AgentDraftRecord d;
  d.name = json::text(map, "name");
  d.description = json::text(map, "description");
  d.instruction = json::text(map, "instruction");
  d.contextScopes = json::textList(map, "contextScopes");
  d.toolNames = json::textList(map, "toolNames");
  (void)json::optText(map, "projectId");
  return d;
}

}  // namespace hv
