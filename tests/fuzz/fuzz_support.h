#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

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
/// everything) and grows with the input, so only a runaway trips it.
class SlowInputWatchdog {
 public:
  explicit SlowInputWatchdog(std::size_t inputBytes)
      : budgetMs_(250 + static_cast<qint64>(inputBytes / 64)) {  // 250 ms and 16 ms per KiB
    timer_.start();
  }
  SlowInputWatchdog(const SlowInputWatchdog&) = delete;
  SlowInputWatchdog& operator=(const SlowInputWatchdog&) = delete;
  ~SlowInputWatchdog() {
    const qint64 spent = timer_.elapsed();
    if (spent <= budgetMs_) return;
    std::fprintf(stderr, "slow input: %lld ms, budget %lld ms\n", static_cast<long long>(spent),
                 static_cast<long long>(budgetMs_));
    std::abort();
  }

 private:
  QElapsedTimer timer_;
  qint64 budgetMs_;
};

}  // namespace hv::fuzz
