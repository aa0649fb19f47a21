#include "app/startup_sequence.h"

#include "core/error_text.h"
#include "core/log.h"

namespace hv {

namespace {

constexpr const char* kStartupSequenceTag = "main";

/// Runs a started task to its end and hands a failure to `onFailure`; nobody awaits it.
QCoro::Task<void> runDetached(std::function<QCoro::Task<void>()> step, void (*onFailure)(const QString&)) {
  try {
    co_await step();
  } catch (...) {
    onFailure(errorText(std::current_exception()));
  }
}

}  // namespace

void onCallbackServerFailed(const QString& error) {
  hvLog(kStartupSequenceTag) << "ProjectUiCallbackServer failed to start: " << error;
}

void onBridgeStartFailed(const QString& error) {
  hvLog(kStartupSequenceTag) << "MCP server failed to start: " << error;
}

void onSandboxInitFailed(const QString& error) { hvLog(kStartupSequenceTag) << "Sandbox init failed: " << error; }

QCoro::Task<void> runStartupSequence(StartupSteps steps) {
  // Each step starts when the one before it has returned; the order is fixed because
  // later steps read what earlier ones set up (the bridge needs the callback port).
  if (steps.initWindowManagement) co_await steps.initWindowManagement();
  if (steps.windowReadyToShow) co_await steps.windowReadyToShow();
  // Not awaited: the window may show while the following steps still run.
  if (steps.onWindowReady) steps.onWindowReady();
  // Closing works from here on; the tray, which only changes what closing does, follows
  // the first frame.
  if (steps.wireLifecycle) steps.wireLifecycle();
  if (steps.ensureDesktopEntry) steps.ensureDesktopEntry();
  // Returns at once: the roots are read on a worker and only TLS connections wait.
  if (steps.installTlsTrust) co_await steps.installTlsTrust();
  if (steps.loadTimeZones) steps.loadTimeZones();
  // Not awaited: the chat reads whatever context is cached when it sends.
  if (steps.buildClientContext) steps.buildClientContext();

  if (steps.startCallbackServer) {
    try {
      co_await steps.startCallbackServer();
    } catch (...) {
      onCallbackServerFailed(errorText(std::current_exception()));
    }
  }
  // After the start has ended either way: the bound port, or 0 when none was chosen.
  if (steps.setBridgeCallbackPort)
    steps.setBridgeCallbackPort(steps.callbackServerPort ? steps.callbackServerPort() : 0);

  if (steps.applyStoredBridgeSettings) steps.applyStoredBridgeSettings();
  if (steps.startBridge) runDetached(steps.startBridge, &onBridgeStartFailed);
  if (steps.attachRootView) steps.attachRootView();

  // Probes that only prepare later work, started together after the first frame.
  auto probes = [lifecycle = steps.installLifecycle, sandbox = steps.initSandbox, updates = steps.startAutoUpdates] {
    if (lifecycle) lifecycle();  // the tray set-up never fails; see AppLifecycleService
    if (sandbox) runDetached(sandbox, &onSandboxInitFailed);
    if (updates) updates();
  };
  if (steps.afterFirstFrame)
    steps.afterFirstFrame(std::move(probes));
  else
    probes();
}

}  // namespace hv
