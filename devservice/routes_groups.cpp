// Agent groups, their board meetings and the tag cloud, from memory. The home and demo
// projects start with groups of four demo agents and past meetings (complete, failed,
// stopped, paused, and one still running in the web shop). A triggered meeting moves one step each time it is read: one
// turn per member and round, then "synthesizing", then "complete" with the synthesis and its artifacts. Pause, resume,
// stop and finalize are honoured; resuming an ended meeting runs the synthesis again. The topics "/fail" and "/no-id"
// try the start errors.

#include "dev_chat_store.h"
#include "dev_group_meetings.h"
#include "dev_service.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kGroupsDay = 24 * 60 * kMinute;

std::int64_t groupsNow() { return QDateTime::currentMSecsSinceEpoch(); }

/// HV_DEV_TAGS_FAIL=1 (or POST /dev/tags-fail {"fail": true}) makes both tag calls answer 503.
bool& tagsFailing() {
  static bool failing = qEnvironmentVariableIntValue("HV_DEV_TAGS_FAIL") == 1;
  return failing;
}

struct DemoAgent {
  const char* name;
  const char* label;
  const char* description;
  const char* focus;
};

const std::vector<DemoAgent> kAgents = {
    {"finance-lead", "Finance lead", "Weighs cost, margin and runway.", "cost"},
    {"tech-lead", "Tech lead", "Judges feasibility, architecture and risk.", "architecture"},
    {"growth-lead", "Growth lead", "Thinks about customers, channels and pricing.", "customers"},
    {"design-lead", "Design lead", "Speaks for the user's experience.", "experience"},
};

const DemoAgent* agentNamed(const std::string& name) {
  for (const DemoAgent& a : kAgents)
    if (name == a.name) return &a;
  return nullptr;
}

/// A turn written as an agent would: a heading, a list, emphasis, sometimes a table
/// or a code block, so the transcript shows the markdown it must render.
std::string turnText(const DemoAgent& a, int round, const std::string& topic) {
  std::string t = "### " + std::string(a.label) + ", round " + std::to_string(round) + "\n\n";
  if (round == 1) {
    t += "On **" + topic + "** my first concern is *" + a.focus + "*:\n\n";
    t += "- What does it change for the people who pay us?\n- What is the smallest version we can ship?\n"
         "- Which assumption would hurt most if it is wrong?\n\n";
    t += "| option | effort | upside |\n|---|---|---|\n| small pilot | low | medium |\n| full launch | high | high |\n";
  } else {
    t += "Having heard the others, I would **start small** and measure. A first check:\n\n";
    t += "```yaml\nexperiment: " + std::string(a.focus) +
         "-pilot\nduration: 2 weeks\nsuccess: conversion >= 3%\n```\n\n";
    t += "> The risk is not doing it; the risk is doing all of it at once.\n";
  }
  return t;
}

/// The synthesizer's reply in the sectioned form the client reads. A topic of even length
/// gets fenced lists, a plans object whose first list is the plans, two decisions shapes,
/// notes, a micro-log and a summary; one of odd length gets a plans object whose first
/// list holds objectives, tasks written as prose (not JSON), a fence of another language,
/// an empty notes list and an empty summary.
std::string synthesisText(const std::string& topic) {
  if (topic.size() % 2 == 0)
    return "The board met on **" + topic +
           "**. What follows is filed into the project.\n\n"
           "**propose-plans**\n```json\n"
           R"({"plans": [{"title": "Two-week pilot", "description": "Run the smallest version behind a flag and )"
           R"(measure it.", "priority": "HIGH"}, {"name": "Full launch", "objectives": ["widen the flag", )"
           R"("announce it"], "priority": "low"}], "owner": "growth-lead"})"
           "\n```\n\n"
           "**create-tasks**\n```json\n"
           R"([{"text": "Set the pilot budget ceiling", "priority": "HIGH"}, {"title": "Ship the pilot behind a )"
           R"(flag", "priority": "Medium"}, {"description": "Interview five customers", "priority": "someday"}])"
           "\n```\n\n"
           "**append-decisions**\n```json\n"
           R"([{"decision": "Pilot before a full launch", "rationale": "A failed pilot costs two weeks; a failed )"
           R"(launch costs the season."}, {"title": "Review on day 14", "reason": "Two weekends of data"}, )"
           R"({"text": "No discounts during the pilot"}])"
           "\n```\n\n"
           "**create-notes**\n```json\n"
           R"({"notes": [{"title": "Budget ceiling", "content": "Finance caps the pilot at 5,000."}, )"
           R"({"name": "Interview script", "description": "Five questions, twenty minutes each."}]})"
           "\n```\n\n"
           "**write-micro-log**\n```text\nRound 1: every lead named a risk.\nRound 2: the board converged on a "
           "pilot.\n```\n\n"
           "**log-summary**\nThe board agrees to run a two-week pilot before a full launch and reviews it on day "
           "14.\n";
  return "Synthesis for **" + topic +
         "**.\n\n"
         "**propose-plans**\n```json\n"
         R"({"goal": "Decide with data", "objectives": ["Set a budget", "Run a small pilot", 3], "plans": []})"
         "\n```\n\n"
         "**create-tasks**\nFinance sets a budget ceiling before anything ships.\n\n"
         "**append-decisions**\n```python\n[{\"decision\": \"not JSON once the fence says python\"}]\n```\n\n"
         "**create-notes**\n```json\n[]\n```\n\n"
         "**log-summary**\n```markdown\n```\n";
}

Json turn(const DemoAgent& a, int round, const std::string& content, std::int64_t at) {
  return Json{{"role", a.name}, {"roleLabel", a.label}, {"round", round}, {"content", content}, {"timestamp", at}};
}

Json synthesisTurn(const std::string& topic, std::int64_t at) {
  return Json{{"role", "synthesizer"},
              {"roleLabel", "Synthesizer"},
              {"round", 0},
              {"content", synthesisText(topic)},
              {"timestamp", at}};
}

Json demoArtifacts() {
  const auto item = [](const char* type, const char* title, const char* priority) {
    Json a = {{"artifactId", std::string(type) + "-" + title}, {"artifactType", type}, {"title", title}};
    if (priority) a["priority"] = priority;
    return a;
  };
  return Json::array({item("plan", "Two-week pricing pilot", "HIGH"), item("task", "Set the pilot budget", "HIGH"),
                      item("task", "Ship the pilot behind a flag", "MEDIUM"),
                      item("decision", "Pilot before full launch", nullptr),
                      item("note", "Five customer interviews", "LOW")});
}

/// One meeting and where its script stands.
struct DevMeeting {
  Json record;
  std::vector<std::string> members;
  int rounds = 2;
  int nextTurn = 0;  // index into members x rounds
  bool paused = false;
};

struct GroupStore {
  std::map<std::string, Json> groups;                       // by group id, in creation order of ids
  std::vector<std::string> groupOrder;                      // newest first
  std::map<std::string, std::vector<DevMeeting>> meetings;  // by project, newest first
  int nextId = 1;

  static GroupStore& instance() {
    static GroupStore s;
    return s;
  }

  std::string newId(const char* prefix) { return std::string(prefix) + std::to_string(nextId++); }

  Json& addGroup(Json group) {
    const std::string id = group["groupId"].get<std::string>();
    groups[id] = std::move(group);
    groupOrder.insert(groupOrder.begin(), id);
    return groups[id];
  }

  DevMeeting* meeting(const std::string& projectId, const std::string& meetingId) {
    for (DevMeeting& m : meetings[projectId])
      if (m.record["meetingId"] == meetingId) return &m;
    return nullptr;
  }
};

Json groupJson(const std::string& id, const std::string& name, const std::string& projectId, const char* description,
               std::vector<std::string> members, int rounds, Json topics, Json tags) {
  Json g = {{"groupId", id}, {"userId", kDevUserId}, {"name", name}};
  if (description) g["description"] = description;
  g["memberAgentNames"] = members;
  g["discussionRounds"] = rounds;
  g["autoTrigger"] = false;
  g["projectId"] = projectId;
  g["savedTopics"] = std::move(topics);
  g["tags"] = std::move(tags);
  g["createdAt"] = groupsNow() - 20 * kGroupsDay;
  g["updatedAt"] = groupsNow() - 2 * kGroupsDay;
  return g;
}

/// A past meeting with every turn written out.
DevMeeting pastMeeting(GroupStore& s, const std::string& projectId, const Json& group, const std::string& topic,
                       const std::string& status, std::int64_t startedAt) {
  DevMeeting m;
  m.members = group["memberAgentNames"].get<std::vector<std::string>>();
  m.rounds = group["discussionRounds"].get<int>();
  Json transcript = Json::array();
  std::int64_t at = startedAt;
  const int lastRound = status == "paused" || status == "stopped" || status == "running" ? 1 : m.rounds;
  for (int round = 1; round <= lastRound; ++round)
    for (const std::string& name : m.members)
      if (const DemoAgent* a = agentNamed(name))
        transcript.push_back(turn(*a, round, turnText(*a, round, topic), at += kMinute));
  if (status == "complete") transcript.push_back(synthesisTurn(topic, at += kMinute));
  m.record = {{"meetingId", s.newId("mtg-")},
              {"projectId", projectId},
              {"userId", kDevUserId},
              {"groupId", group["groupId"]},
              {"groupName", group["name"]},
              {"topic", topic},
              {"status", status},
              {"transcript", transcript},
              {"artifacts", status == "complete" ? demoArtifacts() : Json::array()},
              {"startedAt", startedAt}};
  if (status == "failed")
    m.record["failureReason"] = "The synthesizer timed out after 120 s. **Retry** runs the synthesis again.";
  if (status == "paused") {
    m.record["pausedAtRound"] = 2;
    m.record["pausedAtMemberIndex"] = 0;
    m.paused = true;
    m.nextTurn = static_cast<int>(m.members.size());
  }
  // A running one goes on from round 2 as it is read.
  if (status == "running") m.nextTurn = static_cast<int>(m.members.size());
  if (status != "paused" && status != "running") m.record["completedAt"] = at + kMinute;
  return m;
}

void groupsSeed(GroupStore& s) {
  std::vector<std::string> all;
  for (const DemoAgent& a : kAgents) all.push_back(a.name);
  auto& store = DevChatStore::instance();
  for (const DemoAgent& a : kAgents)
    if (!store.userAgents.count(QString::fromLatin1(a.name)))
      store.userAgents[QString::fromLatin1(a.name)] =
          Json{{"displayName", a.label},
               {"description", a.description},
               {"instruction", std::string("You are the ") + a.label + ". " + a.description},
               {"contextScopes", Json::array({"plans", "notes"})},
               {"toolNames", Json::array({"project_read"})}};

  const std::int64_t t = groupsNow();
  const Json home = s.addGroup(groupJson("grp-home-advisors", "Personal advisors", "__default__",
                                         "A small board for everyday decisions.", {"finance-lead", "design-lead"}, 1,
                                         Json::array({"Should I learn Rust this year?"}), Json::array({"personal"})));
  const Json shop =
      s.addGroup(groupJson("grp-shop-board", "Shop board", "demo-webshop", "Everyone who has a say in the web shop.",
                           all, 2, Json::array({"Pricing for the spring collection", "Free shipping threshold"}),
                           Json::array({"strategy", "pricing"})));
  s.addGroup(groupJson("grp-shop-tech", "Tech review", "demo-webshop", nullptr, {"tech-lead", "design-lead"}, 1,
                       Json::array(), Json::array()));
  s.addGroup(groupJson("grp-notes-board", "Field notes board", "demo-field-notes", "Product calls for the app.",
                       {"tech-lead", "growth-lead", "design-lead"}, 2, Json::array({"Offline sync first?"}),
                       Json::array({"product"})));

  auto& shopMeetings = s.meetings["demo-webshop"];
  shopMeetings.push_back(
      pastMeeting(s, "demo-webshop", shop, "Pricing for the spring collection", "complete", t - 3 * kGroupsDay));
  shopMeetings.push_back(pastMeeting(s, "demo-webshop", shop, "Free shipping threshold", "failed", t - 5 * kGroupsDay));
  shopMeetings.push_back(pastMeeting(s, "demo-webshop", shop, "Marketplace listing", "stopped", t - 7 * kGroupsDay));
  shopMeetings.push_back(pastMeeting(s, "demo-webshop", shop, "Gift cards", "paused", t - kGroupsDay));
  shopMeetings.push_back(pastMeeting(s, "demo-webshop", shop, "Holiday bundle", "running", t - 10 * kMinute));
  std::sort(shopMeetings.begin(), shopMeetings.end(), [](const DevMeeting& a, const DevMeeting& b) {
    return a.record["startedAt"].get<std::int64_t>() > b.record["startedAt"].get<std::int64_t>();
  });
  s.meetings["__default__"].push_back(
      pastMeeting(s, "__default__", home, "Should I learn Rust this year?", "complete", t - 2 * kGroupsDay));
}

GroupStore& groupsStore() {
  static GroupStore& s = []() -> GroupStore& {
    GroupStore& g = GroupStore::instance();
    groupsSeed(g);
    return g;
  }();
  return s;
}

/// One read moves a running meeting one step.
void advance(DevMeeting& m) {
  const std::string status = m.record["status"].get<std::string>();
  const std::string topic = m.record.value("topic", "the topic");
  const std::int64_t at = groupsNow();
  if (status == "running" && !m.paused) {
    const int total = static_cast<int>(m.members.size()) * m.rounds;
    if (m.nextTurn < total) {
      const int round = m.nextTurn / static_cast<int>(m.members.size()) + 1;
      const std::string& name = m.members[m.nextTurn % m.members.size()];
      const DemoAgent* a = agentNamed(name);
      const DemoAgent fallback{name.c_str(), name.c_str(), "", "the plan"};
      m.record["transcript"].push_back(turn(a ? *a : fallback, round, turnText(a ? *a : fallback, round, topic), at));
      ++m.nextTurn;
    }
    if (m.nextTurn >= total) m.record["status"] = "synthesizing";
  } else if (status == "synthesizing") {
    m.record["transcript"].push_back(synthesisTurn(topic, at));
    m.record["artifacts"] = demoArtifacts();
    m.record["status"] = "complete";
    m.record["completedAt"] = at;
  }
}

FakeResponse groupsOk(Json body = Json{{"ok", true}}) { return FakeResponse::json(200, std::move(body)); }
FakeResponse groupsNotFound(const char* what) { return FakeResponse::json(404, Json{{"message", what}}); }

std::optional<Json> groupsBodyObject(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

QStringList textList(const Json& body, const char* key) {
  QStringList out;
  if (body.contains(key) && body[key].is_array())
    for (const Json& v : body[key])
      if (v.is_string()) out << json::toQ(v.get<std::string>());
  return out;
}

/// Copies the writable fields of a request body onto a stored group.
void applyGroupFields(Json& group, const Json& body) {
  for (const char* key : {"name", "description", "memberAgentNames", "discussionRounds", "autoTrigger", "savedTopics",
                          "tags", "projectId"})
    if (body.contains(key)) group[key] = body[key];
  group["updatedAt"] = groupsNow();
}

void installGroupsModule(DevContext& ctx) {
  auto& server = ctx.server;
  (void)groupsStore();

  server.route("GET", "/api/v1/groups", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::string projectId = json::toStd(r.queryValue(QStringLiteral("projectId")));
    Json out = Json::array();
    for (const std::string& id : groupsStore().groupOrder) {
      const Json& g = groupsStore().groups[id];
      if (projectId.empty() || g.value("projectId", "") == projectId) out.push_back(g);
    }
    return groupsOk(out);
  });
  server.route("POST", "/api/v1/groups", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = groupsBodyObject(r);
    if (!body || !body->contains("name") || !(*body)["name"].is_string() ||
        json::toQ((*body)["name"].get<std::string>()).trimmed().isEmpty())
      return FakeResponse::json(400, Json{{"message", "A group needs a name"}});
    Json group = {{"groupId", groupsStore().newId("grp-")},
                  {"userId", kDevUserId},
                  {"discussionRounds", 2},
                  {"autoTrigger", false},
                  {"createdAt", groupsNow()}};
    applyGroupFields(group, *body);
    return groupsOk(groupsStore().addGroup(std::move(group)));
  });
  server.route("PUT", "/api/v1/groups/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = groupsStore().groups.find(json::toStd(r.params.value(QStringLiteral("id"))));
    if (it == groupsStore().groups.end()) return groupsNotFound("Group not found");
    const auto body = groupsBodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"message", "Bad request"}});
    applyGroupFields(it->second, *body);
    return groupsOk(it->second);
  });
  server.route("DELETE", "/api/v1/groups/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::string id = json::toStd(r.params.value(QStringLiteral("id")));
    if (!groupsStore().groups.erase(id)) return groupsNotFound("Group not found");
    std::erase(groupsStore().groupOrder, id);
    return FakeResponse::empty(204);
  });

  server.route("POST", "/api/v1/project/{id}/strategy/trigger", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::string projectId = json::toStd(r.params.value(QStringLiteral("id")));
    const auto body = groupsBodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"message", "Bad request"}});
    const std::string topic = body->value("topic", "");
    if (topic == "/fail") return FakeResponse::json(500, Json{{"message", "The board could not be convened"}});
    if (topic == "/no-id") return groupsOk(Json{{"triggered", true}});
    const auto g = groupsStore().groups.find(body->value("groupId", ""));
    if (g == groupsStore().groups.end()) return groupsNotFound("Group not found");
    DevMeeting m;
    m.members = g->second.value("memberAgentNames", Json::array()).get<std::vector<std::string>>();
    if (m.members.empty()) m.members = {"tech-lead"};
    m.rounds = std::max(1, g->second.value("discussionRounds", 2));
    m.record = {{"meetingId", groupsStore().newId("mtg-")},
                {"projectId", projectId},
                {"userId", kDevUserId},
                {"groupId", g->first},
                {"groupName", g->second["name"]},
                {"status", "running"},
                {"transcript", Json::array()},
                {"artifacts", Json::array()},
                {"startedAt", groupsNow()}};
    if (!topic.empty()) m.record["topic"] = topic;
    if (body->contains("contextRefs")) m.record["contextRefs"] = (*body)["contextRefs"];
    const std::string id = m.record["meetingId"];
    auto& list = groupsStore().meetings[projectId];
    list.insert(list.begin(), std::move(m));
    return groupsOk(Json{{"meetingId", id}, {"status", "running"}});
  });
  server.route("GET", "/api/v1/project/{id}/board-meetings/{m}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    DevMeeting* m = groupsStore().meeting(json::toStd(r.params.value(QStringLiteral("id"))),
                                          json::toStd(r.params.value(QStringLiteral("m"))));
    if (!m) return groupsNotFound("Meeting not found");
    advance(*m);
    return groupsOk(m->record);
  });

  // Groups are one source of tags; the notes module adds its notes, and a few fixed
  // agents, plans and meetings (with a type the app does not know, and an entry without
  // a label) stand for the rest of the service.
  tagSources().insert(tagSources().begin(), [] {
    std::vector<DevTaggedItem> items;
    for (const std::string& id : groupsStore().groupOrder) {
      const Json& g = groupsStore().groups[id];
      DevTaggedItem item{"group", id, g.value("name", id), {}};
      for (const Json& tag : g.value("tags", Json::array()))
        if (tag.is_string()) item.tags.push_back(tag.get<std::string>());
      items.push_back(std::move(item));
    }
    items.push_back({"agent", "agent-pricing-analyst", "Pricing analyst", {"pricing", "research"}});
    items.push_back({"agent", "agent-release-captain", "Release captain", {"release"}});
    items.push_back({"plan", "plan-checkout-v2", "Checkout v2 rollout", {"pricing", "release", "payments"}});
    items.push_back({"plan", "plan-tile-cache", "Offline tile cache", {"maps"}});
    items.push_back({"meeting", "meeting-q3-pricing", "Q3 pricing review", {"pricing"}});
    items.push_back({"meeting", "meeting-launch-retro", "Launch retrospective", {"release", "retro"}});
    items.push_back({"task", "task-5521", "Write the migration script", {"release"}});
    items.push_back({"progresslog", "log-7731", std::nullopt, {"release"}});
    return items;
  });
  server.route("POST", "/dev/tags-fail", [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    tagsFailing() = body && body->is_object() ? body->value("fail", false) : false;
    return groupsOk(Json{{"fail", tagsFailing()}});
  });
  server.route("GET", "/api/v1/tags", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (tagsFailing()) return FakeResponse::json(503, Json{{"message", "The tag index is unavailable"}});
    std::map<std::string, int> counts;
    std::map<std::string, std::vector<std::string>> types;
    for (const auto& source : tagSources())
      for (const DevTaggedItem& item : source())
        for (const std::string& tag : item.tags) {
          ++counts[tag];
          auto& t = types[tag];
          if (std::find(t.begin(), t.end(), item.entityType) == t.end()) t.push_back(item.entityType);
        }
    // Most used first, as the service lists them.
    std::vector<std::pair<std::string, int>> ordered(counts.begin(), counts.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Json out = Json::array();
    for (const auto& [name, count] : ordered)
      out.push_back(Json{{"name", name}, {"count", count}, {"entityTypes", types[name]}});
    return groupsOk(out);
  });
  server.route("GET", "/api/v1/tags/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (tagsFailing()) return FakeResponse::json(503, Json{{"message", "The tag index is unavailable"}});
    const std::string name = json::toStd(r.params.value(QStringLiteral("name")));
    Json out = Json::object();
    for (const auto& source : tagSources())
      for (const DevTaggedItem& item : source()) {
        if (std::find(item.tags.begin(), item.tags.end(), name) == item.tags.end()) continue;
        Json entry = {{"entityId", item.entityId},
                      {"tagName", name},
                      {"entityType", item.entityType},
                      {"userId", kDevUserId},
                      {"createdAt", groupsNow()}};
        if (item.label) entry["entityLabel"] = *item.label;
        if (!out.contains(item.entityType)) out[item.entityType] = Json::array();
        out[item.entityType].push_back(std::move(entry));
      }
    return groupsOk(out);
  });
}

const bool groupsRegistered = registerModule("groups", installGroupsModule);

}  // namespace

namespace group_meetings {

Json list(const std::string& projectId) {
  Json out = Json::array();
  for (const DevMeeting& m : groupsStore().meetings[projectId]) out.push_back(m.record);
  return out;
}

std::optional<test::FakeResponse> control(const std::string& projectId, const std::string& meetingId,
                                          const std::string& action) {
  DevMeeting* m = groupsStore().meeting(projectId, meetingId);
  if (!m) return std::nullopt;
  Json& status = m->record["status"];
  const bool ended = status == "complete" || status == "failed" || status == "stopped";
  if (action == "pause") {
    if (status != "running") return FakeResponse::json(409, Json{{"message", "Only a running meeting pauses"}});
    m->paused = true;
    status = "paused";
  } else if (action == "resume") {
    m->paused = false;
    m->record.erase("failureReason");
    // An ended meeting runs its synthesis again.
    status = ended || m->nextTurn >= static_cast<int>(m->members.size()) * m->rounds ? "synthesizing" : "running";
  } else if (action == "stop") {
    if (ended) return FakeResponse::json(409, Json{{"message", "The meeting has ended"}});
    m->paused = false;
    status = "stopped";
    m->record["completedAt"] = groupsNow();
  } else if (action == "finalize-now") {
    if (ended) return FakeResponse::json(409, Json{{"message", "The meeting has ended"}});
    m->paused = false;
    status = "synthesizing";
  } else {
    return FakeResponse::json(404, Json{{"message", "Unknown action"}});
  }
  return FakeResponse::json(200, Json{{"ok", true}, {"status", status}});
}

}  // namespace group_meetings
}  // namespace hv::dev
