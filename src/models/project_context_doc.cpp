#include "models/project_context_doc.h"

#include "models/wire_values.h"

namespace hv {

namespace {

template <typename Record>
QList<Record> readRecords(const Json& object, std::string_view key) {
  QList<Record> out;
  if (const Json* list = json::optArray(object, key)) {
    out.reserve(static_cast<qsizetype>(list->size()));
    for (const auto& element : *list) out.push_back(Record::fromJson(element));
  }
  return out;
}

template <typename Record>
Json writeRecords(const QList<Record>& records) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(r.toJson());
  return out;
}

}  // namespace

PlanSummary PlanSummary::fromJson(const Json& object) {
  json::requireObject(object, "plan summary");
  PlanSummary plan;
  plan.planId = json::text(object, "planId");
  plan.title = json::optText(object, "title");
  plan.status = json::optText(object, "status");
  plan.objectives = wire::anyTextList(object, "objectives");
  (void)wire::optEpochMillis(object, "createdAt");
  return plan;
}

Json PlanSummary::toJson() const {
  Json out = Json::object();
  out["planId"] = json::toStd(planId);
  wire::putOptional(out, "title", title);
  wire::putOptional(out, "status", status);
  out["objectives"] = wire::textArray(objectives);
  return out;
}

TaskSummary TaskSummary::fromJson(const Json& object) {
  json::requireObject(object, "task summary");
  return TaskSummary{json::optText(object, "taskId"), json::optText(object, "text"), json::optText(object, "priority")};
}

Json TaskSummary::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "taskId", taskId);
  wire::putOptional(out, "text", text);
  wire::putOptional(out, "priority", priority);
  return out;
}

DecisionSummary DecisionSummary::fromJson(const Json& object) {
  json::requireObject(object, "decision summary");
  return DecisionSummary{json::optText(object, "date"), json::optText(object, "decision")};
}

Json DecisionSummary::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "date", date);
  wire::putOptional(out, "decision", decision);
  return out;
}

LogEntry LogEntry::fromJson(const Json& object) {
  json::requireObject(object, "log entry");
  LogEntry log;
  log.logId = json::optText(object, "logId");
  log.content = json::optText(object, "content");
  log.type = json::optText(object, "type");
  log.createdAt = wire::optEpochMillis(object, "createdAt");
  return log;
}

Json LogEntry::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "logId", logId);
  wire::putOptional(out, "content", content);
  wire::putOptional(out, "type", type);
  return out;
}

MilestoneSummary MilestoneSummary::fromJson(const Json& object) {
  json::requireObject(object, "milestone summary");
  MilestoneSummary m;
  m.milestoneId = json::text(object, "milestoneId");
  m.title = json::optText(object, "title");
  m.status = json::optText(object, "status");
  m.priority = json::optText(object, "priority");
  m.checklistDone = json::integer(object, "checklistDone");
  m.checklistTotal = json::integer(object, "checklistTotal");
  return m;
}

Json MilestoneSummary::toJson() const {
  Json out = Json::object();
  out["milestoneId"] = json::toStd(milestoneId);
  wire::putOptional(out, "title", title);
  wire::putOptional(out, "status", status);
  wire::putOptional(out, "priority", priority);
  out["checklistDone"] = checklistDone;
  out["checklistTotal"] = checklistTotal;
  return out;
}

ProjectContextDoc ProjectContextDoc::fromJson(const Json& object) {
  json::requireObject(object, "project context");
  ProjectContextDoc doc;
  doc.projectId = json::text(object, "projectId");
  doc.name = json::optText(object, "name");
  doc.status = json::optText(object, "status");
  doc.description = json::optText(object, "description");
  doc.goals = wire::anyTextList(object, "goals");
  doc.activePlans = readRecords<PlanSummary>(object, "activePlans");
  doc.openTasks = readRecords<TaskSummary>(object, "openTasks");
  doc.recentDecisions = readRecords<DecisionSummary>(object, "recentDecisions");
  doc.recentLogs = readRecords<LogEntry>(object, "recentLogs");
  doc.recentNoteTitles = wire::anyTextList(object, "recentNoteTitles");
  doc.sandboxWorkspacePath = json::optText(object, "sandboxWorkspacePath");
  doc.contextText = json::optText(object, "contextText");
  doc.visionSummary = json::optText(object, "visionSummary");
  doc.milestoneProgress = json::optText(object, "milestoneProgress");
  doc.milestones = readRecords<MilestoneSummary>(object, "milestones");
  doc.scopeInSummary = wire::anyTextList(object, "scopeInSummary");
  doc.scopeOutSummary = wire::anyTextList(object, "scopeOutSummary");
  (void)wire::optEpochMillis(object, "builtAt");
  return doc;
}

Json ProjectContextDoc::toJson() const {
  Json out = Json::object();
  out["projectId"] = json::toStd(projectId);
  wire::putOptional(out, "name", name);
  wire::putOptional(out, "status", status);
  wire::putOptional(out, "description", description);
  out["goals"] = wire::textArray(goals);
  out["activePlans"] = writeRecords(activePlans);
  out["openTasks"] = writeRecords(openTasks);
  out["recentDecisions"] = writeRecords(recentDecisions);
  out["recentLogs"] = writeRecords(recentLogs);
  out["recentNoteTitles"] = wire::textArray(recentNoteTitles);
  wire::putOptional(out, "sandboxWorkspacePath", sandboxWorkspacePath);
  wire::putOptional(out, "contextText", contextText);
  wire::putOptional(out, "visionSummary", visionSummary);
  wire::putOptional(out, "milestoneProgress", milestoneProgress);
  out["milestones"] = writeRecords(milestones);
  out["scopeInSummary"] = wire::textArray(scopeInSummary);
  out["scopeOutSummary"] = wire::textArray(scopeOutSummary);
  return out;
}

}  // namespace hv
