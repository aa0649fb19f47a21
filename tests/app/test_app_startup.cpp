// Start-up over real services on loopback: with no network the root view comes after
// the 10 s context cap, the window shows before it, the bridge is spawned with the
// callback server's port and secret, the sandbox check and the update cycle start, and
// the desktop entry and certificate roots are set up.
#include "app/app_startup.h"
#include "app/shell_window.h"
#include "app_rig.h"
#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "log_capture.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "services/app_lifecycle_service.h"
#include "services/client_context_service.h"
#include "services/docker_sandbox_manager.h"
#include "services/mcp_server_service.h"
#include "services/project_ui_callback_server.h"
#include "services/update_service.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>

using namespace hv;
using namespace hv::test;

namespace {

const QString kStandIn = QStringLiteral(HV_TEST_BINARY_DIR "/src/HalvenorBridge");

QCoro::Task<bool> noTrayHost() { co_return false; }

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

  void startsEverythingAndAttachesTheRootAfterTheContextCap() {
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

    // The window is up and the earlier steps are done while the context still waits.
    QVERIFY(startup.window() != nullptr);
    QVERIFY(startup.window()->isVisible());
    QTRY_VERIFY(!network_->requestsTo("/a").isEmpty());
    QVERIFY(tlsInstalled);
    QTRY_VERIFY(entryWritten.load());
    QVERIFY(!lifecycle.trayAvailable());
    QVERIFY(!callbacks.started());
    clock.advance(9'999);
    QCoreApplication::processEvents();
    QCOMPARE(attached.count(), 0);
    QVERIFY(startup.root() == nullptr);

    clock.advance(1);
    QVERIFY(attached.count() == 1 || attached.wait(5000));
    QVERIFY(run.isReady());
    QCOMPARE(startup.window()->content(), static_cast<QWidget*>(startup.root()));
    QVERIFY(logs.contains("Context build timed out, using defaults"));
    QVERIFY(logs.contains("[Startup] root view attached after"));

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
};

QTEST_MAIN(AppStartupTest)
#include "test_app_startup.moc"
