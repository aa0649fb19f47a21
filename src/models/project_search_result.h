#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// One hit of a project-wide search. The project's own search yields "LOG",
/// "PLAN", "TASK" and the like; hits made from notes and chat sessions are typed
/// "NOTE" and "SESSION" and are built directly from the four fields.
struct ProjectSearchResult {
  QString type;
  QString title;
  std::optional<QString> preview;
  std::optional<QDateTime> createdAt;

  /// Throws JsonFormatError on a value of the wrong kind. "id", "sourceType",
  /// "sourceId", "sourceTitle" and "tags" are checked, not kept.
  [[nodiscard]] static ProjectSearchResult fromJson(const Json& object);

  bool operator==(const ProjectSearchResult&) const = default;
};

/// The reply of the project's own search.
struct ProjectSearchResponse {
  QList<ProjectSearchResult> results;
  std::int64_t totalResults = 0;

  /// Throws JsonFormatError on a value of the wrong kind ("query" is checked, not kept).
  [[nodiscard]] static ProjectSearchResponse fromJson(const Json& object);

  bool operator==(const ProjectSearchResponse&) const = default;
};

}  // namespace hv
