#pragma once

#include "api/api_exception.h"
#include "chat/chat_repository.h"
#include "core/cubit.h"
#include "core/notifier.h"
#include "core/observable.h"
#include "models/note_record.h"
#include "services/client_context.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hv {

class CanvasCubit;
class ChatBridge;
class Clock;
class HomeCubit;
class PreferencesStore;
class SettingsCubit;
class StreamError;
struct AgentResponse;
struct WebSearchResult;

/// The app-wide chat container. Its state is one immutable ChatRepository value: every
/// operation publishes a changed copy, and an equal copy notifies nobody. Each running
/// send owns its abort handle; the record's indicator and stream id are derived from the
/// sends still running, so overlapping sends never end or cancel each other.
class ChatCubit : public Cubit<SimpleChatState> {
  Q_OBJECT
 public:
  /// What the chat uses of the rest of the window. The root view wires the app-wide
  /// containers and services in; tests pass their own.
  struct Collaborators {
    SettingsCubit* settings = nullptr;
    CanvasCubit* canvas = nullptr;
    HomeCubit* home = nullptr;
    ChatBridge* bridge = nullptr;
    PreferencesStore* preferences = nullptr;
    Clock* clock = nullptr;
    /// Sign-in: a fresh id token (refreshed near expiry), and the signed-in user's uid.
    std::function<QCoro::Task<QString>()> getIdToken;
    std::function<std::optional<QString>()> userId;
    /// Agents list: the selected agent of a loaded list, and a refresh (skipped when closed).
    std::function<std::optional<QString>()> selectedAgentName;
    std::function<void(std::optional<QString> projectId)> refreshAgents;
    /// Sandbox: running and healthy.
    std::function<bool()> sandboxHealthy;
    /// The cached client context, when one was built.
    std::function<std::optional<ClientContext>()> cachedClientContext;
    /// A finished answer opened a project / asked for the planner / wrote project data.
    std::function<void(const QString& projectId)> notifyOpenProject;
    std::function<void()> notifyOpenPlanner;
    std::function<void()> notifyProjectChanged;
  };

  ChatCubit(std::shared_ptr<ChatRepository> initial, Collaborators collaborators, QObject* parent = nullptr);
  ~ChatCubit() override;

  // ---- state ----
  /// The record inside the current state, read at the moment of use.
  [[nodiscard]] const ChatRepository& getStateRepo() const { return *state().repo; }
  /// Publishes `record` as the whole chat (a record prepared elsewhere, e.g. a fixture).
  void replaceRecord(ChatRepository record);
  /// Goes back to an empty chat with nothing running: after sign-out nothing of the
  /// previous account stays on screen.
  void reset();
  void toggleDisplayIndicator(bool value);
  void clearAttachments();
  void clearContextRefs();
  [[nodiscard]] std::optional<QString> pinnedHostPath() const { return pinnedHostPathNotifier.value(); }
  void close() override;

  /// The host folder pinned to the conversation.
  Observable<std::optional<QString>> pinnedHostPathNotifier;
  /// Text a composer should take into its input field and then reset to none.
  Observable<std::optional<QString>> composerPrefill;
  /// Whether the compact transcript shows the messages before the last user message.
  Observable<bool> showPreviousMessages{false};
  /// Stop was asked for (stopCurrentStream): the answers being written end the work they
  /// started on their text too (highlighting, typesetting).
  Notifier stopped;

  // ---- sending ----
  /// Sends `text`; completes when the answer ended (or failed) and was published. Never fails.
  QCoro::Task<void> sendMessageToCloud(QString text);
  [[nodiscard]] static bool validateEmptyMessage(const QString& text);
  [[nodiscard]] ClientContext _buildClientContext() const;
  [[nodiscard]] static QString _friendlyErrorMessage(const QString& errorText, const ApiException* api = nullptr);
  [[nodiscard]] static bool _isProjectWriteStatus(const QString& status);
  [[nodiscard]] static QString searchPlaceholder(const WebSearchResult& result);
  [[nodiscard]] static QString searchRecordJson(const WebSearchResult& result);
  /// `searchPrefix`: the web-search records the answer just streamed carried in front of its
  /// text, kept on the reloaded answer when the stored one comes without them.
  QCoro::Task<void> _reloadSessionMessages(QString sessionId, QString searchPrefix = {});

  // ---- MCP registration ----
  QCoro::Task<void> _registerMcp(QString sessionId);
  QCoro::Task<void> _deregisterMcp(QString sessionId);
  [[nodiscard]] const std::optional<QString>& registeredMcpSessionId() const {
    return getStateRepo().registeredMcpSessionId;
  }

  // ---- session, agent, mode and context ----
  QCoro::Task<void> initChat();
  QCoro::Task<void> loadChatSession(QString sessionId, std::optional<QString> agentName, QString title);
  void switchAgent(const QString& agentName);
  void setSelectedAgent(std::optional<QString> agentName);
  void newChat();
  /// Stops every running send: asks the service to stop the answers whose stream id is
  /// known, and drops the others' requests locally, so a stalled send can always be stopped.
  QCoro::Task<void> stopCurrentStream();
  /// False when the draft was refused (kMaxAttachments are pending already).
  bool addAttachment(const AttachmentDraft& draft);
  void removeAttachment(int index);
  void addContextRef(const ProjectContextRef& ref);
  void removeContextRef(int index);
  void setMode(const QString& mode);
  void toggleThinking();
  /// The open session was deleted elsewhere: the chat starts over, so the screen never
  /// shows (and the next message never writes into) a session that is gone.
  void onSessionDeleted(const QString& sessionId);
  /// Whether a send is running (from the moment it starts until it has ended).
  [[nodiscard]] bool isSending() const { return !sends_.empty(); }
  /// Streamed text is gathered and published at most once per frame.
  static constexpr qint64 kStreamFrameMs = 16;
  /// Saves an answer as a note; fails towards the caller.
  QCoro::Task<NoteRecord> pinMessage(QString text);
  /// Selects the course agent, then attaches `draft`; false when the chat refused it.
  bool addTovrinContext(const AttachmentDraft& draft);
  void askTovrin(const QString& question);
  void setPinnedHostPath(std::optional<QString> path);

  /// Reads a message timestamp: none → now; integer or integer text → epoch ms; other
  /// text → ISO-8601; anything else throws "Invalid timestamp format".
  [[nodiscard]] static QDateTime _parseTimestamp(const Json* value);

  static constexpr int kMaxAttachments = 4;
  static constexpr int kMaxContextRefs = 5;
  static constexpr qint64 kAbortReloadDelayMs = 800;

 private:
  struct Send;  // working state of one send
  QCoro::Task<void> _sendMessageStreaming(std::shared_ptr<Send> send);
  void onDone(const std::shared_ptr<Send>& send, const AgentResponse& response);
  void putAnswer(ChatRepository& record, const Send& send, const QString& content, const QString& type) const;
  void putAnswer(const std::shared_ptr<Send>& send, const QString& content, const QString& type);
  /// Publishes the text a send gathered since the last frame, if any.
  void flushAnswer(const std::shared_ptr<Send>& send);
  void scheduleFlush(const std::shared_ptr<Send>& send);
  void endSend(const std::shared_ptr<Send>& send);
  /// The record's indicator and stream id, as the running sends say.
  void syncSendFlags(ChatRepository& record) const;
  /// Publishes a copy of the record changed by `change`.
  template <typename F>
  void update(F&& change) {
    ChatRepository next = getStateRepo();
    change(next);
    publish(SimpleChatState{std::make_shared<const ChatRepository>(std::move(next))});
  }
  /// Publishes a new record (another chat): the MCP registration and the running sends
  /// carry over, and loads or reloads of the previous record are dropped.
  void startRecord(ChatRepository next);
  [[nodiscard]] QString nextMessageId();
  [[nodiscard]] QString answerContent(const Send& send) const;
  [[nodiscard]] std::optional<QString> _activeProjectId() const;
  [[nodiscard]] std::optional<QString> _activeProjectName() const;
  [[nodiscard]] QString currentUserId() const;
  QCoro::Task<QString> freshToken();
  [[nodiscard]] static QList<Message> sortedMessages(const Json& reply);
  void onSettingsChanged();
  void onBridgeChanged();

  Collaborators c_;
  QMetaObject::Connection settingsConnection_;
  QMetaObject::Connection bridgeConnection_;
  /// The running sends, oldest first.
  std::vector<std::shared_ptr<Send>> sends_;
  /// Bumped by each new record: a load or reload started before it is stale.
  quint64 recordEpoch_ = 0;
  qint64 lastMessageIdMs_ = 0;
  std::vector<std::shared_ptr<void>> pendingTimers_;
};

}  // namespace hv
