// Notes and skills, kept in memory for the life of the service. Pinned text becomes
// a note (first line as title, the other lines as items); "rewrite" and "summarise"
// are stand-ins that add a line, so the screens have something to show. Notes are
// listed newest first. The service starts with demo notes in the home and in two demo
// projects (HV_DEV_NO_DEMO_NOTES=1 leaves them out); HV_DEV_NOTES_FAIL (or POST
// /dev/notes-fail {"calls": "..."}) makes the named note calls fail with 503.

#include "dev_service.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

struct NotesStore {
  std::map<std::string, Json> notes;   // by note id
  std::map<std::string, Json> skills;  // by skill name
};

NotesStore& notesStore() {
  static NotesStore s;
  return s;
}

std::string notesNewId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

std::optional<Json> notesBodyObject(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

FakeResponse notesBadRequest(const char* message) { return FakeResponse::json(400, Json{{"error", message}}); }

bool containsText(const Json& note, const QString& needle) {
  if (needle.isEmpty()) return true;
  const QString haystack = QString::fromUtf8(json::dump(note));
  return haystack.contains(needle, Qt::CaseInsensitive);
}

Json noteFromText(const QString& content, const std::optional<Json>& projectId) {
  const QStringList lines = content.split(QLatin1Char('\n'));
  Json items = Json::array();
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) items.push_back(Json{{"value", lines[i].toStdString()}});
  if (items.empty()) items.push_back(Json{{"value", content.toStdString()}});
  Json note = {{"noteId", notesNewId()},
               {"userId", kDevUserId},
               {"title", lines.value(0).trimmed().left(80).toStdString()},
               {"filename", ""},
               {"items", items},
               {"tags", Json::array()},
               {"createdAt", QDateTime::currentMSecsSinceEpoch()}};
  if (projectId) note["projectId"] = *projectId;
  note["filename"] = note["noteId"].get<std::string>() + ".md";
  return note;
}

/// The note calls made to fail: "list", "pin", "update", "save", "summarise", "delete".
QStringList& failingNoteCalls() {
  static QStringList calls = qEnvironmentVariable("HV_DEV_NOTES_FAIL").split(QLatin1Char(','), Qt::SkipEmptyParts);
  return calls;
}

std::optional<FakeResponse> failedNoteCall(const char* call) {
  if (!failingNoteCalls().contains(QLatin1String(call))) return std::nullopt;
  return FakeResponse::json(503, Json{{"error", std::string("The notes service is unavailable (") + call + ")"}});
}

Json demoItem(const char* label, const std::string& value, bool obscured = false, bool copyable = false) {
  Json item = {{"value", value}, {"obscured", obscured}, {"copyable", copyable}};
  if (label) item["label"] = label;
  return item;
}

void addDemoNote(const char* id, const char* title, Json items, Json tags, qint64 daysAgo,
                 std::optional<bool> summarised, const char* projectId = nullptr, const char* summaryError = nullptr) {
  Json note = {{"noteId", id},
               {"userId", kDevUserId},
               {"title", title},
               {"filename", std::string(id) + ".md"},
               {"items", std::move(items)},
               {"tags", std::move(tags)},
               {"createdAt", QDateTime::currentMSecsSinceEpoch() - daysAgo * 86'400'000LL}};
  if (projectId) note["projectId"] = projectId;
  if (summarised) note["summarised"] = *summarised;
  if (summaryError) note["summaryError"] = summaryError;
  notesStore().notes[id] = std::move(note);
}

// Every kind of note the board draws: secrets, copyable lines, tags in both cases,
// summarised, not summarised (with and without a reason) and never asked, a long
// preview, and one whose items arrived as raw JSON text.
void addDemoNotes() {
  addDemoNote(
      "demo-note-staging", "Staging server",
      Json::array({demoItem("Host", "staging.halvenor.test", false, true), demoItem("User", "deploy", false, true),
                   demoItem("Password", "demo-only-Quail-42", true, true)}),
      Json::array({"servers", "credentials"}), 1, true);
  addDemoNote("demo-note-groceries", "Weekly groceries",
              Json::array({demoItem(nullptr, "oat milk"), demoItem(nullptr, "eggs"), demoItem(nullptr, "rye bread")}),
              Json::array({"home"}), 2, std::nullopt);
  addDemoNote("demo-note-release", "Release checklist",
              Json::array({demoItem("1", "Bump the version"), demoItem("2", "Tag the commit"),
                           demoItem("3", "Write the notes")}),
              Json::array({"release", "Work"}), 3, false, nullptr, "the note agent timed out.");
  addDemoNote("demo-note-meeting", "Planning meeting",
              Json::array({demoItem("Summary",
                                    "We agreed to ship the field app in two steps: first the offline sightings "
                                    "list, then the shared map. Maps need a tile provider that allows caching, "
                                    "and the budget is small, so we compare three providers next week.")}),
              Json::array({"meetings", "Work"}), 4, false);
  addDemoNote(
      "demo-note-wifi", "Raw note",
      Json::array({demoItem(nullptr, R"({"title":"Office Wi-Fi","items":[{"label":"SSID","value":"halvenor-guest"},)"
                                     R"({"label":"Password","value":"guest-demo-7","obscured":true,"copyable":true}],)"
                                     R"("tags":["office","credentials"]})")}),
      Json::array(), 5, true);
  addDemoNote(
      "demo-note-tiles", "Map tiles provider",
      Json::array({demoItem("Provider", "OpenTiles (demo)"), demoItem("API key", "demo-key-0000-1111", true, true)}),
      Json::array({"maps", "credentials"}), 6, true, "demo-field-notes");
  addDemoNote("demo-note-form", "Sighting form",
              Json::array({demoItem(nullptr, "species"), demoItem(nullptr, "count"), demoItem(nullptr, "photo")}),
              Json::array({"design"}), 7, false, "demo-field-notes");
  addDemoNote("demo-note-payments", "Payment sandbox",
              Json::array({demoItem("Merchant", "ceramics-demo", false, true),
                           demoItem("Secret key", "sk_demo_not_real_123", true, true)}),
              Json::array({"payments", "credentials"}), 2, true, "demo-webshop");
}

void installNotes(DevContext& ctx) {
  if (qEnvironmentVariableIntValue("HV_DEV_NO_DEMO_NOTES") != 1) addDemoNotes();
  ctx.server.route("POST", "/dev/notes-fail", [](const FakeRequest& r) {
    const auto body = notesBodyObject(r);
    const std::string calls = body ? body->value("calls", std::string()) : std::string();
    failingNoteCalls() = QString::fromStdString(calls).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return FakeResponse::json(200, Json{{"calls", calls}});
  });
  ctx.server.route("GET", "/api/v1/note", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedNoteCall("list")) return *failed;
    const QString projectId = r.queryValue(QStringLiteral("projectId"));
    const QString q = r.queryValue(QStringLiteral("q"));
    std::vector<const Json*> found;
    for (const auto& [id, note] : notesStore().notes) {
      if (!projectId.isEmpty() && note.value("projectId", std::string()) != projectId.toStdString()) continue;
      if (containsText(note, q)) found.push_back(&note);
    }
    // Newest first, as the service lists them.
    std::stable_sort(found.begin(), found.end(), [](const Json* a, const Json* b) {
      return a->value("createdAt", qint64(0)) > b->value("createdAt", qint64(0));
    });
    Json list = Json::array();
    for (const Json* note : found) list.push_back(*note);
    return FakeResponse::json(200, list);
  });
  ctx.server.route("POST", "/api/v1/note", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedNoteCall("pin")) return *failed;
    const auto body = notesBodyObject(r);
    if (!body || !body->contains("content") || !(*body)["content"].is_string())
      return notesBadRequest("content required");
    std::optional<Json> projectId;
    if (body->contains("projectId")) projectId = (*body)["projectId"];
    Json note = noteFromText(QString::fromStdString((*body)["content"].get<std::string>()), projectId);
    notesStore().notes[note["noteId"].get<std::string>()] = note;
    return FakeResponse::json(200, Json{{"note", note}});
  });
  ctx.server.route("PATCH", "/api/v1/note/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedNoteCall("save")) return *failed;
    auto it = notesStore().notes.find(r.params.value("id").toStdString());
    if (it == notesStore().notes.end()) return FakeResponse::json(404, Json{{"error", "Note not found"}});
    const auto body = notesBodyObject(r);
    if (!body) return notesBadRequest("JSON object required");
    for (const char* key : {"title", "items", "tags", "projectId"})
      if (body->contains(key)) it->second[key] = (*body)[key];
    return FakeResponse::json(200, Json{{"note", it->second}});
  });
  ctx.server.route("PUT", "/api/v1/note/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedNoteCall("update")) return *failed;
    auto it = notesStore().notes.find(r.params.value("id").toStdString());
    if (it == notesStore().notes.end()) return FakeResponse::json(404, Json{{"error", "Note not found"}});
    const auto body = notesBodyObject(r);
    if (!body || !body->contains("instruction") || !(*body)["instruction"].is_string())
      return notesBadRequest("instruction required");
    it->second["items"].push_back(Json{{"label", "Change requested"}, {"value", (*body)["instruction"]}});
    return FakeResponse::json(200, Json{{"note", it->second}});
  });
  ctx.server.route("POST", "/api/v1/note/{id}/summarise", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedNoteCall("summarise")) return *failed;
    auto it = notesStore().notes.find(r.params.value("id").toStdString());
    if (it == notesStore().notes.end()) return FakeResponse::json(404, Json{{"error", "Note not found"}});
    Json& note = it->second;
    note["items"].push_back(
        Json{{"label", "Summary"}, {"value", "This note has " + std::to_string(note["items"].size()) + " lines."}});
    note["summarised"] = true;
    return FakeResponse::json(200, Json{{"note", note}});
  });
  ctx.server.route("DELETE", "/api/v1/note/{id}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedNoteCall("delete")) return *failed;
    return FakeResponse::empty(notesStore().notes.erase(r.params.value("id").toStdString()) ? 204 : 404);
  });
}

// A SKILL.md front matter: the "name:", "category:" and "description:" lines
// between the two "---" lines.
Json skillFromMarkdown(const QString& markdown, const std::optional<Json>& projectId) {
  Json skill = {{"name", ""},
                {"category", "general"},
                {"description", ""},
                {"persisted", true},
                {"instruction", markdown.toStdString()},
                {"files", Json::array()},
                {"builtin", false}};
  const QStringList lines = markdown.trimmed().split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.front().trimmed() == QLatin1String("---")) {
    for (qsizetype i = 1; i < lines.size() && lines[i].trimmed() != QLatin1String("---"); ++i) {
      const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
      if (colon < 0) continue;
      const std::string key = lines[i].left(colon).trimmed().toStdString();
      QString value = lines[i].mid(colon + 1).trimmed();
      if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2).replace(QLatin1String("\\\""), QLatin1String("\""));
      if (key == "name" || key == "category" || key == "description") skill[key] = value.toStdString();
    }
  }
  if (projectId) skill["projectId"] = *projectId;
  return skill;
}

void installSkills(DevContext& ctx) {
  notesStore().skills["code-review"] =
      Json{{"name", "code-review"},
           {"category", "engineering"},
           {"description", "Review a change for faults before it lands"},
           {"persisted", true},
           {"instruction", "Read the diff, list the faults, suggest the smallest fix."},
           {"files", Json::array({"checklist.md"})},
           {"builtin", true}};
  ctx.server.route("GET", "/api/v1/skills", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Json list = Json::array();
    for (const auto& [name, skill] : notesStore().skills) list.push_back(skill);
    return FakeResponse::json(200, list);
  });
  ctx.server.route("GET", "/api/v1/skills/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = notesStore().skills.find(r.params.value("name").toStdString());
    if (it == notesStore().skills.end()) return FakeResponse::json(404, Json{{"error", "Skill not found"}});
    return FakeResponse::json(200, it->second);
  });
  ctx.server.route("GET", "/api/v1/skills/{name}/file-content", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto it = notesStore().skills.find(r.params.value("name").toStdString());
    if (it == notesStore().skills.end()) return FakeResponse::json(404, Json{{"error", "Skill not found"}});
    const std::string path = r.queryValue(QStringLiteral("path")).toStdString();
    return FakeResponse::json(200, Json{{"content", "# " + path + "\n\n- [ ] the change does what it says\n"}});
  });
  ctx.server.route("PUT", "/api/v1/skills/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::string name = r.params.value("name").toStdString();
    const auto body = notesBodyObject(r);
    if (!body || !body->contains("markdown") || !(*body)["markdown"].is_string())
      return notesBadRequest("markdown required");
    auto it = notesStore().skills.find(name);
    if (it == notesStore().skills.end()) return FakeResponse::json(404, Json{{"error", "Skill not found"}});
    if (it->second.value("builtin", false))
      return FakeResponse::json(409, Json{{"error", "Built-in skills are read-only"}});
    Json skill = skillFromMarkdown(QString::fromStdString((*body)["markdown"].get<std::string>()), std::nullopt);
    skill["name"] = name;
    it->second = skill;
    return FakeResponse::json(200, Json{{"skillName", name}, {"skill", skill}});
  });
  ctx.server.route("DELETE", "/api/v1/skills/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    return FakeResponse::json(notesStore().skills.erase(r.params.value("name").toStdString()) ? 200 : 404,
                              Json::object());
  });
  ctx.server.route("POST", "/api/v1/skills", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = notesBodyObject(r);
    if (!body || !body->contains("markdown") || !(*body)["markdown"].is_string())
      return notesBadRequest("markdown required");
    std::optional<Json> projectId;
    if (body->contains("projectId")) projectId = (*body)["projectId"];
    const QString markdown = QString::fromStdString((*body)["markdown"].get<std::string>());
    Json skill = skillFromMarkdown(markdown, projectId);
    if (skill["name"].get<std::string>().empty()) return notesBadRequest("The front matter needs a name");
    if (body->value("dryRun", false)) return FakeResponse::json(200, Json{{"skillMd", markdown.toStdString()}});
    const std::string name = skill["name"].get<std::string>();
    notesStore().skills[name] = skill;
    return FakeResponse::json(201, Json{{"skillName", name}});
  });
}

void installNotesModule(DevContext& ctx) {
  installNotes(ctx);
  installSkills(ctx);
}

const bool notesRegistered = registerModule("notes", installNotesModule);

}  // namespace
}  // namespace hv::dev
