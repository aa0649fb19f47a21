// The autopilot of each demo project, scripted and kept in memory: idle until started,
// then a run that defines the product, holds a board discussion, proposes a milestone
// spine to freeze, builds over three iterations (one plan fails), stops at an approval
// gate and at an environment-setup block, decides on its own for a while and completes.
// At each gate it waits for the client's write; the meeting controls steer the
// discussion. Every event is kept with a rising id and replayed after "Last-Event-ID".
//
// Settings (environment): HV_DEV_AUTOPILOT_PACE_MS, the pause between two events
// (700 ms; 0 in tests), and HV_DEV_AUTOPILOT_DROP_EVERY, which drops a stream
// connection in the middle of every Nth event it sends (0: never).

#include "dev_group_meetings.h"
#include "dev_service.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;
using test::StreamWriter;

const std::vector<std::pair<std::string, std::string>> kDemoProjects = {
    {"demo-webshop", "Web shop"}, {"demo-field-notes", "Field notes"}, {"demo-budget", "Household budget"}};

int envInt(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok && v >= 0 ? v : fallback;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

/// One step of the script: an event to send, or a gate to wait at.
struct Beat {
  std::string event;  // empty: a gate
  Json data;
  std::string gate;  // "spine", "approval", "env" for a gate
  int pauses = 1;    // multiples of the pace before this beat
};

struct StoredEvent {
  std::int64_t id;
  std::string name;
  Json data;
};

class Run;

/// One open stream connection.
struct Listener {
  std::shared_ptr<StreamWriter> writer;
  int sent = 0;
};

class Run : public QObject {
 public:
  Run(std::string projectId, std::string name) : projectId_(std::move(projectId)), name_(std::move(name)) {
    snapshot_ = Json{{"projectId", projectId_},
                     {"projectName", name_},
                     {"status", "idle"},
                     {"stage", "define"},
                     {"iterationNumber", 0},
                     {"define", Json::object()},
                     {"groups", Json::array({Json{{"groupId", "board-" + projectId_}, {"name", "Advisory board"}}})},
                     {"milestones", Json::array()},
                     {"plans", Json::array()},
                     {"recentLogs", Json::array()},
                     {"lastEventId", 0}};
    keepAlive_.setInterval(15'000);
    connect(&keepAlive_, &QTimer::timeout, this, [this] { broadcastRaw(": keep-alive\n\n"); });
  }

  [[nodiscard]] bool started() const { return started_; }
  [[nodiscard]] const Json& snapshot() const { return snapshot_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] Json meetings() const { return meetings_; }
  [[nodiscard]] bool holdsMeeting(const std::string& meetingId) const {
    for (const Json& m : meetings_)
      if (m.value("meetingId", "") == meetingId) return true;
    return false;
  }
  [[nodiscard]] Json decisions() const { return Json{{"decisions", decisions_}, {"concerns", concerns_}}; }
  [[nodiscard]] bool frozen() const { return frozen_; }
  /// The freeze stamps the milestones and the run reads as frozen from then on.
  void markFrozen() {
    frozen_ = true;
    snapshot_["spineFrozen"] = true;
    for (Json& m : snapshot_["milestones"])
      if (!m.contains("frozenAt")) m["frozenAt"] = nowMs();
  }

  void start() {
    if (started_) return;
    started_ = true;
    script_ = makeScript();
    keepAlive_.start();
    schedule();
  }

  /// A write arrived for `gate`; the run goes on when it was waiting there.
  void release(const std::string& gate) {
    gatesOpened_.insert(gate);
    if (waitingAt_ == gate) {
      waitingAt_.clear();
      schedule();
    }
  }

  /// Rejected with notes: the gate stays and the notes go into the log (the plans are
  /// amended from them).
  void reject(const std::string& notes) {
    emitEvent("step", Json{{"logId", "reject-" + std::to_string(lastId_ + 1)},
                           {"logType", "ITERATION_REJECTED"},
                           {"content", "↩️ Rejected by you\n" + notes},
                           {"state", "ok"},
                           {"createdAt", 0}});
  }

  /// A retry of a block that still holds: the log says so and the block stays.
  void retry() {
    if (waitingAt_.empty()) return;
    emitEvent("step", Json{{"logId", "retry-" + std::to_string(lastId_ + 1)},
                           {"logType", "RETRY_REQUESTED"},
                           {"content", "🔁 Retried — still waiting: " + waitingAt_},
                           {"state", "ok"},
                           {"createdAt", 0}});
  }

  void setUnattended(bool on) { snapshot_["unattended"] = on; }

  /// The log of a demo plan of the board (none for a plan of the script).
  [[nodiscard]] std::optional<Json> demoPlanLogs(const std::string& planId) const {
    const auto it = demoLogs_.find(planId);
    if (it == demoLogs_.end()) return std::nullopt;
    return it->second;
  }
  /// A demo plan whose log request breaks (its body is not JSON).
  [[nodiscard]] bool brokenLog(const std::string& planId) const { return planId == projectId_ + "-plan-broken-log"; }

  /// Regenerates a plan of the run: it goes back to planned and the CEO says so. None
  /// when the run has no such plan (the projects module may hold it); a refusal for the
  /// demo plan the CEO rejected.
  std::optional<FakeResponse> regenerate(const std::string& planId) {
    for (Json& plan : snapshot_["plans"]) {
      if (plan.value("projectPlanId", "") != planId) continue;
      if (plan.value("refuseRedo", false))
        return FakeResponse::json(409,
                                  Json{{"message", "The CEO rejected this plan: amend the milestone before redoing it"},
                                       {"issues", Json::array({"plan rejected by the CEO"})}});
      plan["status"] = "planned";
      plan.erase("lastFailureDetail");
      plan["updatedAt"] = nowMs();
      emitEvent("step", Json{{"logId", "redo-" + std::to_string(lastId_ + 1)},
                             {"logType", "CEO_REVIEW"},
                             {"planId", planId},
                             {"content", "🧭 CEO review — iteration " +
                                             std::to_string(snapshot_.value("iterationNumber", 0)) +
                                             "\nDecision: redo\nThe board rewrote \"" + plan.value("title", planId) +
                                             "\" after its failure; it goes back to planned."},
                             {"state", "ok"},
                             {"createdAt", 0}});
      return FakeResponse::json(200, plan);
    }
    return std::nullopt;
  }

  /// The board meetings that planned the milestones: one past meeting each for the first
  /// two (with artifacts), and one still running for the third.
  [[nodiscard]] Json milestoneMeetings() const {
    if (!seeded_) return Json::array();
    const std::string p = projectId_;
    const qint64 now = nowMs();
    auto turn = [](const std::string& agent, const std::string& role, int round, const std::string& content) {
      return Json{{"agentName", agent}, {"roleLabel", role}, {"round", round}, {"content", content}};
    };
    Json list = Json::array();
    list.push_back(Json{
        {"meetingId", "board-" + p + "-ms1"},
        {"topic", "## Plan the Foundations milestone\nWhich plans carry it?"},
        {"groupName", "Advisory board"},
        {"milestoneId", "ms-" + p + "-1"},
        {"status", "completed"},
        {"startedAt", now - 3 * 3600 * 1000},
        {"transcript", Json::array({turn("cto", "CTO", 1, "Start with the **data model**; everything reads it."),
                                    turn("cfo", "CFO", 1, "Keep the catalogue import cheap: one supplier first."),
                                    turn("designer", "", 1, "- Product pages need images\n- Search can wait"),
                                    turn("cto", "CTO", 2, "Then the import, parked until the model lands."),
                                    turn("cfo", "CFO", 2,
                                         "Agreed. Line one of a long answer.\nLine two.\nLine three.\nLine four.")})},
        {"artifacts", Json::array({Json{{"title", "Data model sketch"},
                                        {"artifactType", "diagram"},
                                        {"content", "```mermaid\ngraph TD\n  Product --> Variant\n```"}},
                                   Json{{"artifactType", "decision"}, {"content", "Import one supplier first."}},
                                   Json{{"content", "An artifact with neither title nor type."}}})}});
    list.push_back(Json{{"meetingId", "board-" + p + "-ms2"},
                        {"topic", "   "},
                        {"milestoneId", "ms-" + p + "-2"},
                        {"status", "completed"},
                        {"transcript", Json::array({turn("cto", "CTO", 1, "Cart first, then payments."),
                                                    turn("cto", "Architect", 1, "Payments need a sandbox account.")})},
                        {"artifacts", Json::array({Json{{"title", "Checkout flow"}, {"artifactType", "plan"}}})}});
    list.push_back(Json{{"meetingId", "board-" + p + "-ms3"},
                        {"topic", "Plan the Launch milestone"},
                        {"groupName", "Advisory board"},
                        {"milestoneId", "ms-" + p + "-3"},
                        {"status", "running"},
                        {"startedAt", now - 5 * 60 * 1000},
                        {"transcript", Json::array({turn("cfo", "CFO", 0, "What does launch cost us per month?")})},
                        {"artifacts", Json::array()}});
    return list;
  }

  /// An ask once the run is delivered: logged, planned on top of what is built.
  void ask(const std::string& text) {
    emitEvent("step", Json{{"logId", "ask-" + std::to_string(lastId_ + 1)},
                           {"logType", "ASK_OPENED"},
                           {"content", "📝 New ask: " + text + "\nPlanning it on top of what is already built."},
                           {"state", "ok"},
                           {"createdAt", 0}});
  }

  void meetingControl(const std::string& meetingId, const std::string& action, const QString& message = {}) {
    if (!snapshot_.contains("meeting") || snapshot_["meeting"].value("meetingId", "") != meetingId) return;
    if (action == "pause") {
      meetingPaused_ = true;
      emitEvent("meeting", Json{{"meetingId", meetingId}, {"status", "paused"}});
    } else if (action == "resume") {
      meetingPaused_ = false;
      emitEvent("meeting", Json{{"meetingId", meetingId}, {"status", "running"}});
      schedule();
    } else if (action == "stop" || action == "finalize-now") {
      // The rest of the discussion is skipped; the run goes on to the spine.
      while (!script_.empty() && script_.front().data.value("meetingId", "") == meetingId &&
             script_.front().event != "meeting")
        script_.pop_front();
      meetingPaused_ = false;
      schedule();
    } else if (action == "message") {
      emitEvent("turn", Json{{"meetingId", meetingId},
                             {"agentName", "you"},
                             {"roleLabel", "Founder"},
                             {"round", 2},
                             {"content", json::toStd(message)},
                             {"timestamp", nowMs()}});
    }
  }

  /// The run's milestone with its checklist replaced; none when the run has no such one.
  std::optional<Json> setChecklist(const std::string& milestoneId, const Json& items) {
    for (Json& m : snapshot_["milestones"])
      if (m.value("milestoneId", "") == milestoneId) {
        m["checklistItems"] = items;
        return m;
      }
    return std::nullopt;
  }

  void addListener(std::shared_ptr<StreamWriter> writer, std::int64_t after) {
    auto listener = std::make_shared<Listener>(Listener{std::move(writer)});
    listener->writer->write("retry: 3000\n\n");
    listener->writer->write("event: open\ndata: {}\n\n");
    for (const StoredEvent& e : events_)
      if (e.id > after && !send(*listener, e)) return;
    listeners_.push_back(listener);
  }

 private:
  // -- the board's demo plans --------------------------------------------------------
  /// A plan of the script takes the status its steps give it.
  void followPlan(const Json& step) {
    const std::string type = step.value("logType", "");
    for (Json& plan : snapshot_["plans"]) {
      if (plan.value("projectPlanId", "") != step.value("planId", "")) continue;
      if (type == "TASK_STARTED") plan["status"] = "executing";
      if (type == "PLAN_COMPLETED") plan["status"] = "completed";
      if (type == "PLAN_FAILED") {
        plan["status"] = "failed";
        plan["executionAttempts"] = plan.value("executionAttempts", 0) + 1;
        if (step.contains("error")) plan["lastFailureDetail"] = step["error"];
      }
    }
  }

  /// Plans in every column of the board (and hidden ones) for each milestone, with logs
  /// of several attempts; added once the build starts.
  void seedBoard() {
    seeded_ = true;
    const std::string p = projectId_;
    const qint64 now = nowMs();
    const std::string m1 = "ms-" + p + "-1", m2 = "ms-" + p + "-2", m3 = "ms-" + p + "-3";
    const std::string model = p + "-plan-data-model";
    auto plan = [&](const std::string& id, const std::string& ms, const std::string& title, const std::string& status) {
      return Json{{"projectPlanId", id},
                  {"milestoneId", ms},
                  {"title", title},
                  {"status", status},
                  {"createdAt", now - 2 * 3600 * 1000},
                  {"updatedAt", now - 2 * 3600 * 1000}};
    };
    Json& plans = snapshot_["plans"];
    Json dataModel = plan(model, m1, "Data model and migrations", "COMPLETED");
    dataModel["description"] = "## Tables\nProducts, variants, carts and orders, with **migrations**.";
    dataModel["objectives"] = Json::array({"Products and variants", "Carts and orders", "  "});
    dataModel["definitionOfDone"] = "Migrations run forward and back on an empty database.";
    dataModel["acceptanceCriteria"] = Json::array({"Every table has a primary key", "Migrations are reversible"});
    dataModel["files"] = Json::array({"db/migrations/001_init.sql", "src/models/product.ts"});
    dataModel["tags"] = Json::array({"database", "foundation"});
    dataModel["executionAttempts"] = 1;
    dataModel["coderSessionId"] = "coder-" + p + "-7";
    dataModel["priority"] = "HIGH";
    dataModel["updatedAt"] = now - 3600 * 1000;
    plans.push_back(dataModel);
    plans.push_back(plan(p + "-plan-import-v1", m1, "Catalogue import", "superseded"));
    Json parked = plan(p + "-plan-import", m1, "Catalogue import from one supplier", "parked");
    parked["parkedUntilPlanId"] = model;
    parked["dependsOnPlanIds"] = Json::array({model, "plan-gone"});
    parked["dependsOn"] = Json::array({"Supplier API key"});
    plans.push_back(parked);
    Json cart = plan(p + "-plan-cart", m2, "Cart service", "Executing");
    cart["consecutiveResumes"] = 2;
    cart["executionAttempts"] = 2;
    cart["coderSessionId"] = "coder-" + p + "-9";
    cart["files"] = Json::array({"src/cart/service.ts"});
    plans.push_back(cart);
    Json payments = plan(p + "-plan-payments", m2, "Payment sandbox", "execution_failed");
    payments["executionAttempts"] = 3;
    payments["needsDecomposition"] = true;
    payments["lastFailureDetail"] =
        "## Sandbox refused the card\nThe payment sandbox answered 402 for the test card.\n- retried twice\n- "
        "gave up";
    payments["lastCommandLedger"] =
        "$ npm test -- payments\n  exit 1 (killed after 600 s)\n"
        "diagnosis: the sandbox needs an account id";
    payments["files"] = Json::array({"src/payments/sandbox.ts", "src/payments/webhook.ts", "test/payments.spec.ts"});
    plans.push_back(payments);
    Json rejected = plan(p + "-plan-emails", m2, "Order emails", "ceo_rejected");
    rejected["refuseRedo"] = true;
    rejected["lastFailureDetail"] = "The CEO found no milestone criterion that needs emails yet.";
    plans.push_back(rejected);
    Json duplicate = plan(p + "-plan-receipt-2", m2, "Receipt page (again)", "duplicate");
    duplicate["duplicateOf"] = p + "-plan-cart";
    plans.push_back(duplicate);
    plans.push_back(plan(p + "-plan-broken-log", m2, "Stock alerts (its log fails to load)", "planned"));
    Json launch = plan(p + "-plan-launch", m3, "Launch checklist", "planned");
    launch["splitRequested"] = true;
    plans.push_back(launch);
    plans.push_back(plan(p + "-plan-landing", m3, "Landing page", "abandoned"));

    // Logs: the payments plan failed three times, the cart runs its second attempt.
    auto log = [&](const std::string& plan, int n, const std::string& type, const std::string& content, qint64 at,
                   std::optional<std::string> error = {}) {
      Json l{{"logId", plan + "-log-" + std::to_string(n)},
             {"type", type},
             {"content", content},
             {"planId", plan},
             {"createdAt", at}};
      if (error) l["metadata"] = Json{{"error", *error}};
      return l;
    };
    Json pay = Json::array();
    const std::string pid = p + "-plan-payments";
    int n = 0;
    qint64 t = now - 90 * 60 * 1000;
    pay.push_back(log(pid, ++n, "TASK_CREATED", "Prepared the sandbox task", t));
    for (int attempt = 1; attempt <= 3; ++attempt) {
      pay.push_back(
          log(pid, ++n, "PLAN_STARTED", "▶️ Attempt " + std::to_string(attempt) + " started", t += 60'000));
      pay.push_back(log(pid, ++n, "MICRO_LOG", "Wrote **sandbox.ts**", t += 30'000));
      pay.push_back(log(pid, ++n, "TASK_STARTED", "Running the payment tests", t += 29'000));
      if (attempt == 2) pay.push_back(log(pid, ++n, "STRATEGY_SKIPPED", "Skipped the webhook strategy", t += 20'000));
      if (attempt == 3) pay.push_back(log(pid, ++n, "DECISION_MADE", "Decided: ask for a split", t += 20'000));
      pay.push_back(log(pid, ++n, "PLAN_FAILED", "❌ The sandbox refused the card", t += 60'000,
                        std::string("402 Payment Required from the sandbox")));
    }
    demoLogs_[pid] = pay;
    Json cartLogs = Json::array();
    const std::string cid = p + "-plan-cart";
    n = 0;
    t = now - 40 * 60 * 1000;
    cartLogs.push_back(log(cid, ++n, "PLAN_STARTED", "▶️ Started", t));
    cartLogs.push_back(log(cid, ++n, "MICRO_LOG", "Cart model written", t += 120'000));
    cartLogs.push_back(
        log(cid, ++n, "TASK_FAILED", "Tests timed out", t += 200'000, std::string("timeout after 600 s")));
    cartLogs.push_back(log(cid, ++n, "PLAN_STARTED", "▶️ Resumed in the same coder session", t += 60'000));
    cartLogs.push_back(log(cid, ++n, "MICRO_LOG", "Split the slow test", t += 90'000));
    demoLogs_[cid] = cartLogs;
    Json modelLogs = Json::array();
    t = now - 2 * 3600 * 1000;
    modelLogs.push_back(log(model, 1, "PLAN_STARTED", "▶️ Started", t));
    modelLogs.push_back(log(model, 2, "TASK_COMPLETED", "Migrations written", t += 300'000));
    modelLogs.push_back(log(model, 3, "PLAN_COMPLETED", "✅ Data model done", t += 400'000));
    demoLogs_[model] = modelLogs;
  }

  // -- the script ----------------------------------------------------------------
  std::deque<Beat> makeScript() const {
    std::deque<Beat> s;
    const std::string p = projectId_;
    const std::string meetingId = "meeting-" + p + "-1";
    auto ev = [&s](std::string name, Json data, int pauses = 1) {
      s.push_back(Beat{std::move(name), std::move(data), {}, pauses});
    };
    auto gate = [&s](std::string name) { s.push_back(Beat{{}, Json::object(), std::move(name), 0}); };
    auto step = [&](const std::string& id, const std::string& type, const std::string& content,
                    std::optional<std::string> plan = {}, std::optional<std::string> error = {},
                    const char* name = "step") {
      Json d{{"logId", id}, {"logType", type}, {"content", content}, {"createdAt", 0}};
      if (plan) d["planId"] = *plan;
      if (error) d["error"] = *error;
      d["state"] = error ? "failed" : (type.ends_with("_STARTED") ? "running" : "ok");
      ev(name, d);
    };
    ev("phase", Json{{"status", "running"}, {"stage", "define"}, {"iterationNumber", 0}});
    ev("define", Json{{"kind", "goal"}, {"value", "Ship the first version of " + name_}});
    ev("define", Json{{"kind", "audience"}, {"value", "Small teams who want it done this month"}});
    ev("feasibility", Json{{"report", "## Feasible\nThe scope fits **three milestones**; the main risk is payments."}},
       2);
    ev("phase", Json{{"status", "running"}, {"stage", "discuss"}});
    ev("meeting", Json{{"meetingId", meetingId},
                       {"topic", "How do we ship " + name_ + "?"},
                       {"groupName", "Advisory board"},
                       {"status", "running"},
                       {"startedAt", 0},
                       {"transcript", Json::array()},
                       {"artifacts", Json::array()}});
    const std::vector<std::pair<std::string, std::string>> turns = {
        {"cto",
         "We keep the stack small: one service, one database.\n\n```mermaid\ngraph LR\n  App --> API --> DB\n```"},
        {"cfo", "Budget allows **two** iterations before launch; the third must be cheap."},
        {"designer", "- Checkout on one page\n- Clear order summary"},
        {"cto", "Agreed. I will draft the milestone spine."}};
    int round = 1;
    for (const auto& [agent, content] : turns) {
      ev("turn",
         Json{{"meetingId", meetingId},
              {"agentName", agent},
              {"roleLabel", agent == "cto"   ? "CTO"
                            : agent == "cfo" ? "CFO"
                                             : "Design"},
              {"round", round},
              {"content", content},
              {"timestamp", 0}},
         2);
      if (agent == "designer") ++round;
    }
    ev("artifact", Json{{"meetingId", meetingId},
                        {"type", "diagram"},
                        {"title", "System sketch"},
                        {"content", "```mermaid\ngraph TD\n  User --> Shop --> Payments\n```"}});
    ev("artifact", Json{{"meetingId", meetingId},
                        {"type", "decision"},
                        {"title", "One-page checkout"},
                        {"content", "Decided by the board."}});
    ev("meeting", Json{{"meetingId", meetingId}, {"status", "completed"}, {"ended", true}});

    ev("phase", Json{{"status", "awaiting_approval"},
                     {"stage", "spine"},
                     {"awaitingSpineApproval", true},
                     {"milestonesTotal", 3}});
    const std::vector<std::tuple<std::string, std::string, bool>> spine = {{"ms-" + p + "-1", "Foundations", true},
                                                                           {"ms-" + p + "-2", "Core flow", true},
                                                                           {"ms-" + p + "-3", "Launch", false}};
    // Criteria and their checks: the spine shows every kind of check, one criterion
    // proven by a test without a path and two with no way to be checked.
    const std::vector<Json> checks = {
        Json::array({Json{{"text", "Foundations criterion 1"}, {"kind", "BUILD_GREEN"}},
                     Json{{"text", "Foundations criterion 2"}, {"kind", "FILE_EXISTS"}}}),
        Json::array({Json{{"text", "Core flow criterion 2"}, {"kind", "TEST_GREEN"}, {"testPath", "e2e/checkout"}},
                     Json{{"text", "  core flow criterion 1"}, {"kind", "manual"}}}),
        Json::array()};
    const std::vector<int> criteria = {2, 3, 1};
    const std::vector<std::string> descriptions = {
        "The catalogue, accounts and the data model every later milestone builds on.",
        "A shopper goes from the cart to a receipt.\n\n```mermaid\ngraph LR\n  Cart --> Checkout --> Payment "
        "--> Receipt\n```",
        ""};
    for (std::size_t i = 0; i < spine.size(); ++i) {
      const auto& [id, title, checked] = spine[i];
      Json listed = Json::array();
      for (int c = 0; c < criteria[i]; ++c) listed.push_back(title + " criterion " + std::to_string(c + 1));
      Json items = Json::array();
      for (int c = 1; c <= int(i) + 2; ++c)
        items.push_back(Json{{"id", id + "-c" + std::to_string(c)},
                             {"text", c == 1 ? "Acceptance: " + title + " works end to end"
                                             : "Reviewed step " + std::to_string(c) + " of " + title},
                             {"done", c == 1 && checked}});
      Json m{{"milestoneId", id},
             {"title", title},
             {"status", "planned"},
             {"sortOrder", int(i) + 1},
             {"weight", std::vector<int>{10, 20, 5}[i]},
             {"priority", i == 1 ? "HIGH" : "MEDIUM"},
             {"targetDate", nowMs() + qint64(i + 1) * 7 * 24 * 3600 * 1000},
             {"acceptanceCriteria", listed},
             {"acceptanceChecks", checks[i]},
             {"checklistItems", items}};
      if (!descriptions[i].empty()) m["description"] = descriptions[i];
      if (i > 0) m["dependsOn"] = Json::array({std::get<0>(spine[i - 1])});
      ev("milestone", m);
    }
    gate("spine");
    ev("phase", Json{{"status", "running"},
                     {"stage", "build"},
                     {"spineFrozen", true},
                     {"awaitingSpineApproval", false},
                     {"milestonesTotal", 3}});

    for (int it = 1; it <= 3; ++it) {
      const std::string n = std::to_string(it);
      const std::string plan = "plan-" + p + "-" + n;
      const std::string ms = std::get<0>(spine[it - 1]);
      ev("phase", Json{{"status", "running"},
                       {"stage", "build"},
                       {"iterationNumber", it},
                       {"currentMilestoneId", ms},
                       {"progressPercent", (it - 1) * 33},
                       {"milestonesCompleted", it - 1},
                       {"milestonesTotal", 3},
                       {"spineFrozen", true}});
      step("log-" + p + "-" + n + "-0", "CEO_LOOP_STARTED", "🔁 Iteration " + n + " started");
      ev("milestone", Json{{"milestoneId", ms}, {"status", "in-progress"}});
      step("log-" + p + "-" + n + "-1", "PLAN_CREATED",
           "## Plan " + n + "\nBuild the " + std::get<1>(spine[it - 1]) + " milestone.", plan, {}, "plan");
      step("log-" + p + "-" + n + "-2", "TASK_STARTED", "Writing the code for " + std::get<1>(spine[it - 1]), plan);
      step("log-" + p + "-" + n + "-3", "TASK_COMPLETED", "✅ Tests pass", plan);
      if (it == 2) {
        step("log-" + p + "-" + n + "-4", "PLAN_FAILED", "❌ Plan " + n + " failed", plan,
             std::string("payment sandbox refused the test card"), "plan");
        step("log-" + p + "-" + n + "-5", "PLAN_CREATED", "## Plan " + n + "b\nRetry with the test gateway.",
             plan + "b", {}, "plan");
        step("log-" + p + "-" + n + "-6", "PLAN_COMPLETED", "Plan " + n + "b done", plan + "b", {}, "plan");
        ev("phase", Json{{"status", "awaiting_approval"},
                         {"stage", "build"},
                         {"iterationNumber", it},
                         {"iterationSummary", "Checkout works with the test gateway."}});
        gate("approval");
        ev("phase", Json{{"status", "blocked"},
                         {"stage", "build"},
                         {"iterationNumber", it},
                         {"blockKind", "env_setup"},
                         {"blockReason", "The payment SDK is missing"},
                         {"pendingEnvSetup", Json{{"installables", Json::array({"payments-sdk"})},
                                                  {"commands", Json::array({"npm install payments-sdk"})},
                                                  {"etaMinutes", 2},
                                                  {"triggerError", "Cannot find module 'payments-sdk'"}}}});
        ev("block", Json{{"blockKind", "env_setup"}});
        gate("env");
        step("log-" + p + "-" + n + "-7", "ENV_SETUP_COMPLETED", "Installed payments-sdk", plan + "b");
      } else {
        step("log-" + p + "-" + n + "-4", "PLAN_COMPLETED", "Plan " + n + " done", plan, {}, "plan");
      }
      if (it == 3) {
        ev("phase", Json{{"status", "running"},
                         {"stage", "build"},
                         {"iterationNumber", it},
                         {"unattended", true},
                         {"unattendedDecisions", 1},
                         {"unattendedDecisionBudget", 3}});
        step("log-" + p + "-3-d1", "DECISION_MADE", "Decided on my own: launch without wholesale accounts");
        step("log-" + p + "-3-c1", "CONCERN_RAISED", "⚠️ Concern: the launch checklist item is still unchecked");
        ev("phase", Json{{"status", "running"},
                         {"stage", "build"},
                         {"iterationNumber", it},
                         {"unattended", true},
                         {"unattendedDecisions", 2},
                         {"unattendedDecisionBudget", 3}});
      }
      ev("milestone", Json{{"milestoneId", ms}, {"status", "completed"}});
    }
    ev("phase", Json{{"status", "completed"},
                     {"stage", "done"},
                     {"iterationNumber", 3},
                     {"progressPercent", 100},
                     {"milestonesCompleted", 3},
                     {"milestonesTotal", 3},
                     {"spineFrozen", true}});
    ev("done", Json::object());
    return s;
  }

  // -- driving -------------------------------------------------------------------
  void schedule() {
    if (pending_ || !waitingAt_.empty() || script_.empty()) return;
    const int pace = envInt("HV_DEV_AUTOPILOT_PACE_MS", 700);
    pending_ = true;
    QTimer::singleShot(pace * script_.front().pauses, this, [this] {
      pending_ = false;
      advance();
    });
  }

  void advance() {
    if (script_.empty() || !waitingAt_.empty()) return;
    if (meetingPaused_ && script_.front().event == "turn") return;  // resumes on "resume"
    Beat beat = std::move(script_.front());
    script_.pop_front();
    if (!beat.gate.empty()) {
      if (!gatesOpened_.contains(beat.gate)) {
        waitingAt_ = beat.gate;
        return;
      }
    } else {
      emitEvent(beat.event, beat.data);
    }
    schedule();
  }

  void emitEvent(const std::string& name, Json data) {
    if (data.contains("createdAt")) data["createdAt"] = nowMs();
    if (data.contains("timestamp") && data["timestamp"] == 0) data["timestamp"] = nowMs();
    if (data.contains("startedAt")) data["startedAt"] = nowMs();
    fold(name, data);
    const StoredEvent e{++lastId_, name, data};
    snapshot_["lastEventId"] = lastId_;
    events_.push_back(e);
    for (auto it = listeners_.begin(); it != listeners_.end();) {
      if (!send(**it, e))
        it = listeners_.erase(it);
      else
        ++it;
    }
  }

  /// Keeps the snapshot as the service would report it after `name`.
  void fold(const std::string& name, const Json& data) {
    if (name == "phase") {
      for (auto it = data.begin(); it != data.end(); ++it) snapshot_[it.key()] = it.value();
      if (data.value("stage", "") == "build" && !seeded_) seedBoard();
      for (const char* gone : {"blockKind", "blockReason", "pendingEnvSetup"})
        if (!data.contains(gone)) snapshot_.erase(gone);
    } else if (name == "define") {
      snapshot_["define"][data.value("kind", "")] = data.value("value", Json());
    } else if (name == "feasibility") {
      snapshot_["feasibility"] = data.value("report", "");
    } else if (name == "meeting") {
      if (data.contains("topic")) {
        snapshot_["meeting"] = data;
        meetings_.push_back(data);
      } else if (snapshot_.contains("meeting")) {
        snapshot_["meeting"]["status"] = data.value("status", "running");
        for (Json& m : meetings_)
          if (m["meetingId"] == data["meetingId"]) m["status"] = snapshot_["meeting"]["status"];
      }
    } else if (name == "turn" || name == "artifact") {
      if (snapshot_.contains("meeting"))
        snapshot_["meeting"][name == "turn" ? "transcript" : "artifacts"].push_back(data);
    } else if (name == "milestone") {
      bool known = false;
      for (Json& m : snapshot_["milestones"])
        if (m["milestoneId"] == data["milestoneId"]) {
          m["status"] = data["status"];
          known = true;
        }
      if (!known) snapshot_["milestones"].push_back(data);
    } else if (name == "step" || name == "plan") {
      Json log{{"logId", data["logId"]},
               {"type", data["logType"]},
               {"content", data["content"]},
               {"createdAt", data["createdAt"]}};
      if (data.contains("planId")) log["planId"] = data["planId"];
      if (data.contains("error")) log["metadata"] = Json{{"error", data["error"]}};
      snapshot_["recentLogs"].push_back(log);
      if (data.contains("planId")) followPlan(data);
      if (name == "plan" && data.value("logType", "") == "PLAN_CREATED") {
        Json plan{{"projectPlanId", data["planId"]}, {"title", data["content"]}, {"status", "active"}};
        // A plan is written for the milestone the run is on.
        if (snapshot_.contains("currentMilestoneId")) plan["milestoneId"] = snapshot_["currentMilestoneId"];
        snapshot_["plans"].push_back(plan);
      }
      if (data.value("logType", "") == "DECISION_MADE") {
        decisions_.push_back(Json{
            {"content",
             "Launch without wholesale accounts: the board listed them as a follow-up and every launch "
             "criterion passes without them."},
            {"metadata", Json{{"action", "approve iteration 3"}, {"outcome", "taken"}, {"gateKind", "approval"}}}});
        decisions_.push_back(
            Json{{"content",
                  "Upgrading the payment SDK to v3 was proposed; it would change the checkout's API mid-run, "
                  "so it stayed on v2."},
                 {"metadata",
                  Json{{"action", "install payments-sdk v3"}, {"outcome", "declined"}, {"gateKind", "env_setup"}}}});
      }
      if (data.value("logType", "") == "CONCERN_RAISED")
        concerns_.push_back(Json{{"text", "The launch checklist item is still unchecked"}});
    }
  }

  /// Writes one event; false when the connection is gone (or dropped on purpose).
  bool send(Listener& listener, const StoredEvent& e) {
    if (!listener.writer->isOpen()) return false;
    const QByteArray head =
        "id: " + QByteArray::number(qint64(e.id)) + "\nevent: " + QByteArray::fromStdString(e.name) + "\n";
    const QByteArray data = json::dump(e.data);
    // Longer data goes out on two data lines (joined back to back by the reader); the
    // cut avoids a blank, which the reader would strip.
    qsizetype cut = data.size() / 2;
    while (cut < data.size() && (data.at(cut) == ' ' || data.at(cut) == '\t')) ++cut;
    const QByteArray first = "data: " + data.left(cut) + "\n", second = "data: " + data.mid(cut) + "\n\n";
    const int dropEvery = envInt("HV_DEV_AUTOPILOT_DROP_EVERY", 0);
    if (dropEvery > 0 && ++listener.sent % dropEvery == 0) {
      // A broken connection between two data lines of one event.
      listener.writer->write(head + first);
      listener.writer->abort();
      return false;
    }
    listener.writer->write(data.size() > 40 && cut < data.size() ? head + first + second
                                                                 : head + "data: " + data + "\n\n");
    return true;
  }

  void broadcastRaw(const QByteArray& bytes) {
    for (auto& l : listeners_)
      if (l->writer->isOpen()) l->writer->write(bytes);
  }

  std::string projectId_;
  std::string name_;
  Json snapshot_;
  Json meetings_ = Json::array();
  Json decisions_ = Json::array();
  Json concerns_ = Json::array();
  std::deque<Beat> script_;
  std::vector<StoredEvent> events_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::set<std::string> gatesOpened_;
  std::string waitingAt_;
  std::int64_t lastId_ = 0;
  bool started_ = false;
  bool pending_ = false;
  bool meetingPaused_ = false;
  bool frozen_ = false;
  bool seeded_ = false;
  std::map<std::string, Json> demoLogs_;
  QTimer keepAlive_;
};

// Lives as long as the process: the runs hold timers, which must not outlive the event
// loop's application object at exit.
std::map<std::string, Run*>& runs() {
  static auto* r = [] {
    auto* m = new std::map<std::string, Run*>;
    for (const auto& [id, name] : kDemoProjects) (*m)[id] = new Run(id, name);
    return m;
  }();
  return *r;
}

Run* runOf(const FakeRequest& r) {
  const auto it = runs().find(json::toStd(r.params.value(QStringLiteral("id"))));
  return it == runs().end() ? nullptr : it->second;
}

/// The product proof of a run, made from its milestones: a finished milestone has its
/// first criterion proven and the rest built but unproven, the current one a failing
/// criterion and one for a person to check, a planned one nothing measured. Each feature
/// takes the weakest of its criteria. Before the spine there are no features.
Json demoCapabilityReport(const Run& run) {
  static const std::vector<std::string> kWeakestFirst = {
      "NOT_MET", "NOT_MEASURED", "UNCHECKABLE", "PENDING_MANUAL", "ACCEPTED_UNPROVEN", "BUILT_UNPROVEN", "PROVEN"};
  const auto rank = [](const std::string& status) {
    return std::find(kWeakestFirst.begin(), kWeakestFirst.end(), status) - kWeakestFirst.begin();
  };
  const Json& snap = run.snapshot();
  Json features = Json::array();
  Json counts = Json::object();
  int proven = 0, total = 0;
  const qint64 measured = nowMs() - 40 * 60'000;
  for (const Json& m : snap.value("milestones", Json::array())) {
    const std::string status = m.value("status", "planned");
    Json criteria = Json::array();
    std::string weakest = "PROVEN";
    int index = 0;
    for (const Json& text : m.value("acceptanceCriteria", Json::array())) {
      Json c{{"text", text.is_string() ? text.get<std::string>() : std::string("criterion")}};
      if (status == "completed") {
        c["status"] = index == 0 ? "PROVEN" : "BUILT_UNPROVEN";
        c["kind"] = index == 0 ? "e2e_test" : "build";
        c["module"] = "web";
        c["measuredAt"] = measured;
        if (index == 0) c["evidence"] = "checkout.spec passed against the running shop";
      } else if (status == "in_progress") {
        c["status"] = index == 0 ? "NOT_MET" : "PENDING_MANUAL";
        c["kind"] = "e2e_test";
        c["module"] = "payments";
        if (index == 0) {
          c["measuredAt"] = measured;
          c["evidence"] = "payment sandbox refused the test card";
        }
      } else {
        c["status"] = "NOT_MEASURED";
      }
      const std::string cs = c["status"];
      counts[cs] = counts.value(cs, 0) + 1;
      if (cs == "PROVEN") ++proven;
      ++total;
      if (rank(cs) < rank(weakest)) weakest = cs;
      criteria.push_back(std::move(c));
      ++index;
    }
    Json f{{"milestoneId", m.value("milestoneId", "")},
           {"title", m.value("title", "")},
           {"status", criteria.empty() ? "NOT_MEASURED" : weakest},
           {"capabilities", criteria}};
    if (status == "completed" && m.value("title", "") == "Launch") f["acceptedUnattended"] = true;
    if (status == "completed" && criteria.size() > 1) f["acceptedBy"] = "dev@halvenor.local";
    features.push_back(std::move(f));
  }
  const bool frozen = snap.value("spineFrozen", false);
  Json vision{
      {"items", Json::array({Json{{"id", "scope-1"},
                                  {"description", "Customers can pay by card"},
                                  {"coverage", "COVERED_UNPROVEN"},
                                  {"citedBy", Json::array({Json{{"title", "Core flow"}}})}},
                             Json{{"id", "scope-2"},
                                  {"description", "Browse the catalogue on a phone"},
                                  {"coverage", "PROVEN"},
                                  {"citedBy", Json::array({Json{{"title", "Foundations"}}})}},
                             Json{{"id", "scope-3"}, {"description", "Gift wrapping"}, {"coverage", "UNCOVERED"}},
                             Json{{"id", "scope-4"}, {"description", " "}, {"coverage", "COVERED_PLANNED"}}})},
      {"creep", Json::array({Json{{"id", "creep-1"},
                                  {"description", "Wholesale accounts"},
                                  {"citedBy", Json::array({Json{{"title", "Launch"}}})}}})},
      {"dangling", Json::array({"scope-9"})},
      {"uncovered", 1},
      {"total", 4},
      {"scopeFrozen", frozen}};
  return Json{{"features", features},
              {"proven", proven},
              {"total", total},
              {"counts", counts},
              {"modules", Json::array({Json{{"name", "web"}, {"behaviourallyMeasured", true}},
                                       Json{{"name", "payments"}, {"behaviourallyMeasured", false}},
                                       Json{{"name", "catalog"}, {"behaviourallyMeasured", false}}})},
              {"vision", vision}};
}

/// The run-time ledger of a run, made from its logged steps: each step is given a length
/// by its kind and laid end to end from the first step's time; a failed plan is followed
/// by three unclaimed minutes (a gap) and by a step that was not handed the failure (a
/// blind spot).
Json demoRunTimeReport(const Run& run, int longest) {
  const Json& logs = run.snapshot().value("recentLogs", Json::array());
  struct Step {
    std::string kind, label;
    qint64 start, ms;
    bool failed;
  };
  std::vector<Step> steps;
  qint64 at = logs.empty() ? 0 : logs.front().value("createdAt", nowMs() - 3'600'000);
  const qint64 from = at;
  Json gaps = Json::array(), blind = Json::array();
  std::map<std::string, std::pair<int, qint64>> byKind;
  std::vector<std::string> kindOrder;
  qint64 attributed = 0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::string kind = logs[i].value("type", "STEP");
    std::string label = logs[i].value("content", "");
    const bool failed = kind.size() > 7 && kind.compare(kind.size() - 7, 7, "_FAILED") == 0;
    const qint64 ms = kind == "TASK_STARTED" ? 187'000 + qint64(i) * 1'000 : failed ? 89'500 : 14'000 + qint64(i) * 850;
    steps.push_back({kind, label, at, ms, failed});
    if (!byKind.count(kind)) kindOrder.push_back(kind);
    byKind[kind].first += 1;
    byKind[kind].second += ms;
    attributed += ms;
    at += ms;
    if (failed) {
      gaps.push_back(Json{{"from", at},
                          {"to", at + 180'000},
                          {"durationMs", 180'000},
                          {"after", kind + ": " + label},
                          {"before", i + 1 < logs.size() ? logs[i + 1].value("type", "") : "the next step"}});
      if (i + 1 < logs.size())
        blind.push_back(Json{{"kind", logs[i + 1].value("type", "")},
                             {"durationMs", 42'000},
                             {"missedKind", kind},
                             {"missedLabel", label},
                             {"missedOutcome", "FAIL"}});
      at += 180'000;
    }
  }
  Json kinds = Json::object();
  for (const std::string& k : kindOrder) kinds[k] = Json{{"count", byKind[k].first}, {"totalMs", byKind[k].second}};
  std::vector<Step> sorted = steps;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) { return a.ms > b.ms; });
  Json top = Json::array();
  for (const Step& st : sorted) {
    if (int(top.size()) >= longest) break;
    top.push_back(Json{{"startedAt", st.start},
                       {"kind", st.kind},
                       {"durationMs", st.ms},
                       {"outcome", st.failed                   ? "FAIL"
                                   : st.kind == "TASK_STARTED" ? "STOOD"
                                                               : "PASS"},
                       {"label", st.label}});
  }
  const qint64 wall = at - from;
  return Json{{"steps", steps.size()},
              {"wallMs", wall},
              {"attributedMs", attributed},
              {"unattributedMs", wall - attributed},
              {"windowFrom", from},
              {"windowTo", at},
              {"byKind", kinds},
              {"longest", top},
              {"gaps", gaps},
              {"blindSpots", blind}};
}

FakeResponse autopilotNotFound() { return FakeResponse::json(404, Json{{"message", "No such project"}}); }
FakeResponse autopilotOk(Json body = Json{{"ok", true}}) { return FakeResponse::json(200, std::move(body)); }

/// Registers a route that needs a signed-in caller and a known project.
void onRun(test::FakeHttpServer& server, const QByteArray& method, const QString& pattern,
           std::function<FakeResponse(Run&, const FakeRequest&)> handler) {
  server.route(method, pattern, [handler, method, pattern](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Run* run = runOf(r);
    if (run) return handler(*run, r);
    // A loop command of a project without a live run goes to the projects module.
    const qsizetype ceo = pattern.indexOf(QStringLiteral("/ceo/"));
    if (method == "POST" && ceo >= 0) {
      const auto it = projectCeoCommands().find(pattern.mid(ceo + 5).toStdString());
      if (it != projectCeoCommands().end()) return it->second(r);
    }
    return autopilotNotFound();
  });
}

/// HV_DEV_LIVE_RUNS_FAIL=1 starts with the live-runs poll failing (503); POST
/// /dev/live-autopilots with {"fail": true|false} switches it.
bool& liveRunsFailing() {
  static bool fail = qEnvironmentVariableIntValue("HV_DEV_LIVE_RUNS_FAIL") == 1;
  return fail;
}

void installAutopilotModule(DevContext& ctx) {
  auto& s = ctx.server;
  const QString canvas = QStringLiteral("/api/v1/projects/{id}");
  const QString project = QStringLiteral("/api/v1/project/{id}");

  // A project without a scripted run still has a canvas: the projects module's snapshot
  // of it (an unstarted one is idle) and a stream that stays quiet.
  const auto heldSnapshot = [](const FakeRequest& r) {
    const auto& snapshot = projectAutopilotSnapshot();
    return snapshot ? snapshot(json::toStd(r.params.value(QStringLiteral("id")))) : std::nullopt;
  };
  s.route("GET", canvas + "/autopilot/state", [heldSnapshot](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (Run* run = runOf(r)) return autopilotOk(run->snapshot());
    if (auto held = heldSnapshot(r)) return autopilotOk(std::move(*held));
    return autopilotNotFound();
  });
  s.route("GET", canvas + "/autopilot/stream", [heldSnapshot](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Run* run = runOf(r);
    if (!run) {
      if (!heldSnapshot(r)) return autopilotNotFound();
      return FakeResponse::manual(200,
                                  [](std::shared_ptr<StreamWriter> writer) {
                                    writer->write("retry: 3000\n\nevent: open\ndata: {}\n\n");
                                    // Held open; those whose clients went are let go with
                                    // the next one.
                                    static std::vector<std::shared_ptr<StreamWriter>> quiet;
                                    std::erase_if(quiet, [](const auto& held) { return !held->isOpen(); });
                                    quiet.push_back(std::move(writer));
                                  })
          .withHeader("Content-Type", "text/event-stream")
          .withHeader("Cache-Control", "no-cache");
    }
    bool okId = false;
    const std::int64_t after = QString::fromUtf8(r.header("Last-Event-ID")).trimmed().toLongLong(&okId);
    QPointer<Run> target(run);
    return FakeResponse::manual(200,
                                [target, after = okId ? after : 0](std::shared_ptr<StreamWriter> writer) {
                                  if (target) target->addListener(std::move(writer), after);
                                })
        .withHeader("Content-Type", "text/event-stream")
        .withHeader("Cache-Control", "no-cache");
  });
  onRun(s, "GET", canvas + "/ceo/admin", [](Run&, const FakeRequest&) { return autopilotOk(Json{{"admin", true}}); });
  onRun(s, "GET", canvas + "/ceo/capabilities",
        [](Run& run, const FakeRequest&) { return autopilotOk(demoCapabilityReport(run)); });
  // HV_DEV_RUN_TIME_FORBIDDEN=1 answers the run-time ledger as to someone who is not an
  // administrator (the admin check itself still says yes, so the tab shows its note).
  onRun(s, "GET", canvas + "/ceo/time", [](Run& run, const FakeRequest& r) {
    if (qEnvironmentVariableIntValue("HV_DEV_RUN_TIME_FORBIDDEN") == 1)
      return FakeResponse::json(403, Json{{"message", "Only administrators can read the run-time ledger"}});
    const int longest = std::clamp(r.queryValue(QStringLiteral("longest")).toInt(), 0, 100);
    return autopilotOk(demoRunTimeReport(run, longest));
  });
  onRun(s, "GET", canvas + "/ceo/decisions", [](Run& run, const FakeRequest&) { return autopilotOk(run.decisions()); });
  s.route("GET", QStringLiteral("/api/v1/projects/live-autopilots"), [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (liveRunsFailing()) return FakeResponse::json(503, Json{{"message", "Autopilot status is unavailable"}});
    // Under `make run` two demo projects' autopilots run from the start, so the bell has
    // something to show whose canvas opens (they are real scripted runs, not stand-ins).
    static bool demoRunsStarted = false;
    if (qEnvironmentVariableIntValue("HV_DEV_DEMO_LIVE_RUNS") == 1 && !std::exchange(demoRunsStarted, true)) {
      for (const char* id : {"demo-field-notes", "demo-budget"})
        if (auto it = runs().find(id); it != runs().end()) it->second->start();
    }
    Json list = Json::array();
    for (const auto& [id, run] : runs()) {
      if (!run->started()) continue;
      const Json& snap = run->snapshot();
      const std::string status = snap.value("status", "idle");
      // Only live runs: a finished one is no longer running.
      if (status == "completed") continue;
      list.push_back(Json{{"projectId", id},
                          {"projectName", run->name()},
                          {"status", status},
                          {"needsYou", status == "awaiting_approval" || status == "blocked" || status == "failed"},
                          {"iterationNumber", snap.value("iterationNumber", 0)}});
    }
    return autopilotOk(Json{{"runs", list}});
  });
  // Lets the bell's "couldn't check" notice be tried by hand while the app runs.
  s.route("POST", QStringLiteral("/dev/live-autopilots"), [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !body->contains("fail") || !(*body)["fail"].is_boolean())
      return FakeResponse::json(400, Json{{"error", "fail (boolean) required"}});
    liveRunsFailing() = (*body)["fail"].get<bool>();
    return FakeResponse::json(200, Json{{"fail", liveRunsFailing()}});
  });
  runPlanRegenerate() = [](const FakeRequest& r) -> std::optional<FakeResponse> {
    Run* run = runOf(r);
    if (!run) return std::nullopt;
    return run->regenerate(json::toStd(r.params.value(QStringLiteral("plan"))));
  };
  // The project's board meetings: the run's own, those that planned its milestones, then
  // those of the project's groups.
  s.route("GET", project + "/board-meetings", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Run* run = runOf(r);
    Json list = run ? run->meetings() : Json::array();
    if (run)
      for (Json& m : run->milestoneMeetings()) list.push_back(std::move(m));
    for (Json& m : group_meetings::list(json::toStd(r.params.value(QStringLiteral("id")))))
      list.push_back(std::move(m));
    return autopilotOk(std::move(list));
  });
  onRun(s, "GET", project + "/plans/{plan}/logs", [](Run& run, const FakeRequest& r) {
    const std::string planId = json::toStd(r.params.value(QStringLiteral("plan")));
    // A plan whose log request fails: the body is not JSON.
    if (run.brokenLog(planId)) return FakeResponse::text(200, "<html>upstream error</html>", "application/json");
    if (auto demo = run.demoPlanLogs(planId)) return autopilotOk(Json{{"logs", *demo}});
    Json logs = Json::array();
    for (const Json& log : run.snapshot()["recentLogs"])
      if (log.value("planId", "") == json::toStd(r.params.value(QStringLiteral("plan")))) logs.push_back(log);
    return autopilotOk(Json{{"logs", logs}});
  });

  // Writes: the gates and the steering.
  s.route("POST", canvas + "/ceo/start", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (Run* run = runOf(r)) {
      run->start();
      return autopilotOk(Json{{"started", true}});
    }
    // A project without a live run starts in the projects module.
    return projectAutopilotStart() ? projectAutopilotStart()(r) : autopilotNotFound();
  });
  onRun(s, "POST", canvas + "/ceo/approve", [](Run& run, const FakeRequest&) {
    // The spine gate needs the freeze first, then the approval.
    const Json& snap = run.snapshot();
    if (snap.value("status", "") != "awaiting_approval")
      return FakeResponse::json(409, Json{{"message", "Nothing waits for approval"}});
    if (snap.value("awaitingSpineApproval", false)) {
      if (!run.frozen())
        return FakeResponse::json(
            409, Json{{"message", "Freeze the spine first"}, {"issues", Json::array({"spine not frozen"})}});
      run.release("spine");
    } else {
      run.release("approval");
    }
    return autopilotOk();
  });
  onRun(s, "POST", canvas + "/ceo/reject", [](Run& run, const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    const std::string notes =
        body && body->is_object() && (*body)["notes"].is_string() ? (*body)["notes"].get<std::string>() : "";
    if (run.snapshot().value("status", "") != "awaiting_approval")
      return FakeResponse::json(409, Json{{"message", "Nothing waits for approval"}});
    run.reject(notes);
    return autopilotOk();
  });
  onRun(s, "POST", canvas + "/ceo/retry", [](Run& run, const FakeRequest&) {
    run.retry();
    return autopilotOk();
  });
  onRun(s, "POST", canvas + "/ceo/setup-env/approve", [](Run& run, const FakeRequest&) {
    if (run.snapshot().value("status", "") != "blocked")
      return FakeResponse::json(409, Json{{"message", "Nothing to set up"}});
    run.release("env");
    return autopilotOk();
  });
  onRun(s, "POST", canvas + "/ceo/milestones/{m}/accept", [](Run&, const FakeRequest&) { return autopilotOk(); });
  // A plan's regeneration is answered by the projects area, which keeps the plans.
  onRun(s, "POST", canvas + "/ceo/asks", [](Run& run, const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !body->contains("ask"))
      return FakeResponse::json(422,
                                Json{{"message", "An ask needs text"}, {"issues", Json::array({"ask is required"})}});
    if (run.snapshot().value("status", "") == "completed" && (*body)["ask"].is_string())
      run.ask((*body)["ask"].get<std::string>());
    return autopilotOk(Json{{"askId", "ask-1"}});
  });
  onRun(s, "POST", canvas + "/ceo/unattended", [](Run& run, const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !(*body)["on"].is_boolean())
      return FakeResponse::json(400, Json{{"message", "on (boolean) required"}});
    run.setUnattended((*body)["on"].get<bool>());
    return autopilotOk();
  });
  // The run's gate and the project's milestones (which the vision view reads) both freeze.
  s.route("POST", project + "/spine/freeze", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    Run* run = runOf(r);
    if (run) run->markFrozen();
    if (projectSpineFreeze()) return projectSpineFreeze()(r);
    return run ? autopilotOk(Json{{"frozen", true}}) : autopilotNotFound();
  });
  for (const char* action : {"message", "finalize-now", "stop", "pause", "resume"}) {
    s.route("POST", project + "/board-meetings/{m}/" + QLatin1String(action), [action](const FakeRequest& r) {
      if (!authorised(r)) return unauthorised();
      const std::string meetingId = json::toStd(r.params.value(QStringLiteral("m")));
      Run* run = runOf(r);
      if (!run || !run->holdsMeeting(meetingId)) {
        // Not a run's meeting: perhaps one of the project's groups.
        auto answer = group_meetings::control(json::toStd(r.params.value(QStringLiteral("id"))), meetingId, action);
        if (answer) return *answer;
        if (!run) return autopilotNotFound();
      }
      const auto body = json::tryParse(r.body);
      const QString message = body && body->is_object() ? json::toQ(body->value("message", "")) : QString();
      run->meetingControl(meetingId, action, message);
      return autopilotOk();
    });
  }
  // The run keeps its own copy of a ticked checklist; the project's milestone (which the
  // vision view reads back) is the projects module's, so every write is handed on.
  s.route("PUT", project + "/milestones/{m}", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = json::tryParse(r.body);
    Run* run = runOf(r);
    std::optional<Json> runs;
    if (run && body && body->is_object() && body->contains("checklistItems") && (*body)["checklistItems"].is_array())
      runs = run->setChecklist(json::toStd(r.params.value(QStringLiteral("m"))), (*body)["checklistItems"]);
    // A milestone of the run is answered as the run holds it (the canvas puts the answer
    // in place of its own); the project's own milestones are the projects module's.
    if (runs) return autopilotOk(*runs);
    if (projectMilestoneUpdate()) return projectMilestoneUpdate()(r);
    if (!run) return autopilotNotFound();
    if (!body || !body->is_object() || !(*body)["checklistItems"].is_array())
      return FakeResponse::json(400, Json{{"message", "checklistItems must be a list"}});
    return autopilotOk(Json{{"milestoneId", json::toStd(r.params.value(QStringLiteral("m")))}});
  });
}

const bool autopilotRegistered = registerModule("autopilot", installAutopilotModule);

}  // namespace
}  // namespace hv::dev
