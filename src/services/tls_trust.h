#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

namespace hv {

/// Adds the certificate authorities packaged with the program ("assets/ca/cacert.pem")
/// to the process's TLS trust, beside the roots the machine already provides.
///
/// The roots go into Qt's default TLS configuration, which every HTTP request, TLS
/// socket and web socket created afterwards starts from; so the packaged roots are
/// trusted by every client of the program without each one opting in.
///
/// Reading and comparing the certificates takes a quarter of a second, so it runs on a
/// worker: only connections over TLS wait for it (TlsGate). When the machine already
/// trusts every packaged root, the default configuration is left alone, which also keeps
/// the system's roots loading on demand.
class TlsTrust {
 public:
  /// The packaged bundle, relative to the program's assets.
  static constexpr const char* kBundleAsset = "assets/ca/cacert.pem";

  /// What adding a bundle comes to.
  struct Plan {
    enum class Kind {
      /// Every packaged root is trusted already; nothing changes.
      alreadyTrusted,
      /// `roots` replaces the default configuration's roots.
      merge,
      /// The bundle could not be used; `error` says why.
      failed,
    };
    Kind kind = Kind::failed;
    /// merge: the roots trusted so far, then the packaged ones missing from them.
    QList<QSslCertificate> roots;
    int added = 0;
    QString error;
  };

  /// Files in which the machine keeps its whole root store as one PEM bundle.
  [[nodiscard]] static QStringList systemBundlePaths();

  /// Works out what adding `bundlePath` changes; safe on any thread, changes nothing.
  /// A bundle that is byte for byte one of `systemBundles` is trusted already without
  /// reading a certificate.
  [[nodiscard]] static Plan plan(const QString& bundlePath, const QStringList& systemBundles);

  /// Applies a plan to the default TLS configuration and logs the outcome. False when the
  /// bundle could not be used.
  static bool apply(const Plan& plan);

  /// Adds the packaged roots once per process; later calls do nothing, even after a
  /// failure. Never throws: a missing or unreadable bundle is logged and HTTPS goes on
  /// with the roots it had. Returns at once; the work runs on a worker and connections
  /// over TLS wait for it.
  static void install();

  /// Adds the PEM certificates of `bundlePath` to the default TLS configuration, keeping
  /// every root it trusts already, on the calling thread. Logs the outcome; false when
  /// the bundle could not be used.
  static bool addBundledRoots(const QString& bundlePath, const QStringList& systemBundles = {});
};

}  // namespace hv
