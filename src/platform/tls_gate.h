#pragma once

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hv {

/// Holds back connections over TLS while the process's trusted roots are still being
/// prepared off the UI thread, and nothing else: plain HTTP to loopback, file work and
/// the window go on. Once the preparation has ended and its result is applied on the UI
/// thread, every caller goes through at once.
///
/// Every place that opens an HTTPS or WSS connection asks first (`before`, `whenReady`,
/// or `waitBefore` where the caller cannot suspend).
class TlsGate {
 public:
  /// Requests over TLS wait until `work` has ended and `finish` has run, once, on the UI
  /// thread (where the default TLS configuration may be changed safely).
  static void hold(QFuture<void> work, std::function<void()> finish);

  /// Whether nothing is held.
  [[nodiscard]] static bool isOpen();

  /// Whether a request to `url` must wait for the roots (https and wss).
  [[nodiscard]] static bool needsRoots(const QUrl& url);

  /// Ends when a request to `url` may start.
  static QCoro::Task<void> before(QUrl url);

  /// Runs `then` on `context`'s thread once a request to `url` may start: at once when
  /// nothing is held, else after the roots are applied. Dropped when `context` is gone.
  static void whenReady(const QUrl& url, QObject* context, std::function<void()> then);

  /// Blocks until a request to `url` may start; for callers that cannot suspend.
  static void waitBefore(const QUrl& url);
};

}  // namespace hv
