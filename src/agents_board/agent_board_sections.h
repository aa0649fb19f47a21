#pragma once

#include "models/agent_info.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// The project id of the home workspace.
inline constexpr const char* kHomeAgentsProjectId = "__default__";

/// One section of the agents board: platform agents, the user's own, or templates that
/// can be copied into the project.
struct AgentBoardSection {
  enum class Kind { platform, yours, templates };
  Kind kind = Kind::yours;
  QList<AgentInfo> agents;

  /// "Platform", "Your agents" or "Templates".
  [[nodiscard]] QString title() const;
  /// Template cards offer "Use" instead of edit, delete and chat.
  [[nodiscard]] bool isTemplate() const { return kind == Kind::templates; }
};

/// The non-empty sections of `shown` for the board of `projectId`, in the order
/// platform, yours, templates. On the home board every non-platform agent is the user's;
/// on a project board an agent of the home project is a template when editable and
/// listed nowhere otherwise.
[[nodiscard]] QList<AgentBoardSection> buildAgentSections(const QList<AgentInfo>& shown, const QString& projectId);

/// The distinct agent types of `agents`, sorted by character code.
[[nodiscard]] QStringList agentTypesOf(const QList<AgentInfo>& agents);

/// The agents whose type equals `typeFilter` exactly (all when none), in list order.
[[nodiscard]] QList<AgentInfo> filterAgents(const QList<AgentInfo>& agents, const std::optional<QString>& typeFilter);

/// Columns of an agents grid `width` pixels wide: one per 240, from 1 to 6.
[[nodiscard]] int agentGridColumns(int width);

}  // namespace hv
