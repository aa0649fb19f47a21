#include "services/mcp_server_service.h"

#include "config/build_config.h"
#include "config/env.h"
#include "core/log.h"
#include "services/coder_tools_service.h"
#include "services/project_ui_callback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kMcpServerServiceTag = "McpServerService";
constexpr qint64 kHealthLimitMs = 8'000;
constexpr qint64 kHealthProbeTimeoutMs = 300;
constexpr qint64 kHealthPauseMs = 250;
// Crash loops: at most 5 restarts within 30 s, then the bridge stays down until the
// user does something. The pauses grow after the third crash (1, 1, 1, 7, 9 s) so a
// bridge that dies at once does not spin.
constexpr qint64 kCrashWindowMs = 30'000;
constexpr int kMaxCrashes = 5;
// A stopped bridge gets this long to end after SIGTERM before it is killed: one that
// ignores the signal (or hangs in its shutdown) must not outlive the client.
constexpr int kStopGraceMs = 2'000;

QString capabilities(bool read, bool write, bool exec) {
  return QStringLiteral("read=%1, write=%2, exec=%3")
      .arg(read ? "true" : "false", write ? "true" : "false", exec ? "true" : "false");
}

/// A duration as hours:minutes:seconds with six decimals ("0:00:08.000000").
QString durationText(qint64 ms) {
  const qint64 h = ms / 3'600'000;
  const qint64 m = (ms / 60'000) % 60;
  const qint64 s = (ms / 1000) % 60;
  const qint64 micros = (ms % 1000) * 1000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(h)
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(s, 2, 10, QLatin1Char('0'))
      .arg(micros, 6, 10, QLatin1Char('0'));
}

}  // namespace

/// One GET /health on a fresh connection; reports the status, or -1 for an error
/// or the time-out, exactly once.
class HealthProbe : public QObject {
  Q_OBJECT
 public:
  HealthProbe(int port, qint64 timeoutMs, Clock& clock) {
    connect(&socket_, &QTcpSocket::connected, this, [this, port] {
      socket_.write("GET /health HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) +
                    "\r\nConnection: close\r\n\r\n");
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
      buffer_ += socket_.readAll();
      const qsizetype eol = buffer_.indexOf("\r\n");
      if (eol < 0) return;
      const QList<QByteArray> parts = buffer_.left(eol).split(' ');
      finish(parts.size() >= 2 ? parts[1].toInt() : -1);
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { finish(-1); });
    timeout_ = clock.singleShot(timeoutMs, this, [this] { finish(-1); });
    socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  }

 signals:
  void done(int status);

 private:
  void finish(int status) {
    if (finished_) return;
    finished_ = true;
    timeout_.cancel();
    socket_.abort();  // a late answer is of no interest
    emit done(status);
  }

  QTcpSocket socket_;
  QByteArray buffer_;
  TimerHandle timeout_;
  bool finished_ = false;
};

/// A start under way; later callers of start() wait for its end.
class McpStartFlight : public QObject {
  Q_OBJECT
 public:
  std::exception_ptr error;
 signals:
  void finished();
};

McpServerService::McpServerService(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      ioClock_(options_.ioClock ? *options_.ioClock : Clock::system()) {
  if (!options_.listInterfaces) options_.listInterfaces = listInterfaceAddresses;
}

McpServerService::~McpServerService() {
  changesClosed_ = true;
  if (process_) {
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(2000);
  }
}

McpServerService& McpServerService::instance() {
  static auto* service = new McpServerService(Options{
      .executableDir = QCoreApplication::applicationDirPath(),
      // The development build's bridge, at the path this build put it.
      .developmentBridge = QStringLiteral(HV_BUILD_BINARY_DIR "/src/HalvenorBridge"),
      .developmentRoot = QStringLiteral(HV_BUILD_SOURCE_DIR),
      .launchSecret = [] { return ProjectUiCallbackServer::instance().launchSecret(); },
      // The code-intelligence client, when it is installed.
      .lspClientPath = [] { return CoderToolsService::instance().installedPath(); },
      .listInterfaces = listInterfaceAddresses,
  });
  return *service;
}

// ---- derived values ----

bool McpServerService::isReverseMode() const {
  const QString host = QUrl(Env::baseUrl()).host();
  return !host.isEmpty() && host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1");
}

QString McpServerService::sseUrl() const { return QStringLiteral("http://%1:%2/sse").arg(advertiseHost_).arg(port_); }

QString McpServerService::reverseConnectUrl() const {
  QString base = Env::baseUrl();
  if (base.startsWith(QLatin1String("https")))
    base = QStringLiteral("wss") + base.mid(5);
  else if (base.startsWith(QLatin1String("http")))
    base = QStringLiteral("ws") + base.mid(4);
  return base + QStringLiteral("/ws/bridge?userId=") + QString::fromUtf8(QUrl::toPercentEncoding(userId_)) +
         QStringLiteral("&sandboxMode=") + QString::fromUtf8(QUrl::toPercentEncoding(sandboxMode_));
}

bool McpServerService::isBridgeReachable() const {
  if (!process_) return false;
  return isReverseMode() ? reverseConnected_ : true;
}

qint64 McpServerService::processId() const { return process_ ? process_->processId() : 0; }

// ---- start and stop ----

QCoro::Task<void> McpServerService::start() {
  if (auto flight = startInFlight_) {
    co_await qCoro(flight.get(), &McpStartFlight::finished);
    if (flight->error) std::rethrow_exception(flight->error);
    co_return;
  }
  if (started_ && process_) co_return;
  QPointer<McpServerService> self(this);
  auto flight = std::make_shared<McpStartFlight>();
  startInFlight_ = flight;
  try {
    co_await _start();
  } catch (...) {
    flight->error = std::current_exception();
  }
  if (self && startInFlight_ == flight) startInFlight_.reset();
  emit flight->finished();
  if (flight->error) std::rethrow_exception(flight->error);
}

QCoro::Task<void> McpServerService::_start() {
  stopped_ = false;
  started_ = true;
  crashTimes_.clear();
  advertiseHost_ = _resolveAdvertiseHost();
  port_ = _findFreePort();
  QPointer<McpServerService> self(this);
  _spawn();
  const bool healthy = co_await _waitForHealthy();
  if (!self) co_return;
  if (!healthy) {
    hvLog(kMcpServerServiceTag) << "Start superseded by a restart or stop";
    co_return;
  }
  hvLog(kMcpServerServiceTag) << "Ready on port " << port_ << " (advertising http://" << advertiseHost_ << ':' << port_
                              << "/sse to backend)";
}

// SIGTERM, not awaited; SIGKILL when the bridge is still there after a short grace period.
void McpServerService::stop() {
  setReverseConnected(false);
  stopped_ = true;
  ++stops_;
  crashTimes_.clear();
  if (QProcess* p = process_.data()) {
    process_ = nullptr;
    p->terminate();  // SIGTERM; its exit is seen as a superseded process
    // The process object goes away once it has ended, taking these with it.
    QTimer::singleShot(kStopGraceMs, p, [p] {
      if (p->state() == QProcess::NotRunning) return;
      hvLog(kMcpServerServiceTag) << "Bridge ignored SIGTERM — killing it";
      p->kill();
    });
    // Quitting right after a stop: the event loop that would run the timer is ending,
    // so wait out the grace period here instead.
    QElapsedTimer since;
    since.start();
    if (QCoreApplication* app = QCoreApplication::instance()) {
      connect(app, &QCoreApplication::aboutToQuit, p, [p, since] {
        if (p->state() == QProcess::NotRunning) return;
        if (!p->waitForFinished(static_cast<int>(std::max<qint64>(0, kStopGraceMs - since.elapsed())))) {
          p->kill();
          p->waitForFinished(1000);
        }
      });
    }
  }
  hvLog(kMcpServerServiceTag) << "Stopped";
}

void McpServerService::dispose() {
  stop();
  changesClosed_ = true;
}

void McpServerService::_notifyChange() {
  if (changesClosed_) return;
  QMetaObject::invokeMethod(
      &changes_,
      [this] {
        if (!changesClosed_) changes_.notify();
      },
      Qt::QueuedConnection);
}

void McpServerService::setReverseConnected(bool connected) {
  if (connected == reverseConnected_) return;
  reverseConnected_ = connected;
  hvLog(kMcpServerServiceTag) << "reverse bridge " << (connected ? "CONNECTED" : "DROPPED") << " — re-advertising";
  _notifyChange();
}

// ---- settings pushed by the settings state ----

QCoro::Task<void> McpServerService::setSandboxMode(const QString& mode) {
  // Copied before the first suspension: callers need not keep `mode` alive.
  const QString next = mode == QLatin1String("local") ? QStringLiteral("local") : QStringLiteral("cloud");
  if (next == sandboxMode_) co_return;
  sandboxMode_ = next;
  hvLog(kMcpServerServiceTag) << "Sandbox mode → " << next << " — restarting bridge";
  if (!process_) co_return;
  const QString what = QStringLiteral("sandbox mode ") + next;
  co_await _capabilityRestart(what);
}

QCoro::Task<void> McpServerService::setDesktopCapabilities(bool read, bool write, bool exec) {
  if (read == read_ && write == write_ && exec == exec_) co_return;
  read_ = read;
  write_ = write;
  exec_ = exec;
  hvLog(kMcpServerServiceTag) << "Capabilities → " << capabilities(read, write, exec) << " — restarting MCP server";
  if (!process_) co_return;
  const QString what = capabilities(read, write, exec);
  co_await _capabilityRestart(what);
}

QCoro::Task<void> McpServerService::_capabilityRestart(QString what) {
  QPointer<McpServerService> self(this);
  stop();
  stopped_ = false;
  started_ = true;
  port_ = _findFreePort();
  _spawn();
  const bool healthy = co_await _waitForHealthy();
  if (!self || !healthy) co_return;
  hvLog(kMcpServerServiceTag) << "Restarted with " << what << " on port " << port_;
  _notifyChange();
}

// ---- crash handling ----

void McpServerService::_onExit(int code, QProcess* exited) {
  hvLog(kMcpServerServiceTag) << "Process exited (code " << code << ")";
  if (exited != process_.data()) {
    hvLog(kMcpServerServiceTag) << "…that was a superseded process — no restart";
    return;
  }
  if (stopped_) return;
  process_ = nullptr;
  setReverseConnected(false);
  _restart();
}

QCoro::Task<void> McpServerService::_restart() {
  if (stopped_) co_return;
  QPointer<McpServerService> self(this);
  const qint64 now = clock_.nowMs();
  crashTimes_.removeIf([now](qint64 t) { return t < now - kCrashWindowMs; });
  if (crashTimes_.size() >= kMaxCrashes) {
    hvLog(kMcpServerServiceTag) << "Too many restarts (" << crashTimes_.size() << " in " << kCrashWindowMs / 1000
                                << "s) — giving up until next user action";
    co_return;
  }
  crashTimes_.append(now);
  const int n = static_cast<int>(crashTimes_.size());
  const int delaySeconds = n <= 3 ? 1 : 2 * n - 1;
  hvLog(kMcpServerServiceTag) << "Restarting after crash… (attempt " << n << ", backoff " << delaySeconds << "s)";
  co_await clock_.sleep(delaySeconds * 1000LL);
  if (!self || stopped_) co_return;
  try {
    port_ = _findFreePort();
    _spawn();
    const bool healthy = co_await _waitForHealthy();
    if (!self || !healthy) co_return;
    hvLog(kMcpServerServiceTag) << "Restarted on port " << port_;
    _notifyChange();
  } catch (const std::exception& e) {
    if (self) hvLog(kMcpServerServiceTag) << "Restart failed: " << QString::fromUtf8(e.what());
  }
}

// ---- spawning ----

QString McpServerService::_resolveAdvertiseHost() {
  const QString fromEnv = qEnvironmentVariable("HV_BRIDGE_ADVERTISE_HOST").trimmed();
  if (!fromEnv.isEmpty()) {
    hvLog(kMcpServerServiceTag) << "advertise host from HV_BRIDGE_ADVERTISE_HOST=" << fromEnv;
    return fromEnv;
  }
  try {
    if (const auto best = pickAdvertiseAddress(options_.listInterfaces())) {
      hvLog(kMcpServerServiceTag) << "advertise host auto-detected: " << *best;
      return *best;
    }
    return QStringLiteral("localhost");
  } catch (const std::exception& e) {
    hvLog(kMcpServerServiceTag) << "LAN IP detection failed (" << QString::fromUtf8(e.what())
                                << ") — advertising localhost";
    return QStringLiteral("localhost");
  }
}

int McpServerService::_findFreePort() const {
  // In direct mode the backend (a local service, perhaps in a container) calls the
  // bridge through the machine's address, so the port is taken on all interfaces.
  QTcpServer probe;
  if (!probe.listen(isReverseMode() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4), 0))
    throw std::runtime_error("No free port: " + probe.errorString().toStdString());
  const int port = probe.serverPort();
  probe.close();
  return port;
}

QString McpServerService::_findBinary() const {
  for (const char* name : {"HalvenorBridge", "hv_mcp_server"}) {
    const QString path = options_.executableDir + QLatin1Char('/') + QLatin1String(name);
    if (!options_.executableDir.isEmpty() && QFileInfo::exists(path)) return path;
  }
  return {};
}

void McpServerService::_spawn() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HV_WATCH_STDIN"), QStringLiteral("1"));
  if (callbackPort_) {
    env.insert(QStringLiteral("HV_UI_PORT"), QString::number(*callbackPort_));
    if (options_.launchSecret) env.insert(QStringLiteral("HV_UI_SECRET"), options_.launchSecret());
  }
  if (options_.lspClientPath) {
    if (const auto lsp = options_.lspClientPath()) env.insert(QStringLiteral("HV_LSP_CLIENT"), *lsp);
  }

  QStringList flags;
  if (read_) flags << QStringLiteral("--read");
  if (write_) flags << QStringLiteral("--write");
  if (exec_) flags << QStringLiteral("--exec");
  if (sandboxMode_ != QLatin1String("local")) flags << QStringLiteral("--no-sandbox");
  if (isReverseMode()) flags << QStringLiteral("--connect") << reverseConnectUrl();

  auto* process = new QProcess(this);
  process->setProcessEnvironment(env);
  // The bridge watches its standard input (HV_WATCH_STDIN): it stays open, unwritten,
  // and closes when this process dies, which ends the bridge with it.
  process->setInputChannelMode(QProcess::ManagedInputChannel);
  const QStringList arguments = QStringList{QString::number(port_)} + flags;
  const QString binary = _findBinary();
  if (!binary.isEmpty()) {
    hvLog(kMcpServerServiceTag) << "Launching binary: " << binary << " (" << capabilities(read_, write_, exec_) << ")";
    process->setProgram(binary);
  } else if (!options_.developmentBridge.isEmpty() && QFileInfo::exists(options_.developmentBridge)) {
    hvLog(kMcpServerServiceTag) << "Bridge binary not found — starting the development bridge in "
                                << options_.developmentRoot << " (" << capabilities(read_, write_, exec_) << ")";
    process->setProgram(options_.developmentBridge);
    process->setWorkingDirectory(options_.developmentRoot);
  } else {
    delete process;
    throw std::runtime_error("[McpServerService] Bridge executable not found");
  }
  process->setArguments(arguments);

  connect(process, &QProcess::readyReadStandardOutput, this,
          [process] { hvLog("MCP") << QString::fromUtf8(process->readAllStandardOutput()); });
  connect(process, &QProcess::readyReadStandardError, this,
          [process] { hvLog("MCP-ERR") << QString::fromUtf8(process->readAllStandardError()); });
  connect(process, &QProcess::finished, process, [process](int, QProcess::ExitStatus) { process->deleteLater(); });
  connect(process, &QProcess::finished, this,
          [this, process](int code, QProcess::ExitStatus) { _onExit(code, process); });

  process->start();
  if (!process->waitForStarted(5000)) {
    const std::string error = process->errorString().toStdString();
    delete process;
    throw std::runtime_error("[McpServerService] Bridge failed to start: " + error);
  }
  process_ = process;
}

QCoro::Task<bool> McpServerService::_waitForHealthy() {
  QPointer<McpServerService> self(this);
  const int stops = stops_;
  const int port = port_;
  const qint64 deadline = ioClock_.nowMs() + kHealthLimitMs;
  for (;;) {
    // A settings change may stop the bridge and restart it on a new port while this
    // start waits: waiting for the old port would only report a failure that is none.
    // (A bridge that dies by itself is still waited for, and fails the start.)
    if (stops_ != stops) co_return false;
    if (ioClock_.nowMs() >= deadline) {
      throw std::runtime_error(QStringLiteral("[McpServerService] Did not become healthy on port %1 within %2")
                                   .arg(port)
                                   .arg(durationText(kHealthLimitMs))
                                   .toStdString());
    }
    auto* probe = new HealthProbe(port, kHealthProbeTimeoutMs, ioClock_);
    const int status = co_await qCoro(probe, &HealthProbe::done);
    probe->deleteLater();
    if (!self) co_return false;
    if (status == 200) co_return stops_ == stops;
    co_await ioClock_.sleep(kHealthPauseMs);
    if (!self) co_return false;
  }
}

}  // namespace hv

#include "mcp_server_service.moc"
