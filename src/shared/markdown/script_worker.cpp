#include "shared/markdown/script_worker.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QPromise>

#include <memory>

namespace hv {

namespace {

/// Owns the engine on the worker thread and evaluates the bundles on first use.
class EngineHost : public QObject {
 public:
  explicit EngineHost(QStringList bundles) : bundles_(std::move(bundles)) {}

  ScriptAnswer call(const QString& function, const QStringList& arguments) {
    ScriptAnswer answer{.thread = QThread::currentThread()};
    if (!ensureLoaded()) {
      answer.error = loadError_;
      return answer;
    }
    QJSValue fn = engine_->globalObject().property(function);
    if (!fn.isCallable()) {
      answer.error = QStringLiteral("no script function %1").arg(function);
      return answer;
    }
    QJSValueList args;
    args.reserve(arguments.size());
    for (const QString& a : arguments) args.append(QJSValue(a));
    const QJSValue result = fn.call(args);
    if (result.isError()) {
      answer.error = result.toString();
      hvWarn("ScriptWorker") << function << " failed: " << answer.error;
      return answer;
    }
    answer.text = result.toString();
    return answer;
  }

 private:
  bool ensureLoaded() {
    if (engine_) return loadError_.isEmpty();
    engine_ = std::make_unique<QJSEngine>();
    for (const QString& path : bundles_) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        loadError_ = QStringLiteral("bundled script missing: %1").arg(path);
        break;
      }
      const QJSValue r = engine_->evaluate(QString::fromUtf8(file.readAll()), path);
      if (r.isError()) {
        loadError_ = QStringLiteral("bundled script %1 failed: %2").arg(path, r.toString());
        break;
      }
    }
    if (!loadError_.isEmpty()) hvWarn("ScriptWorker") << loadError_;
    return loadError_.isEmpty();
  }

  QStringList bundles_;
  std::unique_ptr<QJSEngine> engine_;
  QString loadError_;
};

}  // namespace

ScriptWorker& ScriptWorker::instance() {
  // Never deleted: the highlighter and the typesetter hold it for the life of the process,
  // and static destruction comes after the application object is gone. Its thread and
  // engine end with the application object instead, while Qt is still whole, so the
  // engine frees what it allocated (blocks that only the engine's own heap points to
  // would otherwise outlive it, and a leak check at exit reports each one).
  static ScriptWorker* const worker = [] {
    auto* w = new ScriptWorker({QStringLiteral(":/web/highlight.js"), QStringLiteral(":/web/math.js")});
    qAddPostRoutine([] { instance().stop(); });
    return w;
  }();
  return *worker;
}

ScriptWorker& ScriptWorker::highlighting() {
  // Never deleted, stopped with the application object (see instance()).
  static ScriptWorker* const worker = [] {
    auto* w = new ScriptWorker({QStringLiteral(":/web/highlight.js")});
    qAddPostRoutine([] { highlighting().stop(); });
    return w;
  }();
  return *worker;
}

ScriptWorker& ScriptWorker::typesetting() {
  static ScriptWorker* const worker = [] {
    auto* w = new ScriptWorker({QStringLiteral(":/web/math.js")});
    qAddPostRoutine([] { typesetting().stop(); });
    return w;
  }();
  return *worker;
}

ScriptWorker::ScriptWorker(QStringList bundleResources, QObject* parent) : QObject(parent) {
  thread_.setObjectName(QStringLiteral("hv-script-worker"));
  host_ = new EngineHost(std::move(bundleResources));
  host_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, host_, &QObject::deleteLater);
  thread_.start(QThread::LowPriority);
}

ScriptWorker::~ScriptWorker() { stop(); }

void ScriptWorker::stop() {
  if (!host_) return;
  host_ = nullptr;  // deleted on its thread as the thread finishes
  thread_.quit();
  thread_.wait();
}

QFuture<ScriptAnswer> ScriptWorker::call(const QString& function, const QStringList& arguments) {
  auto promise = std::make_shared<QPromise<ScriptAnswer>>();
  QFuture<ScriptAnswer> future = promise->future();
  promise->start();
  if (!host_) {
    promise->addResult(ScriptAnswer{.error = QStringLiteral("the script worker has stopped")});
    promise->finish();
    return future;
  }
  auto* host = static_cast<EngineHost*>(host_);
  QMetaObject::invokeMethod(
      host,
      [host, promise, function, arguments] {
        promise->addResult(host->call(function, arguments));
        promise->finish();
      },
      Qt::QueuedConnection);
  return future;
}

}  // namespace hv
