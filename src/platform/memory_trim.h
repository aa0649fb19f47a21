#pragma once

#include "platform/clock.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace hv {

/// Hands memory the app freed back to the system once things have been quiet for a while.
/// The allocator keeps what a burst of work freed (an answer's text passes on worker
/// threads, script results, widgets rebuilt as results land) for reuse, in arenas per
/// thread: after one long answer that was some 80 MiB resident for nothing. Work that
/// ends such a burst pokes the trimmer; `quietMs` after the last poke the trim runs once,
/// on a pool thread, not on the UI thread.
class MemoryTrimmer : public QObject {
 public:
  static constexpr qint64 kQuietMs = 2000;

  explicit MemoryTrimmer(Clock& clock, std::function<void()> trim = {}, qint64 quietMs = kQuietMs);
  ~MemoryTrimmer() override;

  /// Work just happened: trim once nothing has poked for the quiet time.
  void poke();
  /// The trimmer of the process (the system clock, the allocator's own trim).
  static MemoryTrimmer& instance();
  /// Returns free memory to the system now, on the calling thread.
  static void trimNow();

 private:
  void run();

  /// What a trim on a pool thread holds: it may outlive the trimmer.
  struct Shared {
    std::function<void()> trim;
    std::atomic<bool> running{false};
  };
  Clock& clock_;
  std::shared_ptr<Shared> shared_;
  qint64 quietMs_;
  TimerHandle due_;
};

}  // namespace hv
