#pragma once

#include "api/api_exception.h"
#include "chat/chat_repository.h"
#include "core/cubit.h"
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

/// The app-wide chat container. Unlike the other containers it keeps one mutable record,
/// ChatRepository, and publishes a fresh SimpleChatState around it after every change,
/// so every publication reaches every listener.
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
  [[nodiscard]] ChatRepository& getStateRepo() const { return *state().repo; }
  void reloadState();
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

  // ---- sending ----
  /// Sends `text`; completes when the answer ended (or failed) and was published. Never fails.
  QCoro::Task<void> sendMessageToCloud(QString text);
  [[nodiscard]] static bool validateEmptyMessage(const QString& text);
  [[nodiscard]] ClientContext _buildClientContext() const;
  [[nodiscard]] static QString _friendlyErrorMessage(const QString& errorText, const ApiException* api = nullptr);
  [[nodiscard]] static bool _isProjectWriteStatus(const QString& status);
  [[nodiscard]] static QString searchPlaceholder(const WebSearchResult& result);
  [[nodiscard]] static QString searchRecordJson(const WebSearchResult& result);
  QCoro::Task<void> _reloadSessionMessages(QString sessionId);

  // ---- MCP registration ----
  QCoro::Task<void> _registerMcp(QString sessionId);
  QCoro::Task<void> _deregisterMcp(QString sessionId);
  [[nodiscard]] const std::optional<QString>& registeredMcpSessionId() const { return _registeredMcpSessionId; }

  // ---- session, agent, mode and context ----
  QCoro::Task<void> initChat();
  QCoro::Task<void> loadChatSession(QString sessionId, std::optional<QString> agentName, QString title);
  void switchAgent(const QString& agentName);
  void setSelectedAgent(std::optional<QString> agentName);
  void newChat();
  /// Asks the service to stop the running answer. Before the stream has announced its id,
  /// drops the request locally instead, so a stalled send can always be stopped.
  QCoro::Task<void> stopCurrentStream();
  void addAttachment(const AttachmentDraft& draft);
  void removeAttachment(int index);
  void addContextRef(const ProjectContextRef& ref);
  void removeContextRef(int index);
  void setMode(const QString& mode);
  void toggleThinking();
  /// Saves an answer as a note; fails towards the caller.
  QCoro::Task<NoteRecord> pinMessage(QString text);
  void addTovrinContext(const AttachmentDraft& draft);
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
  void putAnswer(const std::shared_ptr<Send>& send, const QString& content, const QString& type, bool copy);
  [[nodiscard]] QString answerContent(const Send& send) const;
  [[nodiscard]] std::optional<QString> _activeProjectId() const;
  [[nodiscard]] std::optional<QString> _activeProjectName() const;
  [[nodiscard]] QString currentUserId() const;
  void publishRepo(std::shared_ptr<ChatRepository> repo);
  QCoro::Task<QString> freshToken();
  [[nodiscard]] static QList<Message> sortedMessages(const Json& reply);
  void onSettingsChanged();
  void onBridgeChanged();

  Collaborators c_;
  std::optional<QString> _registeredMcpSessionId;
  int _enabledServerCount = 0;
  QMetaObject::Connection settingsConnection_;
  QMetaObject::Connection bridgeConnection_;
  /// Local stop of the running request (before the stream id is known).
  std::function<void()> abortLocally_;
  std::vector<std::shared_ptr<void>> pendingTimers_;
};

}  // namespace hv
