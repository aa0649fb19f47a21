// The personal profile (consent, the five texts, learned facts) and the agent
// instructions (one text for all agents, one per agent), answered from memory, and an
// OpenAI-compatible model list on this same loopback port for the "Local Mix" profile
// ("<base>/local-llm/v1/models").
//
// The profile starts without consent and with two learned facts that show once it is
// turned on. The service "condenses" a text by squeezing its white space; a text that
// holds "nocondense" is not condensed, so the retry path can be tried.
// HV_DEV_PERSONALIZATION_FAIL names the calls that fail with 503 (a comma list of
// "profile", "save", "consent", "forget", "instructions", "save-instructions");
// HV_DEV_LOCAL_MODELS_FAIL=1 makes the local model list answer 503.

#include "dev_service.h"

#include <QRegularExpression>
#include <QStringList>

#include <string>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

struct PersonalizationStore {
  Json profile;
  std::vector<Json> facts;
  Json global = Json{{"instructions", ""}, {"compiledInstructions", ""}, {"condensed", true}, {"enabled", true}};
  std::vector<Json> agents;
};

PersonalizationStore& personalizationStore() {
  static PersonalizationStore s;
  return s;
}

bool personalizationFails(const char* call) {
  return qEnvironmentVariable("HV_DEV_PERSONALIZATION_FAIL").split(QLatin1Char(',')).contains(QLatin1String(call));
}

FakeResponse personalizationFailure() {
  return FakeResponse::json(503, Json{{"error", "Personalization is unavailable right now (dev service)."}});
}

std::string condense(const std::string& text) { return QString::fromStdString(text).simplified().toStdString(); }

void personalizationSeed() {
  auto& s = personalizationStore();
  s.profile = Json{{"consentGiven", false},
                   {"learningEnabled", false},
                   {"preferredName", ""},
                   {"occupation", ""},
                   {"about", ""},
                   {"responseStyle", ""},
                   {"interests", ""},
                   {"compiledSummary", ""},
                   {"summaryCondensed", true}};
  s.facts = {
      Json{{"factId", "fact-1"},
           {"text", "Prefers metric units."},
           {"sourceAgent", "chat-agent"},
           {"createdAt", 1765000000000}},
      Json{{"factId", "fact/2 with space"}, {"text", "Works mostly in the evening."}, {"createdAt", 1765000500000}}};
  auto agent = [](const char* name, const char* display, const char* description, const char* instructions,
                  bool enabled) {
    return Json{{"agentName", name},
                {"displayName", display},
                {"description", description},
                {"instructions", instructions},
                {"compiledInstructions", condense(instructions)},
                {"condensed", true},
                {"enabled", enabled}};
  };
  s.agents = {agent("chat-agent", "Chat", "The everyday assistant for questions, writing and code.", "", true),
              agent("project-planner", "Project planner", "Turns a goal into a plan of milestones and tasks.",
                    "Keep milestones small:   at most five tasks each.", true),
              agent("code reviewer", "Code reviewer", "Reads a change and says what to fix before it lands.",
                    "Point out missing tests first.", false)};
}

Json profileAnswer() {
  const auto& s = personalizationStore();
  Json p = s.profile;
  Json facts = Json::array();
  if (p.value("consentGiven", false))
    for (const Json& f : s.facts) facts.push_back(f);
  p["facts"] = facts;
  p["consentAt"] = 1765000000000;
  return p;
}

void recompileSummary() {
  Json& p = personalizationStore().profile;
  QStringList parts;
  for (const char* key : {"preferredName", "occupation", "interests", "responseStyle", "about"}) {
    const std::string v = p.value(key, std::string());
    if (!v.empty()) parts << QString::fromStdString(condense(v));
  }
  const std::string all = parts.join(QStringLiteral(" \u00b7 ")).toStdString();
  p["compiledSummary"] = all;
  p["summaryCondensed"] = all.find("nocondense") == std::string::npos;
}

std::optional<Json> bodyObject(const FakeRequest& r) {
  const std::optional<Json> body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

Json savedEntry(Json entry, const Json& body) {
  const std::string text = body.value("instructions", std::string());
  entry["instructions"] = text;
  entry["enabled"] = body.value("enabled", true);
  const bool condensed = text.find("nocondense") == std::string::npos;
  entry["condensed"] = condensed;
  entry["compiledInstructions"] = condensed ? condense(text) : text.substr(0, 200);
  return entry;
}

void installPersonalizationModule(DevContext& ctx) {
  personalizationSeed();
  auto& server = ctx.server;
  server.route("GET", "/api/v1/chat/profile", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("profile")) return personalizationFailure();
    return FakeResponse::json(200, profileAnswer());
  });
  server.route("PUT", "/api/v1/chat/profile", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("save")) return personalizationFailure();
    const auto body = bodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "a JSON object is required"}});
    Json& p = personalizationStore().profile;
    if (!p.value("consentGiven", false))
      return FakeResponse::json(409, Json{{"error", "Turn personalization on first."}});
    for (const char* key : {"preferredName", "occupation", "about", "responseStyle", "interests"})
      if (body->contains(key) && (*body)[key].is_string()) p[key] = (*body)[key];
    if (body->contains("learningEnabled") && (*body)["learningEnabled"].is_boolean())
      p["learningEnabled"] = (*body)["learningEnabled"];
    recompileSummary();
    return FakeResponse::json(200, profileAnswer());
  });
  server.route("PUT", "/api/v1/chat/profile/consent", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("consent")) return personalizationFailure();
    const auto body = bodyObject(r);
    if (!body || !(*body)["consent"].is_boolean()) return FakeResponse::json(400, Json{{"error", "consent required"}});
    if ((*body)["consent"].get<bool>()) {
      auto& p = personalizationStore().profile;
      p["consentGiven"] = true;
      if (body->contains("learningEnabled")) p["learningEnabled"] = (*body)["learningEnabled"];
    } else {
      personalizationSeed();  // turning it off deletes everything
      personalizationStore().facts.clear();
    }
    return FakeResponse::json(200, profileAnswer());
  });
  server.route("DELETE", "/api/v1/chat/profile/facts/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("forget")) return personalizationFailure();
    auto& facts = personalizationStore().facts;
    const std::string id = r.params.value("id").toStdString();
    const auto before = facts.size();
    std::erase_if(facts, [&](const Json& f) { return f.value("factId", std::string()) == id; });
    if (facts.size() == before) return FakeResponse::json(404, Json{{"error", "No such fact."}});
    return FakeResponse::empty(204);
  });
  server.route("GET", "/api/v1/chat/agent-instructions", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("instructions")) return personalizationFailure();
    const auto& s = personalizationStore();
    Json agents = Json::array();
    for (const Json& a : s.agents) agents.push_back(a);
    return FakeResponse::json(200, Json{{"global", s.global}, {"agents", agents}, {"maxChars", 2000}});
  });
  server.route("PUT", "/api/v1/chat/global-instructions", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("save-instructions")) return personalizationFailure();
    const auto body = bodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "a JSON object is required"}});
    auto& g = personalizationStore().global;
    g = savedEntry(g, *body);
    Json answer = g;
    answer["agentName"] = "__global__";
    return FakeResponse::json(200, answer);
  });
  server.route("PUT", "/api/v1/chat/agent-instructions/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (personalizationFails("save-instructions")) return personalizationFailure();
    const auto body = bodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "a JSON object is required"}});
    const std::string name = r.params.value("name").toStdString();
    for (Json& a : personalizationStore().agents) {
      if (a.value("agentName", std::string()) != name) continue;
      a = savedEntry(a, *body);
      return FakeResponse::json(200, a);
    }
    return FakeResponse::json(404, Json{{"error", "No such agent."}});
  });

  // An OpenAI-compatible model list for the "Local Mix" profile, on this loopback port.
  server.route("GET", "/local-llm/v1/models", [](const FakeRequest&) {
    if (qEnvironmentVariableIntValue("HV_DEV_LOCAL_MODELS_FAIL") == 1)
      return FakeResponse::json(503, Json{{"error", "model server is loading"}});
    Json data = Json::array();
    for (const char* id : {"mix-1b", "mix-3b", "mix-7b", "mix-8b", "mix-13b", "mix-14b", "mix-22b", "mix-32b",
                           "mix-34b", "mix-70b", "mix-72b", "mix-110b", "mix-coder-7b", "mix-vision-11b"})
      data.push_back(Json{{"id", id}, {"object", "model"}, {"owned_by", "local"}});
    data.push_back(Json{{"object", "model"}});  // a nameless entry, which the client drops
    return FakeResponse::json(200, Json{{"object", "list"}, {"data", data}});
  });
}

const bool personalizationRegistered = registerModule("personalization", installPersonalizationModule);

}  // namespace
}  // namespace hv::dev
