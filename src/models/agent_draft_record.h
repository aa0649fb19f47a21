#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

namespace hv {

/// The editable definition of a user agent: its name, what it is for, its system
/// instruction, the project context it may read and the tools it may call.
struct AgentDraftRecord {
  QString name;
  QString description;
  QString instruction;
  QStringList contextScopes;
  QStringList toolNames;

  /// Absent keys take empty values; wrong JSON types fail (JsonFormatError).
  /// "projectId" must be text or absent and is not kept.
  [[nodiscard]] static AgentDraftRecord fromJson(const Json& map);

  bool operator==(const AgentDraftRecord&) const = default;
};

}  // namespace hv
