#pragma once

#include "core/cubit.h"
#include "models/project_search_result.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <variant>

namespace hv {

struct NoteRecord;
struct ChatSession;

/// Nothing searched, or the query is blank.
struct ProjectSearchIdle {
  bool operator==(const ProjectSearchIdle&) const = default;
};
/// A search runs.
struct ProjectSearchLoading {
  bool operator==(const ProjectSearchLoading&) const = default;
};
/// A finished search: the project's own hits, then notes, then chat sessions.
struct ProjectSearchResults {
  QString query;
  QList<ProjectSearchResult> results;
  bool operator==(const ProjectSearchResults&) const = default;
};
/// The project's own search failed.
struct ProjectSearchError {
  bool operator==(const ProjectSearchError&) const = default;
};

using ProjectSearchState =
    std::variant<ProjectSearchIdle, ProjectSearchLoading, ProjectSearchResults, ProjectSearchError>;

/// Searches one project: its logs, plans, tasks and decisions on the service together
/// with the user's notes and chat sessions of the project, merged into one list. Notes
/// and sessions that cannot be searched are left out; a failed project search is an
/// error. Only the latest search publishes; nothing is published after close().
class ProjectSearchCubit : public Cubit<ProjectSearchState> {
  Q_OBJECT
 public:
  explicit ProjectSearchCubit(QObject* parent = nullptr);

  QCoro::Task<void> search(QString projectId, QString query);

  /// The merged list: project hits as received, a NOTE hit per note (its first item's
  /// value as preview, masked when obscured) and a SESSION hit per session.
  [[nodiscard]] static QList<ProjectSearchResult> merge(const QList<ProjectSearchResult>& projectHits,
                                                        const QList<NoteRecord>& notes,
                                                        const QList<ChatSession>& sessions);

 private:
  std::uint64_t generation_ = 0;
};

}  // namespace hv
