#pragma once

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace hv {

/// The closing record of one streamed answer (the JSON object behind "[DONE]").
/// Every field but `sessionId` is none when its key is absent.
struct AgentResponse {
  /// The session that holds the exchange; empty leaves the caller's session in force.
  QString sessionId;
  /// Id of the stored user message.
  std::optional<QString> messageId;
  /// Id of the stored answer.
  std::optional<QString> agentMessageId;
  /// Context-window tokens used by the exchange.
  std::optional<std::int64_t> contextUsed;
  /// Size of the model's context window.
  std::optional<std::int64_t> contextWindow;
  /// Warning level of the context use, shown by the context indicator.
  std::optional<QString> warnLevel;
  /// The session to continue in when the answer opened a project.
  std::optional<QString> newSessionId;
  /// A project the answer asks the client to open, and its name.
  std::optional<QString> openProjectId;
  std::optional<QString> openProjectName;
  /// The answer asks the client to switch to the planner agent.
  std::optional<bool> openProjectPlanner;
  /// A canvas entry produced by the answer.
  std::optional<Json> canvasPayload;

  /// Type-checks every key ("openPlannerMessage" too, which is not kept); a value of
  /// another JSON type (a fraction in "contextUsed", a number for "messageId") throws
  /// JsonFormatError.
  [[nodiscard]] static AgentResponse fromJson(const Json& map);

  bool operator==(const AgentResponse&) const = default;
};

}  // namespace hv
