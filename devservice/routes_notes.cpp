// Notes and skills, kept in memory for the life of the service. Pinned text becomes
// a note (first line as title, the other lines as items); "rewrite" and "summarise"
// are stand-ins that add a line, so the screens have something to show. Notes are
// listed newest first. The service starts with demo notes in the home and in two demo
// projects (HV_DEV_NO_DEMO_NOTES=1 leaves them out); HV_DEV_NOTES_FAIL (or POST
// /dev/notes-fail {"calls": "..."}) makes the named note calls fail with 503.
// Skills: demo skills in several categories with markdown, code and image files
// (HV_DEV_NO_DEMO_SKILLS=1 leaves them out); a description without a front matter
// becomes an in-memory skill named after its first words; a dry run answers the skill
// with the requested change added as a section; HV_DEV_SKILLS_FAIL (or POST
// /dev/skills-fail {"calls": "..."}) makes the named skill calls fail with 503.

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

/// The skill calls made to fail: "list", "detail", "file", "update", "delete", "upload".
QStringList& failingSkillCalls() {
  static QStringList calls = qEnvironmentVariable("HV_DEV_SKILLS_FAIL").split(QLatin1Char(','), Qt::SkipEmptyParts);
  return calls;
}

std::optional<FakeResponse> failedSkillCall(const char* call) {
  if (!failingSkillCalls().contains(QLatin1String(call))) return std::nullopt;
  return FakeResponse::json(503, Json{{"error", std::string("The skills service is unavailable (") + call + ")"}});
}

/// Supporting files by skill name, then path.
std::map<std::string, std::map<std::string, std::string>>& skillFiles() {
  static std::map<std::string, std::map<std::string, std::string>> files;
  return files;
}

void addDemoSkill(const char* name, const char* category, const char* description, bool persisted,
                  const char* instruction, std::vector<std::pair<std::string, std::string>> files) {
  Json paths = Json::array();
  for (const auto& [path, content] : files) {
    paths.push_back(path);
    skillFiles()[name][path] = content;
  }
  notesStore().skills[name] = Json{{"name", name},           {"category", category},       {"description", description},
                                   {"persisted", persisted}, {"instruction", instruction}, {"files", paths},
                                   {"builtin", false}};
}

// Skills in several categories: markdown, code and image files, one kept only in
// memory, one without a body, one whose "broken.txt" cannot be read.
void addDemoSkills() {
  addDemoSkill("release-checklist", "engineering", "Cut a release without surprises", true,
               "---\nname: release-checklist\ncategory: engineering\ndescription: \"Cut a release without surprises\"\n"
               "---\n\n## Overview\n\nWalk the release from a green build to the announcement.\n\n## Steps\n\n"
               "1. Freeze the branch.\n2. Run `scripts/run.sh --all`.\n3. Tag and publish.\n\n"
               "See [the release notes guide](https://example.com/releases).\n",
               {{"docs/guide.md", "# Release guide\n\n- Check the changelog\n- Check the version number\n"},
                {"scripts/run.sh", "#!/bin/sh\nset -e\n# Runs every check before a release.\nmake test\nmake bench\n"},
                {"assets/Logo.PNG", ""},
                {"data.xyz", "opaque=1\nformat=xyz\n"},
                {"broken.txt", ""}});
  addDemoSkill("debug-widget-tree", "debug", "Find which component renders too often and why", false,
               "## Overview\n\nProfile the tree, find the hot component, explain the cause.\n",
               {{"probe.py", "def probe(tree):\n    for node in tree:\n        print(node.name, node.renders)\n"}});
  addDemoSkill("Postmortem", "Debug", "Write a blameless postmortem", true,
               "---\nname: Postmortem\ncategory: Debug\n---\n\nTimeline, impact, causes, follow-ups.\n", {});
  addDemoSkill("pricing-research", "research", "", true, "", {{"sources.md", "# Sources\n\n1. Public price lists\n"}});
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
  if (qEnvironmentVariableIntValue("HV_DEV_NO_DEMO_SKILLS") != 1) addDemoSkills();
  ctx.server.route("POST", "/dev/skills-fail", [](const FakeRequest& r) {
    const auto body = notesBodyObject(r);
    const std::string calls = body ? body->value("calls", std::string()) : std::string();
    failingSkillCalls() = QString::fromStdString(calls).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return FakeResponse::json(200, Json{{"calls", calls}});
  });
  ctx.server.route("GET", "/api/v1/skills", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedSkillCall("list")) return *failed;
    Json list = Json::array();
    for (const auto& [name, skill] : notesStore().skills) list.push_back(skill);
    return FakeResponse::json(200, list);
  });
  ctx.server.route("GET", "/api/v1/skills/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedSkillCall("detail")) return *failed;
    const auto it = notesStore().skills.find(r.params.value("name").toStdString());
    if (it == notesStore().skills.end()) return FakeResponse::json(404, Json{{"error", "Skill not found"}});
    return FakeResponse::json(200, it->second);
  });
  ctx.server.route("GET", "/api/v1/skills/{name}/file-content", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedSkillCall("file")) return *failed;
    const std::string name = r.params.value("name").toStdString();
    const auto it = notesStore().skills.find(name);
    if (it == notesStore().skills.end()) return FakeResponse::json(404, Json{{"error", "Skill not found"}});
    const std::string path = r.queryValue(QStringLiteral("path")).toStdString();
    if (path == "broken.txt") return FakeResponse::json(500, Json{{"error", "The file could not be read"}});
    const auto& files = skillFiles()[name];
    const auto file = files.find(path);
    if (file != files.end()) return FakeResponse::json(200, Json{{"content", file->second}});
    return FakeResponse::json(200, Json{{"content", "# " + path + "\n\n- [ ] the change does what it says\n"}});
  });
  ctx.server.route("PUT", "/api/v1/skills/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedSkillCall("update")) return *failed;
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
    // The files stay with the skill; a saved skill is kept in durable storage.
    skill["files"] = it->second.value("files", Json::array());
    it->second = skill;
    return FakeResponse::json(200, Json{{"skillName", name}, {"skill", skill}});
  });
  ctx.server.route("DELETE", "/api/v1/skills/{name}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedSkillCall("delete")) return *failed;
    const std::string name = r.params.value("name").toStdString();
    skillFiles().erase(name);
    return FakeResponse::json(notesStore().skills.erase(name) ? 200 : 404, Json::object());
  });
  ctx.server.route("POST", "/api/v1/skills", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (auto failed = failedSkillCall("upload")) return *failed;
    const auto body = notesBodyObject(r);
    if (!body || !body->contains("markdown") || !(*body)["markdown"].is_string())
      return notesBadRequest("markdown required");
    std::optional<Json> projectId;
    if (body->contains("projectId")) projectId = (*body)["projectId"];
    const QString markdown = QString::fromStdString((*body)["markdown"].get<std::string>());
    const bool dryRun = body->value("dryRun", false);
    if (dryRun) {
      // The AI rewrite: the skill above the instruction, with the instruction added as a section.
      const qsizetype cut = markdown.indexOf(QStringLiteral("\n\n---\nUser instruction"));
      if (cut < 0) return FakeResponse::json(200, Json{{"skillMd", markdown.toStdString()}});
      const QString skillMd = markdown.left(cut);
      const qsizetype colon = markdown.indexOf(QStringLiteral("): "), cut);
      const QString instruction = colon >= 0 ? markdown.mid(colon + 3).trimmed() : QString();
      QString rewritten = skillMd.trimmed();
      if (!instruction.isEmpty()) rewritten += QStringLiteral("\n\n## Requested change\n\n") + instruction + '\n';
      return FakeResponse::json(200, Json{{"skillMd", rewritten.toStdString()}});
    }
    Json skill = skillFromMarkdown(markdown, projectId);
    if (skill["name"].get<std::string>().empty()) {
      // A description in plain words: the "AI" names the skill after its first words
      // and writes a front matter around the text.
      QString slug;
      for (const QString& word : markdown.simplified().split(QLatin1Char(' ')).mid(0, 4)) {
        QString clean;
        for (const QChar c : word.toLower())
          if (c.isLetterOrNumber()) clean += c;
        if (!clean.isEmpty()) slug += (slug.isEmpty() ? QString() : QStringLiteral("-")) + clean;
      }
      if (slug.isEmpty()) return notesBadRequest("Describe the skill in a few words");
      const QString md =
          QStringLiteral("---\nname: %1\ncategory: general\ndescription: \"%2\"\n---\n\n## Overview\n\n%3\n")
              .arg(slug, markdown.simplified().left(80).replace(QLatin1Char('"'), QLatin1Char('\'')),
                   markdown.trimmed());
      skill = skillFromMarkdown(md, projectId);
      skill["persisted"] = false;
    }
    const std::string name = skill["name"].get<std::string>();
    notesStore().skills[name] = skill;
    return FakeResponse::json(201, Json{{"skillName", name}});
  });
}

void installNotesModule(DevContext& ctx) {
  tagSources().push_back([] {
    std::vector<DevTaggedItem> items;
    for (const auto& [id, note] : notesStore().notes) {
      DevTaggedItem item{"note", id, note.value("title", id), {}};
      for (const Json& tag : note.value("tags", Json::array()))
        if (tag.is_string()) item.tags.push_back(tag.get<std::string>());
      if (!item.tags.empty()) items.push_back(std::move(item));
    }
    return items;
  });
  installNotes(ctx);
  installSkills(ctx);
}

const bool notesRegistered = registerModule("notes", installNotesModule);

}  // namespace
}  // namespace hv::dev
