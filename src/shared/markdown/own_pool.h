#pragma once

#include <QThreadPool>

namespace hv::md {

/// A pool of at most `threads` threads of its own, kept for the app's life (its threads end
/// after half a minute idle): work that a wait may sit behind, or that must not queue
/// behind unrelated work on the global pool.
inline QThreadPool* newOwnPool(int threads) {
  auto* pool = new QThreadPool;
  pool->setMaxThreadCount(threads);
  pool->setExpiryTimeout(30000);
  return pool;
}

}  // namespace hv::md
