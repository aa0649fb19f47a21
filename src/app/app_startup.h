#pragma once

#include "app/my_app.h"
#include "app/startup_sequence.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace hv {

class AppLifecycleService;
class ClientContextService;
class DockerSandboxManager;
class McpServerService;
class ProjectUiCallbackServer;
class ShellWindow;
class UpdateService;
class WidgetLifecycleWindow;

/// The services start-up runs. `StartupServices::process()` gives the process-wide ones;
/// tests build their own.
struct StartupServices {
  AppLifecycleService* lifecycle = nullptr;
  ClientContextService* clientContext = nullptr;
  ProjectUiCallbackServer* callbackServer = nullptr;
  McpServerService* bridge = nullptr;
  DockerSandboxManager* sandbox = nullptr;
  UpdateService* updates = nullptr;
  /// Registers the desktop entry and icon; run on a worker thread.
  std::function<void()> ensureDesktopEntry;
  /// Adds the packaged certificate roots.
  std::function<void()> installTlsTrust;
  /// Sends the TeX typesetter's batches to the diagrams' headless browser.
  std::function<void()> installBrowserMath;
  /// Ends the event loop once the lifecycle service destroyed the window.
  bool windowEndsProgram = true;
  /// What the root view takes from the process.
  RootServices root;
  /// The setup gates around the home (empty: none).
  MyApp::GateFactory gates;
  /// The home screen (empty: the signed-in home).
  MyApp::HomeFactory home;

  [[nodiscard]] static StartupServices process();
};

/// The app's start-up over real services: it owns the main window (frameless; painted
/// in the stored theme before it shows) and, once attached, the root view. `steps()`
/// gives the steps for runStartupSequence.
class AppStartup : public QObject {
  Q_OBJECT
 public:
  explicit AppStartup(StartupServices services, QObject* parent = nullptr);
  ~AppStartup() override;

  [[nodiscard]] StartupSteps steps();

  /// The main window, once built; gone after the quit sequence destroyed it.
  [[nodiscard]] ShellWindow* window() const;
  /// The root view, once attached.
  [[nodiscard]] MyApp* root() const { return root_; }

 signals:
  /// The root view was attached to the window.
  void rootAttached();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> prepareWindow();
  void wireLifecycle();
  void attachRoot();
  void rootFramePainted();
  void followSchemeBeforeRoot();
  [[nodiscard]] bool storedThemeIsDark() const;

  StartupServices services_;
  QPointer<ShellWindow> window_;
  std::unique_ptr<WidgetLifecycleWindow> lifecycleWindow_;
  QPointer<MyApp> root_;
  bool firstFrameSeen_ = false;
  bool rootFrameSeen_ = false;
  bool homeFrameSeen_ = false;
};

}  // namespace hv
