// Task plans from memory: one plan in every state, each with tasks, requirements,
// coverage and planned changes, answering every action of the task-plan monitor.
//
// "Web shop" (demo-webshop) has a plan awaiting approval ("tp-receipts"); "Trip
// planner" (demo-trip-planner) has a running one that finishes after a few reads
// ("tp-trip-bookings"), and its plans link a done, a failed and a still-planning one.
// Proceed starts the plan running; it completes after three reads. Cancel fails it.
// HV_DEV_TASK_PLAN_FAIL (or POST /dev/task-plan-faults {"fail": [...]}) makes the named
// calls fail with 503: "load", "tasks", "approve", "reject", "approve-all", "proceed",
// "cancel"; "proceed-unrecorded" answers Proceed with 200 and leaves the plan waiting.
// POST /dev/task-plans/reset puts every plan back.

#include "dev_service.h"

#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

struct DevTaskPlan {
  std::string projectId;
  Json plan;
  std::vector<Json> tasks;
  /// Reads left before a running plan finishes; 0: it does not move by itself.
  int readsLeft = 0;
};

struct TaskPlanStore {
  std::map<std::string, DevTaskPlan> plans;
  /// The plan each project lists as its latest.
  std::map<std::string, std::string> latest;
};

TaskPlanStore& taskPlanStore() {
  static TaskPlanStore store;
  return store;
}

QStringList& failingTaskPlanCalls() {
  static QStringList calls = qEnvironmentVariable("HV_DEV_TASK_PLAN_FAIL").split(QLatin1Char(','), Qt::SkipEmptyParts);
  return calls;
}

std::optional<FakeResponse> failedTaskPlanCall(const char* call) {
  if (!failingTaskPlanCalls().contains(QLatin1String(call))) return std::nullopt;
  return FakeResponse::json(503, Json{{"message", std::string("The task service is unavailable (") + call + ")"}});
}

Json taskPlanJson(const char* id, const char* request, const char* status) {
  return Json{{"taskPlanId", id},
              {"request", request},
              {"status", status},
              {"requirements", Json::array()},
              {"planWarnings", Json::array()}};
}

Json devTask(const char* id, const char* title, const char* status, const char* priority = nullptr) {
  Json t = {{"taskId", id}, {"title", title}, {"status", status}};
  if (priority) t["priority"] = priority;
  return t;
}

std::string twentyLines() {
  std::string out;
  for (int i = 1; i <= 20; ++i)
    out += "  line " + std::to_string(i) + ": total += item.price * item.quantity;" + (i < 20 ? "\n" : "");
  return out;
}

void seedTaskPlans() {
  TaskPlanStore& store = taskPlanStore();
  store.plans.clear();
  store.latest.clear();

  // Web shop: awaiting approval, with every kind of task card.
  DevTaskPlan receipts{.projectId = "demo-webshop",
                       .plan = taskPlanJson("tp-receipts", "Add a receipt page after checkout", "AWAITING_APPROVAL")};
  receipts.plan["requirements"] =
      Json::array({Json{{"id", "R1"}, {"text", "Show the order summary with taxes"}, {"type", "feature"}},
                   Json{{"id", "R2"}, {"text", "Totals are rounded twice on the way"}, {"type", "fix"}},
                   Json{{"id", "R3"}, {"text", "Move price formatting into one helper"}, {"type", "refactor"}},
                   Json{{"id", "R4"}, {"text", "Explain where receipts are stored"}, {"type", "explain"}},
                   Json{{"id", "R5"}, {"text", "Email a copy of the receipt"}}});
  receipts.plan["planWarnings"] = Json::array({"R5 is only covered by a task you rejected."});
  Json tmpl = devTask("task-1", "Receipt page template", "PENDING", "HIGH");
  tmpl["description"] =
      "A page at /receipt/{order} that lists the items, taxes and the total, printable on one A4 sheet.";
  tmpl["requirementIds"] = Json::array({"R1"});
  tmpl["tools"] = Json::array({"write_file", "run_tests"});
  tmpl["specMarkdown"] =
      "## Goal\nRender the receipt of one order.\n\n### Steps\n- Read the order by its id\n- Show each item "
      "with `qty × price`\n- Print the total\n\n```ts\nexport function receiptTotal(order: Order): number {\n  "
      "return order.items.reduce((s, i) => s + i.price * i.qty, 0);\n}\n```\n";
  tmpl["changes"] = Json::array({Json{{"file", "src/pages/receipt.astro"}, {"kind", "new"}, {"resolved", false}}});
  Json rounding = devTask("task-2", "Round totals once", "PENDING", "MEDIUM");
  rounding["description"] = "Totals are rounded per line and again at the end; round once, at the end.";
  rounding["requirementIds"] = Json::array({"R2", "R3"});
  rounding["changes"] =
      Json::array({Json{{"file", "src/lib/money.ts"},
                        {"symbol", "formatPrice"},
                        {"kind", "edit"},
                        {"intent", "Format without rounding"},
                        {"why", "Rounding belongs to the total"},
                        {"resolved", true},
                        {"resolveNote", "never shown once resolved"}},
                   Json{{"file", "src/lib/cart.ts"},
                        {"symbol", "cartTotal"},
                        {"kind", "edit"},
                        {"intent", "Round the sum once"},
                        {"resolved", false},
                        {"resolveNote", "cartTotal is also used by the invoice export"},
                        {"beforeSlice", twentyLines()}},
                   Json{{"file", "src/lib/legacy_round.ts"}, {"kind", "delete"}, {"why", "No caller is left"}}});
  Json link = devTask("task-3", "Link to the receipt from the order confirmation", "PENDING", "LOW");
  link["requirementIds"] = Json::array({"R1"});
  link["approved"] = true;
  link["tools"] = Json::array({"write_file"});
  Json mail = devTask("task-4", "Email the receipt", "SUPERSEDED", "medium");
  mail["requirementIds"] = Json::array({"R5"});
  mail["approved"] = true;
  mail["description"] = "Send the receipt to the buyer's address once the payment clears.";
  receipts.tasks = {tmpl, rounding, link, mail};
  store.latest["demo-webshop"] = "tp-receipts";
  store.plans["tp-receipts"] = receipts;

  // Trip planner: a running plan that finishes by itself, and the plans its plan cards link.
  DevTaskPlan bookings{.projectId = "demo-trip-planner",
                       .plan = taskPlanJson("tp-trip-bookings", "Booking inbox", "RUNNING"),
                       .readsLeft = 4};
  Json parse = devTask("trip-task-1", "Parse forwarded mail", "DONE", "HIGH");
  parse["result"] = "Parsed 14 sample confirmations (flights, hotels, trains); 2 unknown formats are logged.";
  parse["approved"] = true;
  Json show = devTask("trip-task-2", "Show bookings on the trip", "RUNNING", "MEDIUM");
  show["approved"] = true;
  bookings.tasks = {parse, show};
  store.latest["demo-trip-planner"] = "tp-trip-bookings";
  store.plans["tp-trip-bookings"] = bookings;

  DevTaskPlan login{.projectId = "demo-trip-planner",
                    .plan = taskPlanJson("tp-trip-login", "Sign-in with email links", "DONE")};
  login.plan["requirements"] = Json::array({Json{{"id", "L1"}, {"text", "Sign in without a password"}}});
  Json send = devTask("login-1", "Send the sign-in link", "DONE", "HIGH");
  send["result"] = "Links expire after 15 minutes and work once.";
  send["requirementIds"] = Json::array({"L1"});
  Json verify = devTask("login-2", "Verify the link", "DONE");
  login.tasks = {send, verify};
  store.plans["tp-trip-login"] = login;

  DevTaskPlan photos{.projectId = "demo-trip-planner",
                     .plan = taskPlanJson("tp-trip-photos", "Photo album per day", "FAILED")};
  photos.plan["failureReason"] = "The thumbnail step failed twice";
  Json thumbs = devTask("photo-1", "Build thumbnails", "FAILED", "HIGH");
  thumbs["failureReason"] = "HEIC images are not supported by the image library";
  Json album = devTask("photo-2", "Album view", "PENDING");
  photos.tasks = {thumbs, album};
  store.plans["tp-trip-photos"] = photos;

  // Still planning: no tasks yet.
  store.plans["tp-trip-sync"] = DevTaskPlan{.projectId = "demo-trip-planner",
                                            .plan = taskPlanJson("tp-trip-sync", "Offline sync of trips", "PLANNING")};
}

/// A running plan moves on with each read: its running tasks finish, and after the last
/// read the plan is done.
void advanceTaskPlan(DevTaskPlan& p) {
  if (p.plan.value("status", std::string()) != "RUNNING" || p.readsLeft <= 0) return;
  if (--p.readsLeft > 0) return;
  for (Json& t : p.tasks) {
    const std::string status = t.value("status", std::string());
    if (status == "RUNNING" || (status == "PENDING" && t.value("approved", false))) {
      t["status"] = "DONE";
      t["result"] = "Done by the development service.";
    }
  }
  p.plan["status"] = "DONE";
}

void installTaskPlans(DevContext& ctx) {
  seedTaskPlans();
  taskPlanLatest() = [](const std::string& projectId) -> std::optional<Json> {
    const TaskPlanStore& store = taskPlanStore();
    const auto id = store.latest.find(projectId);
    if (id == store.latest.end()) return std::nullopt;
    const auto plan = store.plans.find(id->second);
    return plan == store.plans.end() ? std::nullopt : std::optional<Json>(plan->second.plan);
  };
  test::FakeHttpServer& server = ctx.server;
  server.route("POST", "/dev/task-plan-faults", [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    QStringList calls;
    if (body && body->is_object() && (*body)["fail"].is_array())
      for (const Json& c : (*body)["fail"])
        if (c.is_string()) calls << QString::fromStdString(c.get<std::string>());
    failingTaskPlanCalls() = calls;
    return FakeResponse::json(200, Json{{"fail", calls.join(QLatin1Char(',')).toStdString()}});
  });
  server.route("POST", "/dev/task-plans/reset", [](const FakeRequest&) {
    seedTaskPlans();
    return FakeResponse::json(200, Json{{"plans", taskPlanStore().plans.size()}});
  });
  const auto withPlan = [](const FakeRequest& r, const std::function<FakeResponse(DevTaskPlan&)>& then) {
    if (!authorised(r)) return unauthorised();
    auto it = taskPlanStore().plans.find(r.params.value("plan").toStdString());
    if (it == taskPlanStore().plans.end()) return FakeResponse::json(404, Json{{"message", "Task plan not found"}});
    return then(it->second);
  };
  server.route("GET", "/api/v1/task/plan/{plan}", [withPlan](const FakeRequest& r) {
    return withPlan(r, [](DevTaskPlan& p) {
      if (auto failed = failedTaskPlanCall("load")) return *failed;
      advanceTaskPlan(p);
      return FakeResponse::json(200, p.plan);
    });
  });
  server.route("GET", "/api/v1/task/plan/{plan}/tasks", [withPlan](const FakeRequest& r) {
    return withPlan(r, [](DevTaskPlan& p) {
      if (auto failed = failedTaskPlanCall("tasks")) return *failed;
      return FakeResponse::json(200, Json(p.tasks));
    });
  });
  server.route("POST", "/api/v1/task/plan/{plan}/approve-all", [withPlan](const FakeRequest& r) {
    return withPlan(r, [](DevTaskPlan& p) {
      if (auto failed = failedTaskPlanCall("approve-all")) return *failed;
      for (Json& t : p.tasks)
        if (t.value("status", std::string()) != "SUPERSEDED") t["approved"] = true;
      return FakeResponse::empty(200);
    });
  });
  server.route("POST", "/api/v1/task/plan/{plan}/proceed", [withPlan](const FakeRequest& r) {
    return withPlan(r, [&r](DevTaskPlan& p) {
      if (auto failed = failedTaskPlanCall("proceed")) return *failed;
      if (r.queryValue(QStringLiteral("clientExecute")) != QLatin1String("true"))
        return FakeResponse::json(400, Json{{"message", "clientExecute=true expected"}});
      if (failingTaskPlanCalls().contains(QStringLiteral("proceed-unrecorded"))) return FakeResponse::empty(200);
      p.plan["status"] = "RUNNING";
      p.readsLeft = 3;
      for (Json& t : p.tasks)
        if (t.value("approved", false) && t.value("status", std::string()) == "PENDING") t["status"] = "RUNNING";
      return FakeResponse::empty(200);
    });
  });
  server.route("POST", "/api/v1/task/plan/{plan}/cancel", [withPlan](const FakeRequest& r) {
    return withPlan(r, [](DevTaskPlan& p) {
      if (auto failed = failedTaskPlanCall("cancel")) return *failed;
      p.plan["status"] = "FAILED";
      p.plan["failureReason"] = "Cancelled by the user";
      p.readsLeft = 0;
      return FakeResponse::empty(200);
    });
  });
  for (const char* verb : {"approve", "reject"}) {
    server.route("POST", QStringLiteral("/api/v1/task/plan/{plan}/tasks/{task}/") + QLatin1String(verb),
                 [withPlan, approve = std::string(verb) == "approve"](const FakeRequest& r) {
                   return withPlan(r, [&](DevTaskPlan& p) {
                     if (auto failed = failedTaskPlanCall(approve ? "approve" : "reject")) return *failed;
                     const std::string id = r.params.value("task").toStdString();
                     for (Json& t : p.tasks) {
                       if (t.value("taskId", std::string()) != id) continue;
                       // The service marks a rejected task superseded; approving brings it back.
                       t["approved"] = approve;
                       if (!approve)
                         t["status"] = "SUPERSEDED";
                       else if (t.value("status", std::string()) == "SUPERSEDED")
                         t["status"] = "PENDING";
                       return FakeResponse::empty(200);
                     }
                     return FakeResponse::json(404, Json{{"message", "Task not found"}});
                   });
                 });
  }
}

const bool taskPlansRegistered = registerModule("task-plans", installTaskPlans);

}  // namespace
}  // namespace hv::dev
