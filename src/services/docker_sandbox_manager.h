#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace hv {

class PreferencesStore;

/// State of the container engine on this machine.
enum class DockerStatus { unknown, available, notInstalled, notRunning };

/// State of the local sandbox container.
enum class SandboxStatus { unknown, running, stopped, notCreated, imageNotFound };

/// Checks once at start-up whether the container engine is usable, what state the
/// local sandbox container is in and whether its HTTP port answers. The chat reads
/// the result to describe the connected tools; the answer renderer reads `port` to
/// build local file URLs. Probes never throw: every outcome is a status value.
class DockerSandboxManager : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kContainerName = "hv-sandbox";
  static constexpr const char* kImageName = "halvenor/hv-sandbox:standard";
  static constexpr const char* kPortPreference = "sandbox_port";
  static constexpr int kDefaultPort = 9090;
  /// How long the engine probe may take before the daemon counts as not running.
  static constexpr qint64 kEngineProbeTimeoutMs = 5000;
  static constexpr qint64 kHealthTimeoutMs = 800;

  /// `clock` drives the probe time-outs; `preferences` null means the process-wide store.
  explicit DockerSandboxManager(Clock& clock = Clock::system(), PreferencesStore* preferences = nullptr,
                                QObject* parent = nullptr);

  /// The process-wide manager, created on first use.
  static DockerSandboxManager& instance();

  /// Reads the "sandbox_port" preference (9090 when absent), then refreshes.
  QCoro::Task<void> init();
  /// Probes the engine; only when it is available, the container and the health route.
  /// `busy` is set for the duration, and changed() fires at the start and the end.
  QCoro::Task<void> refresh();
  /// GET the health URL, waiting at most 800 ms: true only for status 200.
  QCoro::Task<bool> isHealthy();

  [[nodiscard]] QString healthUrl() const;
  [[nodiscard]] DockerStatus dockerStatus() const { return dockerStatus_; }
  [[nodiscard]] SandboxStatus sandboxStatus() const { return sandboxStatus_; }
  [[nodiscard]] bool healthy() const { return healthy_; }
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] bool busy() const { return busy_; }

  /// The host folder shared with the sandbox: "$HOME/halvenor-files", else
  /// "$USERPROFILE/halvenor-files", else "/halvenor-files".
  [[nodiscard]] static QString hostFilesPath();

 signals:
  /// A refresh started or ended.
  void changed();

 private:
  QCoro::Task<DockerStatus> _checkDocker();
  QCoro::Task<SandboxStatus> _checkSandbox();

  Clock& clock_;
  PreferencesStore* preferences_;
  QNetworkAccessManager* nam_;
  DockerStatus dockerStatus_ = DockerStatus::unknown;
  SandboxStatus sandboxStatus_ = SandboxStatus::unknown;
  bool healthy_ = false;
  int port_ = kDefaultPort;
  bool busy_ = false;
};

}  // namespace hv
