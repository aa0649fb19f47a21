// The send road: temporary messages, token, session and MCP registration, the streamed
// answer folded into the chat record, the closing record, and the silent reload.

#include "api/vi_ro_zedi_sessions.h"
#include "api/vi_ro_zedi_stream.h"
#include "chat/canvas_cubit.h"
#include "chat/chat_bridge.h"
#include "chat/chat_cubit.h"
#include "chat/chat_send.h"
#include "core/log.h"
#include "core/private_log.h"
#include "models/agent_response.h"
#include "models/web_search_result.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/home_cubit.h"
#include "settings/settings_cubit.h"

#include <QRegularExpression>

namespace hv {

namespace {
const QString kSeparator = QStringLiteral("\n<<<CONTENT_SEPARATOR>>>\n");

QString lastPathPiece(const QString& path) {
  const QStringList pieces = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? path : pieces.last();
}

/// A send stopped (or left behind by the chat) before its request went out.
struct SendStopped {};

QString trimRight(QString s) {
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
  return s;
}
}  // namespace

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
    sources.push_back(
        Json{{"title", s.title.toStdString()}, {"url", s.url.toStdString()}, {"snippet", s.snippet.toStdString()}});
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
  static const QStringList prefixes = {QStringLiteral("📋 Creating project"),
                                       QStringLiteral("📋 Project created"),
                                       QStringLiteral("✅ Adding task"),
                                       QStringLiteral("✅ Task saved"),
                                       QStringLiteral("📝 Creating plan"),
                                       QStringLiteral("📝 Plan saved"),
                                       QStringLiteral("📌 Logging decision"),
                                       QStringLiteral("📌 Decision logged"),
                                       QStringLiteral("🔄 Updating project"),
                                       QStringLiteral("🔄 Status updated"),
                                       QStringLiteral("📝 Updating plan"),
                                       QStringLiteral("✅ Updating task"),
                                       QStringLiteral("🚀 Executing plan"),
                                       QStringLiteral("🚀 Plan execution"),
                                       QStringLiteral("🎯 Saving vision"),
                                       QStringLiteral("🗺️ Saving scope"),
                                       QStringLiteral("🛠️ Saving tech stack"),
                                       QStringLiteral("🔒 Freezing readiness"),
                                       QStringLiteral("🏁 Creating milestone"),
                                       QStringLiteral("🏁 Updating milestone"),
                                       QStringLiteral("✅ Approving milestones"),
                                       QStringLiteral("🧠 Saving brainstorm"),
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
  if (has("400"))
    return QStringLiteral(
        "⚠️ The server couldn't process this request (400). Please check your input and try again.");
  if (has("401") || has("403")) return QStringLiteral("⚠️ Authentication error. Please sign in again.");
  if (has("404")) return QStringLiteral("⚠️ Agent or session not found (404). Please start a new chat.");
  if (has("500") || has("502") || has("503"))
    return QStringLiteral("⚠️ Server error. Please try again in a moment.");
  if (has("SocketException") || has("Connection refused") || has("Failed host lookup"))
    return QStringLiteral("⚠️ Connection failed. Please check that the service is running.");
  if (has("TimeoutException")) return QStringLiteral("⚠️ The request timed out. Please try again.");
  return QStringLiteral("⚠️ Something went wrong. Please try again.\n\nDetails: ") + t;
}

ClientContext ChatCubit::_buildClientContext() const {
  const ChatRepository& repo = getStateRepo();
  ClientContext ctx = (c_.cachedClientContext ? c_.cachedClientContext() : std::nullopt).value_or(ClientContext{});
  ctx = ctx.withProject(_activeProjectId(), _activeProjectName())
            .withPlanMode(repo.planMode)
            .withLearnMode(repo.learnMode);
  QStringList tools;
  bool read = false, write = false, exec = false;
  if (c_.settings) {
    for (const auto& e : c_.settings->state().enabledServers()) {
      if (e.type == McpServerType::builtIn || e.isBuiltIn) {
        const bool sandbox = c_.sandboxHealthy && c_.sandboxHealthy();
        tools << (sandbox
                      ? QStringLiteral("File System (read/write/search/move files and directories) + Ubuntu Sandbox "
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

void ChatCubit::putAnswer(ChatRepository& record, const Send& send, const QString& content, const QString& type) const {
  Message m;
  m.id = send.answerId;
  m.senderId = QStringLiteral("agent");
  m.content = content;
  m.timestamp = send.sentAt;
  m.isRead = true;
  m.messageType = type;
  auto map = std::make_shared<MessageMap>(*record.messages);
  map->put(std::move(m));
  record.messages = std::move(map);
}

void ChatCubit::putAnswer(const std::shared_ptr<Send>& send, const QString& content, const QString& type) {
  if (send->detached) return;
  flushAnswer(send);
  update([&](ChatRepository& r) { putAnswer(r, *send, content, type); });
}

void ChatCubit::syncSendFlags(ChatRepository& record) const {
  record.displayIndicator = !sends_.empty();
  record.activeStreamId.reset();
  for (auto it = sends_.rbegin(); it != sends_.rend(); ++it) {
    if ((*it)->streamId) {
      record.activeStreamId = (*it)->streamId;
      break;
    }
  }
}

void ChatCubit::scheduleFlush(const std::shared_ptr<Send>& send) {
  if (send->frameTimer.isActive()) return;
  std::weak_ptr<Send> weak = send;
  send->frameTimer = c_.clock->singleShot(kStreamFrameMs, this, [this, weak] {
    if (auto s = weak.lock()) flushAnswer(s);
  });
}

void ChatCubit::flushAnswer(const std::shared_ptr<Send>& send) {
  send->frameTimer.cancel();
  if (send->detached || isClosed()) return;
  if (std::exchange(send->pendingFromBuffer, false) && !send->pendingContent)
    send->pendingContent = answerContent(*send);
  if (!send->pendingContent && send->pendingThinking.isEmpty() && !send->pendingStatusReset) return;
  std::optional<QString> content = std::exchange(send->pendingContent, std::nullopt);
  const QStringList thinking = std::exchange(send->pendingThinking, {});
  const bool statusReset = std::exchange(send->pendingStatusReset, false);
  update([&](ChatRepository& r) {
    if (content) putAnswer(r, *send, *content, QStringLiteral("agent"));
    if (statusReset) r.statusText.reset();
    for (const QString& t : thinking)
      r.thinkingText = r.thinkingText ? *r.thinkingText + QStringLiteral("\n\n") + t : t;
  });
}

void ChatCubit::endSend(const std::shared_ptr<Send>& send) {
  send->frameTimer.cancel();
  send->abortLocally = nullptr;
  const auto it = std::find(sends_.begin(), sends_.end(), send);
  if (it == sends_.end()) return;
  sends_.erase(it);
  if (!send->detached) update([this](ChatRepository& r) { syncSendFlags(r); });
}

QString ChatCubit::nextMessageId() {
  // Clock milliseconds, as the service's own ids are; two sends within one millisecond
  // (or a clock that stepped back) still get distinct ids.
  qint64 ms = std::max(c_.clock->nowMs(), lastMessageIdMs_ + 1);
  while (getStateRepo().messages->contains(QString::number(ms)) ||
         getStateRepo().messages->contains(QString::number(ms) + QStringLiteral("_llm")))
    ++ms;
  lastMessageIdMs_ = ms;
  return QString::number(ms);
}

QCoro::Task<void> ChatCubit::sendMessageToCloud(QString text) {
  if (!validateEmptyMessage(text)) {
    hvLog("ChatCubit") << "Cannot send empty message";
    co_return;
  }
  QPointer<ChatCubit> self(this);
  hvPrivateLog("ChatCubit") << "Sending message: " << text;
  showPreviousMessages.set(false);

  auto send = std::make_shared<Send>();
  const qint64 nowMs = c_.clock->nowMs();
  send->userMessageId = nextMessageId();
  send->answerId = send->userMessageId + QStringLiteral("_llm");
  send->sentAt = QDateTime::fromMSecsSinceEpoch(nowMs);
  send->text = text.trimmed();
  sends_.push_back(send);

  std::optional<QString> fallbackAgent;
  if (c_.selectedAgentName) fallbackAgent = c_.selectedAgentName();
  const std::optional<QString> pinned = pinnedHostPath();
  const QString userId = currentUserId();
  update([&](ChatRepository& repo) {
    if ((!repo.selectedAgentName || repo.selectedAgentName->isEmpty()) && fallbackAgent && !fallbackAgent->isEmpty())
      repo.selectedAgentName = fallbackAgent;
    Message user;
    user.id = send->userMessageId;
    user.senderId = userId;
    user.content = send->text;
    user.timestamp = send->sentAt;
    user.isRead = true;
    user.messageType = QStringLiteral("user");
    if (pinned) user.attachmentLabels << QStringLiteral("📁 ") + lastPathPiece(*pinned);
    for (const auto& d : repo.attachments)
      if (!d.rejected) user.attachmentLabels << QStringLiteral("📎 ") + d.fileName;
    auto map = std::make_shared<MessageMap>(*repo.messages);
    map->put(std::move(user));
    repo.messages = std::move(map);
    putAnswer(repo, *send, QString(), QStringLiteral("agent"));
    for (const auto& d : repo.attachments)
      if (!d.rejected) send->attachments << d.toJson();
    for (const auto& r : repo.contextRefs) send->contextRefs << r.toJson();
    repo.attachments = {};
    repo.contextRefs = {};
    syncSendFlags(repo);
  });
  send->projectId = _activeProjectId();

  try {
    send->token = co_await freshToken();
    if (!self) co_return;
    if (send->detached || send->stopRequested) throw SendStopped();
    const auto& current = getStateRepo();
    send->sessionId = current.hasSession() ? current.sessionId : std::nullopt;
    const bool anyEnabled = c_.settings && !c_.settings->state().enabledServers().isEmpty();
    if (!send->sessionId && anyEnabled) {
      try {
        const QString model = c_.preferences->getString(QStringLiteral("selected_model")).value_or(QString());
        const QString provider = c_.preferences->getString(QStringLiteral("selected_provider")).value_or(QString());
        const QString agent = current.selectedAgentName.value_or(QStringLiteral("chat-agent"));
        const QString created = co_await ViRoZedi::createNewChatSession(agent, model, provider);
        if (!self) co_return;
        if (send->detached || send->stopRequested) throw SendStopped();
        update([&](ChatRepository& r) { r.sessionId = created; });
        send->sessionId = created;
        hvLog("ChatCubit") << "Pre-created session " << created << " for MCP tools";
        co_await _registerMcp(created);
        if (!self) co_return;
      } catch (const SendStopped&) {
        throw;
      } catch (const std::exception& e) {
        hvLog("ChatCubit") << "Pre-create session failed — proceeding without MCP for this turn: " << e.what();
        send->sessionId.reset();
      }
    }
    if (send->detached || send->stopRequested) throw SendStopped();
    co_await _sendMessageStreaming(send);
    if (!self) co_return;
  } catch (const SendStopped&) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Send stopped before its request went out";
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Exception in sendMessageToCloud: " << e.what();
    const auto* api = dynamic_cast<const ApiException*>(&e);
    putAnswer(send, _friendlyErrorMessage(api ? api->toString() : QString::fromUtf8(e.what()), api),
              QStringLiteral("error"));
  }
  if (!self) co_return;
  flushAnswer(send);
  endSend(send);
}

QCoro::Task<void> ChatCubit::_sendMessageStreaming(std::shared_ptr<Send> send) {
  QPointer<ChatCubit> self(this);
  update([](ChatRepository& r) { r.thinkingText.reset(); });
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

  // Every callback checks that the container still exists (the window may close while
  // an answer streams) and that the chat has not moved on from this send.
  auto alive = [self, send] { return !self.isNull() && !self->isClosed() && !send->detached; };
  ChatStreamCallbacks cb;
  cb.onChunk = [this, send, alive](const QString& chunk) {
    if (!alive()) return;
    if (send->replaceOnNextChunk) {
      send->buffer.clear();
      send->replaceOnNextChunk = false;
    }
    send->buffer += chunk;
    // Tokens arrive far faster than frames: gather them and publish once per frame.
    send->pendingContent.reset();
    send->pendingFromBuffer = true;
    send->pendingStatusReset = true;
    scheduleFlush(send);
  };
  cb.onWebSearch = [this, send, alive](const WebSearchResult& result) {
    if (!alive()) return;
    send->searchPrefix += searchRecordJson(result);
    if (send->buffer.isEmpty()) {
      send->buffer = searchPlaceholder(result);
      send->replaceOnNextChunk = true;
    }
    send->pendingContent = send->searchPrefix + kSeparator + send->buffer;
    send->pendingStatusReset = true;
    flushAnswer(send);
  };
  cb.onUiPayload = [this, send, alive](const Json& payload) {
    if (!alive()) return;
    if (!c_.settings || !c_.settings->state().uiCanvasEnabled) return;
    const QString text = QString::fromUtf8(json::dump(payload));
    send->pendingContent = send->buffer.isEmpty() ? text : send->buffer + QLatin1Char('\n') + text;
    send->uiPayloadSeen = true;
    send->pendingStatusReset = true;
    flushAnswer(send);
  };
  cb.onPlanConfirm = [this, send, alive](const Json& proposal) {
    if (!alive()) return;
    send->pendingContent = QString::fromUtf8(json::dump(proposal));
    send->pendingStatusReset = true;
    flushAnswer(send);
  };
  cb.onStatus = [this, send, alive](const QString& status) {
    if (!alive()) return;
    if (status == QLatin1String("[RESCUE_DELEGATION]")) {
      send->buffer.clear();
      hvLog("ChatCubit-STATUS") << "rescue boundary — buffer cleared";
      return;
    }
    if (_isProjectWriteStatus(status)) send->projectWriteSeen = true;
    flushAnswer(send);
    update([&](ChatRepository& r) { r.statusText = status; });
  };
  cb.onStreamId = [this, send, alive](const QString& id) {
    if (!alive()) return;
    send->streamId = id;
    update([this](ChatRepository& r) { syncSendFlags(r); });
  };
  cb.onAborted = [this, send, alive] {
    if (!alive()) return;
    send->aborted = true;
    send->streamId.reset();
    flushAnswer(send);
    update([this](ChatRepository& r) {
      syncSendFlags(r);
      r.statusText.reset();
    });
  };
  cb.onThinkingToken = [this, send, alive](const QString& token) {
    if (!alive()) return;
    const QString t = token.trimmed();
    if (t.isEmpty()) return;
    send->pendingThinking << t;
    scheduleFlush(send);
  };
  cb.onError = [this, send, alive](const StreamError& error) {
    if (!alive()) return;
    send->errorSeen = true;
    send->streamId.reset();
    flushAnswer(send);
    update([&](ChatRepository& r) {
      r.statusText.reset();
      syncSendFlags(r);
      putAnswer(r, *send, _friendlyErrorMessage(error.toString(), error.apiException()), QStringLiteral("error"));
    });
  };
  cb.onDone = [this, send, alive](const AgentResponse& response) {
    if (!alive()) return;
    onDone(send, response);
  };

  ChatStreamCall call = ViRoZedi::sendMessageStream(std::move(request), std::move(cb));
  std::weak_ptr<ChatStreamAbortHandle> handle = call.abortHandle;
  send->abortLocally = [handle] {
    if (auto h = handle.lock()) h->abort();
  };
  co_await std::move(call.finished);
  send->abortLocally = nullptr;
}

void ChatCubit::onDone(const std::shared_ptr<Send>& send, const AgentResponse& response) {
  flushAnswer(send);
  const quint64 epoch = recordEpoch_;
  // The answer has ended: this send no longer counts as running.
  send->streamId.reset();
  send->frameTimer.cancel();
  if (const auto it = std::find(sends_.begin(), sends_.end(), send); it != sends_.end()) sends_.erase(it);

  QString sessionId = response.sessionId;
  if (sessionId.isEmpty()) sessionId = send->sessionId.value_or(QString());
  if (sessionId.isEmpty()) sessionId = getStateRepo().sessionId.value_or(QString());
  update([&](ChatRepository& repo) {
    if (!sessionId.isEmpty()) repo.sessionId = sessionId;
    repo.statusText.reset();
    syncSendFlags(repo);
    if (!repo.title || repo.title->isEmpty())
      repo.title = send->text.size() > 50 ? send->text.left(50) + QStringLiteral("...") : send->text;
    if (response.contextUsed) repo.contextUsed = response.contextUsed;
    if (response.contextWindow) repo.contextWindow = response.contextWindow;
    if (response.warnLevel) repo.warnLevel = response.warnLevel;
  });
  if (!sessionId.isEmpty()) QCoro::connect(_registerMcp(sessionId), this, [] {});
  if (send->projectWriteSeen) {
    hvLog("ChatCubit") << "project tool ran — firing ProjectChangeNotifier";
    if (c_.notifyProjectChanged) c_.notifyProjectChanged();
  }
  if (c_.refreshAgents) {
    hvLog("ChatCubit") << "refreshing agents panel (projectId=" << _activeProjectId().value_or(QStringLiteral("null"))
                       << ")";
    c_.refreshAgents(_activeProjectId());
  }
  if (response.newSessionId && !response.newSessionId->isEmpty() && response.openProjectId &&
      !response.openProjectId->isEmpty()) {
    update([&](ChatRepository& r) { r.sessionId = response.newSessionId; });
    sessionId = *response.newSessionId;
    if (c_.home)
      c_.home->setActiveProject(response.openProjectId, response.openProjectName.value_or(*response.openProjectId));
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
    putAnswer(send, send->buffer.isEmpty() ? text : send->buffer + QLatin1Char('\n') + text, QStringLiteral("agent"));
    canvasAnswer = true;
  }
  if (sessionId.isEmpty() || send->errorSeen || canvasAnswer || send->uiPayloadSeen || send->detached) return;
  // The answer switched the chat (the planner starts a new one): the session it ended
  // in is no longer shown, so there is nothing to reload.
  if (recordEpoch_ != epoch) return;
  if (send->aborted) {
    hvLog("ChatCubit") << "Stream aborted — scheduling reload to clean up partial content";
    auto timer = std::make_shared<TimerHandle>();
    *timer = c_.clock->singleShot(kAbortReloadDelayMs, this, [this, sessionId, epoch, search = send->searchPrefix] {
      if (recordEpoch_ != epoch) return;  // another chat is shown by now
      QCoro::connect(_reloadSessionMessages(sessionId, search), this, [] {});
    });
    pendingTimers_.push_back(timer);
  } else {
    hvLog("ChatCubit") << "Firing background reload from server for proper formatting";
    QCoro::connect(_reloadSessionMessages(sessionId, send->searchPrefix), this, [] {});
  }
}

QCoro::Task<void> ChatCubit::_reloadSessionMessages(QString sessionId, QString searchPrefix) {
  QPointer<ChatCubit> self(this);
  const quint64 epoch = recordEpoch_;
  // A later send still streaming owns the end of the transcript: a reload now would
  // drop its question and answer. Its own end reloads.
  auto laterSendRunning = [this] { return !sends_.empty(); };
  if (laterSendRunning()) {
    hvLog("ChatCubit") << "_reloadSessionMessages: another send is running — skipping reload of " << sessionId;
    co_return;
  }
  try {
    co_await freshToken();
    if (!self) co_return;
    const Json reply = co_await ViRoZedi::getSessionMessages(sessionId);
    if (!self) co_return;
    QList<Message> messages = sortedMessages(reply);
    // The service stores an answer's text without the web search it ran: reloaded as it
    // is, the answer would lose its sources card. The last answer keeps the records it
    // streamed in front of its text.
    if (!searchPrefix.isEmpty() && !messages.isEmpty()) {
      Message& last = messages.last();
      if (last.senderId != currentUserId() && last.messageType != QLatin1String("error") &&
          !last.content.contains(kSeparator.trimmed()))
        last.content = searchPrefix + kSeparator + last.content;
    }
    if (recordEpoch_ != epoch || laterSendRunning()) {
      hvLog("ChatCubit") << "_reloadSessionMessages: repo replaced during fetch — aborting stale emit for session "
                         << sessionId;
      co_return;
    }
    update([&](ChatRepository& r) {
      auto map = std::make_shared<MessageMap>();
      for (const auto& m : messages) map->put(m);
      r.messages = std::move(map);
      r.sessionId = sessionId;
      syncSendFlags(r);
    });
    hvLog("ChatCubit") << "Session reloaded silently: " << messages.size() << " messages";
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("ChatCubit") << "Error silently reloading session: " << e.what();
  }
}

}  // namespace hv
