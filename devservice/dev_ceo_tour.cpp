#include "dev_ceo_tour.h"

#include <map>

namespace hv::dev::ceo_tour {
namespace {

/// Status reads a working stage takes before it moves on: about 15 s at the workspace's
/// 5-second poll, 30 s at the panel's 10-second one.
constexpr int kTourReadsPerStage = 3;

std::string tourLogId() {
  static int next = 0;
  return "log-tour-" + std::to_string(++next);
}

Json tourLog(const std::string& type, const std::string& content, std::int64_t at, Json metadata = Json::object()) {
  Json log{{"logId", tourLogId()}, {"type", type}, {"content", content}, {"createdAt", at}};
  if (!metadata.empty()) log["metadata"] = std::move(metadata);
  return log;
}

const Json kTourTopics = Json::array({"architecture", "scope", "dependencies", "sequencing", "definition-of-done"});

Json tourTopicsUpTo(int count) {
  Json topics = Json::array();
  for (int i = 0; i < count && i < static_cast<int>(kTourTopics.size()); ++i) topics.push_back(kTourTopics[i]);
  return topics;
}

/// What a working stage does on its own once its reads are up.
const std::map<std::string, std::string>& tourNextOnItsOwn() {
  static const std::map<std::string, std::string> next{
      {"running-1", "awaiting-1"},          {"executing-1", "running-2"},
      {"running-2", "awaiting-2"},          {"executing-2", "failed"},
      {"running-3", "failed-no-reason"},    {"running-4", "blocked-setup"},
      {"running-5", "blocked-setup-empty"}, {"running-6", "blocked-input"},
  };
  return next;
}

/// Where a retry leads from a stopped stage.
const std::map<std::string, std::string>& tourAfterRetry() {
  static const std::map<std::string, std::string> next{
      {"failed", "running-3"},        {"failed-no-reason", "running-4"},
      {"blocked-setup", "running-5"}, {"blocked-setup-empty", "running-6"},
      {"blocked-input", "completed"},
  };
  return next;
}

int tourIteration(const std::string& stage) {
  const auto dash = stage.rfind('-');
  if (dash == std::string::npos) return 0;
  try {
    return std::stoi(stage.substr(dash + 1));
  } catch (...) {
    return 0;
  }
}

/// The loop's status at `stage`; the rejection notes carry over.
Json tourStatus(const std::string& stage, const Json& before, std::int64_t now) {
  Json ceo{{"status", "idle"}};
  const int it = tourIteration(stage);
  const auto keepNotes = [&] {
    if (before.contains("lastRejectionNotes")) ceo["lastRejectionNotes"] = before["lastRejectionNotes"];
  };
  if (stage == "running-1" || stage == "awaiting-1" || stage == "executing-1") {
    ceo = Json{{"status", stage == "running-1"    ? "running"
                          : stage == "awaiting-1" ? "awaiting_approval"
                                                  : "executing"},
               {"iterationNumber", 1},
               {"currentTopic", "architecture"},
               {"topicsCovered", stage == "running-1" ? Json::array() : tourTopicsUpTo(1)},
               {"progressPercent", 0}};
    if (stage == "awaiting-1") {
      ceo["iterationSummary"] =
          "The board proposes a modular monolith: one Go service, a Postgres database and a React front end. "
          "Three plans are ready: data model, catalogue API and product pages.";
      ceo["parkingLotCount"] = 2;
    }
    keepNotes();
  } else if (stage == "running-2" || stage == "awaiting-2" || stage == "executing-2") {
    ceo = Json{{"status", stage == "running-2"    ? "running"
                          : stage == "awaiting-2" ? "awaiting_approval"
                                                  : "executing"},
               {"iterationNumber", 2},
               {"currentTopic", "scope"},
               {"topicsCovered", tourTopicsUpTo(stage == "running-2" ? 1 : 2)},
               {"progressPercent", stage == "executing-2" ? 35 : 20},
               {"spineFrozen", true},
               {"architectureDone", before.value("architectureDone", false) && stage != "running-2"},
               {"currentMilestoneId", "ms-tour-1"},
               {"completedMilestoneIds", Json::array()}};
    if (stage == "awaiting-2") {
      ceo["iterationSummary"] = "Scope settled: checkout, catalogue and accounts are in; a marketplace is out.";
      ceo["parkingLotCount"] = 0;
    }
    keepNotes();
  } else if (stage.rfind("running-", 0) == 0) {
    ceo = Json{{"status", "running"},
               {"iterationNumber", it},
               {"currentTopic", kTourTopics[std::min<std::size_t>(it - 1, kTourTopics.size() - 1)]},
               {"topicsCovered", tourTopicsUpTo(it - 1)},
               {"progressPercent", 35 + 10 * (it - 2)},
               {"spineFrozen", true},
               {"architectureDone", true},
               {"currentMilestoneId", "ms-tour-" + std::to_string(it - 1)},
               {"completedMilestoneIds", Json::array({"ms-tour-1"})}};
  } else if (stage == "failed") {
    ceo =
        Json{{"status", "failed"},
             {"iterationNumber", 2},
             {"failureReason", "The build failed three times in a row: `npm test` exits with 1 in checkout.spec.ts."}};
  } else if (stage == "failed-no-reason") {
    ceo = Json{{"status", "failed"}, {"iterationNumber", 3}, {"failureReason", "   "}};
  } else if (stage == "blocked-setup") {
    ceo = Json{
        {"status", "blocked"},
        {"iterationNumber", 4},
        {"blockKind", "env_setup"},
        {"blockReason", "Node.js 20 and pnpm are missing on this host; the front end cannot build."},
        {"pendingEnvSetup", Json{{"installables", Json::array({"Node.js 20 (nodejs)", "pnpm 9"})}, {"etaMinutes", 5}}}};
  } else if (stage == "blocked-setup-empty") {
    ceo = Json{{"status", "blocked"},
               {"iterationNumber", 5},
               {"blockKind", "env_setup"},
               {"blockReason", "A toolchain the tests need is missing; the service could not tell which."},
               {"pendingEnvSetup", Json{{"installables", Json::array()}}}};
  } else if (stage == "blocked-input") {
    ceo = Json{{"status", "blocked"},
               {"iterationNumber", 6},
               {"blockKind", "needs_input"},
               {"blockReason", "Choose a payment provider in the Vision tab, then retry."}};
  } else if (stage == "completed") {
    ceo = Json{{"status", "completed"},
               {"iterationNumber", 6},
               {"completedAt", now},
               {"iterationSummary", "All five milestones shipped; the shop takes orders."},
               {"topicsCovered", kTourTopics},
               {"progressPercent", 100},
               {"spineFrozen", true},
               {"architectureDone", true},
               {"completedMilestoneIds", Json::array({"ms-tour-1", "ms-tour-2", "ms-tour-3"})}};
  }
  return ceo;
}

std::string tourEntryLine(const std::string& stage) {
  if (stage.rfind("running-", 0) == 0) return "Iteration " + std::to_string(tourIteration(stage)) + " started.";
  if (stage.rfind("awaiting-", 0) == 0)
    return "Iteration " + std::to_string(tourIteration(stage)) + " awaits approval.";
  if (stage.rfind("executing-", 0) == 0) return "Executing the approved plans.";
  if (stage == "completed") return "All milestones complete.";
  return {};
}

std::string tourEntryType(const std::string& stage) {
  if (stage.rfind("running-", 0) == 0) return "AUTOPILOT_STARTED";
  if (stage.rfind("awaiting-", 0) == 0) return "CEO_AWAITING_APPROVAL";
  if (stage.rfind("executing-", 0) == 0) return "CEO_APPROVED";
  if (stage == "completed") return "AUTOPILOT_COMPLETED";
  return {};
}

}  // namespace

const std::vector<std::string>& stageNames() {
  static const std::vector<std::string> names{"idle",      "running-1",           "awaiting-1",  "executing-1",
                                              "running-2", "awaiting-2",          "executing-2", "failed",
                                              "running-3", "failed-no-reason",    "running-4",   "blocked-setup",
                                              "running-5", "blocked-setup-empty", "running-6",   "blocked-input",
                                              "completed"};
  return names;
}

bool setStage(Tour& tour, const std::string& stage, Json& ceo, std::vector<Json>& logs, std::int64_t now) {
  const auto& names = stageNames();
  if (std::find(names.begin(), names.end(), stage) == names.end()) return false;
  tour.stage = stage;
  tour.reads = 0;
  ceo = tourStatus(stage, ceo, now);
  if (const std::string line = tourEntryLine(stage); !line.empty())
    logs.insert(logs.begin(), tourLog(tourEntryType(stage), line, now));
  return true;
}

void onStatusRead(Tour& tour, Json& ceo, std::vector<Json>& logs, std::int64_t now) {
  const auto next = tourNextOnItsOwn().find(tour.stage);
  if (next == tourNextOnItsOwn().end()) return;
  ++tour.reads;
  const int it = tourIteration(tour.stage);
  if (tour.stage.rfind("running-", 0) == 0) {
    // The board's group chat, one round a read.
    const std::string topic = ceo.value("currentTopic", std::string("the plan"));
    logs.insert(logs.begin(), tourLog(tour.reads % 2 ? "CEO_REVIEW" : "UNATTENDED_DECISION",
                                      "Round " + std::to_string(tour.reads) + " on " + topic +
                                          (tour.reads % 2 ? ": the CEO reviews the proposed plans."
                                                          : ": a small choice was made without you (recorded)."),
                                      now));
  } else {
    logs.insert(logs.begin(),
                tourLog("TASK_COMPLETED",
                        "Task " + std::to_string(tour.reads) + " of iteration " + std::to_string(it) + " done.", now,
                        Json{{"ceoIteration", it}}));
  }
  if (tour.reads >= kTourReadsPerStage) setStage(tour, next->second, ceo, logs, now);
}

Answer command(Tour& tour, const std::string& verb, const Json& body, Json& ceo, std::vector<Json>& logs,
               std::int64_t now) {
  const std::string& stage = tour.stage;
  const auto conflict = [](const std::string& message) { return Answer{409, Json{{"message", message}}}; };
  if (verb == "start") {
    if (stage != "idle" && stage != "completed") return conflict("The autopilot is already under way");
    if (!tour.refusedOnce) {
      // The first start shows the "Project Not Ready" dialog; the next one goes.
      tour.refusedOnce = true;
      return Answer{422, Json{{"message", "Project is not ready"},
                              {"issues", Json::array({"Describe the product vision", "Freeze at least one milestone",
                                                      "Start again: the tour lets the second start through"})}}};
    }
    setStage(tour, "running-1", ceo, logs, now);
  } else if (verb == "approve") {
    if (stage.rfind("awaiting-", 0) != 0) return conflict("No iteration awaits approval");
    setStage(tour, "executing-" + std::to_string(tourIteration(stage)), ceo, logs, now);
  } else if (verb == "reject") {
    if (stage.rfind("awaiting-", 0) != 0) return conflict("No iteration awaits approval");
    const std::string notes =
        body.contains("notes") && body["notes"].is_string() ? body["notes"].get<std::string>() : "";
    ceo["lastRejectionNotes"] = notes;
    logs.insert(logs.begin(),
                tourLog("CEO_REJECTED", notes.empty() ? "Iteration rejected." : "Iteration rejected: " + notes, now));
    setStage(tour, "running-" + std::to_string(tourIteration(stage)), ceo, logs, now);
  } else if (verb == "architecture/approve") {
    if (!ceo.value("spineFrozen", false)) return conflict("The spine is not frozen yet");
    ceo["architectureDone"] = true;
    logs.insert(logs.begin(), tourLog("CEO_APPROVED", "Architecture approved.", now));
  } else if (verb == "setup-env/approve") {
    if (stage != "blocked-setup") return conflict("There is no install to approve");
    logs.insert(logs.begin(), tourLog("CEO_APPROVED", "Installing Node.js 20 and pnpm 9 through Desktop Access.", now));
    setStage(tour, "running-5", ceo, logs, now);
  } else if (verb == "retry") {
    const auto next = tourAfterRetry().find(stage);
    if (next != tourAfterRetry().end()) {
      setStage(tour, next->second, ceo, logs, now);
    } else if (stage.rfind("running-", 0) == 0 || stage.rfind("executing-", 0) == 0) {
      setStage(tour, stage, ceo, logs, now);  // a forced retry starts the stage over
    } else {
      return conflict("Nothing to retry");
    }
  } else {
    return Answer{404, Json{{"message", "Unknown command"}}};
  }
  return Answer{200, Json{{"status", ceo.value("status", std::string("idle"))}}};
}

}  // namespace hv::dev::ceo_tour
