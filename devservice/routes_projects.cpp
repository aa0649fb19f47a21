// Projects from memory: the home project "__default__" and a few demo projects with
// plans, an activity log, a CEO-loop status, a context document, vision, scope, stack,
// milestones, repositories, embedding settings and searchable content, so every project
// screen has something to show. Three of them have folders on this machine for the files
// rail (dev_demo_folders.h). Every project operation of the client is answered.

#include "dev_ceo_tour.h"
#include "dev_demo_folders.h"
#include "dev_service.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

constexpr std::int64_t kProjectsDay = 24LL * 3600 * 1000;

std::string projectsNewId(const char* prefix) {
  return prefix + QUuid::createUuid().toString(QUuid::Id128).left(10).toStdString();
}

std::int64_t projectsNow() { return QDateTime::currentMSecsSinceEpoch(); }

/// Everything the service keeps about one project.
struct DevProject {
  Json project;
  std::vector<Json> plans;
  std::vector<Json> logs;  // newest first
  Json ceo = Json{{"status", "idle"}};
  std::optional<Json> vision;
  std::optional<Json> scope;
  std::optional<Json> techStack;
  std::vector<Json> milestones;
  std::vector<Json> brainstorms;
  std::vector<Json> repos;
  std::optional<Json> embedding;
  Json indexStatus = Json{{"status", "FRESH"}};
  /// The per-repository statistics of the index-status answer ("repos").
  std::vector<Json> repoStats;
  /// Why a start of the autopilot is refused; empty: it starts.
  Json startIssues = Json::array();
  /// Polls left of a running index job (each poll advances it a step); 0: not indexing.
  int indexPollsLeft = 0;
  /// Detail reads left before the project's running work ends (its "active" plans
  /// complete and the CEO loop finishes); 0: the work does not end by itself.
  int workReadsLeft = 0;
  /// A scripted CEO loop that walks every status (dev_ceo_tour.h); none: the plain one.
  std::optional<ceo_tour::Tour> tour;
};

/// Polls an index job takes in the development service: about 16 s at the client's 2 s.
constexpr int kIndexJobPolls = 8;
constexpr int kIndexJobFiles = 240;

/// The index status, advancing a running job by one step.
Json withRepoStats(const DevProject& p, Json status) {
  if (!p.repoStats.empty()) status["repos"] = Json(p.repoStats);
  return status;
}

/// A job that ends leaves every repository it was indexing fresh.
void finishRepoStats(DevProject& p, std::int64_t at) {
  for (auto& r : p.repoStats) {
    if (r.value("status", std::string()) != "INDEXING") continue;
    r["status"] = "FRESH";
    r["updatedAt"] = at;
  }
}

Json nextIndexStatus(DevProject& p) {
  if (p.indexPollsLeft <= 0) return withRepoStats(p, p.indexStatus);
  const int done = kIndexJobPolls - p.indexPollsLeft;
  --p.indexPollsLeft;
  if (p.indexPollsLeft == 0) {
    p.indexStatus = Json{{"status", "FRESH"}, {"filesIndexed", kIndexJobFiles}};
    finishRepoStats(p, projectsNow());
  }
  const double percent = 100.0 * done / kIndexJobPolls;
  Json progress = Json::object();
  progress["percent"] = percent;
  progress["etaSeconds"] = 2 * (kIndexJobPolls - done);
  progress["filesDone"] = kIndexJobFiles * done / kIndexJobPolls;
  progress["filesTotal"] = kIndexJobFiles;
  Json status = Json::object();
  status["indexing"] = true;
  status["status"] = "INDEXING";
  status["projectName"] = p.project["name"];
  status["progress"] = progress;
  return withRepoStats(p, status);
}

struct ProjectsStore {
  std::vector<std::string> order;  // listing order
  std::map<std::string, DevProject> projects;
  Json globalEmbedding = Json{{"api", "openai"}, {"model", "text-embedding-3-small"}};

  DevProject* find(const QString& id) {
    const auto it = projects.find(id.toStdString());
    return it == projects.end() ? nullptr : &it->second;
  }
  DevProject& add(Json project) {
    const std::string id = project["projectId"].get<std::string>();
    if (!projects.count(id)) order.push_back(id);
    auto& p = projects[id];
    p.project = std::move(project);
    return p;
  }
  void remove(const std::string& id) {
    projects.erase(id);
    std::erase(order, id);
  }
};

Json projectJson(const std::string& id, const std::string& name, const std::string& description, Json goals,
                 std::int64_t createdAt) {
  return Json{{"projectId", id},
              {"userId", kDevUserId},
              {"name", name},
              {"description", description},
              {"goals", goals},
              {"status", "active"},
              {"openTasks", Json::array()},
              {"keyDecisions", Json::array()},
              {"isDefault", id == "__default__"},
              {"codeRepos", Json::array()},
              {"createdAt", createdAt},
              {"updatedAt", createdAt}};
}

Json plan(const std::string& id, const std::string& title, const std::string& status, const std::string& priority,
          std::int64_t at) {
  return Json{{"projectPlanId", id},
              {"title", title},
              {"description", title + " — the steps and what done looks like."},
              {"objectives", Json::array({"Agree the scope", "Ship a first cut"})},
              {"status", status},
              {"priority", priority},
              {"createdAt", at},
              {"updatedAt", at}};
}

Json logEntry(const std::string& type, const std::string& content, std::int64_t at) {
  return Json{{"logId", projectsNewId("log-")}, {"type", type}, {"content", content}, {"createdAt", at}};
}

Json milestone(const std::string& projectId, const std::string& id, const std::string& title, const std::string& status,
               int order, std::int64_t at) {
  return Json{{"milestoneId", id},
              {"projectId", projectId},
              {"title", title},
              {"status", status},
              {"priority", "HIGH"},
              {"targetDate", at + 14 * kProjectsDay},
              {"checklistItems", Json::array({Json{{"id", id + "-1"}, {"text", "Design agreed"}, {"done", true}},
                                              Json{{"id", id + "-2"}, {"text", "Built and tested"}, {"done", false}}})},
              {"sortOrder", order},
              {"createdAt", at}};
}

/// Four months of a project's history for the timeline, oldest last: every kind of log,
/// some in the project's plans, several with links and https pictures, one failure a week.
/// The same every run (no randomness), so screenshots can be compared.
void seedTimelineHistory(DevProject& p, std::int64_t now) {
  struct Kind {
    const char* type;
    const char* text;
    const char* plan;  // nullptr: none
  };
  static const Kind kinds[] = {
      {"TASK_STARTED", "Started wiring the product grid to the catalogue.", "plan-catalogue"},
      {"TASK_COMPLETED", "Product photos resized for the grid.", "plan-catalogue"},
      {"MICRO_LOG", "Design notes: https://example.com/shop/design-notes", nullptr},
      {"DECISION_MADE", "Ship prices in euro only for the first season.", nullptr},
      {"TASK_COMPLETED", "Checkout form validates the postcode.", "plan-checkout"},
      {"MICRO_LOG", "Homepage mock-up: https://picsum.photos/id/1060/640/360.jpg", nullptr},
      {"STRATEGY_TRIGGERED", "Board discussion on shipping costs.", nullptr},
      {"TASK_FAILED", "Payment sandbox rejected the test card.", "plan-checkout"},
      {"CEO_REVIEW", "Iteration reviewed: catalogue pages need filters.", nullptr},
      {"MICRO_LOG", "Synced the catalogue spreadsheet.", nullptr},
      {"STRATEGY_COMPLETED", "The board agreed on flat-rate shipping.", nullptr},
      {"MICRO_LOG", "Glaze close-up (https://picsum.photos/id/1080/480/320.png)", nullptr},
      {"PLAN_CREATED", "Gift cards", "plan-gift-cards"},
      {"TASK_COMPLETED", "Gift card codes are generated and stored hashed.", "plan-gift-cards"},
      {"CEO_APPROVED", "Iteration approved.", nullptr},
      {"MICRO_LOG", "Read the payment provider's guide: https://example.com/docs/payments.pdf", nullptr},
      {"STRATEGY_SKIPPED", "No discussion needed for the footer links.", nullptr},
      {"PLAN_COMPLETED", "Gift cards finished.", "plan-gift-cards"},
  };
  constexpr std::int64_t hour = 3600 * 1000;
  int n = 0;
  for (int day = 1; day <= 120; ++day) {
    // Two to four entries most days, none on some Sundays.
    const int count = (day % 7 == 3) ? 0 : 2 + (day * 5) % 3;
    for (int i = 0; i < count; ++i, ++n) {
      const Kind& k = kinds[n % (sizeof(kinds) / sizeof(kinds[0]))];
      const std::int64_t at = now - day * kProjectsDay + (9 + i * 3) * hour - ((n * 7) % 50) * 60 * 1000;
      Json log = logEntry(k.type, k.text, at);
      if (k.plan) log["planId"] = k.plan;
      if (n % 9 == 0) log["tags"] = Json::array({"type:auto", "shop", "week-" + std::to_string(day / 7)});
      p.logs.push_back(std::move(log));
    }
  }
  std::stable_sort(p.logs.begin(), p.logs.end(), [](const Json& a, const Json& b) {
    return a["createdAt"].get<std::int64_t>() > b["createdAt"].get<std::int64_t>();
  });
}

// Ranged log reads ("from" given: the timeline's period reads) that fail on purpose, so
// the timeline's error and Retry can be tried: HV_DEV_TIMELINE_FAIL=1 at start, POST
// /dev/timeline-fail with {"fail": true} or {"fail": false} while the app runs.
bool& timelineFails() {
  static bool fails = qEnvironmentVariableIntValue("HV_DEV_TIMELINE_FAIL") == 1;
  return fails;
}

/// Ends the project's running work once its detail was read `workReadsLeft` times, so
/// the workspace's 5-second poll can be watched stopping.
void advanceWork(DevProject& p) {
  if (p.workReadsLeft <= 0 || --p.workReadsLeft > 0) return;
  for (auto& pl : p.plans)
    if (pl.value("status", std::string()) == "active") pl["status"] = "completed";
  p.ceo["status"] = "completed";
  p.ceo["progressPercent"] = 100;
  p.logs.insert(p.logs.begin(), logEntry("PLAN_COMPLETED", "Offline storage finished.", projectsNow()));
}

void seedDemo(ProjectsStore& s) {
  const std::int64_t t = projectsNow();
  auto& home = s.add(projectJson("__default__", "Home", "Everything that belongs to no project.", Json::array(),
                                 t - 90 * kProjectsDay));
  home.logs.push_back(logEntry("MICRO_LOG", "Welcome to Halvenor.", t - kProjectsDay));

  auto& shop =
      s.add(projectJson("demo-webshop", "Web shop", "A small shop for handmade ceramics.",
                        Json::array({"Launch before the spring market", "Take card payments"}), t - 40 * kProjectsDay));
  shop.project["openTasks"] =
      Json::array({Json{{"id", "t1"}, {"text", "Pick a payment provider"}, {"priority", "HIGH"}},
                   Json{{"id", "t2"}, {"text", "Photograph the catalogue"}, {"priority", "LOW"}}});
  shop.project["keyDecisions"] =
      Json::array({Json{{"date", "2026-11-02"}, {"decision", "Static site with a hosted checkout"}}});
  shop.repos = {Json{{"repoId", "repo-shop-web"},
                     {"name", "shop-web"},
                     {"displayName", "Shop front"},
                     {"techStack", Json{{"language", "TypeScript"}}},
                     {"isDefault", true},
                     {"sandboxPath", "/workspace/shop-web"}},
                Json{{"repoId", "repo-shop-api"},
                     {"name", "shop-api"},
                     {"techStack", Json{{"language", "Go"}}},
                     {"isDefault", false}}};
  shop.project["codeRepos"] = Json(shop.repos);
  // Linked to a folder on this machine; the files rail browses it.
  shop.project["hostProjectPath"] = demoFolders().linkedShop.toStdString();
  shop.plans = {plan("plan-checkout", "Checkout flow", "active", "HIGH", t - 10 * kProjectsDay),
                plan("plan-catalogue", "Catalogue pages", "draft", "MEDIUM", t - 8 * kProjectsDay),
                plan("plan-old-cms", "Self-hosted CMS", "superseded", "LOW", t - 30 * kProjectsDay)};
  shop.logs = {logEntry("TASK_COMPLETED", "Product list renders from the catalogue file.", t - 2 * 3600 * 1000),
               logEntry("CEO_REVIEW", "Iteration 3 reviewed: checkout needs a receipt page.", t - 5 * 3600 * 1000),
               logEntry("PLAN_CREATED", "Plan \"Checkout flow\" created.", t - 10 * kProjectsDay),
               logEntry("DECISION_MADE", "Use a hosted checkout instead of storing cards.", t - 12 * kProjectsDay)};
  seedTimelineHistory(shop, t);
  shop.ceo = Json{{"status", "awaiting_approval"},
                  {"iterationNumber", 3},
                  {"topicsCovered", Json::array({"catalogue", "checkout"})},
                  {"currentTopic", "checkout"},
                  {"iterationSummary", "Checkout works end to end; receipts are next."},
                  {"progressPercent", 45},
                  {"currentMilestoneId", "ms-shop-2"},
                  {"spineFrozen", true},
                  {"architectureDone", true},
                  {"completedMilestoneIds", Json::array({"ms-shop-1"})},
                  {"parkingLotCount", 2}};
  shop.vision = Json{{"visionStatement", "The easiest way to buy from a small studio."},
                     {"problemStatement", "Marketplaces take a large cut and hide the maker."},
                     {"targetUsers", Json::array({"Gift buyers", "Returning customers"})},
                     {"successMetrics", Json::array({"20 orders a month"})},
                     {"constraints", Json::array({"No card data stored"})},
                     {"assumptions", Json::array({"Customers pay by card"})},
                     {"updatedAt", t - 20 * kProjectsDay}};
  shop.scope =
      Json{{"inScope", Json::array({Json{{"id", "s1"}, {"description", "Catalogue and checkout"}, {"category", "core"}},
                                    Json{{"id", "s3"}, {"description", "Gift cards"}, {"category", "growth"}},
                                    Json{{"id", "s4"}, {"description", "Order e-mails"}, {"category", "core"}}})},
           {"outOfScope", Json::array({Json{{"id", "s2"}, {"description", "Wholesale accounts"}}})},
           {"boundaries", Json::array({"EU shipping only"})},
           {"openQuestions", Json::array({"Gift wrapping?"})}};
  shop.techStack =
      Json{{"techStackJson", R"({"frontend":"Astro","payments":"hosted checkout","languages":["TypeScript","Go"]})"},
           {"summary", "Static front, small API, hosted payments."},
           {"frozenAt", t - 15 * kProjectsDay}};
  shop.milestones = {milestone("demo-webshop", "ms-shop-1", "Catalogue online", "completed", 1, t - 30 * kProjectsDay),
                     milestone("demo-webshop", "ms-shop-2", "Checkout", "in-progress", 2, t - 10 * kProjectsDay),
                     milestone("demo-webshop", "ms-shop-3", "Launch", "planned", 3, t - 5 * kProjectsDay)};
  // Enough on the rows to see every mark: weights, criteria, priorities, one frozen.
  shop.milestones[0]["weight"] = 3;
  shop.milestones[0]["frozenAt"] = t - 15 * kProjectsDay;
  shop.milestones[1]["weight"] = 5;
  shop.milestones[1]["acceptanceCriteria"] = Json::array({"A test order goes through", "Refunds work"});
  shop.milestones[2]["priority"] = "Low";
  shop.brainstorms = {Json{{"brainstormId", "bs-1"},
                           {"topic", "Launch ideas"},
                           {"summary", "Market stall QR codes."},
                           {"createdAt", t - 6 * kProjectsDay}}};
  shop.embedding = Json{{"api", "ollama"}, {"model", "nomic-embed-text"}, {"url", "http://localhost:11434"}};
  // The settings tab's statistics: one repository of every state, one without an id.
  shop.repoStats = {Json{{"repoId", "repo-shop-web"},
                         {"status", "FRESH"},
                         {"fileCount", 128},
                         {"chunkCount", 2140},
                         {"updatedAt", t - 90 * 60 * 1000}},
                    Json{{"repoId", "repo-shop-api"}, {"status", "ERROR"}, {"fileCount", 57}, {"chunkCount", 610}},
                    Json{{"repoId", "repo-shop-docs"},
                         {"status", "STALE"},
                         {"fileCount", 12},
                         {"chunkCount", 88},
                         {"updatedAt", t - 2 * kProjectsDay}},
                    Json{{"repoId", "repo-shop-assets"},
                         {"status", "INDEXING"},
                         {"fileCount", 3},
                         {"chunkCount", 0},
                         {"updatedAt", t - 59 * 1000}},
                    Json{{"status", "ERROR"}, {"fileCount", 0}, {"chunkCount", 0}}};

  auto& notes = s.add(projectJson("demo-field-notes", "Field notes", "A phone app for recording bird sightings.",
                                  Json::array({"Works offline", "Exports to CSV"}), t - 25 * kProjectsDay));
  notes.plans = {plan("plan-offline", "Offline storage", "active", "HIGH", t - 4 * kProjectsDay)};
  notes.logs = {logEntry("AUTOPILOT_STARTED", "Autopilot started on \"Offline storage\".", t - 3600 * 1000),
                logEntry("TASK_STARTED", "Sync queue for sightings.", t - 1800 * 1000)};
  notes.ceo =
      Json{{"status", "running"}, {"iterationNumber", 1}, {"currentTopic", "offline storage"}, {"progressPercent", 12}};
  notes.milestones = {
      milestone("demo-field-notes", "ms-notes-1", "Record a sighting offline", "in-progress", 1, t - 4 * kProjectsDay)};
  notes.repos = {Json{{"repoId", "repo-notes"}, {"name", "field-notes"}, {"isDefault", true}}};
  notes.project["codeRepos"] = Json(notes.repos);
  // A folder inside the sandbox mirror, named by its host path.
  notes.project["hostProjectPath"] = demoFolders().notesHostPath.toStdString();
  notes.indexStatus = Json{{"status", "FRESH"}, {"filesIndexed", 412}};
  // Indexing when first opened, so the footer's progress can be watched.
  notes.indexPollsLeft = kIndexJobPolls;
  // The open, then four polls of the workspace (about 20 s): the work ends.
  notes.workReadsLeft = 5;

  // Every plan status, with and without milestones and priorities, for the Plans tab;
  // the autopilot is idle, so its start banner shows.
  auto& trip = s.add(projectJson("demo-trip-planner", "Trip planner", "Plan routes, bookings and budgets for trips.",
                                 Json::array({"Share a trip with friends"}), t - 20 * kProjectsDay));
  const auto tripPlan = [&](const std::string& id, const std::string& title, const std::string& status,
                            const std::string& priority, std::optional<std::string> milestoneId, int daysAgo) {
    Json p = plan(id, title, status, priority, t - daysAgo * kProjectsDay);
    if (priority.empty()) p.erase("priority");
    if (milestoneId) p["milestoneId"] = *milestoneId;
    return p;
  };
  Json routes = tripPlan("plan-trip-routes", "Route builder with stops and travel times", "draft", "", std::nullopt, 9);
  routes["objectives"] = Json::array({"Add stops on a map", "Reorder stops by dragging", "Show travel time per leg",
                                      "Pick walking, driving or transit", "Save a route to the trip",
                                      "Share a read-only link", "Export the route as GPX"});
  Json bookings = tripPlan("plan-trip-bookings", "Booking inbox", "active", "HIGH", "ms-trip-1", 6);
  bookings["linkedTaskPlanId"] = "tp-trip-bookings";
  Json budgetPlan = tripPlan("plan-trip-budget", "Shared budget", "active", "MEDIUM", "ms-trip-2", 5);
  Json login = tripPlan("plan-trip-login", "Sign-in with email links", "completed", "HIGH", "ms-trip-1", 14);
  login["linkedTaskPlanId"] = "tp-trip-login";
  Json sync = tripPlan("plan-trip-sync", "Offline sync of trips", "executing", "HIGH", "ms-trip-2", 2);
  sync["linkedTaskPlanId"] = "tp-trip-sync";
  Json photos = tripPlan("plan-trip-photos", "Photo album per day", "execution_failed", "LOW", std::nullopt, 3);
  photos["linkedTaskPlanId"] = "tp-trip-photos";
  // The viewer's sections: files, a definition of done, acceptance criteria and what a plan
  // builds on, with the fillers models write into empty lists, and tags.
  routes["description"] =
      "Let a traveller build a route from **stops** on a map and see how long each leg takes. "
      "Links in a plan are copied, not opened: [routing notes](https://example.com/routing). "
      "<b>Raw HTML</b> stays as text.";
  routes["files"] = Json::array({"src/routes/route_builder.ts", "src/routes/legs.ts", "'[]'"});
  routes["definitionOfDone"] = "A route of five stops shows each leg's time and survives a reload.";
  routes["acceptanceCriteria"] =
      Json::array({"Stops can be added, removed and reordered", "Travel times refresh within 2 s", "N/A"});
  routes["dependsOn"] = Json::array({"[\"plan-trip-login\"]", "none"});
  routes["tags"] = Json::array({"maps", "routing"});
  photos["files"] = Json::array({"src/photos/album.ts", "src/photos/thumbnails.ts"});
  photos["definitionOfDone"] = "Each day of a trip shows its photos in the order they were taken.";
  photos["acceptanceCriteria"] = Json::array({"Thumbnails build for JPEG and HEIC", "[ 'None' ]"});
  photos["dependsOn"] = Json::array({"No dependencies"});
  photos["tags"] = Json::array({"media"});
  sync["files"] = Json::array({"src/sync/queue.ts"});
  sync["definitionOfDone"] = "Trips edited offline reach the server once the device is back online.";
  sync["tags"] = Json::array({"offline"});
  // A run is executing this plan: the service refuses to change it until the run ends.
  sync["lockedByRun"] = true;
  Json weather = tripPlan("plan-trip-weather", "Weather on each day", "ai-proposed", "MEDIUM", std::nullopt, 1);
  weather["description"] = "Show the forecast for each day of a trip, with a warning for rain on outdoor stops.";
  weather["objectives"] = Json::array({"Pick a forecast provider", "TODO", "Show a day's forecast on the trip"});
  weather["acceptanceCriteria"] = Json::array({"Forecasts older than 6 h are refreshed"});
  weather["dependsOn"] = Json::array({"plan-trip-routes"});
  weather["tags"] = Json::array({"board", "weather"});
  trip.plans = {routes,
                bookings,
                budgetPlan,
                login,
                sync,
                photos,
                weather,
                tripPlan("plan-trip-invite", "Invite friends to a trip", "ai-proposed", "HIGH", "ms-trip-2", 1),
                tripPlan("plan-trip-currency", "Currency converter", "ceo_approved", "LOW", std::nullopt, 4),
                tripPlan("plan-trip-chat", "Group chat per trip", "ceo_rejected", "LOW", std::nullopt, 7),
                tripPlan("plan-trip-ar", "Augmented-reality guide", "parked", "urgent", std::nullopt, 11),
                tripPlan("plan-trip-pdf", "Printable itinerary (first try)", "superseded", "MEDIUM", "ms-trip-1", 16),
                tripPlan("plan-trip-legacy", "Import from old spreadsheet", "archived", "", "ms-trip-3", 30),
                tripPlan("plan-trip-visa", "Visa checklist", "on_hold", "LOW", std::nullopt, 8)};
  const auto planLog = [&](const std::string& planId, const std::string& type, const std::string& text, int hoursAgo) {
    Json l = logEntry(type, text, t - std::int64_t(hoursAgo) * 3600 * 1000);
    l["planId"] = planId;
    return l;
  };
  trip.logs = {planLog("plan-trip-sync", "TASK_STARTED", "Sync queue for trips.", 1),
               planLog("plan-trip-bookings", "TASK_COMPLETED", "Bookings parsed from forwarded mail.", 3),
               planLog("plan-trip-bookings", "TASK_STARTED", "Booking inbox started.", 20),
               planLog("plan-trip-photos", "TASK_FAILED", "Thumbnails failed to build.", 30),
               planLog("plan-trip-login", "PLAN_COMPLETED", "Sign-in finished.", 200)};
  trip.ceo = Json{{"status", "idle"}};
  trip.milestones = {
      milestone("demo-trip-planner", "ms-trip-1", "Accounts and bookings", "in-progress", 1, t - 14 * kProjectsDay),
      milestone("demo-trip-planner", "ms-trip-2", "Together and offline", "planned", 2, t - 6 * kProjectsDay)};

  // Made by another local user (a headless autopilot run): claimable, not listed.
  auto& nightly = s.add(projectJson("demo-nightly-run", "Nightly dependency audit",
                                    "A headless autopilot run that checks dependencies every night.",
                                    Json::array({"Flag outdated packages"}), t - 2 * kProjectsDay));
  nightly.project["userId"] = "nightly-builder";

  // Two idle projects: the autopilot refuses to start the first (it lists what is
  // missing) and starts the second. The first also holds board-meeting notes of every
  // kind, open tasks and key decisions.
  auto& garden = s.add(projectJson("demo-garden", "Garden planner", "Plans beds and sowing dates for a garden.",
                                   Json::array({"A sowing calendar"}), t - 12 * kProjectsDay));
  garden.startIssues = Json::array({"Describe the product vision", 2, "Add at least one milestone"});
  const auto noteLog = [t](const std::string& content, std::int64_t ago) {
    Json log = logEntry("NOTE", content, t - ago);
    log["sourceType"] = "NOTE";
    return log;
  };
  garden.logs = {noteLog("Risk: Frost dates vary a lot between regions.", 1 * 3600 * 1000),
                 noteLog("risky question: what if the seed supplier changes its catalogue?", 2 * 3600 * 1000),
                 noteLog("Question: Should beds be drawn to scale?", 3 * 3600 * 1000),
                 noteLog("Q: Who waters while the gardener is away?", 4 * 3600 * 1000),
                 noteLog("📝 Insight: Gardeners plan in seasons, not in dates.", 5 * 3600 * 1000),
                 noteLog("key assumptions: Most users garden in raised beds.", 6 * 3600 * 1000),
                 noteLog("Idea: A printable sowing calendar.", 7 * 3600 * 1000),
                 noteLog(": a note that starts with a colon keeps it.", 8 * 3600 * 1000),
                 logEntry("PLAN_CREATED", "Plan \"Bed layout\" created.", t - 9 * 3600 * 1000)};
  garden.project["openTasks"] =
      Json::array({Json{{"id", "g1"}, {"text", "Draw the bed layout editor"}, {"priority", "high"}},
                   Json{{"id", "g2"}, {"text", "Import a frost-date table"}, {"priority", "urgent"}},
                   Json{{"id", "g3"}, {"text", "Pick an icon set"}, {"priority", "LOW"}}});
  garden.project["keyDecisions"] = Json::array({Json{{"date", "2026-12-01"}, {"decision", "Works offline first"}},
                                                Json{{"date", ""}, {"decision", "No accounts in the first version"}}});

  auto& recipes = s.add(projectJson("demo-recipes", "Recipe box", "Collects family recipes with photos.",
                                    Json::array({"Share a recipe by link"}), t - 8 * kProjectsDay));
  recipes.logs = {logEntry("PLAN_CREATED", "Project created.", t - 8 * kProjectsDay)};

  auto& budget = s.add(projectJson("demo-budget", "Household budget", "Spreadsheet import and monthly reports.",
                                   Json::array({"Import bank CSV files"}), t - 60 * kProjectsDay));
  budget.plans = {plan("plan-import", "Bank import", "completed", "MEDIUM", t - 50 * kProjectsDay)};
  budget.logs = {logEntry("PLAN_COMPLETED", "Bank import finished.", t - 45 * kProjectsDay)};
  // Only a sandbox path, and repositories only from listCodeRepos (the record has none).
  budget.project["sandboxWorkspacePath"] = demoFolders().budgetSandboxPath.toStdString();
  budget.repos = {Json{{"repoId", "repo-budget"},
                       {"name", "budget"},
                       {"isDefault", true},
                       {"sandboxPath", demoFolders().budgetSandboxPath.toStdString()}}};
  budget.ceo = Json{{"status", "blocked"},
                    {"blockKind", "env_setup"},
                    {"blockReason", "Python is not installed"},
                    {"pendingEnvSetup", Json{{"installables", Json::array({"python3", "pip"})}, {"etaMinutes", 4}}}};

  auto& tour = s.add(projectJson("demo-ceo-tour", "Autopilot tour", "A shop front whose autopilot shows every state.",
                                 Json::array({"Take the first order"}), t - 3 * kProjectsDay));
  tour.logs = {logEntry("PLAN_CREATED", "Project created.", t - 3 * kProjectsDay)};
  tour.tour.emplace();
}

ProjectsStore& projectsStore() {
  static ProjectsStore s = [] {
    ProjectsStore fresh;
    seedDemo(fresh);
    return fresh;
  }();
  return s;
}

std::optional<Json> projectsBodyObject(const FakeRequest& r) {
  if (r.body.isEmpty()) return Json::object();
  auto body = json::tryParse(r.body);
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

FakeResponse projectsNotFound(const char* what) {
  return FakeResponse::json(404, Json{{"message", std::string(what) + " not found"}});
}
FakeResponse projectsBadRequest(const char* message) { return FakeResponse::json(400, Json{{"message", message}}); }
FakeResponse projectsOk(const Json& value) { return FakeResponse::json(200, value); }

using ProjectHandler = std::function<FakeResponse(DevProject&, const FakeRequest&)>;

/// A route under a project id: authorises, finds the project, then runs `handler`.
// The vision calls that fail on purpose, so each card's failure can be tried by hand:
// "vision", "scope", "tech-stack" and "milestones" fail their read, "write" every write
// of the vision view (the three PUTs, milestone create and update, spine freeze). Set at
// start from HV_DEV_VISION_FAIL (a comma list), changed with POST /dev/vision-faults.
QSet<QString>& visionFaults() {
  static QSet<QString> faults = [] {
    const QStringList names = qEnvironmentVariable("HV_DEV_VISION_FAIL").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(names.begin(), names.end());
  }();
  return faults;
}

std::optional<FakeResponse> visionFault(const char* call) {
  if (!visionFaults().contains(QLatin1String(call))) return std::nullopt;
  return FakeResponse::json(500,
                            Json{{"message", std::string("The vision service is failing on purpose (") + call + ")"}});
}

void projectRoute(test::FakeHttpServer& server, const QByteArray& method, const QString& pattern,
                  ProjectHandler handler) {
  server.route(method, pattern, [handler = std::move(handler)](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    DevProject* p = projectsStore().find(r.params.value(QStringLiteral("id")));
    if (!p) return projectsNotFound("Project");
    return handler(*p, r);
  });
}

// A PUT record as the service keeps it: the tech stack's "techStack" object is stored
// as the "techStackJson" text it is read back from (the confirmation mark stays), and a
// scope item without an id is given one, as the service numbers new items.
Json storedVisionPart(const std::string& part, const Json& body, const std::optional<Json>& before) {
  Json stored = body;
  if (part == "tech-stack") {
    stored = Json::object();
    stored["techStackJson"] = body.value("techStack", Json::object()).dump();
    if (body.contains("summary")) stored["summary"] = body["summary"];
    if (before && before->contains("frozenAt")) stored["frozenAt"] = (*before)["frozenAt"];
  } else if (part == "scope") {
    for (const char* list : {"inScope", "outOfScope"}) {
      if (!stored.contains(list) || !stored[list].is_array()) continue;
      for (Json& item : stored[list])
        if (item.is_object() && !item.contains("id")) item["id"] = projectsNewId("scope-");
    }
  }
  return stored;
}

Json* findIn(std::vector<Json>& list, const char* key, const QString& id) {
  for (auto& item : list)
    if (item.value(key, std::string()) == id.toStdString()) return &item;
  return nullptr;
}

/// Words of the query in any order, case-insensitive, in the item's JSON text.
bool matches(const Json& item, const QString& query) {
  const QString text = QString::fromUtf8(json::dump(item));
  for (const QString& word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (!text.contains(word, Qt::CaseInsensitive)) return false;
  return true;
}

Json searchHit(const char* type, const std::string& title, const std::string& preview, std::int64_t at) {
  return Json{{"type", type}, {"title", title}, {"preview", preview}, {"createdAt", at}};
}

Json contextDoc(const DevProject& p) {
  Json plans = Json::array();
  for (const auto& pl : p.plans)
    if (pl.value("status", std::string()) == "active")
      plans.push_back(Json{{"projectPlanId", pl["projectPlanId"]}, {"title", pl["title"]}, {"status", pl["status"]}});
  Json logs = Json::array();
  for (const auto& l : p.logs)
    logs.push_back(Json{{"type", l["type"]}, {"content", l["content"]}, {"createdAt", l["createdAt"]}});
  Json milestones = Json::array();
  int done = 0;
  for (const auto& m : p.milestones) {
    milestones.push_back(Json{{"milestoneId", m["milestoneId"]}, {"title", m["title"]}, {"status", m["status"]}});
    if (m.value("status", std::string()) == "completed") ++done;
  }
  Json doc = {{"projectId", p.project["projectId"]},
              {"name", p.project["name"]},
              {"status", p.project["status"]},
              {"description", p.project["description"]},
              {"goals", p.project["goals"]},
              {"activePlans", plans},
              {"recentLogs", logs},
              {"contextText",
               "Project " + p.project["name"].get<std::string>() + ": " + p.project["description"].get<std::string>()},
              {"milestones", milestones},
              {"builtAt", projectsNow()}};
  if (!p.milestones.empty())
    doc["milestoneProgress"] = std::to_string(done) + "/" + std::to_string(p.milestones.size()) + " milestones done";
  if (p.vision) doc["visionSummary"] = (*p.vision)["visionStatement"];
  return doc;
}

/// Projects of another local user (a headless run) are claimable, not listed.
bool ownedByUser(const DevProject& p) { return p.project.value("userId", std::string(kDevUserId)) == kDevUserId; }

/// The embedding choices offered to every project: two presets, one that needs the
/// address of the user's own server and one that needs a typed model name.
Json embeddingOptions() {
  Json options = Json::array();
  auto option = [&](const char* id, const char* label, const char* api, const char* model) -> Json& {
    Json o = Json::object();
    o["id"] = id;
    o["label"] = label;
    o["api"] = api;
    if (*model) o["model"] = model;
    options.push_back(o);
    return options.back();
  };
  option("openai-small", "OpenAI text-embedding-3-small", "openai", "text-embedding-3-small");
  option("openai-large", "OpenAI text-embedding-3-large", "openai", "text-embedding-3-large")["note"] =
      "Better recall on large code bases; three times the vector size.";
  Json& local = option("ollama", "Local Ollama server", "ollama", "nomic-embed-text");
  local["needsUrl"] = true;
  local["note"] = "Runs on your own machine; nothing leaves your network.";
  option("custom", "Custom OpenAI-compatible model", "openai", "")["needsModel"] = true;
  return options;
}

void installFixedPaths(test::FakeHttpServer& server) {
  server.route("GET", "/api/v1/project", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Json list = Json::array();
    for (const auto& id : projectsStore().order)
      if (ownedByUser(projectsStore().projects[id])) list.push_back(projectsStore().projects[id].project);
    return projectsOk(list);
  });
  server.route("POST", "/api/v1/project/ensure-default", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (DevProject* home = projectsStore().find(QStringLiteral("__default__"))) return projectsOk(home->project);
    return projectsOk(projectsStore()
                          .add(projectJson("__default__", "Home", "Everything that belongs to no project.",
                                           Json::array(), projectsNow()))
                          .project);
  });
  server.route("GET", "/api/v1/project/claimable", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Json list = Json::array();
    for (const auto& id : projectsStore().order)
      if (!ownedByUser(projectsStore().projects[id])) list.push_back(projectsStore().projects[id].project);
    return projectsOk(list);
  });
  server.route("POST", "/api/v1/project/link", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = projectsBodyObject(r);
    if (!body || !body->contains("hostProjectPath") || !(*body)["hostProjectPath"].is_string())
      return projectsBadRequest("hostProjectPath required");
    std::string id = body->value("projectId", std::string());
    if (id.empty() || !projectsStore().find(QString::fromStdString(id))) {
      if (id.empty()) id = projectsNewId("proj-");
      projectsStore().add(projectJson(id, body->value("name", std::string("Linked folder")),
                                      "A folder linked from this computer.", Json::array(), projectsNow()));
    }
    DevProject& p = *projectsStore().find(QString::fromStdString(id));
    p.project["hostProjectPath"] = (*body)["hostProjectPath"];
    p.indexPollsLeft = kIndexJobPolls;  // a linked folder gets indexed
    if (body->contains("name") && (*body)["name"].is_string()) p.project["name"] = (*body)["name"];
    // The marker the client writes into the folder's ".hv", so a later drop of the same
    // folder re-links this project.
    Json marker = Json::object();
    marker["projectId"] = id;
    marker["name"] = p.project["name"];
    marker["hostProjectPath"] = (*body)["hostProjectPath"];
    Json reply = Json::object();
    reply["project"] = p.project;
    reply["localHvFileContent"] = marker;
    return projectsOk(reply);
  });
  server.route("POST", "/api/v1/chat/project/ai-create", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = projectsBodyObject(r);
    if (!body || !body->contains("prompt") || !(*body)["prompt"].is_string())
      return projectsBadRequest("prompt required");
    const QString prompt = json::toQ((*body)["prompt"].get<std::string>()).trimmed();
    const QString name = prompt.section(QLatin1Char(' '), 0, 3).left(40);
    auto& p =
        projectsStore().add(projectJson(projectsNewId("proj-"), name.isEmpty() ? "New project" : name.toStdString(),
                                        prompt.toStdString(), Json::array({"First version"}), projectsNow()));
    p.logs.push_back(logEntry("PLAN_CREATED", "Project created from a prompt.", projectsNow()));
    return projectsOk(p.project);
  });
  server.route("GET", "/api/v1/project/agent-service-template/can-create", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    // The template right is granted per user; the demo account lacks it unless
    // HV_DEV_AGENT_TEMPLATES=1 asks for it.
    return projectsOk(Json{{"canCreate", qEnvironmentVariableIntValue("HV_DEV_AGENT_TEMPLATES") == 1}});
  });
  server.route("POST", "/api/v1/project/agent-service-template", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = projectsBodyObject(r);
    if (!body || !body->contains("name")) return projectsBadRequest("name required");
    auto& p = projectsStore().add(projectJson(projectsNewId("proj-"), (*body)["name"].get<std::string>(),
                                              "An agent service.", Json::array(), projectsNow()));
    return projectsOk(Json{{"project", p.project}});
  });
  // The account-wide model: what is in use with its dimension and the choices, as the
  // settings' Models section reads them. HV_DEV_EMBEDDING_FAIL=1 refuses every switch;
  // HV_DEV_EMBEDDING_OFFLINE=1 reports the code index unavailable.
  server.route("GET", "/api/v1/project/embedding-config", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (qEnvironmentVariableIntValue("HV_DEV_EMBEDDING_OFFLINE") == 1)
      return projectsOk(Json{{"error", "the code index is not running"}});
    Json reply = projectsStore().globalEmbedding;
    reply["dim"] = reply.value("model", std::string()) == "text-embedding-3-large" ? 3072 : 1536;
    reply["options"] = embeddingOptions();
    return projectsOk(reply);
  });
  server.route("POST", "/api/v1/project/embedding-config", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (qEnvironmentVariableIntValue("HV_DEV_EMBEDDING_FAIL") == 1)
      return FakeResponse::json(503, Json{{"error", "the indexer is busy; try again later"}});
    const auto body = projectsBodyObject(r);
    if (!body || !body->contains("model")) return FakeResponse::json(400, Json{{"error", "model required"}});
    projectsStore().globalEmbedding = *body;
    return projectsOk(Json{{"status", "switched"},
                           {"reindexing", true},
                           {"reindexedProjects", static_cast<std::int64_t>(projectsStore().order.size())}});
  });
}

void installProjects(test::FakeHttpServer& server) {
  projectRoute(server, "GET", "/api/v1/project/{id}", [](DevProject& p, const FakeRequest&) {
    advanceWork(p);
    return projectsOk(p.project);
  });
  projectRoute(server, "DELETE", "/api/v1/project/{id}", [](DevProject& p, const FakeRequest&) {
    if (p.project["projectId"] == "__default__") return projectsBadRequest("The home project cannot be deleted");
    projectsStore().remove(p.project["projectId"].get<std::string>());
    return FakeResponse::empty(204);
  });
  projectRoute(server, "POST", "/api/v1/project/{id}/claim", [](DevProject& p, const FakeRequest&) {
    p.project["userId"] = kDevUserId;
    return projectsOk(p.project);
  });

  // Plans.
  projectRoute(server, "GET", "/api/v1/project/{id}/plans",
               [](DevProject& p, const FakeRequest&) { return projectsOk(Json(p.plans)); });
  projectRoute(server, "POST", "/api/v1/project/{id}/plans", [](DevProject& p, const FakeRequest& r) {
    const auto body = projectsBodyObject(r);
    if (!body || !body->contains("title")) return projectsBadRequest("title required");
    p.plans.push_back(
        plan(projectsNewId("plan-"), (*body)["title"].get<std::string>(), "draft", "MEDIUM", projectsNow()));
    p.logs.insert(p.logs.begin(), logEntry("PLAN_CREATED", "Plan created.", projectsNow()));
    return projectsOk(p.plans.back());
  });
  projectRoute(server, "PUT", "/api/v1/project/{id}/plans/{plan}", [](DevProject& p, const FakeRequest& r) {
    Json* found = findIn(p.plans, "projectPlanId", r.params.value("plan"));
    const auto body = projectsBodyObject(r);
    if (!found) return projectsNotFound("Plan");
    if (!body) return projectsBadRequest("object required");
    if (found->value("lockedByRun", false))
      return FakeResponse::json(409,
                                Json{{"message", "A run is executing this plan; it can be edited once the run ends."},
                                     {"code", "PLAN_LOCKED_RUN_ACTIVE"}});
    for (const auto& [key, value] : body->items()) (*found)[key] = value;
    (*found)["updatedAt"] = projectsNow();
    return projectsOk(*found);
  });
  projectRoute(server, "DELETE", "/api/v1/project/{id}/plans/{plan}", [](DevProject& p, const FakeRequest& r) {
    const auto before = p.plans.size();
    std::erase_if(p.plans, [&](const Json& pl) { return pl["projectPlanId"] == r.params.value("plan").toStdString(); });
    return before == p.plans.size() ? projectsNotFound("Plan") : FakeResponse::empty(204);
  });
  for (const char* verb : {"approve", "reject"}) {
    // An approved proposal becomes a draft, ready for execution; a rejected one is archived.
    const std::string status = std::string(verb) == "approve" ? "draft" : "ceo_rejected";
    projectRoute(server, "POST", QStringLiteral("/api/v1/project/{id}/plans/{plan}/") + QLatin1String(verb),
                 [status](DevProject& p, const FakeRequest& r) {
                   Json* found = findIn(p.plans, "projectPlanId", r.params.value("plan"));
                   if (!found) return projectsNotFound("Plan");
                   (*found)["status"] = status;
                   return FakeResponse::empty(204);
                 });
  }
  // The AI rewrites the plan in place and sends it back for review: the note, when given,
  // becomes its description, and its steps and checks grow more thorough.
  projectRoute(server, "POST", "/api/v1/projects/{id}/ceo/plans/{plan}/regenerate",
               [](DevProject& p, const FakeRequest& r) {
                 Json* found = findIn(p.plans, "projectPlanId", r.params.value("plan"));
                 if (!found && runPlanRegenerate())
                   if (auto answer = runPlanRegenerate()(r)) return *answer;
                 if (!found) return projectsNotFound("Plan");
                 const auto body = projectsBodyObject(r);
                 const std::string title = found->value("title", std::string("Plan"));
                 (*found)["description"] = body && body->contains("note") && (*body)["note"].is_string()
                                               ? (*body)["note"].get<std::string>()
                                               : title + " — rewritten to be more thorough and tied to its milestone.";
                 (*found)["objectives"] = Json::array({"Agree the scope with the milestone's other plans",
                                                       "Build the smallest useful cut of " + title,
                                                       "Cover it with tests", "Write down what is left"});
                 (*found)["acceptanceCriteria"] =
                     Json::array({"The milestone's checklist item for it can be ticked", "No open review comments"});
                 (*found)["status"] = "ai-proposed";
                 (*found)["updatedAt"] = projectsNow();
                 return projectsOk(*found);
               });

  // Activity log: "limit" and the optional "from"/"to" bounds in epoch milliseconds.
  projectRoute(server, "GET", "/api/v1/project/{id}/logs", [](DevProject& p, const FakeRequest& r) {
    const int limit = qBound(1, r.queryValue("limit").isEmpty() ? 50 : r.queryValue("limit").toInt(), 1000);
    const bool ranged = !r.queryValue("from").isEmpty();
    if (ranged && timelineFails())
      return FakeResponse::json(503, Json{{"message", "The activity log is failing on purpose"}});
    const qint64 from = r.queryValue("from").toLongLong();
    const bool bounded = !r.queryValue("to").isEmpty();
    const qint64 to = bounded ? r.queryValue("to").toLongLong() : projectsNow();
    Json list = Json::array();
    for (const auto& l : p.logs) {
      const auto at = l["createdAt"].get<std::int64_t>();
      // "to" is the end of a period, which belongs to the next one.
      if (ranged && (at < from || (bounded ? at >= to : at > to))) continue;
      if (static_cast<int>(list.size()) >= limit) break;
      list.push_back(l);
    }
    return projectsOk(list);
  });

  // Context, vision, scope, stack.
  projectRoute(server, "GET", "/api/v1/project/{id}/context",
               [](DevProject& p, const FakeRequest&) { return projectsOk(contextDoc(p)); });
  struct Part {
    const char* path;
    std::optional<Json> DevProject::*member;
  };
  for (const Part part : {Part{"vision", &DevProject::vision}, Part{"scope", &DevProject::scope},
                          Part{"tech-stack", &DevProject::techStack}}) {
    const QString path = QStringLiteral("/api/v1/project/{id}/") + QLatin1String(part.path);
    projectRoute(server, "GET", path, [part](DevProject& p, const FakeRequest&) {
      if (auto fault = visionFault(part.path)) return *fault;
      return p.*part.member ? projectsOk(*(p.*part.member)) : projectsNotFound(part.path);
    });
    projectRoute(server, "PUT", path, [part](DevProject& p, const FakeRequest& r) {
      if (auto fault = visionFault("write")) return *fault;
      const auto body = projectsBodyObject(r);
      if (!body) return projectsBadRequest("object required");
      Json stored = storedVisionPart(part.path, *body, p.*part.member);
      stored["projectId"] = p.project["projectId"];
      stored["updatedAt"] = projectsNow();
      p.*part.member = stored;
      return projectsOk(stored);
    });
  }

  // Milestones and brainstorms.
  projectRoute(server, "GET", "/api/v1/project/{id}/milestones", [](DevProject& p, const FakeRequest&) {
    if (auto fault = visionFault("milestones")) return *fault;
    return projectsOk(Json(p.milestones));
  });
  projectRoute(server, "POST", "/api/v1/project/{id}/milestones", [](DevProject& p, const FakeRequest& r) {
    if (auto fault = visionFault("write")) return *fault;
    const auto body = projectsBodyObject(r);
    if (!body) return projectsBadRequest("object required");
    Json m = *body;
    m["milestoneId"] = projectsNewId("ms-");
    m["projectId"] = p.project["projectId"];
    m["createdAt"] = projectsNow();
    p.milestones.push_back(m);
    return projectsOk(m);
  });
  const auto updateMilestone = [](DevProject& p, const FakeRequest& r) {
    if (auto fault = visionFault("write")) return *fault;
    // The autopilot module names the milestone "m", this module "ms".
    const QString ms = r.params.contains("ms") ? r.params.value("ms") : r.params.value("m");
    Json* found = findIn(p.milestones, "milestoneId", ms);
    const auto body = projectsBodyObject(r);
    if (!found) return projectsNotFound("Milestone");
    if (!body) return projectsBadRequest("object required");
    for (const auto& [key, value] : body->items()) (*found)[key] = value;
    if (body->value("status", std::string()) == "completed") (*found)["completedAt"] = projectsNow();
    (*found)["updatedAt"] = projectsNow();
    return projectsOk(*found);
  };
  projectRoute(server, "PUT", "/api/v1/project/{id}/milestones/{ms}", updateMilestone);
  projectMilestoneUpdate() = [updateMilestone](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    DevProject* p = projectsStore().find(r.params.value("id"));
    return p ? updateMilestone(*p, r) : projectsNotFound("Project");
  };
  const auto freezeSpine = [](DevProject& p, const FakeRequest&) {
    if (auto fault = visionFault("write")) return *fault;
    for (auto& m : p.milestones) m["frozenAt"] = projectsNow();
    p.ceo["spineFrozen"] = true;
    return FakeResponse::empty(204);
  };
  projectRoute(server, "POST", "/api/v1/project/{id}/spine/freeze", freezeSpine);
  projectSpineFreeze() = [freezeSpine](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    DevProject* p = projectsStore().find(r.params.value("id"));
    return p ? freezeSpine(*p, r) : projectsNotFound("Project");
  };
  server.route("POST", QStringLiteral("/dev/timeline-fail"), [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !body->contains("fail") || !(*body)["fail"].is_boolean())
      return FakeResponse::json(400, Json{{"error", "fail (true or false) required"}});
    timelineFails() = (*body)["fail"].get<bool>();
    return FakeResponse::json(200, Json{{"fail", timelineFails()}});
  });
  // {"fail": ["scope", "write", ...]} replaces the vision calls that fail; [] heals them.
  server.route("POST", QStringLiteral("/dev/vision-faults"), [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !body->contains("fail") || !(*body)["fail"].is_array())
      return FakeResponse::json(400, Json{{"error", "fail (list of names) required"}});
    QSet<QString> next;
    for (const Json& name : (*body)["fail"])
      if (name.is_string()) next.insert(json::toQ(name.get<std::string>()));
    visionFaults() = next;
    Json names = Json::array();
    for (const QString& n : next) names.push_back(json::toStd(n));
    return FakeResponse::json(200, Json{{"fail", names}});
  });
  projectRoute(server, "GET", "/api/v1/project/{id}/brainstorm",
               [](DevProject& p, const FakeRequest&) { return projectsOk(Json(p.brainstorms)); });

  // Code index and embeddings.
  projectRoute(server, "GET", "/api/v1/project/{id}/repos",
               [](DevProject& p, const FakeRequest&) { return projectsOk(Json(p.repos)); });
  projectRoute(server, "POST", "/api/v1/project/{id}/reindex", [](DevProject& p, const FakeRequest&) {
    p.indexPollsLeft = kIndexJobPolls;
    return projectsOk(Json{{"status", "queued"}});
  });
  projectRoute(server, "GET", "/api/v1/project/{id}/index-status",
               [](DevProject& p, const FakeRequest&) { return projectsOk(nextIndexStatus(p)); });
  projectRoute(server, "POST", "/api/v1/project/{id}/reset-index", [](DevProject& p, const FakeRequest&) {
    // Every repository is indexed again from scratch.
    for (auto& r : p.repoStats) {
      r["status"] = "INDEXING";
      r["fileCount"] = 0;
      r["chunkCount"] = 0;
    }
    p.indexPollsLeft = kIndexJobPolls;
    const auto count = static_cast<std::int64_t>(std::max(p.repos.size(), p.repoStats.size()));
    return projectsOk(Json{{"status", "reset"}, {"repos", count}});
  });
  projectRoute(server, "POST", "/api/v1/project/{id}/repos/{repo}/index-job/resume",
               [](DevProject& p, const FakeRequest& r) {
                 const std::string repo = r.params.value("repo").toStdString();
                 Json* stat = nullptr;
                 for (auto& st : p.repoStats)
                   if (st.value("repoId", std::string()) == repo) stat = &st;
                 if (!stat && !findIn(p.repos, "repoId", r.params.value("repo")))
                   return FakeResponse::json(404, Json{{"error", "Repository not found"}});
                 if (stat) (*stat)["status"] = "INDEXING";
                 p.indexPollsLeft = kIndexJobPolls;
                 return projectsOk(Json{{"status", "resumed"}});
               });
  projectRoute(server, "GET", "/api/v1/project/{id}/embedding-config", [](DevProject& p, const FakeRequest&) {
    Json reply = {{"global", projectsStore().globalEmbedding},
                  {"override", p.embedding ? *p.embedding : Json(nullptr)}};
    const Json effective = p.embedding ? *p.embedding : projectsStore().globalEmbedding;
    reply["effective"] = effective;
    // What the project's embedding selector reads.
    reply["source"] = p.embedding ? "project" : "default";
    reply["api"] = effective.value("api", std::string());
    reply["model"] = effective.value("model", std::string());
    if (effective.contains("url")) reply["url"] = effective["url"];
    reply["dim"] = effective.value("model", std::string()) == "text-embedding-3-large" ? 3072 : 1536;
    reply["options"] = embeddingOptions();
    return projectsOk(reply);
  });
  projectRoute(server, "POST", "/api/v1/project/{id}/embedding-config", [](DevProject& p, const FakeRequest& r) {
    const auto body = projectsBodyObject(r);
    if (!body) return FakeResponse::json(400, Json{{"error", "object required"}});
    if (body->value("clear", false))
      p.embedding.reset();
    else
      p.embedding = *body;
    return projectsOk(Json{{"status", "switched"}});
  });

  // Search over plans, logs, milestones and the project itself.
  projectRoute(server, "GET", "/api/v1/project/{id}/search", [](DevProject& p, const FakeRequest& r) {
    // The client form-encodes the query ("+" for a space).
    const QString q = QUrl::fromPercentEncoding(r.query.query(QUrl::FullyEncoded)
                                                    .section(QLatin1Char('&'), 0, 0)
                                                    .section(QLatin1Char('='), 1)
                                                    .replace(QLatin1Char('+'), QLatin1Char(' '))
                                                    .toUtf8());
    Json hits = Json::array();
    for (const auto& pl : p.plans)
      if (matches(pl, q))
        hits.push_back(searchHit("PLAN", pl["title"], pl.value("description", std::string()), pl["createdAt"]));
    for (const auto& l : p.logs)
      if (matches(l, q)) hits.push_back(searchHit("LOG", l["type"], l["content"], l["createdAt"]));
    for (const auto& m : p.milestones)
      if (matches(m, q))
        hits.push_back(searchHit("MILESTONE", m["title"], m.value("status", std::string()), m["createdAt"]));
    for (const auto& t : p.project["openTasks"])
      if (matches(t, q)) hits.push_back(searchHit("TASK", t["text"], t["priority"], projectsNow()));
    const auto total = static_cast<std::int64_t>(hits.size());
    if (hits.size() > 20) hits.erase(hits.begin() + 20, hits.end());
    return projectsOk(Json{{"query", q.toStdString()}, {"results", hits}, {"totalResults", total}});
  });

  // CEO loop.
  projectRoute(server, "GET", "/api/v1/projects/{id}/ceo/status", [](DevProject& p, const FakeRequest&) {
    if (p.tour) ceo_tour::onStatusRead(*p.tour, p.ceo, p.logs, projectsNow());
    return projectsOk(p.ceo);
  });
  const auto ceoCommand = [&server](const char* path, std::function<void(DevProject&, const Json&)> apply) {
    ProjectHandler handler = [apply = std::move(apply), verb = std::string(path)](DevProject& p, const FakeRequest& r) {
      const auto body = projectsBodyObject(r);
      if (!body) return projectsBadRequest("object required");
      if (p.tour) {
        const auto answer = ceo_tour::command(*p.tour, verb, *body, p.ceo, p.logs, projectsNow());
        return FakeResponse::json(answer.status, answer.body);
      }
      apply(p, *body);
      return projectsOk(Json{{"status", p.ceo["status"]}});
    };
    // The autopilot module answers these paths for the projects with a live run and hands
    // the others on here.
    projectCeoCommands()[path] = [handler](const FakeRequest& r) {
      if (!authorised(r)) return unauthorised();
      DevProject* p = projectsStore().find(r.params.value(QStringLiteral("id")));
      return p ? handler(*p, r) : projectsNotFound("Project");
    };
    projectRoute(server, "POST", QStringLiteral("/api/v1/projects/{id}/ceo/") + QLatin1String(path), handler);
  };
  const auto start = [](DevProject& p, const FakeRequest& r) {
    const auto body = projectsBodyObject(r);
    if (!body) return projectsBadRequest("object required");
    if (p.tour) {
      const auto answer = ceo_tour::command(*p.tour, "start", *body, p.ceo, p.logs, projectsNow());
      return FakeResponse::json(answer.status, answer.body);
    }
    // A project that is not ready says why, as the service does.
    if (!p.startIssues.empty())
      return FakeResponse::json(422, Json{{"message", "Project is not ready"}, {"issues", p.startIssues}});
    p.ceo["status"] = "running";
    p.logs.insert(p.logs.begin(), logEntry("AUTOPILOT_STARTED", "Autopilot started.", projectsNow()));
    return projectsOk(Json{{"status", p.ceo["status"]}});
  };
  projectRoute(server, "POST", "/api/v1/projects/{id}/ceo/start", start);
  projectAutopilotStart() = [start](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    DevProject* p = projectsStore().find(r.params.value("id"));
    return p ? start(*p, r) : projectsNotFound("Project");
  };
  projectAutopilotSnapshot() = [](const std::string& id) -> std::optional<Json> {
    const DevProject* p = projectsStore().find(QString::fromStdString(id));
    if (!p) return std::nullopt;
    return Json{{"projectId", id},
                {"projectName", p->project.value("name", std::string())},
                {"status", p->ceo.value("status", std::string("idle"))},
                {"stage", "define"},
                {"iterationNumber", p->ceo.value("iterationNumber", 0)},
                {"progressPercent", p->ceo.value("progressPercent", 0)},
                {"define", Json::object()},
                {"milestones", Json::array()},
                {"plans", Json::array()},
                {"recentLogs", Json::array()},
                {"lastEventId", 0}};
  };
  ceoCommand("retry", [](DevProject& p, const Json&) { p.ceo["status"] = "running"; });
  ceoCommand("approve", [](DevProject& p, const Json&) {
    p.ceo["status"] = "executing";
    p.logs.insert(p.logs.begin(), logEntry("CEO_APPROVED", "Iteration approved.", projectsNow()));
  });
  ceoCommand("reject", [](DevProject& p, const Json& body) {
    p.ceo["status"] = "running";
    p.ceo["lastRejectionNotes"] = body.value("notes", std::string());
    p.logs.insert(p.logs.begin(), logEntry("CEO_REJECTED", "Iteration rejected.", projectsNow()));
  });
  ceoCommand("setup-env/approve", [](DevProject& p, const Json&) {
    p.ceo["status"] = "running";
    p.ceo.erase("blockKind");
    p.ceo.erase("pendingEnvSetup");
  });
  ceoCommand("architecture/approve", [](DevProject& p, const Json&) { p.ceo["architectureDone"] = true; });
  // Moves a project's CEO loop to any stage of the tour by hand: {"projectId", "stage"};
  // GET lists the stages.
  server.route("GET", QStringLiteral("/dev/ceo-loop"), [](const FakeRequest&) {
    return FakeResponse::json(200, Json{{"stages", ceo_tour::stageNames()}});
  });
  server.route("POST", QStringLiteral("/dev/ceo-loop"), [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !(*body)["projectId"].is_string() || !(*body)["stage"].is_string())
      return FakeResponse::json(400, Json{{"error", "projectId and stage (text) required"}});
    DevProject* p = projectsStore().find(QString::fromStdString((*body)["projectId"].get<std::string>()));
    if (!p) return projectsNotFound("Project");
    if (!p->tour) p->tour.emplace();
    p->tour->refusedOnce = true;  // a stage chosen by hand starts without the refusal
    if (!ceo_tour::setStage(*p->tour, (*body)["stage"].get<std::string>(), p->ceo, p->logs, projectsNow()))
      return FakeResponse::json(400, Json{{"error", "unknown stage"}, {"stages", ceo_tour::stageNames()}});
    return FakeResponse::json(200, p->ceo);
  });

  // The latest task plan of a project, from the task-plans module (routes_task_plans.cpp).
  projectRoute(server, "GET", "/api/v1/task/project/{id}/latest", [](DevProject& p, const FakeRequest&) {
    const auto& latest = taskPlanLatest();
    const std::optional<Json> plan = latest ? latest(p.project.value("projectId", std::string())) : std::nullopt;
    return plan ? projectsOk(*plan) : FakeResponse::empty(204);
  });
}

void installProjectsModule(DevContext& ctx) {
  installProjects(ctx.server);
  // Registered last because later routes win: these fixed paths would otherwise be
  // taken as project ids.
  installFixedPaths(ctx.server);
}

const bool projectsRegistered = registerModule("projects", installProjectsModule);

}  // namespace
}  // namespace hv::dev
