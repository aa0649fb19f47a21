#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hv {

/// The steps of start-up, each a call into one service. `runStartupSequence` runs them
/// in their fixed order; the app fills them with the real services (AppStartup), tests
/// with recording fakes. A step left empty is skipped.
///
/// Only what the root view needs stands between the process start and the root view:
/// the probes that prepare later work (tray host, sandbox, update cycle) start together
/// once the root view's first frame is on screen, and the client context and the
/// certificate roots finish in the background.
struct StartupSteps {
  /// Window management, before any window exists.
  std::function<QCoro::Task<void>()> initWindowManagement;
  /// Builds the main window (no title bar of the system's) up to the point where it can be shown.
  std::function<QCoro::Task<void>()> windowReadyToShow;
  /// Shows the window, then gives it the keyboard focus. Start-up does not wait for it.
  std::function<QCoro::Task<void>()> onWindowReady;
  /// Close handling now; the tray host probe and the tray icon after the first frame.
  std::function<void()> wireLifecycle;
  /// The tray host probe and the tray icon. Runs after the first frame.
  std::function<QCoro::Task<void>()> installLifecycle;
  /// Desktop entry and icon; runs on in the background.
  std::function<void()> ensureDesktopEntry;
  /// The packaged certificate roots; connections over TLS wait for them, nothing else.
  std::function<QCoro::Task<void>()> installTlsTrust;
  /// The time-zone database.
  std::function<void()> loadTimeZones;
  /// Builds and caches the client context (capped at 10 s by the context service). Not
  /// awaited: the local half is cached at once, the location fills in when it arrives.
  std::function<QCoro::Task<void>()> buildClientContext;
  /// Starts the loopback callback server for the bridge; may throw.
  std::function<QCoro::Task<void>()> startCallbackServer;
  /// The callback server's port as it stands (0 when it never bound one).
  std::function<int()> callbackServerPort;
  /// Hands that port to the bridge supervisor.
  std::function<void(int port)> setBridgeCallbackPort;
  /// Hands the bridge supervisor the stored sandbox mode and desktop capabilities, so the
  /// bridge is spawned once, with them, rather than respawned when the settings load.
  std::function<void()> applyStoredBridgeSettings;
  /// Starts the bridge; may throw. Not awaited.
  std::function<QCoro::Task<void>()> startBridge;
  /// The sandbox check; may throw. Not awaited; runs after the first frame.
  std::function<QCoro::Task<void>()> initSandbox;
  /// Starts the update cycle in the background and arms the periodic one. Runs after the
  /// first frame.
  std::function<void()> startAutoUpdates;
  /// Attaches the root view to the window.
  std::function<void()> attachRootView;
  /// Runs `work` once the root view's first frame is on screen; empty: at once.
  std::function<void(std::function<void()> work)> afterFirstFrame;
};

/// Runs start-up in its fixed order: window management, the window (shown without
/// waiting), close handling, desktop entry (background), certificate roots (background),
/// time zones, client context (background), callback server, its port and the stored
/// settings to the bridge supervisor, bridge (not awaited), root view; then, once the root
/// view's first frame is on screen and side by side, the tray, the sandbox check and the
/// update cycle. Ends once the root view is attached; what it started keeps running. A
/// failing callback server, bridge or sandbox check is logged by its handler and start-up
/// goes on.
QCoro::Task<void> runStartupSequence(StartupSteps steps);

// The three failure handlers: each writes one line with the error's text.
void onCallbackServerFailed(const QString& error);
void onBridgeStartFailed(const QString& error);
void onSandboxInitFailed(const QString& error);

}  // namespace hv
