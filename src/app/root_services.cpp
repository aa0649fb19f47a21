#include "app/root_services.h"

#include "api/vi_ro_zedi.h"
#include "auth/auth_repository.h"
#include "chat/chat_bridge.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "projects/project_change_notifier.h"
#include "services/client_context_service.h"
#include "services/docker_sandbox_manager.h"
#include "services/mcp_server_service.h"
#include "services/project_ui_callback_server.h"
#include "services/update_service.h"
#include "services/vision_chat_callback_server.h"

namespace hv {

namespace {

/// The bridge supervisor as the chat reads it when it registers MCP servers.
class SupervisorChatBridge final : public ChatBridge {
 public:
  explicit SupervisorChatBridge(McpServerService& service) : service_(service) {}
  [[nodiscard]] bool isBridgeReachable() const override { return service_.isBridgeReachable(); }
  [[nodiscard]] bool isReverseMode() const override { return service_.isReverseMode(); }
  [[nodiscard]] QString sseUrl() const override { return service_.sseUrl(); }
  [[nodiscard]] bool read() const override { return service_.read(); }
  [[nodiscard]] bool write() const override { return service_.write(); }
  [[nodiscard]] bool exec() const override { return service_.exec(); }
  void setUserId(const QString& userId) override { service_.setUserId(userId); }
  [[nodiscard]] Notifier& changes() override { return service_.changes(); }

 private:
  McpServerService& service_;
};

}  // namespace

RootServices RootServices::process() {
  static SupervisorChatBridge chatBridge(McpServerService::instance());
  return RootServices{
      .preferences = &PreferencesStore::instance(),
      .bridgeControl = &McpServerService::instance(),
      .chatBridge = &chatBridge,
      .makeAuthRepository = [] { return std::make_unique<AuthRepository>(); },
      .installApiTokenProvider = [](IdTokenSource source) { ViRoZedi::setTokenProvider(std::move(source)); },
      .installCallbackTokenProvider =
          [](OptionalTokenSource source) { ProjectUiCallbackServer::instance().setTokenProvider(std::move(source)); },
      .connectBridgeStatus =
          [] {
            ProjectUiCallbackServer::instance().setBridgeStatusCallback(
                [](bool connected) { McpServerService::instance().setReverseConnected(connected); });
          },
      .setApiToken = [](const QString& token) { ViRoZedi::setToken(token); },
      .sandboxHealthy =
          [] {
            const DockerSandboxManager& sandbox = DockerSandboxManager::instance();
            return sandbox.sandboxStatus() == SandboxStatus::running && sandbox.healthy();
          },
      .cachedClientContext = [] { return ClientContextService::instance().cachedContext(); },
      .notifyOpenProject = [](const QString& id) { ProjectUiCallbackServer::instance().notifyOpenProject(id); },
      .notifyOpenPlanner = [] { VisionChatCallbackServer::instance().notify(); },
      .notifyProjectChanged = [] { ProjectChangeNotifier::instance().notify(); },
      .colorScheme = &SystemColorScheme::instance(),
      .clock = &Clock::system(),
      .updates = &UpdateService::instance(),
      .liveRuns = {},
  };
}

}  // namespace hv
