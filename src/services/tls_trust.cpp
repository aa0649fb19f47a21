#include "services/tls_trust.h"

#include "core/log.h"
#include "platform/app_assets.h"

#include <QFile>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kTag = "TlsTrust";

QList<QSslCertificate> readBundle(const QString& bundlePath) {
  QFile file(bundlePath);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error((bundlePath + QStringLiteral(": ") + file.errorString()).toStdString());
  const QList<QSslCertificate> certs = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (certs.isEmpty()) throw std::runtime_error((bundlePath + QStringLiteral(": no PEM certificates")).toStdString());
  return certs;
}

}  // namespace

bool TlsTrust::addBundledRoots(const QString& bundlePath) {
  try {
    if (!QSslSocket::supportsSsl()) throw std::runtime_error("TLS is not available in this build");
    const QList<QSslCertificate> bundled = readBundle(bundlePath);

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Setting the list replaces the system's on-demand roots, so start from them explicitly.
    QList<QSslCertificate> roots = config.caCertificates();
    if (roots.isEmpty()) roots = QSslConfiguration::systemCaCertificates();
    QSet<QByteArray> known;
    for (const auto& c : roots) known.insert(c.digest(QCryptographicHash::Sha256));
    for (const auto& c : bundled) {
      if (known.contains(c.digest(QCryptographicHash::Sha256))) continue;
      known.insert(c.digest(QCryptographicHash::Sha256));
      roots.push_back(c);
    }
    config.setCaCertificates(roots);
    QSslConfiguration::setDefaultConfiguration(config);
    hvLog(kTag) << "bundled CA roots installed";
    return true;
  } catch (const std::exception& e) {
    hvLog(kTag) << "could not install bundled CA roots: " << e.what();
    return false;
  }
}

void TlsTrust::install() {
  // Marked before any work: a failed first attempt is not repeated.
  static bool installed = false;
  if (installed) return;
  installed = true;
  addBundledRoots(AppAssets::path(QString::fromLatin1(kBundleAsset)));
}

}  // namespace hv
