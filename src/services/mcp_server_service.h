#pragma once

#include "core/notifier.h"
#include "platform/clock.h"
#include "services/advertise_host.h"
#include "services/mcp_server_control.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace hv {

class McpStartFlight;

/// Starts, watches and restarts the bridge: the sibling process that serves MCP tools
/// (files, commands, IDEs) to the service's agents. It decides how the bridge is
/// found and started, which capabilities it gets, where it listens, whether it dials
/// the backend itself (reverse mode), when it counts as healthy and how it is
/// restarted after a crash; the rest of the client reads how the bridge is reached.
class McpServerService : public QObject, public McpServerControl {
  Q_OBJECT
 public:
  struct Options {
    /// Crash back-off and the crash window. Default: the system clock.
    Clock* clock = nullptr;
    /// Health-check time-outs and pauses. Default: the system clock.
    Clock* ioClock = nullptr;
    /// Folder searched for the shipped bridge ("HalvenorBridge", then "hv_mcp_server").
    QString executableDir;
    /// The development bridge, used when none is shipped: a path fixed when the
    /// program was built (never looked up from the working directory). Empty: none.
    QString developmentBridge;
    /// Working directory of the development bridge.
    QString developmentRoot;
    /// The callback server's per-launch secret, passed as HV_UI_SECRET.
    std::function<QString()> launchSecret;
    /// Path of the installed code-intelligence client, passed as HV_LSP_CLIENT.
    std::function<std::optional<QString>()> lspClientPath;
    /// The machine's IPv4 interfaces; may throw when listing fails.
    std::function<QList<InterfaceAddresses>()> listInterfaces;
  };

  explicit McpServerService(Options options, QObject* parent = nullptr);
  ~McpServerService() override;

  static McpServerService& instance();

  /// Starts the bridge unless it is started and alive; overlapping calls share one
  /// start. Fails when the bridge cannot be spawned or does not become healthy.
  QCoro::Task<void> start();
  /// Stops the bridge (SIGTERM, not awaited) and suppresses crash restarts.
  void stop();
  /// stop(), then no more change events, for good.
  void dispose();

  /// "local" stays "local", anything else is "cloud"; a change restarts a running bridge.
  QCoro::Task<void> setSandboxMode(const QString& mode) override;
  /// A change restarts a running bridge on a new port; otherwise it applies at the next spawn.
  QCoro::Task<void> setDesktopCapabilities(bool read, bool write = false, bool exec = false) override;
  /// The bridge's reverse connection to the backend went up or down.
  void setReverseConnected(bool connected);

  /// Change notices: the bridge was restarted, or its reverse connection changed.
  /// Listeners re-register the MCP servers. The first start sends none.
  [[nodiscard]] Notifier& changes() { return changes_; }

  [[nodiscard]] QString sseUrl() const;
  [[nodiscard]] QString reverseConnectUrl() const;
  [[nodiscard]] bool isReverseMode() const;
  [[nodiscard]] bool isBridgeReachable() const;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] const QString& advertiseHost() const { return advertiseHost_; }
  [[nodiscard]] const QString& userId() const { return userId_; }
  void setUserId(const QString& userId) { userId_ = userId; }
  [[nodiscard]] const QString& sandboxMode() const { return sandboxMode_; }
  [[nodiscard]] bool read() const { return read_; }
  [[nodiscard]] bool write() const { return write_; }
  [[nodiscard]] bool exec() const { return exec_; }
  [[nodiscard]] std::optional<int> callbackPort() const { return callbackPort_; }
  void setCallbackPort(std::optional<int> port) { callbackPort_ = port; }
  [[nodiscard]] bool reverseConnected() const { return reverseConnected_; }
  /// The process id of the current bridge, 0 when there is none.
  [[nodiscard]] qint64 processId() const;

 private:
  QCoro::Task<void> _start();
  QCoro::Task<void> _capabilityRestart(QString what);
  QCoro::Task<void> _restart();
  /// Waits until the bridge just spawned answers its health check: true once it does,
  /// false when a restart or a stop replaced it meanwhile (the newer start reports).
  QCoro::Task<bool> _waitForHealthy();
  void _onExit(int code, QProcess* exited);
  QString _resolveAdvertiseHost();
  int _findFreePort() const;
  QString _findBinary() const;
  void _spawn();
  void _notifyChange();

  Options options_;
  Clock& clock_;
  Clock& ioClock_;
  QPointer<QProcess> process_;
  int port_ = 8811;
  QString advertiseHost_ = QStringLiteral("localhost");
  std::optional<int> callbackPort_;
  bool stopped_ = false;
  /// Counts stop() calls, so a health wait knows its bridge was stopped meanwhile.
  int stops_ = 0;
  bool started_ = false;
  bool read_ = false;
  bool write_ = false;
  bool exec_ = false;
  QList<qint64> crashTimes_;
  Notifier changes_;
  bool changesClosed_ = false;
  bool reverseConnected_ = false;
  QString userId_ = QStringLiteral("default");
  QString sandboxMode_ = QStringLiteral("local");
  std::shared_ptr<McpStartFlight> startInFlight_;
};

}  // namespace hv
