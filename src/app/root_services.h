#pragma once

#include "autopilot/live_run.h"
#include "services/client_context.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hv {

class AuthRepository;
class ChatBridge;
class Clock;
class McpServerControl;
class PreferencesStore;
class SystemColorScheme;
struct UpdateState;
template <typename State>
class Cubit;

/// What the root view takes from the process: the stores, the bridge supervisor as the
/// settings and the chat see it, and the hooks that the sign-in container wires into the
/// backend client and the callback server. `RootServices::process()` gives the real
/// ones; tests fill in fakes. An empty hook is skipped.
struct RootServices {
  using IdTokenSource = std::function<QCoro::Task<QString>()>;
  using OptionalTokenSource = std::function<QCoro::Task<std::optional<QString>>()>;

  PreferencesStore* preferences = nullptr;
  McpServerControl* bridgeControl = nullptr;
  ChatBridge* chatBridge = nullptr;
  /// One sign-in repository for the root view.
  std::function<std::unique_ptr<AuthRepository>()> makeAuthRepository;

  // Installed once, when the sign-in container is created; never removed.
  /// Where every backend call takes its token (ViRoZedi::setTokenProvider).
  std::function<void(IdTokenSource)> installApiTokenProvider;
  /// Where the callback server takes the token it hands to the bridge.
  std::function<void(OptionalTokenSource)> installCallbackTokenProvider;
  /// Sends the bridge's reverse-connection reports to the bridge supervisor.
  std::function<void()> connectBridgeStatus;

  /// Hands a fresh token to the backend client (ViRoZedi::setToken).
  std::function<void(const QString& token)> setApiToken;

  // What the chat reads and tells beyond itself.
  std::function<bool()> sandboxHealthy;
  std::function<std::optional<ClientContext>()> cachedClientContext;
  std::function<void(const QString& projectId)> notifyOpenProject;
  std::function<void()> notifyOpenPlanner;
  std::function<void()> notifyProjectChanged;

  /// The desktop's colour scheme, followed in "system" theme mode; null: always light.
  SystemColorScheme* colorScheme = nullptr;
  /// The clock of the chat's timers; null: the system clock.
  Clock* clock = nullptr;
  /// The update service whose offers become notifications; null: none are made.
  Cubit<UpdateState>* updates = nullptr;
  /// The poll of live autopilot runs; empty: the backend's.
  std::function<QCoro::Task<std::optional<QList<LiveRun>>>()> liveRuns;

  /// The process-wide services: preferences, the bridge supervisor, the callback
  /// server, the sandbox manager, the client context and the backend client.
  [[nodiscard]] static RootServices process();
};

}  // namespace hv
