#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace hv {

// Records of a project as the service sends them: read-only snapshots built from its
// JSON. Reading rules shared by every record here: an absent or null key takes the
// default; a present key of another JSON type fails the whole read (also for keys that
// are read and not kept); a failed element fails the whole list; text defaults apply
// only to absent or null, so an empty string stays empty.

namespace project_json {

/// One timestamp value, forgiving: integer or integer-looking text are epoch
/// milliseconds, other text is ISO-8601 (a date alone, or a date-time with an optional
/// zone; without a zone it is local time). Unreadable text and other types give none.
[[nodiscard]] std::optional<QDateTime> _ts(const Json& value);
/// `_ts` over one key of an object (absent or null gives none).
[[nodiscard]] std::optional<QDateTime> _ts(const Json& obj, std::string_view key);

/// A list of texts: each element in its printed form (1 -> "1", true -> "true", null ->
/// "null"). Absent gives an empty list; a value that is not a list fails.
[[nodiscard]] QStringList _strList(const Json& obj, std::string_view key);

/// A list of records, each element an object read by Record::fromJson. Absent gives an
/// empty list; a value that is not a list, or an element that is not an object, fails.
template <typename Record>
[[nodiscard]] QList<Record> _list(const Json& obj, std::string_view key) {
  const Json* list = json::optArray(obj, key);
  QList<Record> out;
  if (!list) return out;
  out.reserve(static_cast<qsizetype>(list->size()));
  for (const auto& element : *list) {
    json::requireObject(element, key);
    out.push_back(Record::fromJson(element));
  }
  return out;
}

/// The first of two keys that holds a value (both are type-checked), else `fallback`.
[[nodiscard]] bool firstBool(const Json& obj, std::string_view key, std::string_view otherKey, bool fallback);

/// Type checks of keys that are read and not kept.
void skipText(const Json& obj, std::initializer_list<std::string_view> keys);
void skipTextList(const Json& obj, std::initializer_list<std::string_view> keys);
void skipObject(const Json& obj, std::initializer_list<std::string_view> keys);

}  // namespace project_json

/// An open task on the project record.
struct ProjectTask {
  QString id;
  QString text;
  QString priority = QStringLiteral("MEDIUM");

  [[nodiscard]] static ProjectTask fromJson(const Json& object);
  /// {"id", "text", "priority"}, all three always written.
  [[nodiscard]] Json toJson() const;
  bool operator==(const ProjectTask&) const = default;
};

/// A key decision on the project record; the date is the service's text.
struct ProjectDecision {
  QString date;
  QString decision;

  [[nodiscard]] static ProjectDecision fromJson(const Json& object);
  bool operator==(const ProjectDecision&) const = default;
};

/// One code repository of a project.
struct CodeRepo {
  QString repoId;
  QString name;
  std::optional<QString> displayName;
  std::optional<QString> description;
  Json techStack = Json::object();  ///< free-form key/value
  bool isDefault = false;
  std::optional<QString> sandboxPath;

  [[nodiscard]] static CodeRepo fromJson(const Json& object);
  /// "repoId" when not empty, "name", "displayName"/"description" when present,
  /// "techStack" when it has entries, "isDefault", "sandboxPath" when present.
  [[nodiscard]] Json toJson() const;
  bool operator==(const CodeRepo&) const = default;
};

/// One project. The home project is the one whose id is kDefaultProjectId.
struct Project {
  QString projectId;
  QString userId;
  QString name = QStringLiteral("(unnamed)");
  std::optional<QString> description;
  QStringList goals;
  QString status = QStringLiteral("active");
  QList<ProjectTask> openTasks;
  QList<ProjectDecision> keyDecisions;
  bool isDefault = false;
  QList<CodeRepo> codeRepos;
  std::optional<QString> sandboxWorkspacePath;
  std::optional<QString> hostProjectPath;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;

  [[nodiscard]] static Project fromJson(const Json& object);
  bool operator==(const Project&) const = default;
};

/// The id of the user's home project.
inline constexpr const char* kDefaultProjectId = "__default__";

/// One plan of a project.
struct ProjectPlan {
  QString projectPlanId;
  QString title = QStringLiteral("(untitled)");
  std::optional<QString> description;
  QStringList objectives;
  std::optional<QString> definitionOfDone;
  QStringList acceptanceCriteria;
  QStringList dependsOn;
  QStringList files;
  QString status = QStringLiteral("draft");
  std::optional<QString> linkedTaskPlanId;
  std::optional<QString> priority;
  QStringList tags;
  std::optional<QString> milestoneId;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;

  [[nodiscard]] static ProjectPlan fromJson(const Json& object);
  /// Sort rank of the priority (upper-cased): HIGH 0, MEDIUM 1, LOW 2, anything else 3.
  [[nodiscard]] int priorityOrder() const;
  /// Superseded, parked, archived or rejected by the CEO loop (exact spelling).
  [[nodiscard]] bool isDeadState() const;
  bool operator==(const ProjectPlan&) const = default;
};

/// The kind of an activity-log entry; unknown wire texts give `unknown`.
enum class ProgressLogType {
  planCreated,
  taskStarted,
  taskCompleted,
  taskFailed,
  decisionMade,
  planCompleted,
  planFailed,
  microLog,
  strategyTriggered,
  strategyCompleted,
  strategySkipped,
  autopilotStarted,
  ceoReview,
  ceoAwaitingApproval,
  ceoApproved,
  ceoRejected,
  autopilotCompleted,
  unattendedDecision,
  unknown,
};

/// Exact, case-sensitive: "PLAN_CREATED" -> planCreated ...; anything else -> unknown.
[[nodiscard]] ProgressLogType progressLogTypeFromWire(const QString& wire);
/// "ProgressLogType.<value>".
[[nodiscard]] QString toString(ProgressLogType type);

/// One entry of the project's activity log.
struct ProgressLog {
  QString logId;
  std::optional<QString> planId;
  std::optional<QString> sourceType;
  QStringList tags;
  ProgressLogType type = ProgressLogType::unknown;
  QString content;
  Json metadata = Json::object();
  /// The moment of reading when the entry has no readable time.
  QDateTime createdAt;

  [[nodiscard]] static ProgressLog fromJson(const Json& object);
  /// One of the seven CEO-loop kinds.
  [[nodiscard]] bool isCeoEvent() const;
  bool operator==(const ProgressLog&) const = default;
};

enum class AutopilotStatus { idle, running, awaitingApproval, executing, completed, failed, blocked };
/// "AutopilotStatus.<value>".
[[nodiscard]] QString toString(AutopilotStatus status);

namespace projects {
/// The environment set-up the CEO loop proposes (the project records' own small form;
/// the autopilot canvas keeps a larger record of the same name).
struct EnvSetupProposal {
  QStringList installables;
  std::optional<std::int64_t> etaMinutes;

  [[nodiscard]] static EnvSetupProposal fromJson(const Json& object);
  bool operator==(const EnvSetupProposal&) const = default;
};
}  // namespace projects

/// The status of a project's CEO loop as the service reports it.
struct AutopilotState {
  QString status = QStringLiteral("idle");
  std::int64_t iterationNumber = 0;
  QStringList topicsCovered;
  std::optional<QString> currentTopic;
  std::optional<QString> iterationSummary;
  std::optional<QString> lastRejectionNotes;
  std::optional<QDateTime> completedAt;
  std::int64_t progressPercent = 0;
  std::optional<QString> currentMilestoneId;
  bool spineFrozen = false;
  bool architectureDone = false;
  QStringList completedMilestoneIds;
  std::int64_t parkingLotCount = 0;
  std::optional<QString> blockKind;
  std::optional<QString> blockReason;
  std::optional<QString> failureReason;
  std::optional<projects::EnvSetupProposal> pendingEnvSetup;

  [[nodiscard]] static AutopilotState fromJson(const Json& object);
  [[nodiscard]] AutopilotStatus statusEnum() const;
  [[nodiscard]] bool isActive() const;
  [[nodiscard]] bool isAwaitingApproval() const;
  [[nodiscard]] bool isBlocked() const;
  /// Blocked waiting for the user to approve installing toolchains.
  [[nodiscard]] bool isEnvSetup() const;
  bool operator==(const AutopilotState&) const = default;
};

// Task plans: the service's breakdown of one request into tasks the user approves,
// rejects or lets run. Same reading rules as above.

/// One requirement a task plan serves; the type is stored in lower case.
struct Requirement {
  QString id;
  QString text;
  QString type = QStringLiteral("feature");

  [[nodiscard]] static Requirement fromJson(const Json& object);
  bool operator==(const Requirement&) const = default;
};

/// One planned code change of a task; the kind is stored in lower case.
struct TaskChange {
  std::optional<QString> file;
  std::optional<QString> symbol;
  QString kind = QStringLiteral("edit");
  std::optional<QString> intent;
  std::optional<QString> why;
  std::optional<QString> beforeSlice;
  /// true, false, or none while not yet judged.
  std::optional<bool> resolved;
  std::optional<QString> resolveNote;

  [[nodiscard]] static TaskChange fromJson(const Json& object);
  bool operator==(const TaskChange&) const = default;
};

/// One task of a task plan.
struct Task {
  QString taskId;
  QString title;
  std::optional<QString> description;
  QString priority = QStringLiteral("MEDIUM");
  QString status = QStringLiteral("PENDING");
  QStringList tools;
  std::optional<QString> result;
  std::optional<QString> failureReason;
  bool approved = false;
  QStringList requirementIds;
  QList<TaskChange> changes;
  std::optional<QString> specMarkdown;

  [[nodiscard]] static Task fromJson(const Json& object);
  [[nodiscard]] bool isRunning() const { return status == QLatin1String("RUNNING"); }
  [[nodiscard]] bool isDone() const { return status == QLatin1String("DONE"); }
  [[nodiscard]] bool isFailed() const { return status == QLatin1String("FAILED"); }
  /// At least one change judged unresolved (resolved exactly false).
  [[nodiscard]] bool hasUnresolvedChange() const;
  bool operator==(const Task&) const = default;
};

/// A task plan: the service's breakdown of one request.
struct TaskPlan {
  QString taskPlanId;
  std::optional<QString> request;
  QString status = QStringLiteral("PLANNING");
  std::optional<QString> failureReason;
  QList<Requirement> requirements;
  QStringList planWarnings;

  [[nodiscard]] static TaskPlan fromJson(const Json& object);
  [[nodiscard]] bool isRunning() const {
    return status == QLatin1String("RUNNING") || status == QLatin1String("PLANNING");
  }
  [[nodiscard]] bool isDone() const { return status == QLatin1String("DONE"); }
  [[nodiscard]] bool isFailed() const { return status == QLatin1String("FAILED"); }
  bool operator==(const TaskPlan&) const = default;
};

}  // namespace hv
