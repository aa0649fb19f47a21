// Chat sessions from memory: create, list page by page, messages, delete, abort, the
// preferred agent, MCP registration for a session, and the agents list (the two
// built-in agents as the service knows them, a research agent, and the user's agents).

#include "dev_chat_store.h"
#include "dev_service.h"

#include <QTimer>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

Json sessionJson(const DevSession& s) {
  Json out = {{"id", json::toStd(s.id)},
              {"title", json::toStd(s.title)},
              {"userId", kDevUserId},
              {"startTime", s.startTime},
              {"numTurns", static_cast<std::int64_t>(s.messages.size() / 2)}};
  if (s.endTime) out["endTime"] = s.endTime;
  if (!s.agentName.isEmpty()) out["agentName"] = json::toStd(s.agentName);
  if (!s.projectId.isEmpty()) out["projectId"] = json::toStd(s.projectId);
  return out;
}

std::optional<Json> sessionsBodyObject(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

FakeResponse sessionsBadRequest() { return FakeResponse::json(400, Json{{"message", "Bad request"}}); }

void installSessionsModule(DevContext& ctx) {
  auto& store = DevChatStore::instance();
  auto& server = ctx.server;

  server.route("POST", "/api/v1/chat/session/new", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = sessionsBodyObject(r);
    if (!body) return sessionsBadRequest();
    DevSession& s = store.session(DevChatStore::newId());
    const auto agent = body->find("agentName");
    if (agent != body->end() && agent->is_string()) s.agentName = json::toQ(agent->get<std::string>());
    return FakeResponse::json(200, Json{{"sessionId", json::toStd(s.id)}});
  });

  server.route("GET", "/api/v1/chat/session", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const int page = qMax(0, r.queryValue("page").toInt());
    const int size = qBound(1, r.queryValue("size").isEmpty() ? 20 : r.queryValue("size").toInt(), 100);
    const QString projectId = r.queryValue("projectId");
    std::vector<const DevSession*> listed;
    for (const auto& [id, s] : store.sessions)
      if (projectId.isEmpty() || s.projectId == projectId) listed.push_back(&s);
    std::sort(listed.begin(), listed.end(), [](const DevSession* a, const DevSession* b) {
      return (a->endTime ? a->endTime : a->startTime) > (b->endTime ? b->endTime : b->startTime);
    });
    const int total = static_cast<int>(listed.size());
    const int pages = qMax(1, (total + size - 1) / size);
    Json content = Json::array();
    for (int i = page * size; i < qMin(total, (page + 1) * size); ++i) content.push_back(sessionJson(*listed[i]));
    return FakeResponse::json(200, Json{{"content", content}, {"last", page + 1 >= pages}, {"totalPages", pages}});
  });

  server.route("GET", "/api/v1/chat/session/{id}/messages", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = store.sessions.find(r.params.value("id"));
    if (it == store.sessions.end()) return FakeResponse::json(404, Json{{"message", "Session not found"}});
    Json content = Json::array();
    for (const auto& m : it->second.messages) content.push_back(m);
    return FakeResponse::json(200, Json{{"content", content}, {"last", true}, {"totalPages", 1}});
  });

  server.route("DELETE", "/api/v1/chat/session/{id}", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    return store.sessions.erase(r.params.value("id")) ? FakeResponse::empty(204)
                                                      : FakeResponse::json(404, Json{{"message", "Session not found"}});
  });

  server.route("DELETE", "/api/v1/chat/sessions", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = sessionsBodyObject(r);
    if (!body) return sessionsBadRequest();
    const auto ids = body->find("sessionIds");
    if (ids == body->end() || !ids->is_array()) return sessionsBadRequest();
    int deleted = 0;
    for (const auto& id : *ids)
      if (id.is_string()) deleted += static_cast<int>(store.sessions.erase(json::toQ(id.get<std::string>())));
    return FakeResponse::json(200, Json{{"deleted", deleted}});
  });

  server.route("POST", "/api/v1/chat/stream/{id}/abort", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    // A running word-by-word answer ends with "[ABORTED]" and its closing record.
    const auto running = store.streamAborts.find(r.params.value("id"));
    if (running != store.streamAborts.end()) {
      const auto abort = running->second;
      QTimer::singleShot(0, [abort] { abort(); });
    }
    return FakeResponse::json(200, Json{{"streamId", json::toStd(r.params.value("id"))}, {"aborted", true}});
  });

  server.route("POST", "/api/v1/chat/session/{id}/preferred-agent", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = sessionsBodyObject(r);
    if (!body) return sessionsBadRequest();
    const auto agent = body->find("agentName");
    if (agent == body->end() || !agent->is_string()) return sessionsBadRequest();
    store.session(r.params.value("id")).agentName = json::toQ(agent->get<std::string>());
    return FakeResponse::json(200, Json{{"ok", true}});
  });

  server.route("POST", "/api/v1/chat/session/{id}/tools/mcp", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = sessionsBodyObject(r);
    if (!body) return sessionsBadRequest();
    const auto servers = body->find("mcpServers");
    if (servers == body->end() || !servers->is_array()) return sessionsBadRequest();
    DevSession& s = store.session(r.params.value("id"));
    s.mcpServers = *servers;
    Json decisions = Json::array();
    Json specialists = Json::array();
    for (const auto& server : *servers) {
      const std::string name = server.value("name", "");
      const std::string type = server.value("mcpType", "");
      Json d = {{"serverName", name}};
      if (type == "user_provided") {
        d["discoveredTools"] = Json::array();
        d["targetAgents"] = Json::array();
        d["confidence"] = "low";
        d["lowConfidenceReason"] = "No tools could be listed from this server yet";
      } else {
        const bool desktop = type == "desktop";
        d["discoveredTools"] = desktop ? Json::array({"list_directory", "read_file"})
                                       : Json::array({"read_file", "write_file", "search_files", "run_command"});
        d["targetAgents"] = Json::array({"chat-agent", "code-agent"});
        d["confidence"] = "high";
        if (!desktop) {
          d["specialistCreated"] = {{"agentName", "files-specialist"}, {"description", "Works with local files"}};
          specialists.push_back("files-specialist");
        }
      }
      decisions.push_back(std::move(d));
    }
    return FakeResponse::json(200, Json{{"status", "registered"},
                                        {"sessionId", json::toStd(s.id)},
                                        {"servers", decisions},
                                        {"availableSpecialists", specialists}});
  });

  server.route("DELETE", "/api/v1/chat/session/{id}/tools/mcp", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = store.sessions.find(r.params.value("id"));
    if (it != store.sessions.end()) it->second.mcpServers = Json::array();
    return FakeResponse::json(200, Json{{"status", "deregistered"}});
  });

  server.route("GET", "/api/v1/agents", [&store](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const QString projectId = r.queryValue("projectId");
    Json agents = Json::array({
        Json{{"agentName", "chat-agent"},
             {"displayName", "Halvenor AI"},
             {"description", "General assistant — routes to specialists automatically"},
             {"serviceOwner", "hv-chat-service"},
             {"agentType", "builtin"},
             {"builtin", true}},
        // A platform agent known by its type alone, without the flag.
        Json{{"agentName", "planner-agent"},
             {"displayName", "Planner"},
             {"description", "Breaks goals into plans and milestones"},
             {"serviceOwner", "hv-chat-service"},
             {"agentType", "builtin"}},
        Json{{"agentName", "research-agent"},
             {"displayName", "Research"},
             {"description", "Searches the web and summarises sources"},
             {"serviceOwner", "hv-research-service"},
             {"agentType", "LLM"}},
        // A platform service, listed with the user's agents (no builtin flag).
        Json{{"agentName", "search-service"},
             {"displayName", "Search service"},
             {"description", "Indexes the project's files and answers where things are"},
             {"serviceOwner", "hv-search-service"},
             {"agentType", "PLATFORM_SERVICE"}},
        // A home agent the user cannot edit: listed, but in no section of a project board.
        Json{{"agentName", "house-style"},
             {"displayName", "House style"},
             {"description", "Keeps texts in the house style"},
             {"serviceOwner", "hv-chat-service"},
             {"agentType", "LLM"},
             {"editable", false},
             {"projectId", "__default__"}},
    });
    for (const auto& [name, agent] : store.userAgents) {
      const std::string owner = agent.value("projectId", "");
      // Home agents are offered on every board (as templates on a project's).
      if (!owner.empty() && owner != "__default__" && owner != projectId.toStdString()) continue;
      Json listed = {{"agentName", json::toStd(name)},
                     {"displayName", agent.value("displayName", json::toStd(name))},
                     {"description", agent.value("description", "")},
                     {"serviceOwner", kDevUserId},
                     {"agentType", "user"},
                     {"editable", true}};
      if (!owner.empty()) listed["projectId"] = owner;
      agents.push_back(std::move(listed));
    }
    return FakeResponse::json(200, agents);
  });
}

const bool sessionsRegistered = registerModule("sessions", installSessionsModule);

}  // namespace
}  // namespace hv::dev
