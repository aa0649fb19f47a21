#include "models/project_models.h"

#include "models/wire_values.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <utility>

namespace hv {

namespace project_json {

namespace {

bool isWholeNumber(QString s) {
  if (s.startsWith(u'+') || s.startsWith(u'-')) s.remove(0, 1);
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (c.unicode() < '0' || c.unicode() > '9') return false;
  return true;
}

std::optional<QDateTime> isoInstant(const QString& s) {
  QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!dt.isValid()) {
    // More than three fraction digits (micro- or nanoseconds): keep the milliseconds.
    static const QRegularExpression longFraction(QStringLiteral("^(.*T\\d{2}:\\d{2}:\\d{2}\\.\\d{3})\\d+(.*)$"));
    const auto m = longFraction.match(s);
    if (m.hasMatch()) dt = QDateTime::fromString(m.captured(1) + m.captured(2), Qt::ISODateWithMs);
  }
  if (!dt.isValid()) {
    const QDate date = QDate::fromString(s, Qt::ISODate);
    if (date.isValid()) dt = date.startOfDay();
  }
  if (!dt.isValid()) return std::nullopt;
  return dt;
}

}  // namespace

std::optional<QDateTime> _ts(const Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    return QDateTime::fromMSecsSinceEpoch(value.get<std::int64_t>());
  }
  if (!value.is_string()) return std::nullopt;
  const QString s = json::toQ(value.get_ref<const std::string&>()).trimmed();
  if (isWholeNumber(s)) {
    bool ok = false;
    const qint64 ms = s.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms);
  }
  return isoInstant(s);
}

std::optional<QDateTime> _ts(const Json& obj, std::string_view key) {
  json::requireObject(obj, key);
  const auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  return _ts(*it);
}

QStringList _strList(const Json& obj, std::string_view key) {
  const Json* list = json::optArray(obj, key);
  QStringList out;
  if (!list) return out;
  out.reserve(static_cast<qsizetype>(list->size()));
  for (const auto& item : *list) out.push_back(wire::textOf(item));
  return out;
}

bool firstBool(const Json& obj, std::string_view key, std::string_view otherKey, bool fallback) {
  const auto first = json::optBool(obj, key);
  const auto second = json::optBool(obj, otherKey);
  return first.value_or(second.value_or(fallback));
}

void skipText(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) (void)json::optText(obj, key);
}
void skipTextList(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) (void)_strList(obj, key);
}
void skipObject(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) (void)json::optObject(obj, key);
}

}  // namespace project_json

using namespace project_json;

namespace {

QString lower(const QString& s) { return s.toLower(); }

}  // namespace

ProjectTask ProjectTask::fromJson(const Json& o) {
  json::requireObject(o, "task");
  ProjectTask t;
  t.id = json::text(o, "id");
  t.text = json::text(o, "text");
  t.priority = json::text(o, "priority", t.priority);
  return t;
}

Json ProjectTask::toJson() const {
  return Json{{"id", json::toStd(id)}, {"text", json::toStd(text)}, {"priority", json::toStd(priority)}};
}

ProjectDecision ProjectDecision::fromJson(const Json& o) {
  json::requireObject(o, "decision");
  return ProjectDecision{json::text(o, "date"), json::text(o, "decision")};
}

CodeRepo CodeRepo::fromJson(const Json& o) {
  json::requireObject(o, "repository");
  CodeRepo r;
  r.repoId = json::text(o, "repoId");
  r.name = json::text(o, "name");
  r.displayName = json::optText(o, "displayName");
  r.description = json::optText(o, "description");
  if (const Json* stack = json::optObject(o, "techStack")) r.techStack = *stack;
  r.isDefault = firstBool(o, "isDefault", "default", false);
  r.sandboxPath = json::optText(o, "sandboxPath");
  (void)_ts(o, "createdAt");
  return r;
}

Json CodeRepo::toJson() const {
  Json out = Json::object();
  if (!repoId.isEmpty()) out["repoId"] = json::toStd(repoId);
  out["name"] = json::toStd(name);
  wire::putOptional(out, "displayName", displayName);
  wire::putOptional(out, "description", description);
  if (!techStack.empty()) out["techStack"] = techStack;
  out["isDefault"] = isDefault;
  wire::putOptional(out, "sandboxPath", sandboxPath);
  return out;
}

Project Project::fromJson(const Json& o) {
  json::requireObject(o, "project");
  Project p;
  p.projectId = json::text(o, "projectId");
  p.userId = json::text(o, "userId");
  p.name = json::text(o, "name", p.name);
  p.description = json::optText(o, "description");
  p.goals = _strList(o, "goals");
  p.status = json::text(o, "status", p.status);
  p.openTasks = _list<ProjectTask>(o, "openTasks");
  p.keyDecisions = _list<ProjectDecision>(o, "keyDecisions");
  p.isDefault = firstBool(o, "isDefault", "default", false);
  p.codeRepos = _list<CodeRepo>(o, "codeRepos");
  p.sandboxWorkspacePath = json::optText(o, "sandboxWorkspacePath");
  p.hostProjectPath = json::optText(o, "hostProjectPath");
  p.createdAt = _ts(o, "createdAt");
  p.updatedAt = _ts(o, "updatedAt");
  skipObject(o, {"techStack", "projectState"});
  skipTextList(o, {"conventions", "linkedSessionIds", "artifactIds", "tags"});
  return p;
}

ProjectPlan ProjectPlan::fromJson(const Json& o) {
  json::requireObject(o, "plan");
  ProjectPlan p;
  p.projectPlanId = json::text(o, "projectPlanId");
  p.title = json::text(o, "title", p.title);
  p.description = json::optText(o, "description");
  p.objectives = _strList(o, "objectives");
  p.definitionOfDone = json::optText(o, "definitionOfDone");
  p.acceptanceCriteria = _strList(o, "acceptanceCriteria");
  p.dependsOn = _strList(o, "dependsOn");
  p.files = _strList(o, "files");
  p.status = json::text(o, "status", p.status);
  p.linkedTaskPlanId = json::optText(o, "linkedTaskPlanId");
  p.priority = json::optText(o, "priority");
  p.tags = _strList(o, "tags");
  p.milestoneId = json::optText(o, "milestoneId");
  p.createdAt = _ts(o, "createdAt");
  p.updatedAt = _ts(o, "updatedAt");
  skipText(o, {"projectId", "userId"});
  (void)json::optBool(o, "needsDecomposition");
  skipTextList(o, {"supersedes"});
  return p;
}

int ProjectPlan::priorityOrder() const {
  const QString p = priority.value_or(QString()).toUpper();
  if (p == QLatin1String("HIGH")) return 0;
  if (p == QLatin1String("MEDIUM")) return 1;
  if (p == QLatin1String("LOW")) return 2;
  return 3;
}

bool ProjectPlan::isDeadState() const {
  return status == QLatin1String("superseded") || status == QLatin1String("parked") ||
         status == QLatin1String("archived") || status == QLatin1String("ceo_rejected");
}

namespace {

constexpr std::array<std::pair<const char*, ProgressLogType>, 18> kLogTypes{{
    {"PLAN_CREATED", ProgressLogType::planCreated},
    {"TASK_STARTED", ProgressLogType::taskStarted},
    {"TASK_COMPLETED", ProgressLogType::taskCompleted},
    {"TASK_FAILED", ProgressLogType::taskFailed},
    {"DECISION_MADE", ProgressLogType::decisionMade},
    {"PLAN_COMPLETED", ProgressLogType::planCompleted},
    {"PLAN_FAILED", ProgressLogType::planFailed},
    {"MICRO_LOG", ProgressLogType::microLog},
    {"STRATEGY_TRIGGERED", ProgressLogType::strategyTriggered},
    {"STRATEGY_COMPLETED", ProgressLogType::strategyCompleted},
    {"STRATEGY_SKIPPED", ProgressLogType::strategySkipped},
    {"AUTOPILOT_STARTED", ProgressLogType::autopilotStarted},
    {"CEO_REVIEW", ProgressLogType::ceoReview},
    {"CEO_AWAITING_APPROVAL", ProgressLogType::ceoAwaitingApproval},
    {"CEO_APPROVED", ProgressLogType::ceoApproved},
    {"CEO_REJECTED", ProgressLogType::ceoRejected},
    {"AUTOPILOT_COMPLETED", ProgressLogType::autopilotCompleted},
    {"UNATTENDED_DECISION", ProgressLogType::unattendedDecision},
}};

constexpr std::array<const char*, 19> kLogTypeNames{
    "planCreated",        "taskStarted",         "taskCompleted",   "taskFailed",
    "decisionMade",       "planCompleted",       "planFailed",      "microLog",
    "strategyTriggered",  "strategyCompleted",   "strategySkipped", "autopilotStarted",
    "ceoReview",          "ceoAwaitingApproval", "ceoApproved",     "ceoRejected",
    "autopilotCompleted", "unattendedDecision",  "unknown"};

constexpr std::array<const char*, 7> kAutopilotNames{"idle",      "running", "awaitingApproval", "executing",
                                                     "completed", "failed",  "blocked"};

}  // namespace

ProgressLogType progressLogTypeFromWire(const QString& wire) {
  for (const auto& [text, type] : kLogTypes)
    if (wire == QLatin1String(text)) return type;
  return ProgressLogType::unknown;
}

QString toString(ProgressLogType type) {
  return QStringLiteral("ProgressLogType.") + QLatin1String(kLogTypeNames[static_cast<std::size_t>(type)]);
}

QString toString(AutopilotStatus status) {
  return QStringLiteral("AutopilotStatus.") + QLatin1String(kAutopilotNames[static_cast<std::size_t>(status)]);
}

ProgressLog ProgressLog::fromJson(const Json& o) {
  json::requireObject(o, "log entry");
  ProgressLog l;
  l.logId = json::text(o, "logId");
  l.planId = json::optText(o, "planId");
  l.sourceType = json::optText(o, "sourceType");
  l.tags = _strList(o, "tags");
  if (const auto type = json::optText(o, "type")) l.type = progressLogTypeFromWire(*type);
  l.content = json::text(o, "content");
  if (const Json* metadata = json::optObject(o, "metadata")) l.metadata = *metadata;
  l.createdAt = _ts(o, "createdAt").value_or(QDateTime::currentDateTime());
  skipText(o, {"projectId", "sessionId", "taskPlanId", "taskId"});
  return l;
}

bool ProgressLog::isCeoEvent() const {
  switch (type) {
    case ProgressLogType::autopilotStarted:
    case ProgressLogType::ceoReview:
    case ProgressLogType::ceoAwaitingApproval:
    case ProgressLogType::ceoApproved:
    case ProgressLogType::ceoRejected:
    case ProgressLogType::unattendedDecision:
    case ProgressLogType::autopilotCompleted:
      return true;
    default:
      return false;
  }
}

projects::EnvSetupProposal projects::EnvSetupProposal::fromJson(const Json& o) {
  json::requireObject(o, "pendingEnvSetup");
  EnvSetupProposal p;
  p.installables = _strList(o, "installables");
  p.etaMinutes = json::optInteger(o, "etaMinutes");
  skipText(o, {"triggerError"});
  return p;
}

AutopilotState AutopilotState::fromJson(const Json& o) {
  json::requireObject(o, "CEO status");
  AutopilotState s;
  s.status = json::text(o, "status", s.status);
  s.iterationNumber = json::integer(o, "iterationNumber");
  s.topicsCovered = _strList(o, "topicsCovered");
  s.currentTopic = json::optText(o, "currentTopic");
  const auto summary = json::optText(o, "iterationSummary");
  const auto current = json::optText(o, "currentIterationSummary");
  s.iterationSummary = summary ? summary : current;
  s.lastRejectionNotes = json::optText(o, "lastRejectionNotes");
  s.completedAt = _ts(o, "completedAt");
  s.progressPercent = json::integer(o, "progressPercent");
  s.currentMilestoneId = json::optText(o, "currentMilestoneId");
  s.spineFrozen = json::boolean(o, "spineFrozen");
  s.architectureDone = json::boolean(o, "architectureDone");
  s.completedMilestoneIds = _strList(o, "completedMilestoneIds");
  s.parkingLotCount = json::integer(o, "parkingLotCount");
  s.blockKind = json::optText(o, "blockKind");
  s.blockReason = json::optText(o, "blockReason");
  s.failureReason = json::optText(o, "failureReason");
  // Only an object is a proposal; anything else leaves it empty without failing.
  if (const auto it = o.find("pendingEnvSetup"); it != o.end() && it->is_object())
    s.pendingEnvSetup = projects::EnvSetupProposal::fromJson(*it);
  (void)json::optBool(o, "feasibilityDone");
  return s;
}

AutopilotStatus AutopilotState::statusEnum() const {
  if (status == QLatin1String("running")) return AutopilotStatus::running;
  if (status == QLatin1String("awaiting_approval")) return AutopilotStatus::awaitingApproval;
  if (status == QLatin1String("executing")) return AutopilotStatus::executing;
  if (status == QLatin1String("completed")) return AutopilotStatus::completed;
  if (status == QLatin1String("failed")) return AutopilotStatus::failed;
  if (status == QLatin1String("blocked")) return AutopilotStatus::blocked;
  return AutopilotStatus::idle;
}

bool AutopilotState::isActive() const {
  const auto s = statusEnum();
  return s == AutopilotStatus::running || s == AutopilotStatus::executing;
}
bool AutopilotState::isAwaitingApproval() const { return statusEnum() == AutopilotStatus::awaitingApproval; }
bool AutopilotState::isBlocked() const { return statusEnum() == AutopilotStatus::blocked; }
bool AutopilotState::isEnvSetup() const { return isBlocked() && blockKind == QStringLiteral("env_setup"); }

Requirement Requirement::fromJson(const Json& o) {
  json::requireObject(o, "requirement");
  Requirement r;
  r.id = json::text(o, "id");
  r.text = json::text(o, "text");
  r.type = lower(json::text(o, "type", r.type));
  return r;
}

TaskChange TaskChange::fromJson(const Json& o) {
  json::requireObject(o, "change");
  TaskChange c;
  c.file = json::optText(o, "file");
  c.symbol = json::optText(o, "symbol");
  c.kind = lower(json::text(o, "kind", c.kind));
  c.intent = json::optText(o, "intent");
  c.why = json::optText(o, "why");
  c.beforeSlice = json::optText(o, "beforeSlice");
  c.resolved = json::optBool(o, "resolved");
  c.resolveNote = json::optText(o, "resolveNote");
  return c;
}

Task Task::fromJson(const Json& o) {
  json::requireObject(o, "task");
  Task t;
  t.taskId = json::text(o, "taskId");
  t.title = json::text(o, "title");
  t.description = json::optText(o, "description");
  t.priority = json::text(o, "priority", t.priority);
  t.status = json::text(o, "status", t.status);
  t.tools = _strList(o, "tools");
  t.result = json::optText(o, "result");
  t.failureReason = json::optText(o, "failureReason");
  t.approved = json::boolean(o, "approved");
  t.requirementIds = _strList(o, "requirementIds");
  t.changes = _list<TaskChange>(o, "changes");
  t.specMarkdown = json::optText(o, "specMarkdown");
  skipText(o, {"taskPlanId", "parentTaskId", "stage", "testOrBuildCommand", "changeIntent"});
  skipTextList(o, {"dependsOn", "targetFiles", "acceptanceCriteria"});
  (void)_ts(o, "createdAt");
  (void)_ts(o, "updatedAt");
  return t;
}

bool Task::hasUnresolvedChange() const {
  for (const auto& c : changes)
    if (c.resolved == false) return true;
  return false;
}

TaskPlan TaskPlan::fromJson(const Json& o) {
  json::requireObject(o, "task plan");
  TaskPlan p;
  p.taskPlanId = json::text(o, "taskPlanId");
  p.request = json::optText(o, "request");
  p.status = json::text(o, "status", p.status);
  p.failureReason = json::optText(o, "failureReason");
  p.requirements = _list<Requirement>(o, "requirements");
  p.planWarnings = _strList(o, "planWarnings");
  skipText(o, {"projectPlanId", "projectId", "sessionId"});
  (void)json::optInteger(o, "depth");
  (void)_ts(o, "createdAt");
  (void)_ts(o, "updatedAt");
  return p;
}

}  // namespace hv
