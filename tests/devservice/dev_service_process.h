#pragma once

// Starts the local development service on a free port for a test and points the
// backend client at it.

#include "api/vi_ro_zedi.h"
#include "config/env.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace hv::test {

/// Starts the service with `environment` added; false (with a test failure) when it
/// does not come up.
inline bool startDevService(QProcess& service, const QList<QPair<QString, QString>>& environment = {}) {
  service.setProgram(QStringLiteral(HV_TEST_BINARY_DIR "/devservice/halvenor-devservice"));
  service.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) env.insert(name, value);
  service.setProcessEnvironment(env);
  service.start();
  if (!service.waitForStarted() || !service.waitForReadyRead(10000)) return false;
  const QString line = QString::fromUtf8(service.readLine()).trimmed();
  if (!line.contains(QStringLiteral("listening on "))) return false;
  Env::overrideForTesting(QStringLiteral("baseUrl"), line.section(QLatin1Char(' '), -1));
  ViRoZedi::setToken(QStringLiteral("dev-token"));
  return true;
}

/// Stops the service and forgets the client's settings.
inline void stopDevService(QProcess& service) {
  service.kill();
  service.waitForFinished();
  Env::overrideForTesting(QStringLiteral("baseUrl"), {});
  ViRoZedi::resetForTesting();
}

}  // namespace hv::test
