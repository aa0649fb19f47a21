#include "chat/chat_cubit.h"

#include "chat/chat_send.h"

#include "api/vi_ro_zedi_notes.h"
#include "api/vi_ro_zedi_sessions.h"
#include "chat/canvas_cubit.h"
#include "chat/chat_bridge.h"
#include "core/log.h"
#include "notes/note_change_notifier.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/home_cubit.h"
#include "settings/settings_cubit.h"

#include <algorithm>

namespace hv {

ChatCubit::ChatCubit(std::shared_ptr<ChatRepository> initial, Collaborators collaborators, QObject* parent)
    : Cubit(SimpleChatState{initial ? std::shared_ptr<const ChatRepository>(std::move(initial))
                                    : std::make_shared<const ChatRepository>()},
            parent),
      c_(std::move(collaborators)) {
  if (!c_.clock) c_.clock = &Clock::system();
  if (!c_.preferences) c_.preferences = &PreferencesStore::instance();
  if (c_.settings) {
    const int count = static_cast<int>(c_.settings->state().enabledServers().size());
    update([count](ChatRepository& r) { r.enabledServerCount = count; });
    settingsConnection_ = connect(c_.settings, &CubitBase::changed, this, [this] { onSettingsChanged(); });
  }
  if (c_.bridge)
    bridgeConnection_ = connect(&c_.bridge->changes(), &Notifier::notified, this, [this] { onBridgeChanged(); });
}

ChatCubit::~ChatCubit() {
  // A send outlives the container inside its request; its frame timer must not.
  for (const auto& send : sends_) {
    send->detached = true;
    send->frameTimer.cancel();
  }
}

void ChatCubit::replaceRecord(ChatRepository record) {
  publish(SimpleChatState{std::make_shared<const ChatRepository>(std::move(record))});
}

void ChatCubit::startRecord(ChatRepository next) {
  ++recordEpoch_;
  // Answers still streaming belong to the chat they were sent in; the service keeps
  // them in that session, and they no longer write into this one.
  for (const auto& send : sends_) {
    send->detached = true;
    send->frameTimer.cancel();
  }
  sends_.clear();
  const auto& current = getStateRepo();
  next.registeredMcpSessionId = current.registeredMcpSessionId;
  next.enabledServerCount = current.enabledServerCount;
  syncSendFlags(next);
  replaceRecord(std::move(next));
}

void ChatCubit::reset() {
  // The running sends end without touching the new record; their requests are dropped.
  const auto running = sends_;
  sends_.clear();
  for (const auto& send : running) {
    send->detached = true;
    send->frameTimer.cancel();
  }
  for (const auto& send : running)
    if (send->abortLocally) send->abortLocally();
  pendingTimers_.clear();
  ++recordEpoch_;
  showPreviousMessages.set(false);
  composerPrefill.set(std::nullopt);
  pinnedHostPathNotifier.set(std::nullopt);
  ChatRepository next;
  if (c_.settings) next.enabledServerCount = static_cast<int>(c_.settings->state().enabledServers().size());
  replaceRecord(std::move(next));
}

void ChatCubit::toggleDisplayIndicator(bool value) {
  update([value](ChatRepository& r) { r.displayIndicator = value; });
}

void ChatCubit::clearAttachments() {
  update([](ChatRepository& r) { r.attachments = {}; });
}

void ChatCubit::clearContextRefs() {
  update([](ChatRepository& r) { r.contextRefs = {}; });
}

void ChatCubit::close() {
  disconnect(settingsConnection_);
  disconnect(bridgeConnection_);
  pendingTimers_.clear();
  for (const auto& send : sends_) send->frameTimer.cancel();
  Cubit::close();
}

void ChatCubit::onSessionDeleted(const QString& sessionId) {
  if (getStateRepo().sessionId.value_or(QString()) != sessionId || sessionId.isEmpty()) return;
  hvLog("ChatCubit") << "The open session " << sessionId << " was deleted — starting a new chat";
  newChat();
}

std::optional<QString> ChatCubit::_activeProjectId() const {
  if (!c_.home) return std::nullopt;
  return c_.home->repository().activeProjectId;
}

std::optional<QString> ChatCubit::_activeProjectName() const {
  if (!c_.home) return std::nullopt;
  return c_.home->repository().activeProjectName;
}

QString ChatCubit::currentUserId() const {
  if (c_.userId)
    if (auto uid = c_.userId(); uid && !uid->isEmpty()) return *uid;
  return QStringLiteral("user");
}

QCoro::Task<QString> ChatCubit::freshToken() {
  if (!c_.getIdToken) throw std::runtime_error("Not signed in.");
  QString token = co_await c_.getIdToken();
  ViRoZedi::setToken(token);
  co_return token;
}

// ---------------------------------------------------------------------------
// Session, agent, mode and context operations

QCoro::Task<void> ChatCubit::initChat() {
  const auto& repo = getStateRepo();
  if (repo.stateConfig == EditorStateConfig::LOADING || !repo.messages->isEmpty()) co_return;
  ChatRepository next(EditorStateConfig::HOME);
  next.selectedAgentName = repo.selectedAgentName;
  next.attachments = repo.attachments;
  next.contextRefs = repo.contextRefs;
  startRecord(std::move(next));
}

QDateTime ChatCubit::_parseTimestamp(const Json* value) {
  if (!value || value->is_null()) return QDateTime::currentDateTime();
  if (value->is_number_integer() || value->is_number_unsigned()) {
    const auto ms = value->get<std::int64_t>();
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms);
    if (!dt.isValid()) throw JsonFormatError("Invalid timestamp format");
    return dt;
  }
  if (value->is_string()) {
    try {
      return json::parseTimestampValue(*value);
    } catch (const JsonFormatError& e) {
      throw JsonFormatError(std::string("Invalid date format: ") + e.what());
    }
  }
  throw JsonFormatError("Invalid timestamp format");
}

QList<Message> ChatCubit::sortedMessages(const Json& reply) {
  QList<std::pair<QDateTime, const Json*>> items;
  if (const Json* content = json::optArray(reply, "content")) {
    for (const auto& item : *content) {
      const auto it = item.is_object() ? item.find("timestamp") : item.end();
      items.append({_parseTimestamp(it != item.end() ? &*it : nullptr), &item});
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<Message> out;
  out.reserve(items.size());
  for (const auto& [ts, item] : items) out.append(Message::fromJson(*item));
  return out;
}

QCoro::Task<void> ChatCubit::loadChatSession(QString sessionId, std::optional<QString> agentName, QString title) {
  QPointer<ChatCubit> self(this);
  ChatRepository loading(EditorStateConfig::LOADING);
  loading.selectedAgentName = getStateRepo().selectedAgentName;
  startRecord(std::move(loading));
  update([](ChatRepository& r) { r.registeredMcpSessionId.reset(); });
  const quint64 epoch = recordEpoch_;
  try {
    co_await freshToken();
    if (!self) co_return;
    const Json reply = co_await ViRoZedi::getSessionMessages(sessionId);
    if (!self) co_return;
    const QList<Message> messages = sortedMessages(reply);
    // Two overlapping loads (click A, then B) must not mix: only the record this load
    // published may take its messages.
    if (recordEpoch_ != epoch) {
      hvLog("ChatCubit") << "loadChatSession: repo replaced during fetch — dropping stale load of " << sessionId;
      co_return;
    }
    update([&](ChatRepository& repo) {
      auto map = std::make_shared<MessageMap>(*repo.messages);
      for (const auto& m : messages) map->put(m);
      repo.messages = std::move(map);
      repo.stateConfig.reset();
      repo.sessionId = sessionId;
      if (!title.isEmpty()) repo.title = title;
      if (agentName && !agentName->isEmpty()) repo.selectedAgentName = agentName;
    });
    QCoro::connect(_registerMcp(sessionId), this, [] {});
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Error loading chat session " << sessionId << ": " << e.what();
    if (recordEpoch_ != epoch) co_return;
    update([](ChatRepository& repo) { repo.stateConfig.reset(); });
  }
}

void ChatCubit::switchAgent(const QString& agentName) {
  const auto& repo = getStateRepo();
  if (!repo.messages->isEmpty() && repo.selectedAgentName.value_or(QString()) != agentName) newChat();
  setSelectedAgent(agentName);
}

void ChatCubit::setSelectedAgent(std::optional<QString> agentName) {
  update([&](ChatRepository& r) { r.selectedAgentName = agentName; });
  const auto& repo = getStateRepo();
  if (repo.hasSession()) {
    auto task = [](QString session, QString agent) -> QCoro::Task<void> {
      try {
        co_await ViRoZedi::setPreferredAgent(session, agent);
      } catch (const std::exception& e) {
        hvLog("ChatCubit") << "setPreferredAgent ignored: " << e.what();
      }
    }(*repo.sessionId, agentName.value_or(QString()));
    QCoro::connect(std::move(task), this, [] {});
  }
}

void ChatCubit::newChat() {
  const auto& repo = getStateRepo();
  if (repo.hasSession()) QCoro::connect(_deregisterMcp(*repo.sessionId), this, [] {});
  ChatRepository next;
  next.selectedAgentName = getStateRepo().selectedAgentName;
  startRecord(std::move(next));
}

QCoro::Task<void> ChatCubit::stopCurrentStream() {
  QPointer<ChatCubit> self(this);
  stopped.notify();
  QStringList streamIds;
  for (const auto& send : sends_) {
    if (send->streamId) {
      streamIds << *send->streamId;
      send->streamId.reset();
    } else if (send->abortLocally) {
      // The service has not announced the stream yet: drop the request here.
      hvLog("ChatCubit") << "Stopping before the stream id arrived — aborting the request locally";
      auto abort = send->abortLocally;
      abort();
      if (!self) co_return;
    } else {
      // Still fetching a token or creating the session: the send stops before streaming.
      send->stopRequested = true;
    }
  }
  if (streamIds.isEmpty()) co_return;
  update([this](ChatRepository& r) {
    r.statusText.reset();
    syncSendFlags(r);
  });
  for (const QString& streamId : streamIds) {
    try {
      const QString token = co_await c_.getIdToken();
      if (!self) co_return;
      co_await ViRoZedi::abortStream(streamId, token);
      if (!self) co_return;
    } catch (const std::exception& e) {
      hvLog("ChatCubit") << "stopCurrentStream failed: " << e.what();
    }
  }
}

bool ChatCubit::addAttachment(const AttachmentDraft& draft) {
  if (getStateRepo().attachments.size() >= kMaxAttachments) {
    hvLog("ChatCubit") << "Max attachments reached (4)";
    return false;
  }
  update([&](ChatRepository& r) { r.attachments.append(draft); });
  return true;
}

void ChatCubit::removeAttachment(int index) {
  if (index < 0 || index >= getStateRepo().attachments.size()) return;
  update([index](ChatRepository& r) { r.attachments.removeAt(index); });
}

void ChatCubit::addContextRef(const ProjectContextRef& ref) {
  const auto& repo = getStateRepo();
  if (repo.contextRefs.size() >= kMaxContextRefs) {
    hvLog("ChatCubit") << "Max context refs reached (5)";
    return;
  }
  if (repo.contextRefs.contains(ref)) return;
  update([&](ChatRepository& r) { r.contextRefs.append(ref); });
}

void ChatCubit::removeContextRef(int index) {
  if (index < 0 || index >= getStateRepo().contextRefs.size()) return;
  update([index](ChatRepository& r) { r.contextRefs.removeAt(index); });
}

void ChatCubit::setMode(const QString& mode) {
  hvLog("ChatCubit") << "setMode: " << mode;
  update([&](ChatRepository& r) {
    r.planMode = mode == QLatin1String("plan");
    r.learnMode = mode == QLatin1String("learn");
  });
}

void ChatCubit::toggleThinking() {
  update([](ChatRepository& r) { r.thinkingEnabled = !r.thinkingEnabled; });
  hvLog("ChatCubit") << "toggleThinking to: " << (getStateRepo().thinkingEnabled ? "true" : "false");
}

QCoro::Task<NoteRecord> ChatCubit::pinMessage(QString text) {
  QPointer<ChatCubit> self(this);
  co_await freshToken();
  if (!self) throw std::runtime_error("the chat closed before the note was pinned");
  const QString projectId = _activeProjectId().value_or(QString());
  const auto record = co_await ViRoZedi::pinNote(text, projectId);
  if (!record) throw std::runtime_error("the server did not save the note");
  hvLog("ChatCubit") << "Pinned note " << record->filename
                     << " (summarised: " << (record->summarised.value_or(false) ? "true" : "false") << ")";
  NoteChangeNotifier::instance().notify();
  co_return *record;
}

bool ChatCubit::addTovrinContext(const AttachmentDraft& draft) {
  switchAgent(QStringLiteral("tovrin"));
  return addAttachment(draft);
}

void ChatCubit::askTovrin(const QString& question) {
  switchAgent(QStringLiteral("tovrin"));
  composerPrefill.set(question);
}

void ChatCubit::setPinnedHostPath(std::optional<QString> path) {
  if (path && path->isEmpty()) path.reset();
  pinnedHostPathNotifier.set(path);
  hvLog("ChatCubit") << "pinnedHostPath set to: " << path.value_or(QStringLiteral("null"));
}

}  // namespace hv
