#include "shared/markdown/script_worker.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QPromise>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace hv {

struct ScriptRequester::State {
  std::atomic<bool> cancelled{false};
  std::shared_ptr<State> parent;

  [[nodiscard]] bool isCancelled() const {
    for (const State* s = this; s; s = s->parent.get())
      if (s->cancelled.load()) return true;
    return false;
  }
};

namespace {

using SteadyClock = std::chrono::steady_clock;
using Promise = std::shared_ptr<QPromise<ScriptAnswer>>;

struct Waiter {
  Promise promise;
  std::shared_ptr<ScriptRequester::State> requester;  // null: nobody cancels it
};

struct Job {
  QString key;
  QString function;
  QStringList arguments;
  std::vector<Waiter> waiters;
  bool running = false;
  bool abandoned = false;  // every waiter went away while it ran
};

/// One engine thread's place in the worker, read by the watchdog and by cancellations.
struct Slot {
  QThread* thread = nullptr;
  QJSEngine* engine = nullptr;  // set while a call runs in it
  std::shared_ptr<Job> job;
  SteadyClock::time_point deadline;
  bool timedOut = false;
  bool interrupted = false;  // by a cancellation or stop()
};

void finish(const Promise& promise, const ScriptAnswer& answer) {
  promise->addResult(answer);
  promise->finish();
}

ScriptAnswer cancelledAnswer(const QString& why) { return ScriptAnswer{.error = why, .cancelled = true}; }

/// The same function and arguments make the same key (arguments are length-prefixed, so
/// that no two argument lists run together).
QString keyOf(const QString& function, const QStringList& arguments) {
  QString key = function;
  for (const QString& a : arguments) key += QChar(0) + QString::number(a.size()) + QChar(0) + a;
  return key;
}

std::unique_ptr<QJSEngine> loadEngine(const QStringList& bundles, QString& error) {
  auto engine = std::make_unique<QJSEngine>();
  for (const QString& path : bundles) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("bundled script missing: %1").arg(path);
      break;
    }
    const QJSValue r = engine->evaluate(QString::fromUtf8(file.readAll()), path);
    if (r.isError()) {
      error = QStringLiteral("bundled script %1 failed: %2").arg(path, r.toString());
      break;
    }
  }
  if (!error.isEmpty()) hvWarn("ScriptWorker") << error;
  return engine;
}

ScriptAnswer run(QJSEngine& engine, const Job& job) {
  ScriptAnswer answer{.thread = QThread::currentThread()};
  QJSValue fn = engine.globalObject().property(job.function);
  if (!fn.isCallable()) {
    answer.error = QStringLiteral("no script function %1").arg(job.function);
    return answer;
  }
  QJSValueList args;
  args.reserve(job.arguments.size());
  for (const QString& a : job.arguments) args.append(QJSValue(a));
  const QJSValue result = fn.call(args);
  if (result.isError()) {
    answer.error = result.toString();
    return answer;
  }
  answer.text = result.toString();
  return answer;
}

}  // namespace

struct ScriptWorker::Impl {
  Options options;
  mutable std::mutex mutex;
  std::condition_variable work;   // a call queued, or stopping
  std::condition_variable watch;  // a call started, or stopping
  std::deque<std::shared_ptr<Job>> queue;
  QHash<QString, std::shared_ptr<Job>> byKey;  // queued or running, not abandoned
  std::vector<std::unique_ptr<Slot>> places;
  QThread* watchdog = nullptr;
  bool stopping = false;

  // Every live worker, so that a cancelled requester reaches the calls it waits for.
  static std::mutex& registryMutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<Impl*>& registry() {
    static std::vector<Impl*> r;
    return r;
  }

  /// Drops the waiters whose requester is cancelled; a queued call nobody waits for leaves
  /// the queue, a running one is interrupted. Runs under the lock; returns what to finish.
  std::vector<Promise> sweepLocked() {
    std::vector<Promise> dropped;
    for (auto it = byKey.begin(); it != byKey.end();) {
      Job& job = **it;
      std::erase_if(job.waiters, [&](const Waiter& w) {
        if (!w.requester || !w.requester->isCancelled()) return false;
        dropped.push_back(w.promise);
        return true;
      });
      if (!job.waiters.empty()) {
        ++it;
        continue;
      }
      abandonLocked(*it);
      it = byKey.erase(it);
    }
    return dropped;
  }

  /// A call nobody waits for any more: out of the queue, or interrupted where it runs.
  void abandonLocked(const std::shared_ptr<Job>& job) {
    job->abandoned = true;
    if (!job->running) {
      std::erase(queue, job);
      return;
    }
    for (auto& slot : places) {
      if (slot->job != job) continue;
      slot->interrupted = true;
      if (slot->engine) slot->engine->setInterrupted(true);
    }
  }

  void workLoop(Slot& slot) {
    std::unique_ptr<QJSEngine> engine;
    QString loadError;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex);
        work.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) break;
        job = queue.front();
        queue.pop_front();
        job->running = true;
        slot.job = job;
        slot.timedOut = false;
        slot.interrupted = false;
      }
      // The bundles load outside the time limit: they are ours, and slow only once.
      if (!engine && loadError.isEmpty()) engine = loadEngine(options.bundles, loadError);
      ScriptAnswer answer{.thread = QThread::currentThread()};
      bool runIt = loadError.isEmpty();
      if (!runIt) answer.error = loadError;
      {
        std::lock_guard lock(mutex);
        if (job->abandoned || stopping) runIt = false;
        if (runIt) {
          slot.engine = engine.get();
          slot.deadline = SteadyClock::now() + std::chrono::milliseconds(options.timeLimitMs);
        }
      }
      if (runIt) {
        watch.notify_all();
        answer = run(*engine, *job);
      }
      std::vector<Waiter> waiters;
      bool timedOut = false;
      bool interrupted = false;
      {
        std::lock_guard lock(mutex);
        timedOut = slot.timedOut;
        interrupted = slot.interrupted || stopping;
        slot.engine = nullptr;
        slot.job.reset();
        job->running = false;
        if (auto it = byKey.find(job->key); it != byKey.end() && *it == job) byKey.erase(it);
        waiters = std::exchange(job->waiters, {});
      }
      if (timedOut || interrupted) {
        // An interrupted script may have left the bundle's state half updated (and its heap
        // full): the next call gets a fresh engine.
        engine.reset();
        answer.text.clear();
        if (timedOut) {
          answer.timedOut = true;
          answer.error = QStringLiteral("took longer than %1 ms").arg(options.timeLimitMs);
          hvLog("ScriptWorker") << job->function << " stopped at the time limit (" << options.timeLimitMs << " ms)";
        } else {
          answer.cancelled = true;
          answer.error = QStringLiteral("cancelled");
        }
      } else if (!answer.error.isEmpty()) {
        hvWarn("ScriptWorker") << job->function << " failed: " << answer.error;
      }
      for (const Waiter& w : waiters) finish(w.promise, answer);
    }
    engine.reset();  // on its own thread, while Qt is whole
  }

  void watchLoop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      const auto now = SteadyClock::now();
      auto next = SteadyClock::time_point::max();
      for (auto& slot : places) {
        if (!slot->job || !slot->engine || slot->timedOut) continue;
        if (slot->deadline <= now) {
          slot->timedOut = true;
          slot->engine->setInterrupted(true);  // thread-safe: the script throws where it runs
        } else {
          next = std::min(next, slot->deadline);
        }
      }
      if (next == SteadyClock::time_point::max())
        watch.wait(lock);
      else
        watch.wait_until(lock, next);
    }
  }
};

// ---- ScriptRequester ----------------------------------------------------------------------

ScriptRequester::ScriptRequester(const ScriptRequester* parent) : state_(std::make_shared<State>()) {
  if (parent) state_->parent = parent->state_;
}

ScriptRequester::~ScriptRequester() { cancel(); }

bool ScriptRequester::isCancelled() const { return state_->isCancelled(); }

void ScriptRequester::cancel() {
  if (state_->cancelled.exchange(true)) return;
  std::vector<Promise> dropped;
  {
    std::lock_guard registry(ScriptWorker::Impl::registryMutex());
    for (ScriptWorker::Impl* impl : ScriptWorker::Impl::registry()) {
      std::lock_guard lock(impl->mutex);
      auto more = impl->sweepLocked();
      dropped.insert(dropped.end(), more.begin(), more.end());
    }
  }
  for (const Promise& p : dropped) finish(p, cancelledAnswer(QStringLiteral("cancelled")));
}

// ---- ScriptWorker ---------------------------------------------------------------------------

ScriptWorker& ScriptWorker::instance() {
  // Never deleted: the highlighter and the typesetter hold it for the life of the process,
  // and static destruction comes after the application object is gone. Its threads and
  // engines end with the application object instead, while Qt is still whole, so the
  // engines free what they allocated (blocks that only an engine's own heap points to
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

ScriptWorker::ScriptWorker(QStringList bundleResources, QObject* parent)
    : ScriptWorker(Options{.bundles = std::move(bundleResources)}, parent) {}

ScriptWorker::ScriptWorker(Options options, QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {
  d_->options = std::move(options);
  d_->options.threads = std::max(1, d_->options.threads);
  d_->options.timeLimitMs = std::max(1, d_->options.timeLimitMs);
  for (int i = 0; i < d_->options.threads; ++i) d_->places.push_back(std::make_unique<Slot>());
  for (auto& slot : d_->places) {
    Slot* s = slot.get();
    s->thread = QThread::create([impl = d_.get(), s] { impl->workLoop(*s); });
    s->thread->setObjectName(QStringLiteral("hv-script-worker"));
    s->thread->start(QThread::LowPriority);
  }
  d_->watchdog = QThread::create([impl = d_.get()] { impl->watchLoop(); });
  d_->watchdog->setObjectName(QStringLiteral("hv-script-watchdog"));
  d_->watchdog->start();
  std::lock_guard registry(Impl::registryMutex());
  Impl::registry().push_back(d_.get());
}

ScriptWorker::~ScriptWorker() { stop(); }

const ScriptWorker::Options& ScriptWorker::options() const { return d_->options; }

int ScriptWorker::queuedCalls() const {
  std::lock_guard lock(d_->mutex);
  return int(d_->queue.size());
}

int ScriptWorker::runningCalls() const {
  std::lock_guard lock(d_->mutex);
  return int(std::count_if(d_->places.begin(), d_->places.end(), [](const auto& s) { return s->job != nullptr; }));
}

void ScriptWorker::stop() {
  {
    std::lock_guard registry(Impl::registryMutex());
    std::erase(Impl::registry(), d_.get());
  }
  std::vector<Promise> dropped;
  {
    std::lock_guard lock(d_->mutex);
    if (d_->stopping) return;
    d_->stopping = true;
    for (auto& slot : d_->places) {
      slot->interrupted = true;
      if (slot->engine) slot->engine->setInterrupted(true);
    }
    for (const auto& job : d_->queue)
      for (const Waiter& w : job->waiters) dropped.push_back(w.promise);
    d_->queue.clear();
  }
  d_->work.notify_all();
  d_->watch.notify_all();
  for (auto& slot : d_->places) {
    slot->thread->wait();
    delete slot->thread;
    slot->thread = nullptr;
  }
  d_->watchdog->wait();
  delete d_->watchdog;
  d_->watchdog = nullptr;
  for (const Promise& p : dropped) finish(p, cancelledAnswer(QStringLiteral("the script worker has stopped")));
}

QFuture<ScriptAnswer> ScriptWorker::call(const QString& function, const QStringList& arguments) {
  return call(ScriptCall{.function = function, .arguments = arguments});
}

QFuture<ScriptAnswer> ScriptWorker::call(const ScriptCall& call) {
  auto promise = std::make_shared<QPromise<ScriptAnswer>>();
  QFuture<ScriptAnswer> future = promise->future();
  promise->start();
  const std::shared_ptr<ScriptRequester::State> requester = call.requester ? call.requester->state() : nullptr;
  if (requester && requester->isCancelled()) {
    finish(promise, cancelledAnswer(QStringLiteral("cancelled")));
    return future;
  }
  const QString key = keyOf(call.function, call.arguments);
  std::vector<Promise> replaced;
  bool stopped = false;
  {
    std::lock_guard lock(d_->mutex);
    stopped = d_->stopping;
    if (!stopped) {
      if (requester && call.replacesQueued) {
        // The requester's call for an older text, still queued, gives way to this one.
        for (auto it = d_->queue.begin(); it != d_->queue.end();) {
          Job& job = **it;
          if (job.key != key) {
            std::erase_if(job.waiters, [&](const Waiter& w) {
              if (w.requester != requester) return false;
              replaced.push_back(w.promise);
              return true;
            });
          }
          if (job.waiters.empty()) {
            job.abandoned = true;
            d_->byKey.remove(job.key);
            it = d_->queue.erase(it);
          } else {
            ++it;
          }
        }
      }
      if (auto job = d_->byKey.value(key)) {
        job->waiters.push_back({promise, requester});
      } else {
        auto fresh = std::make_shared<Job>(Job{.key = key, .function = call.function, .arguments = call.arguments});
        fresh->waiters.push_back({promise, requester});
        d_->byKey.insert(key, fresh);
        d_->queue.push_back(std::move(fresh));
      }
    }
  }
  for (const Promise& p : replaced) finish(p, cancelledAnswer(QStringLiteral("replaced by a newer text")));
  if (stopped) {
    finish(promise, cancelledAnswer(QStringLiteral("the script worker has stopped")));
    return future;
  }
  d_->work.notify_one();
  return future;
}

}  // namespace hv
