// Start-up over real services on loopback: with no network the root view comes without
// waiting for the location (the context fills in when the lookup ends, at most 10 s
// later), the window shows first, the bridge is spawned with the callback server's port
// and secret, the sandbox check and the update cycle start after the first frame, and
// the desktop entry and certificate roots are set up. Work held for the first frame waits
// while a stored session is restored. A desktop portal that answers late
// holds neither the window nor the root view; its answer cross-fades the look.
#include "app/app_startup.h"
#include "app/shell_window.h"
#include "app_rig.h"
#include "async_test.h"
#include "config/env.h"
#include "core/first_frame.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "log_capture.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "platform/system_color_scheme.h"
#include "services/app_lifecycle_service.h"
#include "services/client_context_service.h"
#include "services/docker_sandbox_manager.h"
#include "services/mcp_server_service.h"
#include "services/project_ui_callback_server.h"
#include "services/update_service.h"
#include "settings/settings_cubit.h"
#include "theme/app_theme.h"
#include "theme/theme_cubit.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kStandIn = hv::test::buildDir() + QStringLiteral("/src/HalvenorBridge");

QCoro::Task<bool> noTrayHost() { co_return false; }

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

/// A desktop portal that takes the colour-scheme question and answers only when told.
class LatePortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  explicit LatePortal(QDBusConnection bus) : bus_(std::move(bus)) {}
  [[nodiscard]] int waiting() const { return static_cast<int>(pending_.size()); }
  void answer(uint scheme) {
    for (const QDBusMessage& m : std::exchange(pending_, {}))
      bus_.send(m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))))));
  }

 public slots:
  QDBusVariant Read(const QString&, const QString&) {
    setDelayedReply(true);
    pending_ << message();
    return {};
  }

 signals:
  void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

 private:
  QDBusConnection bus_;
  QList<QDBusMessage> pending_;
};

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class AppStartupTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScopedEnv> record_;
  std::unique_ptr<ScopedEnv> advertise_;
  std::unique_ptr<FakeExecutables> path_;
  std::unique_ptr<FakeHttpServer> network_;
  MemorySecureStore secure_;

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    record_ = std::make_unique<ScopedEnv>("HV_BRIDGE_RECORD", (dir_->path() + "/record.txt").toUtf8());
    advertise_ = std::make_unique<ScopedEnv>("HV_BRIDGE_ADVERTISE_HOST", "127.0.0.1");
    // No container engine: the sandbox check ends quickly either way.
    path_ = std::make_unique<FakeExecutables>();
    path_->add("docker", "exit 1\n");
    // The bridge beside the "executable" records its environment, then becomes the stand-in.
    QFile bridge(dir_->path() + "/HalvenorBridge");
    QVERIFY(bridge.open(QIODevice::WriteOnly));
    bridge.write(
        "#!/bin/sh\n"
        "printf 'UI_PORT=%s UI_SECRET=%s\\n' \"${HV_UI_PORT-<unset>}\" \"${HV_UI_SECRET-<unset>}\" "
        ">> \"$HV_BRIDGE_RECORD\"\n"
        "printf '%s\\n' \"$*\" >> \"$HV_BRIDGE_RECORD.args\"\n"
        "exec \"" +
        kStandIn.toUtf8() + "\" \"$@\"\n");
    bridge.close();
    bridge.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // "No network": every geolocation request and the release CDN are taken but never
    // answered, except that the manifest is answered so the update cycle is seen.
    network_ = std::make_unique<FakeHttpServer>();
    QVERIFY(network_->listen());
    network_->setFallback([](const FakeRequest&) { return FakeResponse::deferred([](auto) {}); });
    network_->canned("GET", "/cdn/app/latest/cloud/linux/app-manifest.json", FakeResponse::json(404, Json::object()));
    const QString b = network_->baseUrl();
    Env::overrideForTesting("geolocationUrls", b + "/a;" + b + "/b;" + b + "/c");
    Env::overrideForTesting("releaseCdnBase", b + "/cdn");
    Env::overrideForTesting("updateChannel", "cloud");
    Env::overrideForTesting("baseUrl", "http://localhost:9");
    secure_.values.clear();
    SecureStore::setInstance(&secure_);
  }
  void cleanup() {
    SecureStore::setInstance(nullptr);
    for (const char* key : {"geolocationUrls", "releaseCdnBase", "updateChannel", "baseUrl"})
      Env::overrideForTesting(key, {});
    network_.reset();
    path_.reset();
    advertise_.reset();
    record_.reset();
    dir_.reset();
  }

  void startsEverythingWithoutWaitingForTheLocation() {
    LogCapture logs;
    ManualClock clock;
    MemoryPreferences prefs;
    NullBridgeControl control;
    ClientContextService context(
        ClientContextOptions{.clock = &clock, .http = nullptr, .timezoneFile = dir_->path() + "/tz"});
    ProjectUiCallbackServer callbacks(ProjectUiCallbackServer::Services{.clock = &clock});
    McpServerService bridge(McpServerService::Options{
        .clock = &clock,
        .ioClock = nullptr,
        .executableDir = dir_->path(),
        .developmentBridge = {},
        .developmentRoot = {},
        .launchSecret = [&callbacks] { return callbacks.launchSecret(); },
        .lspClientPath = []() -> std::optional<QString> { return std::nullopt; },
        .listInterfaces = [] { return QList<InterfaceAddresses>{}; },
    });
    DockerSandboxManager sandbox(clock, &prefs);
    UpdateService updates(UpdateServiceOptions{.clock = &clock,
                                               .installRoot = dir_->path() + "/root",
                                               .downloadDir = dir_->path() + "/dl",
                                               .runningVersion = "1.0.0"});
    AppLifecycleService lifecycle(clock, &noTrayHost, [](AppLifecycleService&) { return nullptr; });
    std::atomic<bool> entryWritten{false};
    bool tlsInstalled = false;

    AppStartup startup(StartupServices{
        .lifecycle = &lifecycle,
        .clientContext = &context,
        .callbackServer = &callbacks,
        .bridge = &bridge,
        .sandbox = &sandbox,
        .updates = &updates,
        .ensureDesktopEntry = [&entryWritten] { entryWritten = true; },
        .installTlsTrust = [&tlsInstalled] { tlsInstalled = true; },
        .windowEndsProgram = false,
        .root = RootServices{.preferences = &prefs, .bridgeControl = &control},
        .gates = {},
        .home = {},
    });
    QSignalSpy attached(&startup, &AppStartup::rootAttached);
    auto run = runStartupSequence(startup.steps());

    // The window is up and the root view attached while the location lookup still waits;
    // the chat would already send the local half of the context.
    QVERIFY(startup.window() != nullptr);
    QVERIFY(startup.window()->isVisible());
    QVERIFY(attached.count() == 1 || attached.wait(5000));
    QVERIFY(run.isReady());
    QCOMPARE(startup.window()->content(), static_cast<QWidget*>(startup.root()));
    QVERIFY(logs.contains("[Startup] root view attached after"));
    QTRY_VERIFY(!network_->requestsTo("/a").isEmpty());
    QVERIFY(tlsInstalled);
    QTRY_VERIFY(entryWritten.load());
    QVERIFY(context.cachedContext().has_value());
    QCOMPARE(context.cachedContext()->platform, std::optional<QString>(QStringLiteral("linux")));
    QVERIFY(!context.cachedContext()->city.has_value());
    QVERIFY(!logs.contains("Context build timed out"));
    clock.advance(10'000);
    QTRY_VERIFY(logs.contains("Context build timed out, using defaults"));
    QVERIFY(!lifecycle.trayAvailable());

    // The bridge learned the callback server's port (and secret) before it was spawned.
    QVERIFY(callbacks.started());
    QVERIFY(callbacks.port() > 0);
    QCOMPARE(bridge.callbackPort(), std::optional<int>(callbacks.port()));
    const QString record = dir_->path() + "/record.txt";
    QTRY_VERIFY_WITH_TIMEOUT(readAll(record).contains("UI_PORT="), 10000);
    QCOMPARE(readAll(record).trimmed(),
             QStringLiteral("UI_PORT=%1 UI_SECRET=%2").arg(callbacks.port()).arg(callbacks.launchSecret()));
    QTRY_VERIFY_WITH_TIMEOUT(bridge.processId() > 0, 10000);

    // The sandbox check and the update cycle run.
    QTRY_VERIFY_WITH_TIMEOUT(sandbox.dockerStatus() != DockerStatus::unknown, 10000);
    QTRY_VERIFY(!network_->requestsTo("/cdn/app/latest/cloud/linux/app-manifest.json").isEmpty());

    // Closing without a tray host runs the quit sequence: the bridge goes.
    QSignalSpy gone(startup.window(), &QObject::destroyed);
    const qint64 pid = bridge.processId();
    QVERIFY(!startup.window()->close());
    QVERIFY(gone.wait(5000));
    QVERIFY(lifecycle.quitting());
    QCOMPARE(bridge.processId(), qint64(0));
    QVERIFY(logs.contains("[McpServerService] Stopped"));
    QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 10000);
  }

  // The bridge is spawned once, already with the stored sandbox mode and desktop
  // capabilities: when the home later creates the settings container, its load hands the
  // supervisor the same values and nothing is respawned.
  void theBridgeIsSpawnedOnceWithTheStoredSettings_data() {
    QTest::addColumn<QString>("servers");  // the stored server list; empty: first run
    QTest::addColumn<QString>("sandboxMode");
    QTest::addColumn<QString>("flags");
    const auto withDesktop = [](DesktopCapabilities capabilities) {
      Json list = Json::array();
      for (McpServerEntry e : McpServerEntry::defaults()) {
        if (e.id == QLatin1String(McpServerEntry::kDesktopFilesId))
          e = e.copyWith({.enabledCapabilities = capabilities});
        list.push_back(e.toJson());
      }
      return QString::fromUtf8(json::dump(list));
    };
    QTest::newRow("first run") << QString() << QString() << "--read";
    QTest::newRow("read, write and exec")
        << withDesktop({DesktopCapability::read, DesktopCapability::write, DesktopCapability::exec}) << "local"
        << "--read --write --exec";
    QTest::newRow("no desktop access, cloud sandbox") << withDesktop({}) << "cloud"
                                                      << "--no-sandbox";
  }
  void theBridgeIsSpawnedOnceWithTheStoredSettings() {
    QFETCH(QString, servers);
    QFETCH(QString, sandboxMode);
    QFETCH(QString, flags);
    LogCapture logs;
    ManualClock clock;
    MemoryPreferences prefs;
    if (!servers.isEmpty()) prefs.setString(QString::fromLatin1(SettingsCubit::kMcpServersKey), servers);
    if (!sandboxMode.isEmpty()) prefs.setString(QString::fromLatin1(SettingsCubit::kSandboxModeKey), sandboxMode);
    ProjectUiCallbackServer callbacks(ProjectUiCallbackServer::Services{.clock = &clock});
    McpServerService bridge(McpServerService::Options{
        .clock = &clock,
        .ioClock = nullptr,
        .executableDir = dir_->path(),
        .developmentBridge = {},
        .developmentRoot = {},
        .launchSecret = [&callbacks] { return callbacks.launchSecret(); },
        .lspClientPath = []() -> std::optional<QString> { return std::nullopt; },
        .listInterfaces = [] { return QList<InterfaceAddresses>{}; },
    });
    AppStartup startup(StartupServices{
        .lifecycle = nullptr,
        .clientContext = nullptr,
        .callbackServer = &callbacks,
        .bridge = &bridge,
        .sandbox = nullptr,
        .updates = nullptr,
        .ensureDesktopEntry = {},
        .installTlsTrust = {},
        .windowEndsProgram = false,
        .root = RootServices{.preferences = &prefs, .bridgeControl = &bridge},
        .gates = {},
        .home = {},
    });
    await(runStartupSequence(startup.steps()));
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("[McpServerService] Ready on port"), 10000);
    const qint64 pid = bridge.processId();
    QVERIFY(pid > 0);

    // What the home does on its first use of the settings.
    SettingsCubit settings(prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; });
    QCoreApplication::processEvents();
    QVERIFY(!logs.contains("[McpServerService] Stopped"));
    QCOMPARE(bridge.processId(), pid);
    const QStringList spawns = readAll(dir_->path() + "/record.txt.args").split('\n', Qt::SkipEmptyParts);
    QCOMPARE(spawns, QStringList{QStringLiteral("%1 %2").arg(bridge.port()).arg(flags)});
    QCOMPARE(bridge.sandboxMode(), sandboxMode.isEmpty() ? QStringLiteral("local") : sandboxMode);
    bridge.dispose();
  }

  // Work held for the first frame waits while a stored session is restored (the spinner
  // shows) and starts after the page the root settles on has painted.
  void heldProbesWaitForTheSettledPage() {
    HeldSecureStore held;
    SecureStore::setInstance(&held);
    ManualClock clock;
    MemoryPreferences prefs;
    NullBridgeControl control;
    AppStartup startup(StartupServices{
        .lifecycle = nullptr,
        .clientContext = nullptr,
        .callbackServer = nullptr,
        .bridge = nullptr,
        .sandbox = nullptr,
        .updates = nullptr,
        .ensureDesktopEntry = {},
        .installTlsTrust = {},
        .windowEndsProgram = false,
        .root = RootServices{.preferences = &prefs, .bridgeControl = &control},
        .gates = {},
        .home = {},
    });
    QSignalSpy attached(&startup, &AppStartup::rootAttached);
    auto run = runStartupSequence(startup.steps());
    QVERIFY(attached.count() == 1 || attached.wait(5000));
    bool ran = false;
    FirstFrame::after(this, [&ran] { ran = true; });
    // The restoring spinner paints, and paints again; nothing held starts.
    for (int i = 0; i < 3; ++i) {
      startup.window()->repaint();
      QCoreApplication::processEvents();
    }
    QVERIFY(FirstFrame::isHeld());
    QVERIFY(!ran);
    // No stored session after all: the sign-in screen paints, then the held work runs.
    held.release();
    QTRY_VERIFY(ran);
    QVERIFY(!FirstFrame::isHeld());
  }

  void aLatePortalAndALateLocationHoldNeitherTheWindowNorTheRootView() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
    // The portal lives on a second connection of this process, as a separate peer would.
    const QString name = QStringLiteral("late-portal");
    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    LatePortal portal(portalBus);
    if (!portalBus.registerService(kPortalService)) QSKIP("a desktop portal is already running on this bus");
    QVERIFY(portalBus.registerObject(kPortalPath, &portal, QDBusConnection::ExportAllSlots));
    auto unregister = qScopeGuard([&] {
      portalBus.unregisterObject(kPortalPath);
      portalBus.unregisterService(kPortalService);
      QDBusConnection::disconnectFromBus(name);
    });

    // One geolocation service, answering only when told.
    std::shared_ptr<DeferredReply> location;
    network_->route("GET", "/late", [&location](const FakeRequest&) {
      return FakeResponse::deferred([&location](std::shared_ptr<DeferredReply> reply) { location = std::move(reply); });
    });
    Env::overrideForTesting("geolocationUrls", network_->baseUrl() + "/late");

    ManualClock clock;
    MemoryPreferences prefs;
    prefs.setString(ThemeCubit::kModeKey, QStringLiteral("system"));
    NullBridgeControl control;
    SystemColorScheme scheme(QDBusConnection::sessionBus(), /*fallbackIsDark=*/false);
    scheme.refresh();
    ClientContextService context(
        ClientContextOptions{.clock = &clock, .http = nullptr, .timezoneFile = dir_->path() + "/tz"});
    AppStartup startup(StartupServices{
        .lifecycle = nullptr,
        .clientContext = &context,
        .callbackServer = nullptr,
        .bridge = nullptr,
        .sandbox = nullptr,
        .updates = nullptr,
        .ensureDesktopEntry = {},
        .installTlsTrust = {},
        .windowEndsProgram = false,
        .root = RootServices{.preferences = &prefs, .bridgeControl = &control, .colorScheme = &scheme},
        .gates = {},
        .home = {},
    });
    QSignalSpy attached(&startup, &AppStartup::rootAttached);
    auto run = runStartupSequence(startup.steps());

    // Window and root view are up on the events already queued, without a word from the
    // portal or the location service and without the clock moving.
    QVERIFY(attached.count() == 1 || attached.wait(5000));
    QVERIFY(run.isReady());
    QVERIFY(startup.window()->isVisible());
    QTRY_COMPARE(portal.waiting(), 1);
    QTRY_VERIFY(location != nullptr);
    QVERIFY(!AppTheme::current().isDark);  // the fallback until the desktop says
    QVERIFY(!context.cachedContext()->city.has_value());

    // The answers arrive: the look follows the desktop, the context gains the location.
    portal.answer(1);  // prefer dark
    QTRY_VERIFY(AppTheme::current().isDark);
    location->send(FakeResponse::json(200, Json{{"status", "success"},
                                                {"city", "Lyon"},
                                                {"country", "France"},
                                                {"countryCode", "FR"},
                                                {"lat", 45.76},
                                                {"lon", 4.83}}));
    QTRY_COMPARE(context.cachedContext()->city, std::optional<QString>(QStringLiteral("Lyon")));
    QCOMPARE(context.cachedContext()->latitude, std::optional<QString>(QStringLiteral("45.7600")));
  }
};

HV_TEST_MAIN(AppStartupTest)
#include "test_app_startup.moc"
