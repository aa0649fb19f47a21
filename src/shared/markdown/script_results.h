#pragma once

#include "shared/markdown/script_worker.h"

#include <QCache>
#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <functional>
#include <optional>

namespace hv {

/// The answers of one script function as values, cached by key: what the highlighter and
/// the typesetter share. The worker works a text asked for again on its way only once and
/// drops cancelled calls; a cancelled call is not cached (its block may ask again), any
/// other answer is, failures and time-outs included, so that a block rebuilt on every
/// streamed chunk does not run a hopeless text again.
template <typename T>
class ScriptResults {
 public:
  using Read = std::function<T(const ScriptAnswer&)>;

  ScriptResults(ScriptWorker& worker, qsizetype maxCost, Read read)
      : worker_(worker), read_(std::move(read)), cache_(maxCost) {}

  [[nodiscard]] ScriptWorker& worker() const { return worker_; }

  [[nodiscard]] std::optional<T> cached(const QString& key) const {
    QMutexLocker lock(&mutex_);
    if (const T* hit = cache_.object(key)) return *hit;
    return std::nullopt;
  }

  /// Keeps an answer worked elsewhere (a batch in another typesetter).
  void store(const QString& key, const T& value, qsizetype cost) {
    QMutexLocker lock(&mutex_);
    cache_.insert(key, new T(value), cost);
  }

  /// The answer for `key`: ready at once from the cache, otherwise finished on the worker's
  /// thread (or where the call was cancelled). `cost` counts against the cache's maximum.
  [[nodiscard]] QFuture<T> request(const QString& key, qsizetype cost, const ScriptCall& call) {
    if (auto hit = cached(key)) return QtFuture::makeReadyFuture(*hit);
    return worker_.call(call).then([this, key, cost](const ScriptAnswer& answer) {
      T out = read_(answer);
      if (!answer.cancelled) {
        QMutexLocker lock(&mutex_);
        cache_.insert(key, new T(out), cost);
      }
      return out;
    });
  }

 private:
  ScriptWorker& worker_;
  Read read_;
  mutable QMutex mutex_;
  QCache<QString, T> cache_;
};

}  // namespace hv
