// The user's own agents from memory: available tools, detail, create (by hand or from a
// prompt), update, delete, clone into a project, and a drafted agent from a request.

#include "dev_chat_store.h"
#include "dev_service.h"

#include <QRegularExpression>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

std::optional<Json> userAgentsBodyObject(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

// "Code Reviewer!" -> "code-reviewer"
QString slug(const QString& text) {
  static const QRegularExpression nonWord(QStringLiteral("[^a-z0-9]+"));
  QString s = text.toLower().replace(nonWord, QStringLiteral("-"));
  while (s.startsWith('-')) s.remove(0, 1);
  while (s.endsWith('-')) s.chop(1);
  return s.isEmpty() ? QStringLiteral("agent") : s;
}

Json draftOf(const QString& name, const Json& agent) {
  return Json{{"name", json::toStd(name)},
              {"description", agent.value("description", "")},
              {"instruction", agent.value("instruction", "")},
              {"contextScopes", agent.value("contextScopes", Json::array())},
              {"toolNames", agent.value("toolNames", Json::array())}};
}

QString uniqueName(const DevChatStore& store, const QString& base) {
  QString name = base;
  for (int i = 2; store.userAgents.count(name); ++i) name = base + QLatin1Char('-') + QString::number(i);
  return name;
}

FakeResponse userAgentsNotFound() { return FakeResponse::json(404, Json{{"message", "Agent not found"}}); }
FakeResponse userAgentsBadRequest() { return FakeResponse::json(400, Json{{"message", "Bad request"}}); }

/// The demo's own agents: two of the web shop project and two home templates.
void seedAgents(DevChatStore& store) {
  const auto add = [&store](const char* name, const char* label, const char* description, const char* project,
                            Json scopes, Json tools) {
    if (store.userAgents.count(QString::fromLatin1(name))) return;
    store.userAgents[QString::fromLatin1(name)] =
        Json{{"displayName", label},
             {"description", description},
             {"instruction", std::string("You are the ") + label + ". " + description},
             {"contextScopes", std::move(scopes)},
             {"toolNames", std::move(tools)},
             {"projectId", project}};
  };
  add("shop-copywriter", "Shop copywriter", "Writes product texts for the ceramics shop in a warm, short voice.",
      "demo-webshop", Json::array({"PLANS", "NOTES"}), Json::array({"web_search"}));
  add("order-triage", "Order triage", "Sorts incoming order questions and drafts answers.", "demo-webshop",
      Json::array({"TASKS"}), Json::array({"project_read"}));
  add("meeting-summariser", "Meeting summariser", "Turns meeting notes into decisions and next steps.", "__default__",
      Json::array({"NOTES", "DECISIONS"}), Json::array());
  add("release-notes", "Release notes writer", "Writes release notes from the project's logs.", "__default__",
      Json::array({"LOGS"}), Json::array({"project_read"}));
}

void installUserAgentsModule(DevContext& ctx) {
  auto& store = DevChatStore::instance();
  auto& server = ctx.server;
  seedAgents(store);

  server.route("POST", "/api/v1/agents/user/generate", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = userAgentsBodyObject(r);
    if (!body) return userAgentsBadRequest();
    const QString description = json::toQ(body->value("description", ""));
    if (description.trimmed().size() < 4)
      return FakeResponse::json(422, Json{{"error", "Describe the agent in a few words first."}});
    Json existing = Json::object();
    if (auto text = body->find("existingDraft"); text != body->end() && text->is_string())
      existing = json::tryParse(QByteArray::fromStdString(text->get<std::string>())).value_or(Json::object());
    if (!existing.is_object()) existing = Json::object();
    const std::string name = existing.value("name", json::toStd(slug(description.left(30))));
    return FakeResponse::json(200, Json{{"name", name},
                                        {"description", json::toStd(description)},
                                        {"instruction", "You are " + name + ". " + json::toStd(description) +
                                                            " Answer briefly and cite what you used."},
                                        {"contextScopes", Json::array({"plans", "notes"})},
                                        {"toolNames", Json::array({"project_read"})}});
  });

  server.route("POST", "/api/v1/agents/user/from-prompt", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = userAgentsBodyObject(r);
    if (!body) return userAgentsBadRequest();
    const QString prompt = json::toQ(body->value("prompt", ""));
    const QString name = uniqueName(store, slug(prompt.left(30)));
    Json agent = {{"displayName", json::toStd(prompt.left(30))},
                  {"description", json::toStd(prompt)},
                  {"instruction", "You are a helpful agent. " + json::toStd(prompt)},
                  {"contextScopes", body->value("contextScopes", Json::array())},
                  {"toolNames", body->value("toolNames", Json::array())}};
    if (body->contains("projectId")) agent["projectId"] = (*body)["projectId"];
    store.userAgents[name] = agent;
    return FakeResponse::json(200, Json{{"agentName", json::toStd(name)}, {"created", true}});
  });

  server.route("POST", "/api/v1/agents/user", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = userAgentsBodyObject(r);
    if (!body) return userAgentsBadRequest();
    const QString displayName = json::toQ(body->value("displayName", ""));
    if (displayName.trimmed().isEmpty()) return FakeResponse::json(400, Json{{"message", "A name is required"}});
    const QString name = uniqueName(store, slug(displayName));
    store.userAgents[name] = *body;
    return FakeResponse::json(200, Json{{"agentName", json::toStd(name)}, {"created", true}});
  });

  server.route("GET", "/api/v1/agents/user/{name}", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = store.userAgents.find(r.params.value("name"));
    if (it == store.userAgents.end()) return userAgentsNotFound();
    return FakeResponse::json(200, draftOf(it->first, it->second));
  });

  server.route("PUT", "/api/v1/agents/user/{name}", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = store.userAgents.find(r.params.value("name"));
    if (it == store.userAgents.end()) return userAgentsNotFound();
    const auto body = userAgentsBodyObject(r);
    if (!body) return userAgentsBadRequest();
    for (const char* key : {"description", "instruction", "contextScopes", "toolNames"})
      if (body->contains(key)) it->second[key] = (*body)[key];
    return FakeResponse::json(200, Json{{"agentName", json::toStd(it->first)}, {"updated", true}});
  });

  server.route("DELETE", "/api/v1/agents/user/{name}", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    return store.userAgents.erase(r.params.value("name")) ? FakeResponse::json(200, Json{{"deleted", true}})
                                                          : userAgentsNotFound();
  });

  server.route("POST", "/api/v1/agents/user/{name}/clone", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = store.userAgents.find(r.params.value("name"));
    if (it == store.userAgents.end()) return userAgentsNotFound();
    const QString target = r.queryValue("targetProjectId");
    const QString name = uniqueName(store, it->first + QStringLiteral("-copy"));
    Json copy = it->second;
    if (target.isEmpty())
      copy.erase("projectId");
    else
      copy["projectId"] = json::toStd(target);
    store.userAgents[name] = std::move(copy);
    return FakeResponse::json(200, Json{{"agentName", json::toStd(name)}, {"clonedFrom", json::toStd(it->first)}});
  });

  // Registered last: the most recent route is tried first, and "{name}" would match it too.
  server.route("GET", "/api/v1/agents/user/available-tools", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto tool = [](const char* key, const char* name, const char* description, const char* category,
                         bool available) {
      return Json{{"key", key},
                  {"displayName", name},
                  {"description", description},
                  {"category", category},
                  {"available", available}};
    };
    return FakeResponse::json(
        200, Json::array({tool("web_search", "Web search", "Search the web and read pages", "research", true),
                          tool("project_read", "Project reader", "Read plans, tasks and notes", "project", true),
                          tool("project_write", "Project writer", "Create tasks, plans and logs", "project", true),
                          tool("sandbox_exec", "Sandbox", "Run commands in the sandbox", "code", false)}));
  });
}

const bool userAgentsRegistered = registerModule("user_agents", installUserAgentsModule);

}  // namespace
}  // namespace hv::dev
