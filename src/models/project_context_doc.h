#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

// The service condenses a project into one context document; the workspace sync
// writes it to disk for local agents and tools. Every record reads from and writes
// back to JSON and has no other behaviour. fromJson throws JsonFormatError on a value
// of the wrong kind; toJson writes the keys in field order and leaves out text that
// is none.

/// A plan in progress. The service's "createdAt" is checked, not kept.
struct PlanSummary {
  QString planId;
  std::optional<QString> title;
  std::optional<QString> status;
  QStringList objectives;

  [[nodiscard]] static PlanSummary fromJson(const Json& object);
  [[nodiscard]] Json toJson() const;
  bool operator==(const PlanSummary&) const = default;
};

/// An open task.
struct TaskSummary {
  std::optional<QString> taskId;
  std::optional<QString> text;
  std::optional<QString> priority;

  [[nodiscard]] static TaskSummary fromJson(const Json& object);
  [[nodiscard]] Json toJson() const;
  bool operator==(const TaskSummary&) const = default;
};

/// A recent decision; the date is text as the service formats it.
struct DecisionSummary {
  std::optional<QString> date;
  std::optional<QString> decision;

  [[nodiscard]] static DecisionSummary fromJson(const Json& object);
  [[nodiscard]] Json toJson() const;
  bool operator==(const DecisionSummary&) const = default;
};

/// A recent activity entry. `createdAt` is read for the activity summary but never
/// written back.
struct LogEntry {
  std::optional<QString> logId;
  std::optional<QString> content;
  std::optional<QString> type;
  std::optional<QDateTime> createdAt;

  [[nodiscard]] static LogEntry fromJson(const Json& object);
  [[nodiscard]] Json toJson() const;
  bool operator==(const LogEntry&) const = default;
};

/// A milestone with its checklist progress.
struct MilestoneSummary {
  QString milestoneId;
  std::optional<QString> title;
  std::optional<QString> status;
  std::optional<QString> priority;
  std::int64_t checklistDone = 0;
  std::int64_t checklistTotal = 0;

  [[nodiscard]] static MilestoneSummary fromJson(const Json& object);
  [[nodiscard]] Json toJson() const;
  bool operator==(const MilestoneSummary&) const = default;
};

/// A project condensed for agents: name, status, goals, active plans, open tasks,
/// recent decisions and activity, note titles, vision and milestone progress, and a
/// ready-made context text. The service's "builtAt" is checked, not kept.
struct ProjectContextDoc {
  QString projectId;
  std::optional<QString> name;
  std::optional<QString> status;
  std::optional<QString> description;
  QStringList goals;
  QList<PlanSummary> activePlans;
  QList<TaskSummary> openTasks;
  QList<DecisionSummary> recentDecisions;
  QList<LogEntry> recentLogs;
  QStringList recentNoteTitles;
  std::optional<QString> sandboxWorkspacePath;
  std::optional<QString> contextText;
  std::optional<QString> visionSummary;
  std::optional<QString> milestoneProgress;
  QList<MilestoneSummary> milestones;
  QStringList scopeInSummary;
  QStringList scopeOutSummary;

  [[nodiscard]] static ProjectContextDoc fromJson(const Json& object);
  [[nodiscard]] Json toJson() const;
  bool operator==(const ProjectContextDoc&) const = default;
};

}  // namespace hv
