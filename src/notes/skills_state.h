#pragma once

#include "models/skill_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace hv {

/// Created; nothing asked yet (also while a load waits for the sign-in token).
struct SkillsInitial {
  bool operator==(const SkillsInitial&) const = default;
};

/// The list is being fetched.
struct SkillsLoading {
  bool operator==(const SkillsLoading&) const = default;
};

/// The user's own skills (built-in ones left out), in the service's order.
struct SkillsLoaded {
  QList<SkillRecord> skills;
  /// `skills` with `selectedCategory` applied (exact, case-sensitive), same order.
  QList<SkillRecord> filteredSkills;
  /// None: every skill.
  std::optional<QString> selectedCategory;
  /// An upload or update is under way (display only).
  bool isProcessing = false;
  /// Something the board should tell the user once: a refetch after a change that
  /// failed (the list shown is the one from before), or a delete the service refused
  /// (the skill is back in the list). `noticeSerial` grows with each new notice.
  std::optional<QString> notice;
  quint64 noticeSerial = 0;

  /// The distinct non-empty categories of all skills, in plain code-unit order
  /// ("Zeta" before "alpha").
  [[nodiscard]] QStringList allCategories() const;

  /// A copy showing `next` as the list, the current category applied.
  [[nodiscard]] SkillsLoaded withSkills(QList<SkillRecord> next) const;
  /// A copy filtered by `category` (none: all).
  [[nodiscard]] SkillsLoaded withCategory(std::optional<QString> category) const;
  /// A copy with a new notice.
  [[nodiscard]] SkillsLoaded withNotice(QString text) const;

  bool operator==(const SkillsLoaded&) const = default;
};

/// The load failed; `message` is the error's text.
struct SkillsError {
  QString message;
  bool operator==(const SkillsError&) const = default;
};

using SkillsState = std::variant<SkillsInitial, SkillsLoading, SkillsLoaded, SkillsError>;

/// The skills of `list` whose category is `category`; the list itself for none.
[[nodiscard]] QList<SkillRecord> skillsInCategory(const QList<SkillRecord>& list,
                                                  const std::optional<QString>& category);

}  // namespace hv
