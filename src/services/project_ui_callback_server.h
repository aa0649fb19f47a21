#pragma once

#include "api/vi_ro_zedi_git_credential.h"
#include "core/json.h"
#include "core/notifier.h"
#include "platform/clock.h"
#include "models/project.h"
#include "services/http/http_server.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hv {

class VisionChatCallbackServer;

/// A request to open a project in the window.
struct OpenProjectRequest {
  QString projectId;
};

/// The loopback HTTP server through which the bridge asks the client for what only
/// the client knows or can do: projects, the open project, the id token, git
/// credentials, opening a project or the planner, mermaid renders, and the state of
/// the bridge's reverse connection. Bound to 127.0.0.1; every request must carry
/// "Authorization: Bearer <launchSecret>", a secret made fresh for each launch and
/// handed to the bridge in its environment.
class ProjectUiCallbackServer : public QObject {
  Q_OBJECT
 public:
  using ActiveProjectProvider = std::function<std::optional<Project>()>;
  using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;
  using BridgeStatusCallback = std::function<void(bool connected)>;

  /// What the routes call; the process-wide instance wires the real services.
  struct Services {
    std::function<QCoro::Task<QList<Project>>()> listProjects;
    /// (host, protocol, projectId, path; empty texts count as absent) → credential or none.
    std::function<QCoro::Task<std::optional<ViRoZedi::GitCredential>>(QString, QString, QString, QString)>
        gitCredential;
    std::function<QCoro::Task<QString>(QString)> renderSvg;
    std::function<QCoro::Task<QString>(QString)> renderPngBase64;
    VisionChatCallbackServer* vision = nullptr;
    Clock* clock = nullptr;
  };

  explicit ProjectUiCallbackServer(Services services, QObject* parent = nullptr);
  ~ProjectUiCallbackServer() override;

  static ProjectUiCallbackServer& instance();

  /// Binds 127.0.0.1 on a port the system chooses and starts serving. Does nothing
  /// when already listening. A bind failure throws std::runtime_error.
  QCoro::Task<void> start();

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] bool started() const { return started_; }
  /// The per-launch credential. Never log it.
  [[nodiscard]] const QString& launchSecret() const { return launchSecret_; }

  /// Hooks; each may be installed or replaced at any time (an empty function removes it).
  void setActiveProjectProvider(ActiveProjectProvider provider) { activeProjectProvider_ = std::move(provider); }
  void setTokenProvider(TokenProvider provider) { tokenProvider_ = std::move(provider); }
  void setBridgeStatusCallback(BridgeStatusCallback callback) { bridgeStatusCallback_ = std::move(callback); }

  /// Requests to open a project (from the bridge and from the chat); delivered on the
  /// next turn of the event loop.
  [[nodiscard]] Broadcast<OpenProjectRequest>& onOpenProjectRequest() { return openProjectRequests_; }
  void notifyOpenProject(const QString& projectId);

  /// The JSON object the bridge gets for a project.
  [[nodiscard]] static Json projectObject(const Project& project);

 private:
  QCoro::Task<void> handle(std::shared_ptr<http::Exchange> exchange);
  QCoro::Task<http::Response> handleGet(const http::Request& request);
  QCoro::Task<http::Response> handlePost(const http::Request& request, std::function<void()>& afterAnswer);

  Services services_;
  std::unique_ptr<http::HttpServer> server_;
  int port_ = 0;
  bool started_ = false;
  QString launchSecret_;
  ActiveProjectProvider activeProjectProvider_;
  TokenProvider tokenProvider_;
  BridgeStatusCallback bridgeStatusCallback_;
  Broadcast<OpenProjectRequest> openProjectRequests_;
};

}  // namespace hv
