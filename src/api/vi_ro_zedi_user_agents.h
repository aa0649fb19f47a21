#pragma once

#include "api/vi_ro_zedi.h"
#include "models/agent_draft_record.h"
#include "models/available_tool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// A new user agent, written by hand.
struct UserAgentCreateRequest {
  QString displayName;
  /// Sent when given, the empty text too.
  std::optional<QString> description;
  std::optional<QString> instruction;
  /// Sent only when not empty.
  QStringList contextScopes;
  QStringList toolNames;
  QString projectId;
};

/// A new user agent, written by the service from a prompt.
struct UserAgentFromPromptRequest {
  QString prompt;
  /// Sent only when not empty.
  QString projectId;
  QStringList contextScopes;
  QStringList toolNames;
};

/// Changes to a user agent.
struct UserAgentUpdateRequest {
  /// Sent when given.
  std::optional<QString> description;
  std::optional<QString> instruction;
  /// Sent by default (an empty list as an empty list); none leaves the stored list as it
  /// is (an editor that could not read the agent's lists must not wipe them).
  std::optional<QStringList> contextScopes = QStringList();
  std::optional<QStringList> toolNames = QStringList();
};

namespace ViRoZedi {

// The user's own agents under "/api/v1/agents/user". Only 200 counts as success. A
// wrong status throws ApiException with the operation's message ("Failed to ... (HTTP
// n)"), the status and the body; any other failure throws "Network error" (status 0).
// The agent name enters the path as one percent-encoded segment.

/// "Failed to load available tools (HTTP n)".
QCoro::Task<QList<AvailableTool>> getAvailableTools();
/// "Failed to load agent (HTTP n)".
QCoro::Task<AgentDraftRecord> getUserAgentDetail(QString agentName);
/// The service's reply object. "Failed to create agent (HTTP n)".
QCoro::Task<Json> createUserAgent(UserAgentCreateRequest request);
/// The service's reply object. "Failed to create agent (HTTP n)".
QCoro::Task<Json> createUserAgentFromPrompt(UserAgentFromPromptRequest request);
/// The service's reply object. "Failed to update agent (HTTP n)".
QCoro::Task<Json> updateUserAgent(QString agentName, UserAgentUpdateRequest request);
/// "Failed to delete agent (HTTP n)" (204 too).
QCoro::Task<void> deleteUserAgent(QString agentName);
/// Copies an agent into a project ("targetProjectId" is always in the query, empty when
/// the id is). The service's reply object. "Failed to clone agent (HTTP n)".
QCoro::Task<Json> cloneUserAgent(QString agentName, QString targetProjectId);
/// Has the service write or rewrite a draft from a request in plain language;
/// `existingDraft` (the current draft as JSON text) is sent only when not empty. A
/// wrong status throws the reply's "error" text, or "Generate failed (HTTP n)" when it
/// has none; an error reply that is not a JSON object, or whose "error" is not text,
/// ends as "Network error".
QCoro::Task<AgentDraftRecord> generateAgentDraft(QString description, QString existingDraft = {});

}  // namespace ViRoZedi
}  // namespace hv
