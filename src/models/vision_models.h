#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace hv {

// Product-vision records of a project. Same reading rules as the project records, but
// stricter about times: every time is an integer of epoch milliseconds; text, fractions
// or other types fail the read, and only absent or null gives none.

/// The vision statement and its lists.
struct ProjectVision {
  std::optional<QString> visionStatement;
  std::optional<QString> problemStatement;
  QStringList targetUsers;
  QStringList successMetrics;
  QStringList constraints;
  QStringList assumptions;

  [[nodiscard]] static ProjectVision fromJson(const Json& object);
  /// The statements when present, then the four lists always.
  [[nodiscard]] Json toJson() const;
  bool operator==(const ProjectVision&) const = default;
};

/// One entry of a scope list.
struct ScopeItem {
  std::optional<QString> id;
  std::optional<QString> description;
  std::optional<QString> category;

  [[nodiscard]] static ScopeItem fromJson(const Json& object);
  /// Each key only when present.
  [[nodiscard]] Json toJson() const;
  bool operator==(const ScopeItem&) const = default;
};

/// What the project does and does not cover.
struct ProjectScope {
  QList<ScopeItem> inScope;
  QList<ScopeItem> outOfScope;
  QStringList boundaries;
  QStringList openQuestions;

  [[nodiscard]] static ProjectScope fromJson(const Json& object);
  /// All four keys always.
  [[nodiscard]] Json toJson() const;
  bool operator==(const ProjectScope&) const = default;
};

/// The technology stack. Bad stack text degrades to an empty map; it never fails.
struct ProjectTechStack {
  /// Name and printed value of each member of the "techStackJson" object, in its order.
  std::vector<std::pair<QString, QString>> stack;
  std::optional<QString> summary;
  bool frozen = false;

  [[nodiscard]] static ProjectTechStack fromJson(const Json& object);
  bool operator==(const ProjectTechStack&) const = default;
};

/// One checklist entry of a milestone.
struct ChecklistItem {
  std::optional<QString> id;
  std::optional<QString> text;
  bool done = false;
  std::optional<QDateTime> completedAt;

  [[nodiscard]] static ChecklistItem fromJson(const Json& object);
  /// "id" and "text" when present, "done" always; the completion time is never sent.
  [[nodiscard]] Json toJson() const;
  /// Same item with the given flag; the completion time is kept either way.
  [[nodiscard]] ChecklistItem copyWithDone(bool value) const;
  bool operator==(const ChecklistItem&) const = default;
};

/// One milestone of the project's spine.
struct ProjectMilestone {
  QString milestoneId;
  std::optional<QString> projectId;
  std::optional<QString> title;
  std::optional<QString> description;
  std::optional<QString> status;
  std::optional<QString> priority;
  std::optional<QDateTime> targetDate;
  std::optional<QDateTime> completedAt;
  QList<ChecklistItem> checklistItems;
  std::optional<QDateTime> updatedAt;
  std::optional<QDateTime> createdAt;
  std::optional<std::int64_t> weight;
  std::optional<QDateTime> frozenAt;
  QStringList acceptanceCriteria;
  QStringList dependsOn;
  std::optional<std::int64_t> sortOrder;

  [[nodiscard]] static ProjectMilestone fromJson(const Json& object);
  [[nodiscard]] ProjectMilestone copyWith(QList<ChecklistItem> items) const;
  bool operator==(const ProjectMilestone&) const = default;
};

/// One brainstorm session of the project.
struct BrainstormSession {
  QString brainstormId;
  std::optional<QString> topic;
  std::optional<QString> summary;
  std::optional<QDateTime> createdAt;

  [[nodiscard]] static BrainstormSession fromJson(const Json& object);
  bool operator==(const BrainstormSession&) const = default;
};

namespace vision_json {
/// A JSON value in the stack's printed form: text as is, numbers in decimal, literals,
/// "[a, b]" and "{k: v}" without quotes.
[[nodiscard]] QString printed(const Json& value);
}  // namespace vision_json

}  // namespace hv
