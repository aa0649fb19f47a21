#include "log_capture.h"

#include "async_test.h"
#include "fixtures.h"

#include "config/env.h"
#include "platform/clock.h"
#include "services/advertise_host.h"
#include "services/mcp_server_service.h"
#include "services/project_ui_callback_server.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/types.h>
#include <csignal>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kMcpServerServiceStandIn = hv::test::buildDir() + QStringLiteral("/src/HalvenorBridge");

QList<InterfaceAddresses> interfaces(const QStringList& spec) {
  QList<InterfaceAddresses> out;
  for (const QString& s : spec) {
    const auto parts = s.split(QLatin1Char('='));
    out << InterfaceAddresses{parts[0], parts[1].split(QLatin1Char(','))};
  }
  return out;
}

bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0; }

}  // namespace

class McpServerServiceTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> binDir_;
  std::unique_ptr<ScopedEnv> recordEnv_;
  std::unique_ptr<ScopedEnv> advertiseEnv_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<LogCapture> logs_;
  std::unique_ptr<McpServerService> service_;

  /// The bridge beside the "executable": a script that records its command line and
  /// environment, then becomes the stand-in bridge (same process id).
  void writeBridge(const QByteArray& tail) {
    QFile f(binDir_->path() + QStringLiteral("/HalvenorBridge"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "#!/bin/sh\n"
        "{ printf 'ARGS'; for a in \"$@\"; do printf ' %s' \"$a\"; done; printf '\\n'\n"
        "  printf 'ENV WATCH=%s UI_PORT=%s UI_SECRET=%s LSP=%s\\n' \"${HV_WATCH_STDIN-<unset>}\" "
        "\"${HV_UI_PORT-<unset>}\" \"${HV_UI_SECRET-<unset>}\" \"${HV_LSP_CLIENT-<unset>}\"; } >> "
        "\"$HV_BRIDGE_RECORD\"\n" +
        tail + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  McpServerService::Options options() {
    return McpServerService::Options{
        .clock = clock_.get(),
        .ioClock = nullptr,
        .executableDir = binDir_->path(),
        .developmentBridge = {},
        .developmentRoot = {},
        .launchSecret = [] { return QStringLiteral("test-secret"); },
        .lspClientPath = []() -> std::optional<QString> { return std::nullopt; },
        .listInterfaces = [] { return interfaces({QStringLiteral("eth0=192.168.7.7")}); },
    };
  }

  void makeService(McpServerService::Options o) { service_ = std::make_unique<McpServerService>(std::move(o)); }

  [[nodiscard]] QStringList recorded(const char* prefix) const {
    QFile f(binDir_->path() + QStringLiteral("/record.txt"));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith(prefix)) out << QString::fromUtf8(line);
    return out;
  }
  [[nodiscard]] int spawns() const { return static_cast<int>(recorded("ARGS").size()); }

  /// Kills the current bridge as a crash would, and waits until the supervisor has
  /// seen the exit.
  void crash() {
    const qint64 pid = service_->processId();
    QVERIFY(pid > 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    QTRY_VERIFY(processGone(pid));
    QTRY_COMPARE(service_->processId(), 0);
  }

 private slots:
  void init() {
    binDir_ = std::make_unique<QTemporaryDir>();
    recordEnv_ =
        std::make_unique<ScopedEnv>("HV_BRIDGE_RECORD", (binDir_->path() + QStringLiteral("/record.txt")).toUtf8());
    advertiseEnv_ = std::make_unique<ScopedEnv>("HV_BRIDGE_ADVERTISE_HOST", QByteArray());
    clock_ = std::make_unique<ManualClock>();
    logs_ = std::make_unique<LogCapture>();
    Env::overrideForTesting(QStringLiteral("baseUrl"), QStringLiteral("http://localhost:8787"));
    writeBridge("exec \"" + kMcpServerServiceStandIn.toUtf8() + "\" \"$@\"");
  }
  void cleanup() {
    service_.reset();
    // A restart still waiting out its back-off wakes, finds the service gone and ends.
    clock_->advance(60'000);
    logs_.reset();
    Env::overrideForTesting(QStringLiteral("baseUrl"), QString());
    advertiseEnv_.reset();
    recordEnv_.reset();
    binDir_.reset();
  }

  void advertiseScoring_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("docker range loses to any other")
        << QStringList{"eth0=172.17.0.2", "eth1=203.0.113.5"} << "203.0.113.5";
    QTest::newRow("192.168 wins") << QStringList{"eth0=172.17.0.2", "eth1=203.0.113.5", "wlan0=192.168.1.20"}
                                  << "192.168.1.20";
    QTest::newRow("only a docker bridge: still advertised") << QStringList{"docker0=172.17.0.1"} << "172.17.0.1";
    QTest::newRow("192.168 beats 10") << QStringList{"eth0=10.0.0.5", "wlan0=192.168.0.7"} << "192.168.0.7";
    QTest::newRow("tie: first listed") << QStringList{"eth0=192.168.1.2", "eth1=192.168.1.3"} << "192.168.1.2";
    QTest::newRow("virtual adapter penalised")
        << QStringList{"vEthernet (WSL)=192.168.5.1", "eth0=10.1.1.1"} << "10.1.1.1";
    QTest::newRow("tunnel loses to docker range")
        << QStringList{"tailscale0=100.64.0.1", "eth0=172.20.0.5"} << "172.20.0.5";
    QTest::newRow("172.15 is an ordinary address") << QStringList{"a=172.16.0.1", "b=172.15.0.1"} << "172.15.0.1";
    QTest::newRow("172.32 is an ordinary address") << QStringList{"a=172.31.9.9", "b=172.32.0.1"} << "172.32.0.1";
    QTest::newRow("loopback and link-local never") << QStringList{"lo=127.0.0.1", "eth0=169.254.3.4"} << QString();
    QTest::newRow("nothing listed") << QStringList{} << QString();
  }
  void advertiseScoring() {
    QFETCH(QStringList, listed);
    QFETCH(QString, expected);
    QCOMPARE(pickAdvertiseAddress(interfaces(listed)).value_or(QString()), expected);
  }

  void advertiseHostResolution_data() {
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<QString>("lister");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("env wins, trimmed") << QByteArray("  host.lan ") << "lan"
                                       << "host.lan"
                                       << "advertise host from HV_BRIDGE_ADVERTISE_HOST=host.lan";
    QTest::newRow("blank env ignored") << QByteArray("   ") << "lan"
                                       << "192.168.7.7"
                                       << "advertise host auto-detected: 192.168.7.7";
    QTest::newRow("nothing listed") << QByteArray() << "none"
                                    << "localhost" << QString();
    QTest::newRow("listing fails") << QByteArray() << "throw"
                                   << "localhost"
                                   << "LAN IP detection failed (no interfaces) — advertising localhost";
  }
  void advertiseHostResolution() {
    QFETCH(QByteArray, env);
    QFETCH(QString, lister);
    QFETCH(QString, expected);
    QFETCH(QString, logLine);
    ScopedEnv advertise("HV_BRIDGE_ADVERTISE_HOST", env);
    auto o = options();
    if (lister == QLatin1String("none")) o.listInterfaces = [] { return QList<InterfaceAddresses>{}; };
    if (lister == QLatin1String("throw"))
      o.listInterfaces = []() -> QList<InterfaceAddresses> { throw std::runtime_error("no interfaces"); };
    makeService(std::move(o));
    await(service_->start());
    QCOMPARE(service_->advertiseHost(), expected);
    QCOMPARE(service_->sseUrl(), QStringLiteral("http://%1:%2/sse").arg(expected).arg(service_->port()));
    if (!logLine.isEmpty()) QCOMPARE(logs_->count(QStringLiteral("[McpServerService] ") + logLine), 1);
  }

  void commandLineAndEnvironment_data() {
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("caps");  // letters r, w, x
    QTest::addColumn<QString>("sandboxMode");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("callbackPort");  // -1: not set
    QTest::addColumn<QString>("lsp");
    QTest::addColumn<QString>("args");  // "<port>" stands for the chosen port
    QTest::addColumn<QString>("env");

    QTest::newRow("direct, nothing allowed") << "http://localhost:8787"
                                             << ""
                                             << "local"
                                             << "" << -1 << ""
                                             << "ARGS <port>"
                                             << "ENV WATCH=1 UI_PORT=<unset> UI_SECRET=<unset> LSP=<unset>";
    QTest::newRow("direct, everything, cloud sandbox, callback and code client")
        << "http://127.0.0.1:8787"
        << "rwx"
        << "cloud"
        << "" << 4321 << "/opt/hv/agent-lsp"
        << "ARGS <port> --read --write --exec --no-sandbox"
        << "ENV WATCH=1 UI_PORT=4321 UI_SECRET=test-secret LSP=/opt/hv/agent-lsp";
    QTest::newRow("callback server that did not start") << "http://localhost:8787"
                                                        << "x"
                                                        << "local"
                                                        << "" << 0 << ""
                                                        << "ARGS <port> --exec"
                                                        << "ENV WATCH=1 UI_PORT=0 UI_SECRET=test-secret LSP=<unset>";
    QTest::newRow("reverse over https, query values encoded")
        << "https://backend.invalid"
        << "r"
        << "local"
        << "user one/ü&x=1" << 5555 << ""
        << "ARGS <port> --read --connect "
           "wss://backend.invalid/ws/bridge?userId=user%20one%2F%C3%BC%26x%3D1&sandboxMode=local"
        << "ENV WATCH=1 UI_PORT=5555 UI_SECRET=test-secret LSP=<unset>";
    QTest::newRow("reverse over http") << "http://backend.invalid:8080"
                                       << "w"
                                       << "cloud"
                                       << "" << -1 << ""
                                       << "ARGS <port> --write --no-sandbox --connect "
                                          "ws://backend.invalid:8080/ws/bridge?userId=default&sandboxMode=cloud"
                                       << "ENV WATCH=1 UI_PORT=<unset> UI_SECRET=<unset> LSP=<unset>";
  }
  void commandLineAndEnvironment() {
    QFETCH(QString, baseUrl);
    QFETCH(QString, caps);
    QFETCH(QString, sandboxMode);
    QFETCH(QString, userId);
    QFETCH(int, callbackPort);
    QFETCH(QString, lsp);
    QFETCH(QString, args);
    QFETCH(QString, env);
    Env::overrideForTesting(QStringLiteral("baseUrl"), baseUrl);
    auto o = options();
    if (!lsp.isEmpty()) o.lspClientPath = [lsp]() -> std::optional<QString> { return lsp; };
    makeService(std::move(o));
    await(service_->setDesktopCapabilities(caps.contains('r'), caps.contains('w'), caps.contains('x')));
    await(service_->setSandboxMode(sandboxMode));
    if (!userId.isEmpty()) service_->setUserId(userId);
    if (callbackPort >= 0) service_->setCallbackPort(callbackPort);
    QCOMPARE(spawns(), 0);  // settings alone spawn nothing

    await(service_->start());
    QCOMPARE(recorded("ARGS"),
             QStringList{QString(args).replace(QStringLiteral("<port>"), QString::number(service_->port()))});
    QCOMPARE(recorded("ENV"), QStringList{env});
    const bool reverse = baseUrl.contains(QLatin1String("invalid"));
    QCOMPARE(service_->isReverseMode(), reverse);
    // In reverse mode the bridge is reachable only once it reports its connection.
    QCOMPARE(service_->isBridgeReachable(), !reverse);
  }

  void reverseModeTakesThePortOnLoopback() {
    Env::overrideForTesting(QStringLiteral("baseUrl"), QStringLiteral("https://backend.invalid"));
    makeService(options());
    await(service_->start());
    // The bridge bound only 127.0.0.1: the port is still free on the other addresses.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.0.2")), static_cast<quint16>(service_->port())));
  }

  void healthyStartSendsNoChangeEvent() {
    makeService(options());
    QSignalSpy changes(&service_->changes(), &Notifier::notified);
    await(service_->start());
    QVERIFY(service_->processId() > 0);
    QVERIFY(service_->isBridgeReachable());
    QCOMPARE(logs_->count(QStringLiteral(
                              "[McpServerService] Ready on port %1 (advertising http://192.168.7.7:%1/sse to backend)")
                              .arg(service_->port())),
             1);
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);
  }

  void concurrentStartsSpawnOnce() {
    makeService(options());
    auto a = service_->start();
    auto b = service_->start();
    auto c = service_->start();
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    QCOMPARE(spawns(), 1);
    await(service_->start());  // started and alive: nothing to do
    QCOMPARE(spawns(), 1);
  }

  void concurrentStartsShareTheFailure() {
    writeBridge("exit 3");
    makeService(options());
    auto a = service_->start();
    auto b = service_->start();
    QVERIFY_THROWS_EXCEPTION(std::exception, await(std::move(a)));
    QVERIFY_THROWS_EXCEPTION(std::exception, await(std::move(b)));
    QCOMPARE(spawns(), 1);
  }

  void crashBackoffThenGiveUp() {
    makeService(options());
    QSignalSpy changes(&service_->changes(), &Notifier::notified);
    await(service_->start());
    const QList<int> delays = {1, 1, 1, 7, 9};
    for (int i = 0; i < delays.size(); ++i) {
      crash();
      QCOMPARE(logs_->count(QStringLiteral("(attempt %1, backoff %2s)").arg(i + 1).arg(delays[i])), 1);
      QCOMPARE(clock_->nextDue().value_or(0) - clock_->nowMs(), delays[i] * 1000LL);
      clock_->advance(delays[i] * 1000LL - 1);
      QCOMPARE(service_->processId(), 0);  // not yet
      clock_->advance(1);
      QVERIFY(service_->processId() > 0);  // spawned right when the pause ends
      QTRY_COMPARE(spawns(), i + 2);
      QVERIFY(changes.wait(10000));  // healthy again, listeners told
      QCOMPARE(changes.count(), i + 1);
      QCOMPARE(logs_->count(QStringLiteral("[McpServerService] Restarted on port %1").arg(service_->port())), 1);
    }
    crash();  // the sixth within 30 s
    QCOMPARE(logs_->count(
                 QStringLiteral("[McpServerService] Too many restarts (5 in 30s) — giving up until next user action")),
             1);
    QCOMPARE(clock_->pendingTimers(), 0);
    clock_->advance(60'000);
    QCOMPARE(spawns(), 6);
    QVERIFY(!service_->isBridgeReachable());

    // A later start runs the full start again.
    await(service_->start());
    QCOMPARE(spawns(), 7);
  }

  void crashCountStartsAgainAfterThirtySeconds() {
    makeService(options());
    await(service_->start());
    const QList<int> delays = {1, 1, 1, 7};
    QSignalSpy changes(&service_->changes(), &Notifier::notified);
    for (int d : delays) {
      crash();
      clock_->advance(d * 1000LL);
      QVERIFY(changes.wait(10000));
    }
    clock_->advance(31'000);  // the four crashes are now older than the window
    crash();
    QCOMPARE(logs_->count(QStringLiteral("(attempt 1, backoff 1s)")), 2);
    QCOMPARE(clock_->nextDue().value_or(0) - clock_->nowMs(), 1000LL);
  }

  void noRestartAfterStop() {
    makeService(options());
    await(service_->start());
    const qint64 pid = service_->processId();
    service_->stop();
    QCOMPARE(service_->processId(), 0);
    QVERIFY(!service_->isBridgeReachable());
    QTRY_VERIFY(processGone(pid));
    QTRY_COMPARE(logs_->count(QStringLiteral("…that was a superseded process — no restart")), 1);
    QCOMPARE(logs_->count(QStringLiteral("[McpServerService] Stopped")), 1);
    QCOMPARE(clock_->pendingTimers(), 0);
    clock_->advance(60'000);
    QCOMPARE(spawns(), 1);

    await(service_->start());  // a start after a stop starts again
    QCOMPARE(spawns(), 2);
  }

  void aBridgeThatIgnoresTermIsKilled() {
    // An ignored signal stays ignored across exec: the stand-in never hears SIGTERM.
    writeBridge("trap '' TERM\nexec \"" + kMcpServerServiceStandIn.toUtf8() + "\" \"$@\"");
    makeService(options());
    await(service_->start());
    const qint64 pid = service_->processId();
    service_->stop();
    QTest::qWait(500);
    QVERIFY(!processGone(pid));  // still there: TERM came first and did nothing
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10'000);
    QCOMPARE(logs_->count(QStringLiteral("Bridge ignored SIGTERM")), 1);
    QCOMPARE(spawns(), 1);
  }

  void stopDuringBackoffCancelsTheRestart() {
    makeService(options());
    await(service_->start());
    crash();
    service_->stop();
    clock_->advance(10'000);
    QCOMPARE(spawns(), 1);
  }

  void aCapabilityChangeDuringTheFirstStartDoesNotFailIt_data() {
    QTest::addColumn<bool>("stopInstead");
    QTest::newRow("capability restart") << false;
    QTest::newRow("stop (quit while starting)") << true;
  }
  void aCapabilityChangeDuringTheFirstStartDoesNotFailIt() {
    // As at start-up: the settings push their capabilities while the bridge still
    // waits for its first health check.
    QFETCH(bool, stopInstead);
    makeService(options());
    auto first = service_->start();
    QVERIFY(!first.isReady());
    const int firstPort = service_->port();
    if (stopInstead) {
      service_->stop();
    } else {
      await(service_->setDesktopCapabilities(true, false, false));
      QVERIFY(service_->port() != firstPort);
    }
    await(std::move(first));  // ends without a failure
    QCOMPARE(logs_->count("Did not become healthy"), 0);
    QCOMPARE(logs_->count("[McpServerService] Start superseded by a restart or stop"), 1);
    QCOMPARE(service_->processId() > 0, !stopInstead);
  }

  void capabilityChangeRespawnsOnANewPort() {
    makeService(options());
    QSignalSpy changes(&service_->changes(), &Notifier::notified);
    await(service_->start());
    const int oldPort = service_->port();
    const qint64 oldPid = service_->processId();

    await(service_->setDesktopCapabilities(true, true, false));
    QVERIFY(service_->port() != oldPort);
    QVERIFY(service_->processId() != oldPid);
    QVERIFY(changes.count() == 1 || changes.wait(5000));
    QCOMPARE(recorded("ARGS").value(1), QStringLiteral("ARGS %1 --read --write").arg(service_->port()));
    // The replaced bridge's exit restarts nothing.
    QTRY_VERIFY(processGone(oldPid));
    QTRY_COMPARE(logs_->count(QStringLiteral("…that was a superseded process — no restart")), 1);
    QCOMPARE(clock_->pendingTimers(), 0);
    QCOMPARE(spawns(), 2);

    await(service_->setDesktopCapabilities(true, true, false));  // unchanged: nothing
    await(service_->setSandboxMode(QStringLiteral("LOCAL")));    // exact comparison: "cloud"
    QCOMPARE(service_->sandboxMode(), QStringLiteral("cloud"));
    QCOMPARE(recorded("ARGS").value(2), QStringLiteral("ARGS %1 --read --write --no-sandbox").arg(service_->port()));
    QTRY_COMPARE(changes.count(), 2);
    QCOMPARE(spawns(), 3);
  }

  void healthTimeout() {
    writeBridge("exec cat > /dev/null");  // alive, never healthy
    ManualClock io;
    auto o = options();
    o.ioClock = &io;
    makeService(std::move(o));
    bool done = false;
    QString error;
    // Parameters, not captures: the closure is gone once the coroutine first suspends.
    auto task = [](McpServerService* service, QString* failure, bool* finished) -> QCoro::Task<void> {
      try {
        co_await service->start();
      } catch (const std::exception& e) {
        *failure = QString::fromUtf8(e.what());
      }
      *finished = true;
    }(service_.get(), &error, &done);
    // Each probe fails (nothing listens); pauses and time-outs run on the drivable clock.
    for (int i = 0; i < 2000 && !done; ++i) {
      QCoreApplication::processEvents();
      io.advance(50);
    }
    QVERIFY(done);
    QCOMPARE(error, QStringLiteral("[McpServerService] Did not become healthy on port %1 within 0:00:08.000000")
                        .arg(service_->port()));
    QVERIFY(service_->processId() > 0);  // a spawned but unhealthy bridge stays current
  }

  void developmentFallback() {
    QTemporaryDir empty;
    QTemporaryDir root;
    auto o = options();
    o.executableDir = empty.path();
    o.developmentBridge = kMcpServerServiceStandIn;
    o.developmentRoot = root.path();
    makeService(std::move(o));
    await(service_->start());
    QCOMPARE(
        logs_->count(QStringLiteral("Bridge binary not found — starting the development bridge in ") + root.path()), 1);
  }

  void noBridgeAtAll() {
    QTemporaryDir empty;
    auto o = options();
    o.executableDir = empty.path();
    makeService(std::move(o));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(service_->start()));
  }

  void reverseConnectionThroughTheCallbackServer() {
    // A backend on 127.0.0.2 counts as remote: the bridge dials it.
    QWebSocketServer backend(QStringLiteral("backend"), QWebSocketServer::NonSecureMode);
    QVERIFY(backend.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    Env::overrideForTesting(QStringLiteral("baseUrl"), QStringLiteral("http://127.0.0.2:%1").arg(backend.serverPort()));

    ProjectUiCallbackServer callbacks(ProjectUiCallbackServer::Services{});
    await(callbacks.start());
    auto o = options();
    o.launchSecret = [&callbacks] { return callbacks.launchSecret(); };
    makeService(std::move(o));
    callbacks.setBridgeStatusCallback([this](bool c) { service_->setReverseConnected(c); });
    service_->setCallbackPort(callbacks.port());
    service_->setUserId(QStringLiteral("u-1"));
    QSignalSpy changes(&service_->changes(), &Notifier::notified);
    QSignalSpy dialled(&backend, &QWebSocketServer::newConnection);

    await(service_->start());
    QVERIFY(service_->isReverseMode());
    QVERIFY(dialled.count() > 0 || dialled.wait(10000));
    std::unique_ptr<QWebSocket> link(backend.nextPendingConnection());
    QCOMPARE(link->requestUrl().path(), QStringLiteral("/ws/bridge"));
    QCOMPARE(link->requestUrl().query(), QStringLiteral("userId=u-1&sandboxMode=local"));
    QTRY_VERIFY(service_->isBridgeReachable());
    QVERIFY(changes.count() >= 1 || changes.wait(5000));

    // The backend speaks MCP over the link.
    QSignalSpy replies(link.get(), &QWebSocket::textMessageReceived);
    link->sendTextMessage(QStringLiteral("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}"));
    QVERIFY(replies.wait(5000));
    QCOMPARE(replies.at(0).at(0).toString(), QStringLiteral("{\"jsonrpc\":\"2.0\",\"id\":7,\"result\":{}}"));

    const int before = changes.count();
    link->close();
    QTRY_VERIFY(!service_->isBridgeReachable());
    QTRY_VERIFY(changes.count() > before);
  }
};

HV_TEST_GUILESS_MAIN(McpServerServiceTest)
#include "test_mcp_server_service.moc"
