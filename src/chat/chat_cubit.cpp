#include "chat/chat_cubit.h"

#include "api/vi_ro_zedi_sessions.h"
#include "api/vi_ro_zedi_notes.h"
#include "chat/chat_bridge.h"
#include "core/log.h"
#include "project/canvas_cubit.h"
#include "project/home_cubit.h"
#include "project/note_change_notifier.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "settings/settings_cubit.h"

#include <algorithm>

namespace hv {

ChatCubit::ChatCubit(std::shared_ptr<ChatRepository> initial, Collaborators collaborators, QObject* parent)
    : Cubit(SimpleChatState{initial ? std::move(initial) : std::make_shared<ChatRepository>()}, parent),
      c_(std::move(collaborators)) {
  if (!c_.clock) c_.clock = &Clock::system();
  if (!c_.preferences) c_.preferences = &PreferencesStore::instance();
  if (c_.settings) {
    _enabledServerCount = static_cast<int>(c_.settings->state().enabledServers().size());
    settingsConnection_ = connect(c_.settings, &CubitBase::changed, this, [this] { onSettingsChanged(); });
  }
  if (c_.bridge) bridgeConnection_ = connect(&c_.bridge->changes(), &Notifier::notified, this, [this] { onBridgeChanged(); });
}

ChatCubit::~ChatCubit() = default;

void ChatCubit::reloadState() { publish(SimpleChatState{state().repo}); }

void ChatCubit::publishRepo(std::shared_ptr<ChatRepository> repo) { publish(SimpleChatState{std::move(repo)}); }

void ChatCubit::toggleDisplayIndicator(bool value) {
  getStateRepo().displayIndicator = value;
  reloadState();
}

void ChatCubit::clearAttachments() {
  getStateRepo().attachments = {};
  reloadState();
}

void ChatCubit::clearContextRefs() {
  getStateRepo().contextRefs = {};
  reloadState();
}

void ChatCubit::close() {
  disconnect(settingsConnection_);
  disconnect(bridgeConnection_);
  pendingTimers_.clear();
  Cubit::close();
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
  auto next = std::make_shared<ChatRepository>(EditorStateConfig::HOME);
  next->selectedAgentName = repo.selectedAgentName;
  next->attachments = repo.attachments;
  next->contextRefs = repo.contextRefs;
  publishRepo(std::move(next));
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
  _registeredMcpSessionId.reset();
  auto loading = std::make_shared<ChatRepository>(EditorStateConfig::LOADING);
  loading->selectedAgentName = getStateRepo().selectedAgentName;
  publishRepo(loading);
  try {
    co_await freshToken();
    if (!self) co_return;
    const Json reply = co_await ViRoZedi::getSessionMessages(sessionId);
    if (!self) co_return;
    const QList<Message> messages = sortedMessages(reply);
    // Two overlapping loads (click A, then B) must not mix: only the record this load
    // published may take its messages.
    if (state().repo != loading) {
      hvLog("ChatCubit") << "loadChatSession: repo replaced during fetch — dropping stale load of " << sessionId;
      co_return;
    }
    auto& repo = getStateRepo();
    for (const auto& m : messages) repo.putMessageInPlace(m);
    repo.displayIndicator = false;
    repo.stateConfig.reset();
    repo.sessionId = sessionId;
    if (!title.isEmpty()) repo.title = title;
    if (agentName && !agentName->isEmpty()) repo.selectedAgentName = agentName;
    reloadState();
    QCoro::connect(_registerMcp(sessionId), this, [] {});
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Error loading chat session " << sessionId << ": " << e.what();
    if (state().repo != loading) co_return;
    auto& repo = getStateRepo();
    repo.displayIndicator = false;
    repo.stateConfig.reset();
    reloadState();
  }
}

void ChatCubit::switchAgent(const QString& agentName) {
  const auto& repo = getStateRepo();
  if (!repo.messages->isEmpty() && repo.selectedAgentName.value_or(QString()) != agentName) newChat();
  setSelectedAgent(agentName);
}

void ChatCubit::setSelectedAgent(std::optional<QString> agentName) {
  auto& repo = getStateRepo();
  repo.selectedAgentName = agentName;
  reloadState();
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
  auto next = std::make_shared<ChatRepository>();
  next->selectedAgentName = repo.selectedAgentName;
  publishRepo(next);
  reloadState();
}

QCoro::Task<void> ChatCubit::stopCurrentStream() {
  auto& repo = getStateRepo();
  if (!repo.activeStreamId) {
    // The service has not announced the stream yet: drop the request here.
    if (abortLocally_ && repo.displayIndicator) {
      hvLog("ChatCubit") << "Stopping before the stream id arrived — aborting the request locally";
      auto abort = abortLocally_;
      abort();
    }
    co_return;
  }
  const QString streamId = *repo.activeStreamId;
  repo.activeStreamId.reset();
  repo.statusText.reset();
  reloadState();
  QPointer<ChatCubit> self(this);
  try {
    const QString token = co_await c_.getIdToken();
    if (!self) co_return;
    co_await ViRoZedi::abortStream(streamId, token);
  } catch (const std::exception& e) {
    hvLog("ChatCubit") << "stopCurrentStream failed: " << e.what();
  }
}

void ChatCubit::addAttachment(const AttachmentDraft& draft) {
  auto& repo = getStateRepo();
  if (repo.attachments.size() >= kMaxAttachments) {
    hvLog("ChatCubit") << "Max attachments reached (4)";
    return;
  }
  auto next = repo.attachments;
  next.append(draft);
  repo.attachments = next;
  reloadState();
}

void ChatCubit::removeAttachment(int index) {
  auto& repo = getStateRepo();
  if (index < 0 || index >= repo.attachments.size()) return;
  auto next = repo.attachments;
  next.removeAt(index);
  repo.attachments = next;
  reloadState();
}

void ChatCubit::addContextRef(const ProjectContextRef& ref) {
  auto& repo = getStateRepo();
  if (repo.contextRefs.size() >= kMaxContextRefs) {
    hvLog("ChatCubit") << "Max context refs reached (5)";
    return;
  }
  if (repo.contextRefs.contains(ref)) return;
  auto next = repo.contextRefs;
  next.append(ref);
  repo.contextRefs = next;
  reloadState();
}

void ChatCubit::removeContextRef(int index) {
  auto& repo = getStateRepo();
  if (index < 0 || index >= repo.contextRefs.size()) return;
  auto next = repo.contextRefs;
  next.removeAt(index);
  repo.contextRefs = next;
  reloadState();
}

void ChatCubit::setMode(const QString& mode) {
  auto& repo = getStateRepo();
  repo.planMode = mode == QLatin1String("plan");
  repo.learnMode = mode == QLatin1String("learn");
  hvLog("ChatCubit") << "setMode: " << mode;
  reloadState();
}

void ChatCubit::toggleThinking() {
  auto& repo = getStateRepo();
  repo.thinkingEnabled = !repo.thinkingEnabled;
  hvLog("ChatCubit") << "toggleThinking to: " << (repo.thinkingEnabled ? "true" : "false");
  reloadState();
}

QCoro::Task<NoteRecord> ChatCubit::pinMessage(QString text) {
  co_await freshToken();
  const auto record = co_await ViRoZedi::pinNote(text, _activeProjectId().value_or(QString()));
  if (!record) throw std::runtime_error("the server did not save the note");
  hvLog("ChatCubit") << "Pinned note " << record->filename << " (summarised: " << (record->summarised.value_or(false) ? "true" : "false") << ")";
  NoteChangeNotifier::instance().notify();
  co_return *record;
}

void ChatCubit::addTovrinContext(const AttachmentDraft& draft) {
  switchAgent(QStringLiteral("tovrin"));
  addAttachment(draft);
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
