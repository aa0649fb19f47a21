#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// One input of a provider: a credential (secret) or a plain setting.
struct RequirementsSpecField {
  QString key;
  QString label;
  bool required = false;
  /// A secret goes into the credentials, anything else into the configuration.
  bool secret = false;
  std::optional<QString> example;
  std::optional<QString> description;

  /// Text keys must be text or absent; anything else throws JsonFormatError.
  [[nodiscard]] static RequirementsSpecField fromJson(const Json& json);
};

/// One provider of the integration catalogue: what it needs and how to set it up.
struct RequirementsSpec {
  QString provider;
  QString displayName;
  QString authType = QStringLiteral("token");
  QList<RequirementsSpecField> fields;
  QStringList setupSteps;
  std::optional<QString> docsUrl;
  /// Not empty for a version-control provider, whose credential can be scoped to one repository.
  QStringList gitHosts;

  [[nodiscard]] static RequirementsSpec fromJson(const Json& json);
};

/// One integration connected to a project.
struct IntegrationSummary {
  QString integrationId;
  std::optional<QString> userId;
  /// The provider id; for a pasted MCP server the slug of its name.
  QString provider;
  QString displayName;
  QString authType = QStringLiteral("token");
  QString scope = QStringLiteral("project");
  std::optional<QString> projectId;
  std::optional<QString> mcpServerUrl;
  QString status = QStringLiteral("unknown");
  /// "mcp" for a pasted MCP server configuration.
  std::optional<QString> kind;
  /// The non-secret settings, and for a version-control provider its repository scope.
  Json config = Json::object();
  bool enabled = true;

  [[nodiscard]] static IntegrationSummary fromJson(const Json& json);
  [[nodiscard]] IntegrationSummary withEnabled(bool on) const;
  [[nodiscard]] bool isMcp() const { return kind && *kind == QLatin1String("mcp"); }
  /// The configuration's `key` as text ("" when absent or null; other values in their text form).
  [[nodiscard]] QString configText(const char* key) const;
};

/// What the client sends to create or update an integration (an update carries no id).
struct SaveIntegrationRequest {
  QString provider;
  QString displayName;
  QString scope = QStringLiteral("project");
  QString projectId;
  std::optional<QString> kind;
  /// Secret values only; never logged.
  Json credentials = Json::object();
  Json config = Json::object();

  /// "provider", "displayName", "scope", "projectId", then "kind" when set,
  /// "credentials" and "config" when not empty.
  [[nodiscard]] Json toJson() const;
};

/// The answer of an MCP start.
struct McpStartResponse {
  QString mcpServerUrl;
  bool running = false;

  [[nodiscard]] static McpStartResponse fromJson(const Json& json);
};

}  // namespace hv
