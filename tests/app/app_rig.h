#pragma once

// The root view's collaborators on loopback: fake sign-in peers behind a real sign-in
// repository, in-memory stores, and hooks that count how often they are installed.

#include "../auth/fake_sign_in_peers.h"
#include "app/root_services.h"
#include "auth/auth_repository.h"
#include "auth/desktop_session_store.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "services/mcp_server_control.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorosignal.h>

namespace hv::test {

/// A secure store whose reads wait until release() (a session restore in progress).
class HeldSecureStore : public QObject, public SecureStore {
  Q_OBJECT
 public:
  QCoro::Task<std::optional<QString>> read(QString) override {
    if (!released_) co_await qCoro(this, &HeldSecureStore::releasedSignal);
    co_return std::optional<QString>();
  }
  QCoro::Task<void> write(QString, QString) override { co_return; }
  QCoro::Task<void> remove(QString) override { co_return; }
  void release() {
    released_ = true;
    emit releasedSignal();
  }
 signals:
  void releasedSignal();

 private:
  bool released_ = false;
};

class NullBridgeControl final : public McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};

struct AppRig {
  FakeSignInPeers peers;
  RecordingUrlLauncher launcher;
  ManualClock clock;
  MemoryPreferences prefs;
  MemorySecureStore secure;
  NullBridgeControl control;

  int apiProviderInstalls = 0;
  int callbackProviderInstalls = 0;
  int bridgeStatusConnects = 0;
  RootServices::IdTokenSource apiProvider;
  RootServices::OptionalTokenSource callbackProvider;
  /// Every token handed to the backend client, in order.
  QStringList tokensSet;

  AppRig() { SecureStore::setInstance(&secure); }
  ~AppRig() { SecureStore::setInstance(nullptr); }

  /// A session in the secure store, as a previous run leaves it.
  void storeSession() {
    secure.values = {{DesktopSessionStore::kRefreshTokenKey, "stored-refresh"},
                     {DesktopSessionStore::kUidKey, "uid-42"}};
  }

  RootServices services() {
    return RootServices{
        .preferences = &prefs,
        .bridgeControl = &control,
        .chatBridge = nullptr,
        .makeAuthRepository =
            [this] {
              return std::make_unique<AuthRepository>(
                  peers.settings(), GoogleAuthEnvironment{.clock = &clock, .launcher = &launcher, .port = 0});
            },
        .installApiTokenProvider =
            [this](RootServices::IdTokenSource source) {
              ++apiProviderInstalls;
              apiProvider = std::move(source);
            },
        .installCallbackTokenProvider =
            [this](RootServices::OptionalTokenSource source) {
              ++callbackProviderInstalls;
              callbackProvider = std::move(source);
            },
        .connectBridgeStatus = [this] { ++bridgeStatusConnects; },
        .setApiToken = [this](const QString& token) { tokensSet << token; },
        .sandboxHealthy = [] { return false; },
        .cachedClientContext = [] { return std::optional<ClientContext>(); },
        .notifyOpenProject = {},
        .notifyOpenPlanner = {},
        .notifyProjectChanged = {},
        .colorScheme = nullptr,
        .clock = &clock,
        .updates = nullptr,
        // No autopilot runs: the notification centre polls without reaching a service.
        .liveRuns = []() -> QCoro::Task<std::optional<QList<LiveRun>>> { co_return QList<LiveRun>{}; },
    };
  }
};

}  // namespace hv::test
