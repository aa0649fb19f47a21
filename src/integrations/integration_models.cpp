#include "integrations/integration_models.h"

#include "models/wire_values.h"

namespace hv {

namespace {

const Json& objectOrThrow(const Json& json, const char* what) {
  if (!json.is_object()) throw JsonFormatError(std::string(what) + ": expected an object");
  return json;
}

/// A text that falls back to `fallback` when absent or empty.
QString textOr(const Json& json, const char* key, const QString& fallback) {
  const QString value = json::text(json, key);
  return value.isEmpty() ? fallback : value;
}

}  // namespace

RequirementsSpecField RequirementsSpecField::fromJson(const Json& json) {
  objectOrThrow(json, "RequirementsSpecField");
  RequirementsSpecField f;
  f.key = json::text(json, "key");
  f.label = textOr(json, "label", f.key);
  f.required = json::boolean(json, "required");
  f.secret = json::boolean(json, "secret");
  f.example = json::optText(json, "example");
  f.description = json::optText(json, "description");
  return f;
}

RequirementsSpec RequirementsSpec::fromJson(const Json& json) {
  objectOrThrow(json, "RequirementsSpec");
  RequirementsSpec s;
  s.provider = json::text(json, "provider");
  s.displayName = textOr(json, "displayName", s.provider);
  s.authType = json::text(json, "authType", QStringLiteral("token"));
  s.fields = wire::records<RequirementsSpecField>(json, "fields");
  s.setupSteps = wire::anyTextList(json, "setupSteps");
  s.docsUrl = json::optText(json, "docsUrl");
  s.gitHosts = wire::anyTextList(json, "gitHosts");
  // Read only to hold the service to its types.
  (void)json::optText(json, "mcpPackage");
  (void)json::optText(json, "mcpLaunchCommand");
  (void)json::optText(json, "iconUrl");
  return s;
}

IntegrationSummary IntegrationSummary::fromJson(const Json& json) {
  objectOrThrow(json, "IntegrationSummary");
  IntegrationSummary s;
  s.integrationId = json::text(json, "integrationId");
  s.userId = json::optText(json, "userId");
  s.provider = json::text(json, "provider");
  s.displayName = textOr(json, "displayName", s.provider);
  s.authType = json::text(json, "authType", QStringLiteral("token"));
  s.scope = json::text(json, "scope", QStringLiteral("project"));
  s.projectId = json::optText(json, "projectId");
  s.mcpServerUrl = json::optText(json, "mcpServerUrl");
  s.status = json::text(json, "status", QStringLiteral("unknown"));
  s.kind = json::optText(json, "kind");
  const Json* config = json::optObject(json, "config");
  s.config = config ? *config : Json::object();
  s.enabled = json::boolean(json, "enabled", true);
  return s;
}

IntegrationSummary IntegrationSummary::withEnabled(bool on) const {
  IntegrationSummary copy = *this;
  copy.enabled = on;
  return copy;
}

QString IntegrationSummary::configText(const char* key) const {
  if (!config.is_object()) return {};
  const auto it = config.find(key);
  if (it == config.end() || it->is_null()) return {};
  return wire::textOf(*it);
}

Json SaveIntegrationRequest::toJson() const {
  Json out = Json::object();
  out["provider"] = json::toStd(provider);
  out["displayName"] = json::toStd(displayName);
  out["scope"] = json::toStd(scope);
  out["projectId"] = json::toStd(projectId);
  if (kind) out["kind"] = json::toStd(*kind);
  if (credentials.is_object() && !credentials.empty()) out["credentials"] = credentials;
  if (config.is_object() && !config.empty()) out["config"] = config;
  return out;
}

McpStartResponse McpStartResponse::fromJson(const Json& json) {
  objectOrThrow(json, "McpStartResponse");
  McpStartResponse r;
  r.mcpServerUrl = json::text(json, "mcpServerUrl");
  r.running = json::boolean(json, "running");
  (void)json::optText(json, "reason");
  return r;
}

}  // namespace hv
