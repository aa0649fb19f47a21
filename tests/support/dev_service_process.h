#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

namespace hv::test {

/// The local development service (`halvenor-devservice`) on a free loopback port, for
/// tests that drive the client against it over real sockets. Killed with this object.
class DevServiceProcess {
 public:
  DevServiceProcess() = default;
  ~DevServiceProcess();
  DevServiceProcess(const DevServiceProcess&) = delete;
  DevServiceProcess& operator=(const DevServiceProcess&) = delete;

  /// Starts the service, with `environment` added to this process's, and waits until it
  /// says where it listens. False when it does not start or says something else;
  /// failure() tells which.
  [[nodiscard]] bool start(const QList<QPair<QString, QString>>& environment = {});
  /// "http://127.0.0.1:<port>" once started.
  [[nodiscard]] QString baseUrl() const { return baseUrl_; }
  [[nodiscard]] QString failure() const { return failure_; }

 private:
  QProcess process_;
  QString baseUrl_;
  QString failure_;
};

}  // namespace hv::test
