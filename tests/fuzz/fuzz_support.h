#pragma once

#include <QtGlobal>

#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>

namespace hv::fuzz {

/// Drops Qt's messages: the targets log every bad input, and the log would drown the run.
inline void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

/// Stops the run, leaving the input as a reproducer, when a property of the output fails.
inline void require(bool ok) {
  if (!ok) std::abort();
}

/// Stops the run when one input takes far longer than its size explains: a reader whose
/// cost grows faster than its input (a quadratic rescan, a backtracking pattern) would
/// hold the window still on a hostile stream. The budget is generous (sanitizers slow
/// everything) and grows with the input, so only a runaway trips it. It counts the time
/// the calling thread spent running its own code, neither the wall clock (on a machine
/// shared with other builds a tiny input was stopped for the time it waited for a core)
/// nor the kernel's time on its behalf: under memory pressure the page faults of a tiny
/// input cost the thread over a second of reclaim, and stopped runs that replay in
/// milliseconds. A runaway reader spends its time in user code.
class SlowInputWatchdog {
 public:
  /// `baseMs` and 16 ms per KiB of input. The base is a second: under the sanitizers a
  /// tiny input now and then takes a few hundred milliseconds of the thread's time (the
  /// allocator returning memory) and runs in a few when replayed.
  explicit SlowInputWatchdog(std::size_t inputBytes, qint64 baseMs = 1000)
      : budgetMs_(baseMs + static_cast<qint64>(inputBytes / 64)), startMs_(threadUserMs()) {}
  SlowInputWatchdog(const SlowInputWatchdog&) = delete;
  SlowInputWatchdog& operator=(const SlowInputWatchdog&) = delete;
  ~SlowInputWatchdog() {
    const qint64 spent = threadUserMs() - startMs_;
    if (spent <= budgetMs_) return;
    std::fprintf(stderr, "slow input: %lld ms, budget %lld ms\n", static_cast<long long>(spent),
                 static_cast<long long>(budgetMs_));
    std::abort();
  }

 private:
  static qint64 threadUserMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<qint64>(usage.ru_utime.tv_sec) * 1000 + usage.ru_utime.tv_usec / 1000;
  }

  qint64 budgetMs_;
  qint64 startMs_;
};

}  // namespace hv::fuzz
