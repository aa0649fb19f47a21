#include "meetings/agent_drag.h"

#include "core/json.h"
#include "core/log.h"

#include <QMimeData>

namespace hv {

void setAgentPayload(QMimeData& data, const AgentInfo& agent) {
  Json j = Json::object();
  j["agentName"] = json::toStd(agent.agentName);
  if (agent.displayName) j["displayName"] = json::toStd(*agent.displayName);
  j["editable"] = agent.editable;
  data.setData(kAgentInfoMime, QByteArray::fromStdString(j.dump()));
}

std::optional<AgentInfo> agentPayload(const QMimeData* data) {
  if (!data || !data->hasFormat(kAgentInfoMime)) return std::nullopt;
  try {
    const Json j = json::parse(data->data(kAgentInfoMime));
    if (!j.is_object()) return std::nullopt;
    AgentInfo agent = AgentInfo::fromJson(j);
    if (agent.agentName.isEmpty()) return std::nullopt;
    return agent;
  } catch (const std::exception& e) {
    hvWarn("GroupBuilderPanel") << "ignoring a malformed agent drag: " << e.what();
    return std::nullopt;
  }
}

}  // namespace hv
