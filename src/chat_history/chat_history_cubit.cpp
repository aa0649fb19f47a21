#include "chat_history/chat_history_cubit.h"

#include "api/api_exception.h"
#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_sessions.h"
#include "core/log.h"
#include "projects/home_cubit.h"

#include <QPointer>

#include <algorithm>

namespace hv {

using chat_history::EditorStateConfig;

namespace {

ChatHistoryBackend withDefaults(ChatHistoryBackend backend) {
  if (!backend.getChatSessions) backend.getChatSessions = &ViRoZedi::getChatSessions;
  if (!backend.deleteChatSession) backend.deleteChatSession = &ViRoZedi::deleteChatSession;
  if (!backend.deleteManyChatSessions) backend.deleteManyChatSessions = &ViRoZedi::deleteManyChatSessions;
  return backend;
}

}  // namespace

ChatHistoryCubit::ChatHistoryCubit(HomeCubit& home, ChatHistoryBackend backend, QObject* parent)
    : Cubit(SimpleChatHistoryState{std::make_shared<const ChatHistoryRepository>()}, parent),
      home_(home),
      backend_(withDefaults(std::move(backend))) {}

QString ChatHistoryCubit::_activeProjectId() const { return home_.repository().activeProjectId.value_or(QString()); }

void ChatHistoryCubit::reset() {
  ++epoch_;
  publish(SimpleChatHistoryState{std::make_shared<const ChatHistoryRepository>()});
}

QCoro::Task<void> ChatHistoryCubit::pushFreshToken() {
  if (!backend_.idToken) co_return;
  const QString token = co_await backend_.idToken();
  ViRoZedi::setToken(token);
}

QCoro::Task<void> ChatHistoryCubit::initChatHistory() {
  ++epoch_;
  publish(SimpleChatHistoryState{std::make_shared<const ChatHistoryRepository>()});
  co_await fetchChatHistory();
}

QCoro::Task<void> ChatHistoryCubit::fetchChatHistory() {
  // Pages land in the list they were asked for: after initChatHistory started over, a
  // late page is dropped and never mixes into the new list.
  const quint64 epoch = epoch_;
  if (!repository().hasMore) co_return;
  QPointer<ChatHistoryCubit> self(this);
  const int page = repository().page;
  ChatHistoryRepository next;
  try {
    co_await pushFreshToken();
    if (!self) co_return;
    PaginatedResponse<ChatSession> response = co_await backend_.getChatSessions(page, _activeProjectId());
    if (!self || epoch != epoch_) co_return;
    next = repository();
    auto* repo = &next;
    QList<ChatSession> sessions = response.items();
    std::stable_sort(sessions.begin(), sessions.end(), [](const ChatSession& a, const ChatSession& b) {
      return a.endTime.value_or(a.startTime) > b.endTime.value_or(b.startTime);
    });
    for (ChatSession& session : sessions) repo->sessions.upsert(std::move(session));
    repo->hasMore = !response.last;
    repo->page = page + 1;
    repo->stateConfig = EditorStateConfig::HOME;
  } catch (const ApiException& e) {
    if (!self || epoch != epoch_) co_return;
    next = repository();
    auto* repo = &next;
    hvLog("ChatHistory") << "Error fetching chat history: " << e.toString();
    repo->hasMore = repo->hasMore && e.status() != 404;
    if (e.status() == 404) {
      // No such list is an empty list: a first page that is not there must not leave
      // the screen waiting for ever.
      if (repo->stateConfig == EditorStateConfig::LOADING) repo->stateConfig = EditorStateConfig::HOME;
    } else {
      repo->stateConfig = EditorStateConfig::ERROR;
    }
  } catch (const std::exception& e) {
    if (!self || epoch != epoch_) co_return;
    next = repository();
    hvLog("ChatHistory") << "Error fetching chat history: " << e.what();
    next.stateConfig = EditorStateConfig::ERROR;
  }
  update([&](ChatHistoryRepository& r) { r = std::move(next); });
}

QCoro::Task<void> ChatHistoryCubit::deleteChatSession(QString sessionId) {
  QStringList ids{std::move(sessionId)};
  co_await deleteSessions(std::move(ids), false);
}

QCoro::Task<void> ChatHistoryCubit::deleteManyChatSessions(QStringList sessionIds) {
  co_await deleteSessions(std::move(sessionIds), true);
}

QCoro::Task<void> ChatHistoryCubit::deleteSessions(QStringList sessionIds, bool many) {
  const quint64 epoch = epoch_;
  QPointer<ChatHistoryCubit> self(this);
  try {
    co_await pushFreshToken();
    if (!self) co_return;
    bool deleted = false;
    if (many)
      deleted = co_await backend_.deleteManyChatSessions(sessionIds);
    else
      deleted = co_await backend_.deleteChatSession(sessionIds.value(0));
    if (!self) co_return;
    // A refusal changes nothing and shows nothing.
    if (!deleted) co_return;
    emit sessionsDeleted(sessionIds);
    if (epoch != epoch_) co_return;
    update([&](ChatHistoryRepository& r) { r.sessions.remove(sessionIds); });
  } catch (const std::exception& e) {
    if (!self || epoch != epoch_) co_return;
    hvLog("ChatHistory") << "Error deleting chat history: " << e.what();
    update([](ChatHistoryRepository& r) { r.stateConfig = EditorStateConfig::ERROR; });
  }
}

}  // namespace hv
