#include "platform/memory_trim.h"

#include <QThreadPool>

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace hv {

MemoryTrimmer::MemoryTrimmer(Clock& clock, std::function<void()> trim, qint64 quietMs)
    : clock_(clock), shared_(std::make_shared<Shared>()), quietMs_(quietMs) {
  shared_->trim = trim ? std::move(trim) : std::function<void()>(trimNow);
}

MemoryTrimmer::~MemoryTrimmer() = default;

void MemoryTrimmer::poke() {
  due_ = clock_.singleShot(quietMs_, this, [this] { run(); });
}

void MemoryTrimmer::run() {
  // One trim at a time.
  if (shared_->running.exchange(true)) return;
  QThreadPool::globalInstance()->start([shared = shared_] {
    shared->trim();
    shared->running = false;
  });
}

MemoryTrimmer& MemoryTrimmer::instance() {
  // Never destroyed: a trim may still run on a pool thread as the app exits.
  static auto* trimmer = new MemoryTrimmer(Clock::system());
  return *trimmer;
}

void MemoryTrimmer::trimNow() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace hv
