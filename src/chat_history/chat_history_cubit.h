#pragma once

#include "chat_history/chat_history_repository.h"
#include "core/cubit.h"
#include "models/chat_session.h"
#include "models/paginated_response.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hv {

class HomeCubit;

/// What the history asks of the backend and of the sign-in. Each member may be left
/// empty: the token step is then skipped and the backend calls go to ViRoZedi.
struct ChatHistoryBackend {
  /// A fresh id token of the signed-in user (the sign-in container's getIdToken); the
  /// history hands it to ViRoZedi::setToken before every call.
  std::function<QCoro::Task<QString>()> idToken;
  std::function<QCoro::Task<PaginatedResponse<ChatSession>>(int page, QString projectId)> getChatSessions;
  std::function<QCoro::Task<bool>(QString sessionId)> deleteChatSession;
  std::function<QCoro::Task<bool>(QStringList sessionIds)> deleteManyChatSessions;
};

/// App-wide container of the user's past chat sessions: pages of them, newest first,
/// limited to the active project of HomeCubit, with delete. Its state is one immutable
/// record; each change publishes a changed copy.
///
/// No operation throws: failures become the ERROR configuration (a 404 while paging
/// only ends paging).
class ChatHistoryCubit : public Cubit<SimpleChatHistoryState> {
  Q_OBJECT
 public:
  explicit ChatHistoryCubit(HomeCubit& home, ChatHistoryBackend backend = {}, QObject* parent = nullptr);

  [[nodiscard]] const ChatHistoryRepository& repository() const { return state().repo(); }

  /// Starts over: publishes a fresh record (LOADING), then loads the first page.
  QCoro::Task<void> initChatHistory();
  /// Loads the next page, when there may be one.
  QCoro::Task<void> fetchChatHistory();
  QCoro::Task<void> deleteChatSession(QString sessionId);
  QCoro::Task<void> deleteManyChatSessions(QStringList sessionIds);
  /// Back to an empty, unloaded list (after sign-out); replies still on their way are dropped.
  void reset();

 signals:
  /// The service deleted these sessions (the chat starts over if one of them is open).
  void sessionsDeleted(const QStringList& sessionIds);

 private:
  [[nodiscard]] QString _activeProjectId() const;
  QCoro::Task<void> pushFreshToken();
  QCoro::Task<void> deleteSessions(QStringList sessionIds, bool many);

  template <typename F>
  void update(F&& change) {
    ChatHistoryRepository next = repository();
    change(next);
    publish(SimpleChatHistoryState{std::make_shared<const ChatHistoryRepository>(std::move(next))});
  }

  HomeCubit& home_;
  ChatHistoryBackend backend_;
  /// Bumped when the list starts over: pages and deletes asked for before land nowhere.
  quint64 epoch_ = 0;
};

}  // namespace hv
