// The send road: temporary messages, token, session and MCP registration, the streamed
// answer folded into the chat record, the closing record, and the silent reload.

#include "api/vi_ro_zedi_sessions.h"
#include "api/vi_ro_zedi_stream.h"
#include "chat/chat_bridge.h"
#include "chat/chat_cubit.h"
#include "core/log.h"
#include "project/canvas_cubit.h"
#include "project/home_cubit.h"
#include "models/agent_response.h"
#include "models/web_search_result.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "settings/settings_cubit.h"

#include <QRegularExpression>

namespace hv {

namespace {
const QString kSeparator = QStringLiteral("\n<<<CONTENT_SEPARATOR>>>\n");

QString lastPathPiece(const QString& path) {
  const QStringList pieces = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? path : pieces.last();
}

QString trimRight(QString s) {
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
  return s;
}
}  // namespace

struct ChatCubit::Send {
  QString text;
  QDateTime sentAt;
  QString answerId;
  QString userMessageId;
  std::optional<QString> sessionId;
  std::optional<QString> projectId;
  QList<Json> attachments;
  QList<Json> contextRefs;
  QString token;
  // Working state of the stream.
  QString buffer;
  QString searchPrefix;
  bool replaceOnNextChunk = false;
  bool errorSeen = false;
  bool projectWriteSeen = false;
  bool uiPayloadSeen = false;
  bool aborted = false;
};

bool ChatCubit::validateEmptyMessage(const QString& text) {
  if (text.trimmed().isEmpty()) {
    hvLog("ChatCubit") << "Message is empty";
    return false;
  }
  return true;
}

QString ChatCubit::searchRecordJson(const WebSearchResult& result) {
  Json sources = Json::array();
  for (const auto& s : result.sources)
    sources.push_back(Json{{"title", s.title.toStdString()}, {"url", s.url.toStdString()}, {"snippet", s.snippet.toStdString()}});
  Json record = {{"__type", "web_search"}, {"summary", result.summary.toStdString()}, {"sources", sources}};
  return QString::fromUtf8(json::dump(record));
}

QString ChatCubit::searchPlaceholder(const WebSearchResult& result) {
  QString out = QStringLiteral("### Search Results\n\n");
  int n = 0;
  for (const auto& s : result.sources) {
    ++n;
    if (s.url.isEmpty())
      out += QStringLiteral("**%1. %2**\n").arg(n).arg(s.title);
    else
      out += QStringLiteral("**%1. [%2](%3)**\n").arg(n).arg(s.title, s.url);
    if (!s.snippet.isEmpty()) out += s.snippet + QLatin1Char('\n');
    out += QLatin1Char('\n');
  }
  return trimRight(out);
}

bool ChatCubit::_isProjectWriteStatus(const QString& status) {
  static const QStringList prefixes = {
      QStringLiteral("📋 Creating project"), QStringLiteral("📋 Project created"), QStringLiteral("✅ Adding task"),
      QStringLiteral("✅ Task saved"), QStringLiteral("📝 Creating plan"), QStringLiteral("📝 Plan saved"),
      QStringLiteral("📌 Logging decision"), QStringLiteral("📌 Decision logged"), QStringLiteral("🔄 Updating project"),
      QStringLiteral("🔄 Status updated"), QStringLiteral("📝 Updating plan"), QStringLiteral("✅ Updating task"),
      QStringLiteral("🚀 Executing plan"), QStringLiteral("🚀 Plan execution"), QStringLiteral("🎯 Saving vision"),
      QStringLiteral("🗺️ Saving scope"), QStringLiteral("🛠️ Saving tech stack"), QStringLiteral("🔒 Freezing readiness"),
      QStringLiteral("🏁 Creating milestone"), QStringLiteral("🏁 Updating milestone"),
      QStringLiteral("✅ Approving milestones"), QStringLiteral("🧠 Saving brainstorm"),
      QStringLiteral("📝 Writing project log")};
  for (const auto& p : prefixes)
    if (status.startsWith(p)) return true;
  return false;
}

QString ChatCubit::_friendlyErrorMessage(const QString& errorText, const ApiException* api) {
  if (api && api->message() == QLatin1String("PROVIDER_ERROR_AUTHORED") && !api->body().trimmed().isEmpty())
    return QStringLiteral("⚠️ ") + api->body().trimmed();
  const QString& t = errorText;
  auto has = [&t](const char* s) { return t.contains(QLatin1String(s)); };
  if (has("LLM_PROVIDER_NOT_CONFIGURED"))
    return QStringLiteral(
        "🔑 No AI provider is set up yet.\n\nThis app runs on your own LLM provider — nothing is sent through anyone "
        "else's account. Add one (OpenAI, OpenRouter, Groq, Ollama, or any OpenAI-compatible endpoint) with your API "
        "key, then send your message again.");
  if (has("400")) return QStringLiteral("⚠️ The server couldn't process this request (400). Please check your input and try again.");
  if (has("401") || has("403")) return QStringLiteral("⚠️ Authentication error. Please sign in again.");
  if (has("404")) return QStringLiteral("⚠️ Agent or session not found (404). Please start a new chat.");
  if (has("500") || has("502") || has("503")) return QStringLiteral("⚠️ Server error. Please try again in a moment.");
  if (has("SocketException") || has("Connection refused") || has("Failed host lookup"))
    return QStringLiteral("⚠️ Connection failed. Please check that the service is running.");
  if (has("TimeoutException")) return QStringLiteral("⚠️ The request timed out. Please try again.");
  return QStringLiteral("⚠️ Something went wrong. Please try again.\n\nDetails: ") + t;
}

ClientContext ChatCubit::_buildClientContext() const {
  const auto& repo = getStateRepo();
  ClientContext ctx = (c_.cachedClientContext ? c_.cachedClientContext() : std::nullopt).value_or(ClientContext{});
  ctx = ctx.withProject(_activeProjectId(), _activeProjectName()).withPlanMode(repo.planMode).withLearnMode(repo.learnMode);
  QStringList tools;
  bool read = false, write = false, exec = false;
  if (c_.settings) {
    for (const auto& e : c_.settings->state().enabledServers()) {
      if (e.type == McpServerType::builtIn || e.isBuiltIn) {
        const bool sandbox = c_.sandboxHealthy && c_.sandboxHealthy();
        tools << (sandbox ? QStringLiteral("File System (read/write/search/move files and directories) + Ubuntu Sandbox "
                                           "(execute commands, install packages, run code, convert files)")
                          : QStringLiteral("File System (read/write/search/move files and directories)"));
      } else if (e.type == McpServerType::ide) {
        tools << e.name + QStringLiteral(" (IDE)");
      } else if (e.type == McpServerType::desktop) {
        const auto caps = e.enabledCapabilities.value_or(DesktopCapabilities{});
        read = caps.contains(DesktopCapability::read);
        write = caps.contains(DesktopCapability::write);
        exec = caps.contains(DesktopCapability::exec);
        QStringList words;
        if (read) words << QStringLiteral("read");
        if (write) words << QStringLiteral("write");
        if (exec) words << QStringLiteral("execute");
        if (!words.isEmpty()) tools << e.name + QStringLiteral(" (") + words.join(QLatin1Char('/')) + QLatin1Char(')');
      } else {
        tools << e.name;
      }
    }
  }
  if (repo.availableSpecialists && !repo.availableSpecialists->isEmpty()) tools << *repo.availableSpecialists;
  if (auto pinned = pinnedHostPath()) ctx = ctx.withPinnedHostPath(*pinned);
  ctx.connectedTools = tools.isEmpty() ? std::nullopt : std::optional<QString>(tools.join(QStringLiteral(", ")));
  ctx.desktopRead = read;
  ctx.desktopWrite = write;
  ctx.desktopExec = exec;
  ctx.desktopAccess = read || write || exec;
  ctx.thinkingEnabled = repo.thinkingEnabled;
  return ctx;
}

QString ChatCubit::answerContent(const Send& send) const {
  return send.searchPrefix.isEmpty() ? send.buffer : send.searchPrefix + kSeparator + send.buffer;
}

void ChatCubit::putAnswer(const std::shared_ptr<Send>& send, const QString& content, const QString& type, bool copy) {
  Message m;
  m.id = send->answerId;
  m.senderId = QStringLiteral("agent");
  m.content = content;
  m.timestamp = send->sentAt;
  m.isRead = true;
  m.messageType = type;
  auto& repo = getStateRepo();
  if (copy)
    repo.putMessageCopy(m);
  else
    repo.putMessageInPlace(m);
}

QCoro::Task<void> ChatCubit::sendMessageToCloud(QString text) {
  if (!validateEmptyMessage(text)) {
    hvLog("ChatCubit") << "Cannot send empty message";
    co_return;
  }
  QPointer<ChatCubit> self(this);
  hvLog("ChatCubit") << "Sending message: " << text;
  showPreviousMessages.set(false);
  toggleDisplayIndicator(true);

  auto send = std::make_shared<Send>();
  const qint64 nowMs = c_.clock->nowMs();
  send->userMessageId = QString::number(nowMs);
  send->answerId = send->userMessageId + QStringLiteral("_llm");
  send->sentAt = QDateTime::fromMSecsSinceEpoch(nowMs);
  send->text = text.trimmed();

  auto& repo = getStateRepo();
  if ((!repo.selectedAgentName || repo.selectedAgentName->isEmpty()) && c_.selectedAgentName)
    if (auto agent = c_.selectedAgentName(); agent && !agent->isEmpty()) repo.selectedAgentName = agent;

  Message user;
  user.id = send->userMessageId;
  user.senderId = currentUserId();
  user.content = send->text;
  user.timestamp = send->sentAt;
  user.isRead = true;
  user.messageType = QStringLiteral("user");
  if (auto pinned = pinnedHostPath()) user.attachmentLabels << QStringLiteral("📁 ") + lastPathPiece(*pinned);
  for (const auto& d : repo.attachments)
    if (!d.rejected) user.attachmentLabels << QStringLiteral("📎 ") + d.fileName;
  repo.putMessageInPlace(user);
  putAnswer(send, QString(), QStringLiteral("agent"), false);

  for (const auto& d : repo.attachments)
    if (!d.rejected) send->attachments << d.toJson();
  for (const auto& r : repo.contextRefs) send->contextRefs << r.toJson();
  send->projectId = _activeProjectId();
  clearAttachments();
  clearContextRefs();
  reloadState();

  try {
    send->token = co_await freshToken();
    if (!self) co_return;
    auto& current = getStateRepo();
    send->sessionId = current.hasSession() ? current.sessionId : std::nullopt;
    const bool anyEnabled = c_.settings && !c_.settings->state().enabledServers().isEmpty();
    if (!send->sessionId && anyEnabled) {
      try {
        const QString model = c_.preferences->getString(QStringLiteral("selected_model")).value_or(QString());
        const QString provider = c_.preferences->getString(QStringLiteral("selected_provider")).value_or(QString());
        const QString agent = current.selectedAgentName.value_or(QStringLiteral("chat-agent"));
        const QString created = co_await ViRoZedi::createNewChatSession(agent, model, provider);
        if (!self) co_return;
        getStateRepo().sessionId = created;
        send->sessionId = created;
        hvLog("ChatCubit") << "Pre-created session " << created << " for MCP tools";
        co_await _registerMcp(created);
        if (!self) co_return;
      } catch (const std::exception& e) {
        hvLog("ChatCubit") << "Pre-create session failed — proceeding without MCP for this turn: " << e.what();
        send->sessionId.reset();
      }
    }
    co_await _sendMessageStreaming(send);
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Exception in sendMessageToCloud: " << e.what();
    const auto* api = dynamic_cast<const ApiException*>(&e);
    putAnswer(send, _friendlyErrorMessage(api ? api->toString() : QString::fromUtf8(e.what()), api),
              QStringLiteral("error"), false);
  }
  if (!self) co_return;
  toggleDisplayIndicator(false);
  reloadState();
}

QCoro::Task<void> ChatCubit::_sendMessageStreaming(std::shared_ptr<Send> send) {
  QPointer<ChatCubit> self(this);
  getStateRepo().thinkingText.reset();
  const ClientContext ctx = _buildClientContext();

  ChatStreamRequest request;
  request.agentName = getStateRepo().selectedAgentName;
  request.clientContext = ctx.toJson();
  request.message = send->text;
  request.sessionId = send->sessionId;
  request.token = send->token;
  request.attachments = send->attachments;
  request.contextRefs = send->contextRefs;
  request.projectId = send->projectId.value_or(QString());
  request.modelName = c_.preferences->getString(QStringLiteral("selected_model")).value_or(QString());
  request.provider = c_.preferences->getString(QStringLiteral("selected_provider")).value_or(QString());

  // Every callback checks that the container still exists: the window may close while
  // an answer streams.
  auto alive = [self] { return !self.isNull() && !self->isClosed(); };
  ChatStreamCallbacks cb;
  cb.onChunk = [this, send, alive](const QString& chunk) {
    if (!alive()) return;
    if (send->replaceOnNextChunk) {
      send->buffer.clear();
      send->replaceOnNextChunk = false;
    }
    send->buffer += chunk;
    putAnswer(send, answerContent(*send), QStringLiteral("agent"), true);
    getStateRepo().statusText.reset();
    reloadState();
  };
  cb.onWebSearch = [this, send, alive](const WebSearchResult& result) {
    if (!alive()) return;
    send->searchPrefix += searchRecordJson(result);
    if (send->buffer.isEmpty()) {
      send->buffer = searchPlaceholder(result);
      send->replaceOnNextChunk = true;
    }
    putAnswer(send, send->searchPrefix + kSeparator + send->buffer, QStringLiteral("agent"), true);
    getStateRepo().statusText.reset();
    reloadState();
  };
  cb.onUiPayload = [this, send, alive](const Json& payload) {
    if (!alive()) return;
    if (!c_.settings || !c_.settings->state().uiCanvasEnabled) return;
    const QString text = QString::fromUtf8(json::dump(payload));
    putAnswer(send, send->buffer.isEmpty() ? text : send->buffer + QLatin1Char('\n') + text, QStringLiteral("agent"), true);
    send->uiPayloadSeen = true;
    getStateRepo().statusText.reset();
    reloadState();
  };
  cb.onPlanConfirm = [this, send, alive](const Json& proposal) {
    if (!alive()) return;
    putAnswer(send, QString::fromUtf8(json::dump(proposal)), QStringLiteral("agent"), true);
    getStateRepo().statusText.reset();
    reloadState();
  };
  cb.onStatus = [this, send, alive](const QString& status) {
    if (!alive()) return;
    if (status == QLatin1String("[RESCUE_DELEGATION]")) {
      send->buffer.clear();
      hvLog("ChatCubit-STATUS") << "rescue boundary — buffer cleared";
      return;
    }
    if (_isProjectWriteStatus(status)) send->projectWriteSeen = true;
    getStateRepo().statusText = status;
    reloadState();
  };
  cb.onStreamId = [this, alive](const QString& id) {
    if (!alive()) return;
    getStateRepo().activeStreamId = id;
    reloadState();
  };
  cb.onAborted = [this, send, alive] {
    if (!alive()) return;
    send->aborted = true;
    getStateRepo().activeStreamId.reset();
    getStateRepo().statusText.reset();
    reloadState();
  };
  cb.onThinkingToken = [this, alive](const QString& token) {
    if (!alive()) return;
    const QString t = token.trimmed();
    if (t.isEmpty()) return;
    auto& repo = getStateRepo();
    repo.thinkingText = repo.thinkingText ? *repo.thinkingText + QStringLiteral("\n\n") + t : t;
    reloadState();
  };
  cb.onError = [this, send, alive](const StreamError& error) {
    if (!alive()) return;
    send->errorSeen = true;
    auto& repo = getStateRepo();
    repo.statusText.reset();
    repo.activeStreamId.reset();
    putAnswer(send, _friendlyErrorMessage(error.toString(), error.apiException()), QStringLiteral("error"), false);
    reloadState();
  };
  cb.onDone = [this, send, alive](const AgentResponse& response) {
    if (!alive()) return;
    onDone(send, response);
  };

  ChatStreamCall call = ViRoZedi::sendMessageStream(std::move(request), std::move(cb));
  std::weak_ptr<ChatStreamAbortHandle> handle = call.abortHandle;
  abortLocally_ = [handle] {
    if (auto h = handle.lock()) h->abort();
  };
  co_await std::move(call.finished);
  if (self) abortLocally_ = nullptr;
}

void ChatCubit::onDone(const std::shared_ptr<Send>& send, const AgentResponse& response) {
  QString sessionId = response.sessionId;
  if (sessionId.isEmpty()) sessionId = send->sessionId.value_or(QString());
  if (sessionId.isEmpty()) sessionId = getStateRepo().sessionId.value_or(QString());
  auto& repo = getStateRepo();
  if (!sessionId.isEmpty()) repo.sessionId = sessionId;
  repo.statusText.reset();
  repo.activeStreamId.reset();
  if (!repo.title || repo.title->isEmpty())
    repo.title = send->text.size() > 50 ? send->text.left(50) + QStringLiteral("...") : send->text;
  if (response.contextUsed) repo.contextUsed = response.contextUsed;
  if (response.contextWindow) repo.contextWindow = response.contextWindow;
  if (response.warnLevel) repo.warnLevel = response.warnLevel;
  if (!sessionId.isEmpty()) QCoro::connect(_registerMcp(sessionId), this, [] {});
  if (send->projectWriteSeen) {
    hvLog("ChatCubit") << "project tool ran — firing ProjectChangeNotifier";
    if (c_.notifyProjectChanged) c_.notifyProjectChanged();
  }
  if (c_.refreshAgents) {
    hvLog("ChatCubit") << "refreshing agents panel (projectId=" << _activeProjectId().value_or(QStringLiteral("null")) << ")";
    c_.refreshAgents(_activeProjectId());
  }
  if (response.newSessionId && !response.newSessionId->isEmpty() && response.openProjectId &&
      !response.openProjectId->isEmpty()) {
    getStateRepo().sessionId = response.newSessionId;
    sessionId = *response.newSessionId;
    if (c_.home) c_.home->setActiveProject(response.openProjectId, response.openProjectName.value_or(*response.openProjectId));
    if (c_.notifyOpenProject) c_.notifyOpenProject(*response.openProjectId);
  }
  if (response.openProjectPlanner.value_or(false)) {
    switchAgent(QStringLiteral("project-planner"));
    if (c_.notifyOpenPlanner) c_.notifyOpenPlanner();
  }
  bool canvasAnswer = false;
  if (response.canvasPayload && c_.settings && c_.settings->state().uiCanvasEnabled) {
    if (c_.canvas) c_.canvas->push(*response.canvasPayload);
    const QString text = QString::fromUtf8(json::dump(*response.canvasPayload));
    putAnswer(send, send->buffer.isEmpty() ? text : send->buffer + QLatin1Char('\n') + text, QStringLiteral("agent"), false);
    canvasAnswer = true;
  }
  if (send->aborted) getStateRepo().displayIndicator = false;
  reloadState();
  if (sessionId.isEmpty() || send->errorSeen || canvasAnswer || send->uiPayloadSeen) return;
  if (send->aborted) {
    hvLog("ChatCubit") << "Stream aborted — scheduling reload to clean up partial content";
    auto timer = std::make_shared<TimerHandle>();
    *timer = c_.clock->singleShot(kAbortReloadDelayMs, this, [this, sessionId] {
      QCoro::connect(_reloadSessionMessages(sessionId), this, [] {});
    });
    pendingTimers_.push_back(timer);
  } else {
    hvLog("ChatCubit") << "Firing background reload from server for proper formatting";
    QCoro::connect(_reloadSessionMessages(sessionId), this, [] {});
  }
}

QCoro::Task<void> ChatCubit::_reloadSessionMessages(QString sessionId) {
  QPointer<ChatCubit> self(this);
  const std::shared_ptr<ChatRepository> record = state().repo;
  try {
    co_await freshToken();
    if (!self) co_return;
    const Json reply = co_await ViRoZedi::getSessionMessages(sessionId);
    if (!self) co_return;
    const QList<Message> messages = sortedMessages(reply);
    if (state().repo != record) {
      hvLog("ChatCubit") << "_reloadSessionMessages: repo replaced during fetch — aborting stale emit for session "
                         << sessionId;
      co_return;
    }
    auto map = std::make_shared<MessageMap>();
    for (const auto& m : messages) map->put(m);
    record->messages = map;
    record->displayIndicator = false;
    record->sessionId = sessionId;
    publishRepo(record);
    hvLog("ChatCubit") << "Session reloaded silently: " << messages.size() << " messages";
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Error silently reloading session: " << e.what();
    if (state().repo == record) {
      record->displayIndicator = false;
      reloadState();
    }
  }
}

}  // namespace hv
