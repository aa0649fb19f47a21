#include "models/project_context_doc.h"

#include "models/wire_values.h"

namespace hv {

namespace {

/// An optional text of a record and the key it travels under.
template <typename Record>
struct OptionalText {
  const char* key;
  std::optional<QString> Record::*member;
};

// Each record reads and writes its optional texts through one table, so a key is
// read and written under the same name, and written in the table's order.
template <typename Record, std::size_t N>
void readTexts(const Json& object, Record& record, const OptionalText<Record> (&fields)[N]) {
  for (const auto& field : fields) record.*field.member = json::optText(object, field.key);
}

template <typename Record, std::size_t N>
void writeTexts(Json& out, const Record& record, const OptionalText<Record> (&fields)[N]) {
  for (const auto& field : fields) wire::putOptional(out, field.key, record.*field.member);
}

constexpr OptionalText<PlanSummary> kPlanTexts[] = {{"title", &PlanSummary::title}, {"status", &PlanSummary::status}};
constexpr OptionalText<TaskSummary> kTaskTexts[] = {
    {"taskId", &TaskSummary::taskId}, {"text", &TaskSummary::text}, {"priority", &TaskSummary::priority}};
constexpr OptionalText<DecisionSummary> kDecisionTexts[] = {{"date", &DecisionSummary::date},
                                                            {"decision", &DecisionSummary::decision}};
constexpr OptionalText<LogEntry> kLogTexts[] = {
    {"logId", &LogEntry::logId}, {"content", &LogEntry::content}, {"type", &LogEntry::type}};
constexpr OptionalText<MilestoneSummary> kMilestoneTexts[] = {{"title", &MilestoneSummary::title},
                                                              {"status", &MilestoneSummary::status},
                                                              {"priority", &MilestoneSummary::priority}};
// The document's texts stand in two places among its keys.
constexpr OptionalText<ProjectContextDoc> kDocHeadTexts[] = {{"name", &ProjectContextDoc::name},
                                                             {"status", &ProjectContextDoc::status},
                                                             {"description", &ProjectContextDoc::description}};
constexpr OptionalText<ProjectContextDoc> kDocTailTexts[] = {
    {"sandboxWorkspacePath", &ProjectContextDoc::sandboxWorkspacePath},
    {"contextText", &ProjectContextDoc::contextText},
    {"visionSummary", &ProjectContextDoc::visionSummary},
    {"milestoneProgress", &ProjectContextDoc::milestoneProgress}};

}  // namespace

PlanSummary PlanSummary::fromJson(const Json& object) {
  json::requireObject(object, "plan summary");
  PlanSummary plan;
  plan.planId = json::text(object, "planId");
  readTexts(object, plan, kPlanTexts);
  plan.objectives = wire::anyTextList(object, "objectives");
  (void)wire::optEpochMillis(object, "createdAt");
  return plan;
}

Json PlanSummary::toJson() const {
  Json out = Json::object();
  out["planId"] = json::toStd(planId);
  writeTexts(out, *this, kPlanTexts);
  out["objectives"] = wire::textArray(objectives);
  return out;
}

TaskSummary TaskSummary::fromJson(const Json& object) {
  json::requireObject(object, "task summary");
  TaskSummary task;
  readTexts(object, task, kTaskTexts);
  return task;
}

Json TaskSummary::toJson() const {
  Json out = Json::object();
  writeTexts(out, *this, kTaskTexts);
  return out;
}

DecisionSummary DecisionSummary::fromJson(const Json& object) {
  json::requireObject(object, "decision summary");
  DecisionSummary decision;
  readTexts(object, decision, kDecisionTexts);
  return decision;
}

Json DecisionSummary::toJson() const {
  Json out = Json::object();
  writeTexts(out, *this, kDecisionTexts);
  return out;
}

LogEntry LogEntry::fromJson(const Json& object) {
  json::requireObject(object, "log entry");
  LogEntry log;
  readTexts(object, log, kLogTexts);
  log.createdAt = wire::optEpochMillis(object, "createdAt");
  return log;
}

Json LogEntry::toJson() const {
  Json out = Json::object();
  writeTexts(out, *this, kLogTexts);
  return out;
}

MilestoneSummary MilestoneSummary::fromJson(const Json& object) {
  json::requireObject(object, "milestone summary");
  MilestoneSummary m;
  m.milestoneId = json::text(object, "milestoneId");
  readTexts(object, m, kMilestoneTexts);
  m.checklistDone = json::integer(object, "checklistDone");
  m.checklistTotal = json::integer(object, "checklistTotal");
  return m;
}

Json MilestoneSummary::toJson() const {
  Json out = Json::object();
  out["milestoneId"] = json::toStd(milestoneId);
  writeTexts(out, *this, kMilestoneTexts);
  out["checklistDone"] = checklistDone;
  out["checklistTotal"] = checklistTotal;
  return out;
}

ProjectContextDoc ProjectContextDoc::fromJson(const Json& object) {
  json::requireObject(object, "project context");
  ProjectContextDoc doc;
  doc.projectId = json::text(object, "projectId");
  readTexts(object, doc, kDocHeadTexts);
  doc.goals = wire::anyTextList(object, "goals");
  doc.activePlans = wire::records<PlanSummary>(object, "activePlans");
  doc.openTasks = wire::records<TaskSummary>(object, "openTasks");
  doc.recentDecisions = wire::records<DecisionSummary>(object, "recentDecisions");
  doc.recentLogs = wire::records<LogEntry>(object, "recentLogs");
  doc.recentNoteTitles = wire::anyTextList(object, "recentNoteTitles");
  readTexts(object, doc, kDocTailTexts);
  doc.milestones = wire::records<MilestoneSummary>(object, "milestones");
  doc.scopeInSummary = wire::anyTextList(object, "scopeInSummary");
  doc.scopeOutSummary = wire::anyTextList(object, "scopeOutSummary");
  (void)wire::optEpochMillis(object, "builtAt");
  return doc;
}

Json ProjectContextDoc::toJson() const {
  Json out = Json::object();
  out["projectId"] = json::toStd(projectId);
  writeTexts(out, *this, kDocHeadTexts);
  out["goals"] = wire::textArray(goals);
  out["activePlans"] = wire::recordArray(activePlans);
  out["openTasks"] = wire::recordArray(openTasks);
  out["recentDecisions"] = wire::recordArray(recentDecisions);
  out["recentLogs"] = wire::recordArray(recentLogs);
  out["recentNoteTitles"] = wire::textArray(recentNoteTitles);
  writeTexts(out, *this, kDocTailTexts);
  out["milestones"] = wire::recordArray(milestones);
  out["scopeInSummary"] = wire::textArray(scopeInSummary);
  out["scopeOutSummary"] = wire::textArray(scopeOutSummary);
  return out;
}

}  // namespace hv
