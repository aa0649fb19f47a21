#include "platform/tls_gate.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace hv {

namespace {

/// Emits `opened` when the held roots are applied.
class GateSignal : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

struct Held {
  bool held = false;
  QFuture<void> work;
  std::function<void()> finish;
  QPointer<GateSignal> signal;
};

Held& held() {
  static Held h;
  return h;
}

/// Applies the result once (on the UI thread) and lets everyone through.
void release() {
  Held& h = held();
  if (!h.held) return;
  h.held = false;
  auto finish = std::move(h.finish);
  h.finish = {};
  if (finish) finish();
  if (h.signal) emit h.signal->opened();
}

}  // namespace

void TlsGate::hold(QFuture<void> work, std::function<void()> finish) {
  Held& h = held();
  h.held = true;
  h.work = work;
  h.finish = std::move(finish);
  if (!h.signal) h.signal = new GateSignal;
  if (!QCoreApplication::instance()) {
    h.work.waitForFinished();
    release();
    return;
  }
  // Applied as soon as the work ends, whether or not a request is waiting.
  auto* watcher = new QFutureWatcher<void>(h.signal);
  QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher] {
    watcher->deleteLater();
    release();
  });
  watcher->setFuture(work);
}

bool TlsGate::isOpen() { return !held().held; }

bool TlsGate::needsRoots(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("https") || scheme == QLatin1String("wss");
}

QCoro::Task<void> TlsGate::before(QUrl url) {
  if (isOpen() || !needsRoots(url)) co_return;
  QFuture<void> work = held().work;
  co_await work;
  release();
}

void TlsGate::whenReady(const QUrl& url, QObject* context, std::function<void()> then) {
  if (isOpen() || !needsRoots(url)) {
    then();
    return;
  }
  QObject::connect(held().signal, &GateSignal::opened, context, std::move(then), Qt::SingleShotConnection);
}

void TlsGate::waitBefore(const QUrl& url) {
  if (isOpen() || !needsRoots(url)) return;
  held().work.waitForFinished();
  release();
}

}  // namespace hv

#include "tls_gate.moc"
