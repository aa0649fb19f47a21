#pragma once

#include "models/agent_info.h"

#include <QString>

#include <optional>

class QMimeData;

namespace hv {

/// In-window drag payload of an agent: the group builder's agent chips carry it and its
/// members area accepts it. Only the agent's name and label travel; the receiver looks
/// the agent up again.
inline const QString kAgentInfoMime = QStringLiteral("application/x-halvenor-agent");

/// Puts `agent` into `data` (as JSON).
void setAgentPayload(QMimeData& data, const AgentInfo& agent);

/// The agent carried by `data`, or none (also when it is malformed or nameless).
[[nodiscard]] std::optional<AgentInfo> agentPayload(const QMimeData* data);

}  // namespace hv
