#include "projects/project_search_cubit.h"

#include "api/project_api.h"
#include "api/vi_ro_zedi_search.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

namespace hv {

ProjectSearchCubit::ProjectSearchCubit(QObject* parent) : Cubit<ProjectSearchState>(ProjectSearchIdle{}, parent) {}

QList<ProjectSearchResult> ProjectSearchCubit::merge(const QList<ProjectSearchResult>& projectHits,
                                                     const QList<NoteRecord>& notes,
                                                     const QList<ChatSession>& sessions) {
  QList<ProjectSearchResult> out = projectHits;
  for (const NoteRecord& note : notes) {
    ProjectSearchResult hit{.type = QStringLiteral("NOTE"), .title = note.title, .createdAt = note.createdAt};
    if (!note.items.isEmpty())
      hit.preview = note.items.first().obscured ? QStringLiteral("••••••••") : note.items.first().value;
    out.append(hit);
  }
  for (const ChatSession& session : sessions) {
    ProjectSearchResult hit{.type = QStringLiteral("SESSION"),
                            .title = session.title.isEmpty() ? QStringLiteral("Chat session") : session.title};
    hit.createdAt = session.endTime.value_or(session.startTime);
    out.append(hit);
  }
  return out;
}

QCoro::Task<void> ProjectSearchCubit::search(QString projectId, QString query) {
  const std::uint64_t generation = ++generation_;
  if (query.trimmed().isEmpty()) {
    publish(ProjectSearchIdle{});
    co_return;
  }
  publish(ProjectSearchLoading{});
  QPointer<ProjectSearchCubit> self(this);
  // All three start at once; each co_await below only collects a result.
  auto projectTask = ProjectApi::searchProject(projectId, query);
  auto notesTask = ViRoZedi::searchNotes(projectId, query);
  auto sessionsTask = ViRoZedi::searchSessions(projectId, query);
  std::optional<ProjectSearchResponse> response;
  try {
    response = co_await std::move(projectTask);
  } catch (...) {
    hvLog("ProjectSearchCubit") << "project search failed: " << errorText(std::current_exception());
  }
  const QList<NoteRecord> notes = co_await std::move(notesTask);
  const QList<ChatSession> sessions = co_await std::move(sessionsTask);
  // A newer search, or the dialog closing, makes this result stale.
  if (!self || isClosed() || generation != generation_) co_return;
  if (!response) {
    publish(ProjectSearchError{});
    co_return;
  }
  publish(ProjectSearchResults{query, merge(response->results, notes, sessions)});
}

}  // namespace hv
