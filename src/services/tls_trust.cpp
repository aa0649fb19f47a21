#include "services/tls_trust.h"

#include "core/log.h"
#include "platform/app_assets.h"
#include "platform/tls_gate.h"

#include <QFile>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kTlsTrustTag = "TlsTrust";

QByteArray readBundle(const QString& bundlePath) {
  QFile file(bundlePath);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error((bundlePath + QStringLiteral(": ") + file.errorString()).toStdString());
  return file.readAll();
}

bool sameAsAny(const QByteArray& bytes, const QStringList& paths) {
  for (const QString& path : paths) {
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly)) continue;
    if (file.readAll() == bytes) return true;
  }
  return false;
}

}  // namespace

QStringList TlsTrust::systemBundlePaths() {
  // Debian and its relatives, then Fedora and its relatives.
  return {QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt")};
}

TlsTrust::Plan TlsTrust::plan(const QString& bundlePath, const QStringList& systemBundles) {
  Plan out;
  try {
    if (!QSslSocket::supportsSsl()) throw std::runtime_error("TLS is not available in this build");
    const QByteArray bytes = readBundle(bundlePath);
    // The common case: the build packaged the distribution's own bundle.
    if (sameAsAny(bytes, systemBundles)) {
      out.kind = Plan::Kind::alreadyTrusted;
      return out;
    }
    const QList<QSslCertificate> bundled = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (bundled.isEmpty())
      throw std::runtime_error((bundlePath + QStringLiteral(": no PEM certificates")).toStdString());

    // Setting a list replaces the system's on-demand roots, so start from them explicitly.
    QList<QSslCertificate> roots = QSslConfiguration::defaultConfiguration().caCertificates();
    if (roots.isEmpty()) roots = QSslConfiguration::systemCaCertificates();
    QSet<QByteArray> known;
    for (const auto& c : roots) known.insert(c.digest(QCryptographicHash::Sha256));
    for (const auto& c : bundled) {
      const QByteArray digest = c.digest(QCryptographicHash::Sha256);
      if (known.contains(digest)) continue;
      known.insert(digest);
      roots.push_back(c);
      ++out.added;
    }
    if (out.added == 0) {
      out.kind = Plan::Kind::alreadyTrusted;
      return out;
    }
    out.kind = Plan::Kind::merge;
    out.roots = std::move(roots);
  } catch (const std::exception& e) {
    out.kind = Plan::Kind::failed;
    out.error = QString::fromUtf8(e.what());
  }
  return out;
}

bool TlsTrust::apply(const Plan& plan) {
  switch (plan.kind) {
    case Plan::Kind::alreadyTrusted:
      hvLog(kTlsTrustTag) << "bundled CA roots already trusted";
      return true;
    case Plan::Kind::merge: {
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      config.setCaCertificates(plan.roots);
      QSslConfiguration::setDefaultConfiguration(config);
      hvLog(kTlsTrustTag) << "bundled CA roots installed";
      return true;
    }
    case Plan::Kind::failed:
      break;
  }
  hvLog(kTlsTrustTag) << "could not install bundled CA roots: " << plan.error;
  return false;
}

bool TlsTrust::addBundledRoots(const QString& bundlePath, const QStringList& systemBundles) {
  return apply(plan(bundlePath, systemBundles));
}

void TlsTrust::install() {
  // Marked before any work: a failed first attempt is not repeated.
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto result = std::make_shared<Plan>();
  const QString bundle = AppAssets::path(QString::fromLatin1(kBundleAsset));
  QFuture<void> work = QtConcurrent::run([result, bundle] { *result = plan(bundle, systemBundlePaths()); });
  TlsGate::hold(work, [result] { apply(*result); });
}

}  // namespace hv
