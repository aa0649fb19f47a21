#pragma once

#include "core/json.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace hv {

/// An agent as the service lists it. Two entries are the same agent when their
/// `agentName`s match; every other field is ignored by equality and hashing.
struct AgentInfo {
  QString agentName;
  std::optional<QString> displayName;
  std::optional<QString> description;
  QString serviceOwner;
  QString agentType = QStringLiteral("LLM");
  bool editable = false;
  std::optional<QString> projectId;
  bool builtin = false;

  /// "agentName" is required text; any present key of the wrong JSON type throws
  /// JsonFormatError.
  [[nodiscard]] static AgentInfo fromJson(const Json& map);

  /// `displayName` when set and not empty, otherwise `agentName`.
  [[nodiscard]] QString label() const;
  /// Listed under "Platform" rather than "Your agents".
  [[nodiscard]] bool isPlatform() const;

  bool operator==(const AgentInfo& other) const { return agentName == other.agentName; }
};

[[nodiscard]] inline size_t qHash(const AgentInfo& agent, size_t seed = 0) noexcept {
  return qHash(agent.agentName, seed);
}

}  // namespace hv

template <>
struct std::hash<hv::AgentInfo> {
  size_t operator()(const hv::AgentInfo& agent) const noexcept { return qHash(agent.agentName); }
};
