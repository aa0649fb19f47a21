// Release CDN: the update manifest of every channel and one archive, so the update
// cycle can be tried by hand. The archive is packed when the service starts: a bundle
// whose app/hv_chat starts the program built beside this service, under a version one
// patch level above the build's own.

#include "dev_service.h"

#include "config/build_config.h"
#include "config/env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace hv::dev {
namespace {

QString nextVersion() {
  QStringList parts = AppConfig::displayVersion().split(QLatin1Char('.'));
  parts.last() = QString::number(parts.last().toInt() + 1);
  return parts.join(QLatin1Char('.'));
}

/// Packs the development bundle; empty when tar fails.
QByteArray packArchive(const QString& version) {
  QTemporaryDir dir;
  const QString top = dir.path() + QStringLiteral("/Halvenor-") + version;
  QDir().mkpath(top + QStringLiteral("/app/lib"));
  QFile exe(top + QStringLiteral("/app/hv_chat"));
  if (!exe.open(QIODevice::WriteOnly)) return {};
  exe.write("#!/bin/sh\n# Development update: starts the program built beside the development service.\nexec \"" +
            QByteArray(HV_BUILD_BINARY_DIR) + "/src/halvenor\" \"$@\"\n");
  exe.close();
  exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                     QFile::ReadOther | QFile::ExeOther);
  QFile lib(top + QStringLiteral("/app/lib/libapp.so"));
  if (!lib.open(QIODevice::WriteOnly)) return {};
  lib.write(QByteArray(1024 * 1024 + 1, '\0'));
  lib.close();
  QProcess tar;
  tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), dir.path() + QStringLiteral("/bundle.tar.gz"),
                                    QStringLiteral("-C"), dir.path(), QStringLiteral("Halvenor-") + version});
  if (!tar.waitForFinished(60000) || tar.exitCode() != 0) return {};
  QFile out(dir.path() + QStringLiteral("/bundle.tar.gz"));
  return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

void installCdnModule(DevContext& ctx) {
  const QString version = nextVersion();
  const QString fileName = QStringLiteral("Halvenor-") + version + QStringLiteral("-linux-x64.tar.gz");
  const QByteArray archive = packArchive(version);
  if (archive.isEmpty()) {
    std::fprintf(stderr, "[devservice] could not pack the development update archive\n");
    return;
  }
  const Json manifest = {
      {"version", version.toStdString()},
      {"url", (ctx.baseUrl + QStringLiteral("/cdn/releases/") + fileName).toStdString()},
      {"sha256", QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toStdString()},
      {"sizeBytes", archive.size()},
      {"fileName", fileName.toStdString()},
      {"published", "2026-12-01T00:00:00Z"},
  };
  ctx.server.route("GET", "/cdn/app/latest/{channel}/linux/app-manifest.json",
                   [manifest](const test::FakeRequest&) { return test::FakeResponse::json(200, manifest); });
  ctx.server.route("GET", "/cdn/releases/{name}", [archive, fileName](const test::FakeRequest& r) {
    if (r.params.value(QStringLiteral("name")) != fileName) return test::FakeResponse::text(404, "Not found");
    return test::FakeResponse::text(200, archive, "application/gzip");
  });
}

const bool cdnRegistered = registerModule("cdn", installCdnModule);

}  // namespace
}  // namespace hv::dev
