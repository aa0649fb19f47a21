// What the benchmark programs share: the process's memory and CPU time, painting one
// frame offscreen, the longest stall of the UI thread, and the program's main.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace hv::bench {

/// Resident memory of this process (MiB).
inline double residentMiB() {
  // /proc files report no size, so they are read line by line.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

/// CPU time this process has used (s).
inline double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

/// CPU time the calling thread has used (ms): what the UI thread spent, whatever other
/// threads and processes the machine runs at the same time.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// The monotonic clock in seconds (what `perf record -k CLOCK_MONOTONIC` stamps samples with).
inline double monotonicS() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

/// Paints `widget` once into a pixmap, as a frame on screen would.
inline void paintFrame(QWidget* widget) {
  QPixmap frame(widget->size());
  widget->render(&frame);
}

/// Paints a scroll area's viewport once into a pixmap, as a frame on screen would.
inline void paintViewport(QAbstractScrollArea& view) {
  QPixmap frame(view.viewport()->size());
  view.viewport()->render(&frame);
}

/// Each iteration scrolls `view` 40 px further (back to the top past the end) and paints
/// the frame: what one step of a wheel costs.
inline void scrollFrames(benchmark::State& state, QAbstractScrollArea& view) {
  paintViewport(view);
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
    paintViewport(view);
  }
}

/// The longest the UI thread went without turning its event loop while the probe ran:
/// a 1 ms timer's longest gap, i.e. what the user would feel as a stall. `mark()` also
/// counts a stretch of work done outside the event loop.
class StallProbe {
 public:
  StallProbe() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { mark(); });
  }
  void start() {
    tick_.start();
    timer_.start();
  }
  void mark() { longest_ = std::max(longest_, tick_.restart()); }
  /// Starts the next gap now without counting the time since the last mark (the
  /// benchmark's own work, not the code measured).
  void skip() { tick_.restart(); }
  void stop() {
    mark();
    timer_.stop();
  }
  [[nodiscard]] qint64 longestMs() const { return longest_; }

 private:
  QElapsedTimer tick_;
  QTimer timer_;
  qint64 longest_ = 0;
};

/// An application that prints, with HV_BENCH_SLOW_MS set, every event and every run of events
/// handled back to back (the event loop not turning between them), slower than that.
class TimedApp : public QApplication {
 public:
  TimedApp(int& argc, char** argv) : QApplication(argc, argv) {
    bool ok = false;
    slowMs_ = qEnvironmentVariableIntValue("HV_BENCH_SLOW_MS", &ok);
    if (!ok) slowMs_ = 0;
    clock_.start();
  }
  bool notify(QObject* receiver, QEvent* event) override {
    // Events of other threads (workers with event loops of their own) come through here
    // too: only the UI thread's are timed, and the counts below are the UI thread's alone.
    if (slowMs_ <= 0 || depth_ > 0 || QThread::currentThread() != thread())
      return QApplication::notify(receiver, event);
    const qint64 start = clock_.nsecsElapsed();
    if (start - runEnd_ > 200000) flushRun();  // the loop turned since the last event
    if (runStart_ < 0) runStart_ = start;
    const int type = event->type();
    const QString name = QString::fromLatin1(receiver->metaObject()->className());
    ++depth_;
    const bool out = QApplication::notify(receiver, event);
    --depth_;
    runEnd_ = clock_.nsecsElapsed();
    const double ms = double(runEnd_ - start) / 1e6;
    if (ms >= slowMs_) fprintf(stderr, "slow event: %.0f ms, %s, type %d\n", ms, qPrintable(name), type);
    ++runCount_;
    runByClass_[QStringLiteral("%1/%2").arg(name).arg(type)] += ms;
    return out;
  }

 private:
  void flushRun() {
    if (runStart_ >= 0 && double(runEnd_ - runStart_) / 1e6 >= slowMs_) {
      fprintf(stderr, "slow run: %.0f ms, %d events:", double(runEnd_ - runStart_) / 1e6, runCount_);
      for (auto it = runByClass_.cbegin(); it != runByClass_.cend(); ++it)
        if (it.value() >= 1) fprintf(stderr, " %s %.0f ms;", qPrintable(it.key()), it.value());
      fprintf(stderr, "\n");
    }
    runStart_ = -1;
    runCount_ = 0;
    runByClass_.clear();
  }
  int slowMs_ = 0;
  int depth_ = 0;
  QElapsedTimer clock_;
  qint64 runStart_ = -1;
  qint64 runEnd_ = 0;
  int runCount_ = 0;
  QHash<QString, double> runByClass_;
};

/// The main of a benchmark program: an application of type `App` (offscreen unless the
/// caller sets a platform), then every benchmark the command line picks.
/// `setUp` runs once the application exists.
template <typename App = QApplication>
int runBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  if (setUp) setUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace hv::bench
