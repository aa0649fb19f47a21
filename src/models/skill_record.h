#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// A reusable playbook that agents follow for a task: a named, categorised Markdown
/// instruction with optional attached files. Built-in skills come with the service;
/// the others belong to the user or to a project. The name is its key in every path.
struct SkillRecord {
  QString name;
  QString category = QStringLiteral("general");
  QString description;
  bool persisted = false;
  std::optional<QString> instruction;
  QStringList files;
  bool builtin = false;

  /// Throws JsonFormatError on a value of the wrong kind. "files" elements of any
  /// kind are taken as text; "skillKey" and "projectId" are checked, not kept.
  [[nodiscard]] static SkillRecord fromJson(const Json& object);

  /// The skill as one SKILL.md document for editing. An instruction that already
  /// opens with front matter ("---" after leading blanks) is returned untouched;
  /// otherwise a front matter with name, category and (when not empty) the
  /// description is written before it.
  [[nodiscard]] QString toSkillMd() const;

  bool operator==(const SkillRecord&) const = default;
};

}  // namespace hv
