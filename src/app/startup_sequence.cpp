#include "app/startup_sequence.h"

#include "core/error_text.h"
#include "core/log.h"

namespace hv {

namespace {

constexpr const char* kTag = "main";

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
  hvLog(kTag) << "ProjectUiCallbackServer failed to start: " << error;
}

void onBridgeStartFailed(const QString& error) { hvLog(kTag) << "MCP server failed to start: " << error; }

void onSandboxInitFailed(const QString& error) { hvLog(kTag) << "Sandbox init failed: " << error; }

QCoro::Task<void> runStartupSequence(StartupSteps steps) {
  // Each step starts when the one before it has returned; the order is fixed because
  // later steps read what earlier ones set up (the bridge needs the callback port).
  if (steps.initWindowManagement) co_await steps.initWindowManagement();
  if (steps.windowReadyToShow) co_await steps.windowReadyToShow();
  // Not awaited: the window may show while the following steps still run.
  if (steps.onWindowReady) steps.onWindowReady();
  if (steps.installLifecycle) co_await steps.installLifecycle();
  if (steps.ensureDesktopEntry) steps.ensureDesktopEntry();
  if (steps.installTlsTrust) co_await steps.installTlsTrust();
  if (steps.loadTimeZones) steps.loadTimeZones();
  if (steps.buildClientContext) co_await steps.buildClientContext();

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

  if (steps.startBridge) runDetached(steps.startBridge, &onBridgeStartFailed);
  if (steps.initSandbox) runDetached(steps.initSandbox, &onSandboxInitFailed);
  if (steps.startAutoUpdates) steps.startAutoUpdates();
  if (steps.attachRootView) steps.attachRootView();
}

}  // namespace hv
