// The course generator from memory: courses with outlines and topics in every state in
// "Web shop" and the home project, and generation jobs that fill a topic facet by facet.
// A job moves one facet per HV_DEV_TOVRIN_PACE_MS of real time (1500 by default; 0 stops
// the clock), or as far as POST /dev/tovrin/advance {"facets": n} moves every job. A title
// with "fail" fails after three facets, "partial" ends partial, "never" never finishes.
// Complete lessons carry sources (web pages, a mail address and "code://" files of the
// linked shop folder, one of them through a link leading out of it) and a toolbox with
// one stored usage example; "Git for shop owners" has a Beginner diagram that fails to
// draw until POST .../repair-diagram stores a sound one. The Markdown export holds the
// asked level, or all three with "allLevels=true".

#include "dev_service.h"

#include <QDateTime>
#include <QUuid>

#include <map>
#include <string>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

const std::vector<std::string> kCourseFacets = {"content",  "analogies",     "code",      "diagrams", "toolbox",
                                                "hands-on", "super-learner", "curiosity", "glossary"};

struct CourseJob {
  std::string topicId;
  std::string mode;  // "", "fail", "partial", "never"
  std::int64_t startedAt = 0;
  int nudged = 0;  // facets moved by /dev/tovrin/advance
};

struct CourseStore {
  std::vector<Json> courses;
  std::vector<Json> topics;
  std::map<std::string, CourseJob> jobs;
};

std::int64_t coursesNow() { return QDateTime::currentMSecsSinceEpoch(); }

int coursesPaceMs() {
  bool ok = false;
  const int pace = qEnvironmentVariableIntValue("HV_DEV_TOVRIN_PACE_MS", &ok);
  return ok ? pace : 1500;
}

std::string coursesSlug(const std::string& title) {
  std::string out;
  bool dash = false;
  for (char c : title) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) {
      if (dash && !out.empty()) out += '-';
      dash = false;
      out += l;
    } else {
      dash = true;
    }
  }
  return out.empty() ? "untitled" : out;
}

/// The facet text of one facet about `title`: one entry per audience level.
std::string facetText(const std::string& facet, const std::string& title) {
  const auto level = [&](const char* audience, const std::string& body) {
    return std::string("  - audience: ") + audience + "\n" + body;
  };
  const auto block = [](const char* key, const std::string& text) {
    std::string out = std::string("    ") + key + ": |\n";
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      out += line.empty() ? "\n" : "      " + line + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  };
  std::string out = "audience_levels:\n";
  for (const char* audience : {"Beginner", "Practitioner", "Expert"}) {
    const std::string who = audience;
    if (facet == "code") {
      out += level(audience,
                   block("code_output", "A first taste of " + title + " (" + who +
                                            "):\n\n```rust\nfn main() {\n    println!(\"" + title + "\");\n}\n```"));
    } else if (facet == "diagrams") {
      out +=
          level(audience, block("mermaid_diagram", "graph TD\n  A[" + title + "] --> B[Practice]\n  B --> C[Mastery]") +
                              block("description", "How **" + title + "** grows with practice."));
    } else if (facet == "glossary") {
      out += level(audience, block("content",
                                   "- **Owner**: the variable responsible for a value\n- **Borrow**: a "
                                   "reference that does not own\n- **Lifetime**: how long a reference is "
                                   "valid"));
    } else if (facet == "curiosity") {
      out += level(audience, block("content", "**Q: Why learn " + title +
                                                  "?** It removes a whole class of bugs. "
                                                  "**Q: Is it hard?** Less than it looks."));
    } else if (facet == "toolbox") {
      out += level(audience, block("content", "**Everyday tools**\n- **git**: keeps every version of " + title +
                                                  "\n* **curl** fetches a page to check the *live* answer\n"
                                                  "Use them from the project folder.\n**Later on**\n"
                                                  "- **jq** - reads JSON answers"));
    } else if (facet == "analogies") {
      out +=
          level(audience,
                block("content", "**1. A library card** is like " + title +
                                     ": one holder at a time. Mapping: card -> owner - **Return** it to pass it on."));
    } else {
      out +=
          level(audience, block("content", "## " + title + " for the " + who + "\n\nThis part (" + facet +
                                               ") explains **" + title + "** with an **Owner** and a Borrow or two."));
    }
  }
  return out;
}

/// A diagrams facet whose Beginner diagram does not parse.
std::string brokenDiagramsText(const std::string& title) {
  std::string text = facetText("diagrams", title);
  const std::string good = "A[" + title + "] --> B[Practice]";
  // The first entry is the Beginner one.
  if (const auto at = text.find(good); at != std::string::npos)
    text.replace(at, good.size(), "A[" + title + " --> B((Practice");
  return text;
}

Json topicJson(const std::string& id, const std::string& projectId, const std::string& courseId,
               const std::string& title, const std::string& status, int facetsDone, std::int64_t updatedAt) {
  Json facets = Json::object();
  Json keys = Json::array();
  for (int i = 0; i < facetsDone && i < static_cast<int>(kCourseFacets.size()); ++i) {
    facets[kCourseFacets[i]] = facetText(kCourseFacets[i], title);
    keys.push_back(kCourseFacets[i]);
  }
  if (id == "tp-git" && facets.contains("diagrams")) facets["diagrams"] = brokenDiagramsText(title);
  Json t = {{"topicId", id},
            {"projectId", projectId},
            {"slug", coursesSlug(title)},
            {"title", title},
            {"description", "About " + title + "."},
            {"status", status},
            {"facetKeys", keys},
            {"facets", facets},
            {"sourceType", "subject"},
            {"createdAt", updatedAt},
            {"updatedAt", updatedAt}};
  if (!courseId.empty()) t["courseId"] = courseId;
  if (status == "complete") {
    Json sources =
        Json::array({Json{{"title", "The book"}, {"url", "https://example.org/book"}, {"snippet", "Chapter 4."}},
                     Json{{"title", "The order handler"},
                          {"url", "code://api/handlers/orders.go:12"},
                          {"snippet", "List answers every order."}},
                     Json{{"title", "Docs outside the project"},
                          {"url", "code://outside-docs/README"},
                          {"snippet", "A link that leads out."}},
                     Json{{"title", ""}, {"url", "mailto:shop@example.org"}, {"snippet", ""}},
                     Json{{"title", "A note without a link"}, {"url", ""}, {"snippet", ""}}});
    t["research"] = {{"sources", sources}};
    t["toolExamples"] = {{"Beginner|git", "```sh\ngit log --oneline\n```\nShows the history, one line each."}};
  }
  return t;
}

Json courseJson(const std::string& id, const std::optional<std::string>& projectId, const std::string& title,
                const std::string& summary, const std::string& outline) {
  Json c = {{"courseId", id}, {"title", title}, {"summary", summary}, {"outlineYaml", outline}};
  if (projectId) c["projectId"] = *projectId;
  return c;
}

CourseStore& coursesStore() {
  static CourseStore s = [] {
    CourseStore store;
    const std::int64_t t = coursesNow();
    store.courses.push_back(courseJson("course-shop", "demo-webshop", "Selling online",
                                       "Payments, receipts and the law for a small shop, one lesson at a time.",
                                       "modules:\n"
                                       "  - title: Getting paid\n"
                                       "    topics:\n"
                                       "      - Hosted checkout\n"
                                       "      - title: Card payments and refunds\n"
                                       "      - Receipts that customers keep\n"
                                       "  - title: Running the shop\n"
                                       "    topics: [Shipping rules in the EU, Taxes for small sellers, A lesson "
                                       "that will fail, A lesson that never ends]\n"));
    // A course that names no project: its lessons still belong to the project it is shown in.
    store.courses.push_back(courseJson("course-rust", std::nullopt, "Rust basics",
                                       "Ownership, borrowing and lifetimes.",
                                       "modules:\n  - title: Foundations\n    topics: [Ownership, Borrowing, "
                                       "Lifetimes]\n"));
    store.topics.push_back(
        topicJson("tp-checkout", "demo-webshop", "course-shop", "Hosted checkout", "complete", 9, t - 3 * 86'400'000));
    store.topics.push_back(
        topicJson("tp-cards", "demo-webshop", "course-shop", "Card payments and refunds", "running", 3, t - 60'000));
    store.topics.push_back(
        topicJson("tp-eu", "demo-webshop", "course-shop", "Shipping rules in the EU", "failed", 0, t - 86'400'000));
    store.topics.push_back(
        topicJson("tp-git", "demo-webshop", "", "Git for shop owners", "complete", 9, t - 2 * 86'400'000));
    store.topics.push_back(topicJson("tp-queue", "demo-webshop", "", "Photographing ceramics", "queued", 0, t));
    store.topics.push_back(
        topicJson("tp-own", "__default__", "course-rust", "Ownership", "partial", 7, t - 5 * 86'400'000));
    return store;
  }();
  return s;
}

/// How many facets a job has done by now, and how it ends.
int jobFacetsDone(const CourseJob& job) {
  const int pace = coursesPaceMs();
  const std::int64_t elapsed = coursesNow() - job.startedAt;
  int done = job.nudged + (pace > 0 ? static_cast<int>(elapsed / pace) : 0);
  const int total = static_cast<int>(kCourseFacets.size());
  if (job.mode == "never") return std::min(done, total - 1);
  if (job.mode == "fail") return std::min(done, 3);
  if (job.mode == "partial") return std::min(done, total - 2);
  return std::min(done, total);
}

Json* topicById(const std::string& id) {
  for (Json& t : coursesStore().topics)
    if (t["topicId"] == id) return &t;
  return nullptr;
}

/// Brings every job's topic up to date with the clock.
void settleJobs() {
  for (auto& [jobId, job] : coursesStore().jobs) {
    Json* topic = topicById(job.topicId);
    if (!topic) continue;
    const int done = jobFacetsDone(job);
    const int total = static_cast<int>(kCourseFacets.size());
    std::string status = done == 0 ? "queued" : "running";
    if (job.mode.empty() && done >= total) status = "complete";
    if (job.mode == "fail" && done >= 3) status = "failed";
    if (job.mode == "partial" && done >= total - 2) status = "partial";
    const std::string title = (*topic)["title"].get<std::string>();
    const Json fresh = topicJson(job.topicId, (*topic)["projectId"].get<std::string>(), topic->value("courseId", ""),
                                 title, status, job.mode == "fail" ? 0 : done, coursesNow());
    if ((*topic)["status"] != fresh["status"] || (*topic)["facetKeys"] != fresh["facetKeys"]) *topic = fresh;
  }
}

Json jobJson(const CourseJob& job) {
  const int done = jobFacetsDone(job);
  const int total = static_cast<int>(kCourseFacets.size());
  Json out = {{"jobId", job.topicId}, {"facetsDone", done}, {"facetsTotal", total}, {"status", "running"}};
  if (job.mode.empty() && done >= total) out["status"] = "complete";
  if (job.mode == "fail" && done >= 3) {
    out["status"] = "failed";
    out["error"] = "The lesson writer ran out of ideas (demo failure).";
  }
  if (job.mode == "partial" && done >= total - 2) out["status"] = "partial";
  return out;
}

std::optional<Json> coursesBody(const FakeRequest& r) {
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

void installCoursesModule(DevContext& ctx) {
  auto& s = ctx.server;
  s.route("GET", QStringLiteral("/api/v1/tovrin/courses"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const std::string project = r.queryValue(QStringLiteral("projectId")).toStdString();
    Json out = Json::array();
    for (const Json& c : coursesStore().courses) {
      // Courses without a project show in the home project.
      const std::string owner = c.value("projectId", std::string("__default__"));
      if (owner == project || (project == "__default__" && !c.contains("projectId"))) out.push_back(c);
    }
    return FakeResponse::json(200, out);
  });
  s.route("GET", QStringLiteral("/api/v1/tovrin/courses/{id}"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    for (const Json& c : coursesStore().courses)
      if (c["courseId"] == r.params.value("id").toStdString()) return FakeResponse::json(200, c);
    return FakeResponse::json(404, Json{{"message", "Course not found"}});
  });
  s.route("GET", QStringLiteral("/api/v1/tovrin/topics"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    settleJobs();
    const std::string project = r.queryValue(QStringLiteral("projectId")).toStdString();
    Json out = Json::array();
    for (const Json& t : coursesStore().topics)
      if (t["projectId"] == project) out.push_back(t);
    return FakeResponse::json(200, out);
  });
  s.route("GET", QStringLiteral("/api/v1/tovrin/topics/jobs/{id}"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto job = coursesStore().jobs.find(r.params.value("id").toStdString());
    if (job == coursesStore().jobs.end()) return FakeResponse::json(404, Json{{"message", "No such job"}});
    settleJobs();
    return FakeResponse::json(200, jobJson(job->second));
  });
  s.route("GET", QStringLiteral("/api/v1/tovrin/topics/{id}"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    settleJobs();
    if (const Json* t = topicById(r.params.value("id").toStdString())) return FakeResponse::json(200, *t);
    return FakeResponse::json(404, Json{{"message", "Topic not found"}});
  });
  s.route("POST", QStringLiteral("/api/v1/tovrin/topics/generate"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = coursesBody(r);
    if (!body || !(*body)["title"].is_string() || !(*body)["projectId"].is_string())
      return FakeResponse::json(400, Json{{"message", "projectId and title are required"}});
    const std::string title = (*body)["title"].get<std::string>();
    const QString lower = QString::fromStdString(title).toLower();
    CourseJob job;
    job.mode = lower.contains(u"never")     ? "never"
               : lower.contains(u"fail")    ? "fail"
               : lower.contains(u"partial") ? "partial"
                                            : "";
    job.startedAt = coursesNow();
    job.topicId = "tp-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
    coursesStore().topics.push_back(topicJson(job.topicId, (*body)["projectId"].get<std::string>(),
                                              body->value("courseId", std::string()), title, "queued", 0,
                                              coursesNow()));
    coursesStore().jobs[job.topicId] = job;
    return FakeResponse::json(202, Json{{"jobId", job.topicId}, {"topicId", job.topicId}});
  });
  s.route("POST", QStringLiteral("/api/v1/tovrin/topics/{id}/repair-diagram"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Json* t = topicById(r.params.value("id").toStdString());
    if (!t) return FakeResponse::json(404, Json{{"message", "Topic not found"}});
    // The sound diagram is stored with the topic, so the viewer's next fetch draws it.
    const std::string title = (*t)["title"].get<std::string>();
    if ((*t)["facets"].contains("diagrams")) (*t)["facets"]["diagrams"] = facetText("diagrams", title);
    return FakeResponse::json(
        200, Json{{"mermaid_diagram", "graph TD\n  A[" + title + "] --> B[Practice]\n  B --> C[Mastery]"}});
  });
  s.route("POST", QStringLiteral("/api/v1/tovrin/topics/{id}/tool-example"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = coursesBody(r);
    const std::string tool = body ? body->value("tool", std::string("the tool")) : "the tool";
    return FakeResponse::json(200, Json{{"markdown", "```sh\n" + tool + " --help\n```"}});
  });
  s.route("GET", QStringLiteral("/api/v1/tovrin/topics/{id}/export.md"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const Json* t = topicById(r.params.value("id").toStdString());
    if (!t) return FakeResponse::json(404, Json{{"message", "Topic not found"}});
    const bool all = r.queryValue(QStringLiteral("allLevels")) == QLatin1String("true");
    QByteArray md = "# " + QByteArray::fromStdString((*t)["title"].get<std::string>()) + "\n";
    const QStringList levels =
        all ? QStringList{QStringLiteral("Beginner"), QStringLiteral("Practitioner"), QStringLiteral("Expert")}
            : QStringList{r.queryValue(QStringLiteral("level"))};
    for (const QString& level : levels) {
      md += "\n## " + level.toUtf8() + " level\n";
      for (auto it = (*t)["facets"].begin(); it != (*t)["facets"].end(); ++it)
        md += "\n- " + QByteArray::fromStdString(it.key()) + "\n";
    }
    return FakeResponse::text(200, md, "text/markdown; charset=utf-8");
  });
  s.route("POST", QStringLiteral("/dev/tovrin/advance"), [](const FakeRequest& r) {
    const auto body = coursesBody(r);
    const int facets = body ? body->value("facets", 1) : 1;
    for (auto& [id, job] : coursesStore().jobs) job.nudged += facets;
    settleJobs();
    return FakeResponse::json(200, Json{{"jobs", coursesStore().jobs.size()}});
  });
}

const bool coursesRegistered = registerModule("courses", installCoursesModule);

}  // namespace
}  // namespace hv::dev
