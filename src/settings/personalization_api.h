#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

struct HttpResponse;

/// One fact that an agent saved about the user.
struct UserProfileFact {
  QString factId;
  QString text;
  /// The agent that saved it; may be empty.
  QString sourceAgent;

  /// Absent or null keys give ""; "createdAt" must be a number when present and is not
  /// kept. A value of another JSON type throws JsonFormatError.
  [[nodiscard]] static UserProfileFact fromJson(const Json& json);
  bool operator==(const UserProfileFact&) const = default;
};

/// What agents may know about the user, whether they may use it, and what they learned.
struct UserProfile {
  bool consentGiven = false;
  bool learningEnabled = false;
  QString preferredName;
  QString occupation;
  QString about;
  QString responseStyle;
  QString interests;
  /// The service's condensed form of the profile.
  QString compiledSummary;
  /// Condensing worked.
  bool summaryCondensed = true;
  QList<UserProfileFact> facts;

  /// The flags are true only for JSON true ("summaryCondensed" false only for JSON
  /// false); texts absent or null give "". A text, list or number key of another JSON
  /// type throws JsonFormatError.
  [[nodiscard]] static UserProfile fromJson(const Json& json);
  bool operator==(const UserProfile&) const = default;
};

/// The user's own instructions for one agent, or for every agent.
struct AgentInstructionEntry {
  static constexpr const char* kGlobal = "__global__";

  /// "__global__" for the entry that applies to all agents.
  QString agentName;
  QString displayName;
  /// What the agent does.
  QString description;
  /// As the user wrote them.
  QString instructions;
  /// The service's condensed form.
  QString compiledInstructions;
  bool condensed = true;
  /// The instructions are in use (paused when false).
  bool enabled = true;

  [[nodiscard]] bool isGlobal() const { return agentName == QLatin1String(kGlobal); }
  /// As UserProfile::fromJson: flags default to true, false only for JSON false.
  [[nodiscard]] static AgentInstructionEntry fromJson(const Json& json);
  bool operator==(const AgentInstructionEntry&) const = default;
};

/// The answer of listAgentInstructions.
struct AgentInstructionsList {
  AgentInstructionEntry global;
  QList<AgentInstructionEntry> agents;
  /// The longest instructions text the service takes.
  int maxChars = 4000;

  /// The global entry is always there, named "All agents" whatever the service sent.
  [[nodiscard]] static AgentInstructionsList fromJson(const Json& json);
};

/// The backend client of the personal profile and the agent instructions, under
/// "/api/v1/chat". Every call sends the bearer headers and throws ApiException for a
/// non-2xx answer (the message from the body's "error" text when it has one).
namespace PersonalizationApi {

QCoro::Task<UserProfile> getProfile();
/// `fields` as sent: the five profile texts, or {"learningEnabled": bool}.
QCoro::Task<UserProfile> updateProfile(Json fields);
/// "learningEnabled" is sent only when given.
QCoro::Task<UserProfile> setConsent(bool consent, std::optional<bool> learningEnabled = std::nullopt);
/// The id goes as one percent-encoded path segment.
QCoro::Task<void> deleteFact(QString factId);
QCoro::Task<AgentInstructionsList> listAgentInstructions();
/// To "/global-instructions" for the global entry, else to "/agent-instructions/" + the
/// percent-encoded agent name.
QCoro::Task<AgentInstructionEntry> saveAgentInstructions(QString agentName, QString instructions, bool enabled);

/// The response check: 2xx passes; else ApiException with "<operation> failed (HTTP
/// <status>)", or the body's non-empty "error" text, the status and the raw body.
void _check(const HttpResponse& response, const QString& operation);

}  // namespace PersonalizationApi

}  // namespace hv
