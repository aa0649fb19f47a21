#include "app/app_startup.h"

#include "onboarding/engine_setup_gate.h"
#include "onboarding/llm_provider_gate.h"

#include "app/app_containers.h"
#include "app/my_app.h"
#include "app/shell_window.h"
#include "app/startup_trace.h"
#include "auth/auth_cubit.h"
#include "config/env.h"
#include "core/first_frame.h"
#include "diagrams/browser_math.h"
#include "platform/app_assets.h"
#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "services/app_lifecycle_service.h"
#include "services/client_context_service.h"
#include "services/docker_sandbox_manager.h"
#include "services/linux_desktop_entry.h"
#include "services/mcp_server_service.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "services/project_ui_callback_server.h"
#include "services/qt_lifecycle_shell.h"
#include "services/tls_trust.h"
#include "services/update_service.h"
#include "settings/settings_cubit.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/theme_cross_fade.h"
#include "theme/theme_cubit.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QTimeZone>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace hv {

namespace {

// The probes held for the first frame start at the latest this long after the root view
// is attached, should the window not paint (minimised, or no screen to paint on) or the
// stored session take long to restore.
constexpr int kFirstFrameFallbackMs = 2000;

QCoro::Task<void> nothing() { co_return; }

QCoro::Task<void> buildContext(ClientContextService* context) {
  if (context) (void)co_await context->buildAndCacheContext();
}

void initWindowManagement() {
  // Quitting belongs to the lifecycle service: a window hidden to the tray, or the last
  // dialog closing, must not end the program without its quit sequence.
  QApplication::setQuitOnLastWindowClosed(false);
  // Windows group under the desktop entry of the same name.
  QGuiApplication::setDesktopFileName(Env::appId());
  QApplication::setWindowIcon(QIcon(AppAssets::path(QString::fromLatin1(AppLifecycleService::kIconAsset))));
}

void showAndFocus(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

StartupServices StartupServices::process() {
  return StartupServices{
      .lifecycle = &AppLifecycleService::instance(),
      .clientContext = &ClientContextService::instance(),
      .callbackServer = &ProjectUiCallbackServer::instance(),
      .bridge = &McpServerService::instance(),
      .sandbox = &DockerSandboxManager::instance(),
      .updates = &UpdateService::instance(),
      .ensureDesktopEntry = [] { LinuxDesktopEntry::ensure(); },
      .installTlsTrust = [] { TlsTrust::install(); },
      .installBrowserMath = [] { BrowserMath::install(); },
      .windowEndsProgram = true,
      .root = RootServices::process(),
      // The provider gate outside, the engine gate inside it, the home inside that.
      // Built outside in, each inside the last, so that nothing moves once built.
      .gates = [](QWidget* parent, const MyApp::Builder& home) -> QWidget* {
        return new LlmProviderGate([home](QWidget* outer) -> QWidget* { return new EngineSetupGate(home, {}, outer); },
                                   {}, parent);
      },
      .home = {},
  };
}

AppStartup::AppStartup(StartupServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

AppStartup::~AppStartup() {
  if (!rootFrameSeen_) FirstFrame::release();
  if (services_.lifecycle) services_.lifecycle->setWindow(nullptr);
  delete window_.data();
}

ShellWindow* AppStartup::window() const { return window_.data(); }

StartupSteps AppStartup::steps() {
  // Each step is a plain function returning the service's task: none of these lambdas is
  // itself a coroutine, so no task outlives the closure it came from.
  StartupSteps s;
  s.initWindowManagement = [] {
    initWindowManagement();
    return nothing();
  };
  s.windowReadyToShow = [this] { return prepareWindow(); };
  s.onWindowReady = [this] {
    showAndFocus(window_);
    return nothing();
  };
  s.wireLifecycle = [this] { wireLifecycle(); };
  s.installLifecycle = [lifecycle = QPointer<AppLifecycleService>(services_.lifecycle)] {
    return lifecycle ? lifecycle->install() : nothing();
  };
  s.ensureDesktopEntry = [run = services_.ensureDesktopEntry] {
    // File work that nothing waits for.
    if (run) (void)QtConcurrent::run(run);
  };
  s.installTlsTrust = [run = services_.installTlsTrust] {
    if (run) run();
    return nothing();
  };
  s.loadTimeZones = [] {
    // Qt carries the time-zone database; asking for the system zone loads it.
    (void)QTimeZone::systemTimeZone();
  };
  s.buildClientContext = [context = services_.clientContext] { return buildContext(context); };
  s.startCallbackServer = [server = services_.callbackServer] { return server ? server->start() : nothing(); };
  s.callbackServerPort = [server = services_.callbackServer] { return server ? server->port() : 0; };
  s.setBridgeCallbackPort = [bridge = services_.bridge](int port) {
    if (bridge) bridge->setCallbackPort(port);
  };
  s.applyStoredBridgeSettings = [bridge = services_.bridge, store = services_.root.preferences] {
    if (bridge) SettingsCubit::applyStoredToBridge(store ? *store : PreferencesStore::instance(), *bridge);
  };
  s.startBridge = [bridge = services_.bridge] { return bridge ? bridge->start() : nothing(); };
  s.initSandbox = [sandbox = services_.sandbox] { return sandbox ? sandbox->init() : nothing(); };
  s.startAutoUpdates = [updates = services_.updates] {
    if (updates) updates->startAutoUpdates();
  };
  s.attachRootView = [this] { attachRoot(); };
  s.afterFirstFrame = [this](std::function<void()> work) { FirstFrame::after(this, std::move(work)); };
  return s;
}

bool AppStartup::storedThemeIsDark() const {
  SystemColorScheme* scheme = services_.root.colorScheme;
  PreferencesStore& store = services_.root.preferences ? *services_.root.preferences : PreferencesStore::instance();
  const ThemeCubit stored(store, [scheme] { return scheme != nullptr && scheme->isDark(); });
  return stored.showsDark();
}

QCoro::Task<void> AppStartup::prepareWindow() {
  // Probes that only prepare later work wait for the root view's first frame.
  FirstFrame::hold();
  // The window comes up in the stored look, not in the platform's, so the first frame
  // already has the colours the root view will keep. In "system" mode the desktop's
  // answer is not waited for: the window starts with what is known and cross-fades
  // when the answer differs.
  AppTheme::apply(storedThemeIsDark() ? AppTheme::dark() : AppTheme::light());
  if (SystemColorScheme* scheme = services_.root.colorScheme)
    connect(scheme, &SystemColorScheme::changed, this, &AppStartup::followSchemeBeforeRoot);

  // The interface font is registered before the window measures its first text.
  AppFonts::waitForInterface();
  auto* window = new ShellWindow;
  window->installEventFilter(this);
  AppTheme::setFirstView(window);
  window_ = window;
  co_return;
}

void AppStartup::followSchemeBeforeRoot() {
  // Once the root view exists its theme binding follows the desktop.
  if (root_) return;
  const bool dark = storedThemeIsDark();
  if (dark == AppTheme::current().isDark) return;
  if (window_) ThemeCrossFade::start(window_);
  AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
}

void AppStartup::wireLifecycle() {
  if (services_.installBrowserMath) services_.installBrowserMath();
  AppLifecycleService* lifecycle = services_.lifecycle;
  if (!lifecycle) return;
  if (window_) {
    lifecycleWindow_ = std::make_unique<WidgetLifecycleWindow>(window_, *lifecycle, services_.windowEndsProgram);
    lifecycle->setWindow(lifecycleWindow_.get());
  }
  QPointer<McpServerService> bridge(services_.bridge);
  lifecycle->setBridgeStopper([bridge] {
    if (bridge) bridge->dispose();
    return nothing();
  });
  // The headless diagram browser, closed on the way out (the lifecycle waits at most 2 s).
  lifecycle->setMermaidBackend([]() -> MermaidBackendControl* { return &LinuxMermaidBackend::instance(); });
  if (window_) {
    // Ctrl+Q runs the same quit sequence as the tray's Quit, from anywhere in the app.
    auto* quit = new QShortcut(QKeySequence::Quit, window_);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, lifecycle, [lifecycle] { (void)lifecycle->quit(); });
  }
}

void AppStartup::attachRoot() {
  if (!window_) return;
  // The root view's pages may use every bundled family.
  AppFonts::waitForAll();
  auto* root = new MyApp(MyApp::Options{.services = services_.root, .gates = services_.gates, .home = services_.home});
  window_->setContent(root);
  root_ = root;
  // The signed-in home draws its own title bar (project switcher, bell, window buttons);
  // the shell's plain one serves the sign-in and setup-gate screens.
  QPointer<ShellWindow> shell(window_);
  const auto followPage = [shell, root] {
    if (shell) shell->setTitleBarVisible(!root->showsHomeScreen());
  };
  connect(root, &MyApp::pageChanged, window_, followPage);
  connect(root, &MyApp::homeScreenChanged, window_, followPage);
  followPage();
  StartupTrace::mark("root view attached");
  // Should the window never paint, the held probes start anyway.
  QTimer::singleShot(kFirstFrameFallbackMs, this, &AppStartup::rootFramePainted);
  emit rootAttached();
}

void AppStartup::rootFramePainted() {
  if (std::exchange(rootFrameSeen_, true)) return;
  FirstFrame::release();
}

bool AppStartup::eventFilter(QObject* watched, QEvent* event) {
  // The type first: the window's own destructor sends events through here (a child
  // removed), and reading window_ then would cast a half-destroyed widget.
  if (event->type() == QEvent::Paint && watched == window_) {
    if (!firstFrameSeen_) {
      firstFrameSeen_ = true;
      StartupTrace::mark("window shown");
    }
    // What was held starts after the first paint of the page the root view settles on:
    // the signed-in home, or the sign-in screen. While a stored session is restored
    // (the spinner) the probes would compete with building the home.
    if (root_ && !rootFrameSeen_ && !std::holds_alternative<AuthInitial>(root_->containers().auth().state()))
      QTimer::singleShot(0, this, &AppStartup::rootFramePainted);
    // The home's first frame is on screen once this paint has been flushed.
    if (root_ && root_->showsHome() && !homeFrameSeen_) {
      homeFrameSeen_ = true;
      QTimer::singleShot(0, this, [] { StartupTrace::mark("home painted"); });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace hv
