#include "agents_board/agent_board_sections.h"

#include <QSet>

#include <algorithm>

namespace hv {

QString AgentBoardSection::title() const {
  switch (kind) {
    case Kind::platform:
      return QStringLiteral("Platform");
    case Kind::yours:
      return QStringLiteral("Your agents");
    case Kind::templates:
      return QStringLiteral("Templates");
  }
  return {};
}

QList<AgentBoardSection> buildAgentSections(const QList<AgentInfo>& shown, const QString& projectId) {
  const QString home = QString::fromLatin1(kHomeAgentsProjectId);
  const bool homeBoard = projectId == home;
  AgentBoardSection platform{AgentBoardSection::Kind::platform, {}};
  AgentBoardSection yours{AgentBoardSection::Kind::yours, {}};
  AgentBoardSection templates{AgentBoardSection::Kind::templates, {}};
  for (const auto& agent : shown) {
    if (agent.isPlatform()) {
      platform.agents.push_back(agent);
    } else if (homeBoard || agent.projectId.value_or(QString()) != home) {
      yours.agents.push_back(agent);
    } else if (agent.editable) {
      templates.agents.push_back(agent);
    }
    // A home-project agent that is not editable belongs to no section of a project board.
  }
  QList<AgentBoardSection> out;
  for (auto* s : {&platform, &yours, &templates})
    if (!s->agents.isEmpty()) out.push_back(std::move(*s));
  return out;
}

QStringList agentTypesOf(const QList<AgentInfo>& agents) {
  QSet<QString> seen;
  QStringList types;
  for (const auto& a : agents)
    if (!seen.contains(a.agentType)) {
      seen.insert(a.agentType);
      types.push_back(a.agentType);
    }
  // By UTF-16 code unit, so upper-case letters sort before lower-case ones.
  std::sort(types.begin(), types.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  return types;
}

QList<AgentInfo> filterAgents(const QList<AgentInfo>& agents, const std::optional<QString>& typeFilter) {
  if (!typeFilter) return agents;
  QList<AgentInfo> out;
  for (const auto& a : agents)
    if (a.agentType == *typeFilter) out.push_back(a);
  return out;
}

int agentGridColumns(int width) { return std::clamp(width / 240, 1, 6); }

}  // namespace hv
