// The integration service under "/api/v1/integration": a catalogue of providers with
// their requirements (GitHub and GitLab, which scope a token to one repository, Slack, and a
// custom one without a brand), and the integrations of each project, answered from
// memory. The web shop starts with GitHub connected; MCP starts answer a URL on this
// port for integrations that are on.
//
// Credentials are kept apart from the listings and never answered back.
// HV_DEV_INTEGRATIONS_FAIL names the calls that fail with 503 (a comma list of
// "providers", "list", "create", "enable", "delete", "start").

#include "dev_service.h"

#include <QStringList>
#include <QUuid>

#include <map>
#include <string>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

struct IntegrationsStore {
  std::vector<Json> items;  // each holds "projectId"
  std::map<std::string, Json> credentials;
  int next = 1;
};

IntegrationsStore& integrationsStore() {
  static IntegrationsStore s;
  return s;
}

bool integrationsFail(const char* call) {
  return qEnvironmentVariable("HV_DEV_INTEGRATIONS_FAIL").split(QLatin1Char(',')).contains(QLatin1String(call));
}

FakeResponse integrationsFailure() {
  return FakeResponse::json(503, Json{{"error", "The integration service is unavailable (dev service)."}});
}

Json integrationsField(const char* key, const char* label, bool required, bool secret, const char* example,
                       const char* description) {
  Json f{{"key", key}, {"label", label}, {"required", required}, {"secret", secret}};
  if (example) f["example"] = example;
  if (description) f["description"] = description;
  return f;
}

Json integrationsCatalogue() {
  return Json::array(
      {Json{{"provider", "github"},
            {"displayName", "GitHub"},
            {"authType", "Personal access token"},
            {"fields", Json::array({integrationsField("token", "Personal access token", true, true, "ghp_…",
                                                      "Needs the repo and read:org scopes."),
                                    integrationsField("org", "Organisation", false, false, "acme", nullptr)})},
            {"setupSteps",
             Json::array({"Open GitHub → Settings → Developer settings.",
                          "Create a fine-grained token for the repositories the agents may use.", "Paste it here."})},
            {"docsUrl", "https://docs.github.com/en/authentication"},
            {"gitHosts", Json::array({"github.com"})},
            {"mcpPackage", "@dev/github-mcp"},
            {"iconUrl", "https://example.invalid/github.svg"}},
       Json{{"provider", "gitlab"},
            {"displayName", "GitLab"},
            {"authType", "Access token"},
            {"fields", Json::array({integrationsField("token", "Access token", true, true, "glpat-…", nullptr),
                                    integrationsField("baseUrl", "Instance URL", false, false, "https://gitlab.com",
                                                      "Leave empty for gitlab.com.")})},
            {"gitHosts", Json::array({"gitlab.com"})}},
       Json{{"provider", "slack"},
            {"displayName", "Slack"},
            {"authType", "Bot token"},
            {"fields", Json::array({integrationsField("botToken", "Bot token", true, true, "xoxb-…", nullptr),
                                    integrationsField("channel", "Default channel", false, false, "#dev", nullptr)})},
            {"setupSteps", Json::array({"Create a Slack app with chat:write.", "Install it to your workspace."})}},
       Json{{"provider", "acme-tracker"},
            {"displayName", "Acme Tracker"},
            {"authType", "API key"},
            {"fields", Json::array({integrationsField("apiKey", "API key", true, true, nullptr, nullptr),
                                    integrationsField("workspace", "Workspace", true, false, "team-1", nullptr)})}}});
}

void integrationsSeed() {
  auto& s = integrationsStore();
  if (!s.items.empty()) return;
  s.items.push_back(Json{{"integrationId", "int-shop-github"},
                         {"userId", kDevUserId},
                         {"provider", "github"},
                         {"displayName", "GitHub"},
                         {"authType", "token"},
                         {"scope", "project"},
                         {"projectId", "demo-webshop"},
                         {"status", "connected"},
                         {"config", Json{{"org", "demo-shop"}}},
                         {"enabled", true}});
  s.credentials["int-shop-github"] = Json{{"token", "dev-token"}};
}

std::optional<Json> integrationsBody(const FakeRequest& r) {
  const std::optional<Json> body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

/// The canonical "host/path" of a remote, enough for the demo's two forms.
std::string integrationsCanon(std::string url) {
  QString u = QString::fromStdString(url).trimmed().toLower();
  if (const qsizetype at = u.indexOf(QLatin1Char('@')); at >= 0) u = u.mid(at + 1);
  if (const qsizetype scheme = u.indexOf(QStringLiteral("://")); scheme >= 0) u = u.mid(scheme + 3);
  u.replace(QLatin1Char(':'), QLatin1Char('/'));
  if (u.endsWith(QLatin1String(".git"))) u.chop(4);
  return u.toStdString();
}

Json* integrationsFind(const std::string& id) {
  for (Json& item : integrationsStore().items)
    if (item.value("integrationId", std::string()) == id) return &item;
  return nullptr;
}

void installIntegrationsModule(DevContext& ctx) {
  integrationsSeed();
  auto& server = ctx.server;
  const QString base = ctx.baseUrl;

  server.route("GET", "/api/v1/integration/providers", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (integrationsFail("providers")) return integrationsFailure();
    return FakeResponse::json(200, integrationsCatalogue());
  });

  server.route("GET", "/api/v1/integration/integrations", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (integrationsFail("list")) return integrationsFailure();
    const std::string project = r.queryValue(QStringLiteral("projectId")).toStdString();
    Json out = Json::array();
    for (const Json& item : integrationsStore().items)
      if (item.value("projectId", std::string()) == project) out.push_back(item);
    return FakeResponse::json(200, out);
  });

  // A creation, or an update of the project's integration of the same provider and scope.
  server.route("POST", "/api/v1/integration/integrations", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (integrationsFail("create")) return integrationsFailure();
    const auto body = integrationsBody(r);
    if (!body || !body->contains("provider") || !(*body)["provider"].is_string())
      return FakeResponse::json(400, Json{{"error", "provider required"}});
    auto& s = integrationsStore();
    const std::string provider = (*body)["provider"];
    const std::string project = body->value("projectId", std::string());
    Json config = body->contains("config") && (*body)["config"].is_object() ? (*body)["config"] : Json::object();
    if (config.contains("repoRemoteUrl") && config["repoRemoteUrl"].is_string()) {
      config["repoRemote"] = integrationsCanon(config["repoRemoteUrl"]);
      config["repoId"] = "repo-" + config.value("repoName", std::string("x"));
      config.erase("repoRemoteUrl");
    }
    const std::string scope = config.value("repoRemote", std::string());
    Json* target = nullptr;
    for (Json& item : s.items) {
      if (item.value("projectId", std::string()) != project || item.value("provider", std::string()) != provider)
        continue;
      const Json& c = item["config"];
      if (c.value("repoRemote", std::string()) == scope) target = &item;
    }
    const bool creating = target == nullptr;
    if (creating) {
      const Json* creds = body->contains("credentials") ? &(*body)["credentials"] : nullptr;
      if (body->value("kind", std::string()) != "mcp" && (!creds || !creds->is_object() || creds->empty()))
        return FakeResponse::json(400, Json{{"error", "credentials required for a new integration"}});
      s.items.push_back(Json{{"integrationId", "int-" + std::to_string(s.next++)},
                             {"userId", kDevUserId},
                             {"provider", provider},
                             {"authType", "token"},
                             {"scope", "project"},
                             {"projectId", project},
                             {"status", "connected"},
                             {"enabled", true}});
      target = &s.items.back();
    }
    (*target)["displayName"] = body->value("displayName", provider);
    if (body->contains("kind")) (*target)["kind"] = (*body)["kind"];
    (*target)["config"] = config;
    const std::string id = (*target)["integrationId"];
    if (body->contains("credentials") && (*body)["credentials"].is_object())
      for (const auto& [k, v] : (*body)["credentials"].items()) s.credentials[id][k] = v;
    return FakeResponse::json(creating ? 201 : 200, *target);
  });

  server.route("PATCH", "/api/v1/integration/integrations/{id}/enabled", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (integrationsFail("enable")) return integrationsFailure();
    const auto body = integrationsBody(r);
    if (!body || !body->contains("enabled") || !(*body)["enabled"].is_boolean())
      return FakeResponse::json(400, Json{{"error", "enabled required"}});
    Json* item = integrationsFind(r.params.value("id").toStdString());
    if (!item) return FakeResponse::json(404, Json{{"error", "No such integration."}});
    (*item)["enabled"] = (*body)["enabled"];
    return FakeResponse::json(200, *item);
  });

  server.route("DELETE", "/api/v1/integration/integrations/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (integrationsFail("delete")) return integrationsFailure();
    auto& s = integrationsStore();
    const std::string id = r.params.value("id").toStdString();
    const auto before = s.items.size();
    std::erase_if(s.items, [&](const Json& item) { return item.value("integrationId", std::string()) == id; });
    s.credentials.erase(id);
    if (s.items.size() == before) return FakeResponse::json(404, Json{{"error", "No such integration."}});
    return FakeResponse::json(204, Json::object());
  });

  server.route("POST", "/api/v1/integration/integrations/{id}/mcp/start", [base](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (integrationsFail("start")) return integrationsFailure();
    Json* item = integrationsFind(r.params.value("id").toStdString());
    if (!item) return FakeResponse::json(404, Json{{"error", "No such integration."}});
    if (!item->value("enabled", true))
      return FakeResponse::json(200, Json{{"running", false}, {"reason", "integration is off"}});
    const std::string url = (base + QStringLiteral("/integration-mcp/")).toStdString() +
                            item->value("integrationId", std::string()) + "/sse";
    (*item)["mcpServerUrl"] = url;
    (*item)["status"] = "running";
    return FakeResponse::json(200, Json{{"mcpServerUrl", url}, {"running", true}});
  });
}

const bool integrationsRegistered = registerModule("integrations", installIntegrationsModule);

}  // namespace
}  // namespace hv::dev
