#pragma once

#include <QString>

namespace hv {

/// Adds the certificate authorities packaged with the program ("assets/ca/cacert.pem")
/// to the process's TLS trust, beside the roots the machine already provides.
///
/// The roots go into Qt's default TLS configuration, which every HTTP request, TLS
/// socket and web socket created afterwards starts from; so the packaged roots are
/// trusted by every client of the program without each one opting in.
class TlsTrust {
 public:
  /// The packaged bundle, relative to the program's assets.
  static constexpr const char* kBundleAsset = "assets/ca/cacert.pem";

  /// Adds the packaged roots once per process; later calls do nothing, even after a
  /// failure. Never throws: a missing or unreadable bundle is logged and HTTPS goes on
  /// with the roots it had. Run before the first network call.
  static void install();

  /// Adds the PEM certificates of `bundlePath` to the default TLS configuration, keeping
  /// every root it trusts already. Logs the outcome; false when nothing was added.
  static bool addBundledRoots(const QString& bundlePath);
};

}  // namespace hv
