// Cost of preparing a camera-sized image for a vision model, and what it costs the UI:
// normalising a 24-megapixel JPEG and a 24-megapixel PNG (time per image), and the longest
// stall of the UI event loop while the same work runs in the background worker.
#include "bench_support.h"

#include "chat/image_normalizer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels

// A photo-like picture: smooth gradients with fine grain, so it compresses like a photo
// (a JPEG under the 4 MB limit at quality 90 would pass untouched, so the JPEG here is
// made at a size that needs re-encoding).
QImage photoLike() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QRandomGenerator rng(11);
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int grain = static_cast<int>(rng.bounded(48));
      line[x] = qRgb((x * 200 / kWidth + grain) & 0xFF, (y * 200 / kHeight + grain) & 0xFF,
                     ((x + y) * 120 / (kWidth + kHeight) + grain) & 0xFF);
    }
  }
  return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return out;
}

const QByteArray& jpeg24() {
  static const QByteArray bytes = encoded(photoLike(), "jpeg", 95);
  return bytes;
}

const QByteArray& png24() {
  static const QByteArray bytes = encoded(photoLike(), "png");
  return bytes;
}

void normalize(benchmark::State& state, const QByteArray& bytes, const QString& type) {
  hv::NormalizedImage out;
  for (auto _ : state) {
    out = hv::normalizeForVision(bytes, type);
    benchmark::DoNotOptimize(out);
  }
  state.counters["input_MB"] = bytes.size() / 1048576.0;
  state.counters["output_MB"] = out.bytes.size() / 1048576.0;
  state.SetLabel(out.mimeType.toStdString());
}

void BM_Normalize24MpJpeg(benchmark::State& state) { normalize(state, jpeg24(), QStringLiteral("image/jpeg")); }
BENCHMARK(BM_Normalize24MpJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Normalize24MpPng(benchmark::State& state) { normalize(state, png24(), QStringLiteral("image/png")); }
BENCHMARK(BM_Normalize24MpPng)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the UI loop went through while something ran beside it: a 1 ms timer ticks on
// the loop, and every gap between two ticks beyond the timer's own interval is a stall.
struct LoopStalls {
  double longestMs = 0;
  /// The 99th percentile of the stalls.
  double p99Ms = 0;
  /// Stalls longer than a 60 Hz frame (16 ms), per minute of running.
  double missedFramesPerMinute = 0;
};

// `work` starts what runs meanwhile and ends the loop when it is done.
LoopStalls measureStalls(const std::function<void(QEventLoop&)>& work) {
  QElapsedTimer clock;
  qint64 last = 0;
  std::vector<qint64> gaps;
  gaps.reserve(20000);
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    gaps.push_back(std::max<qint64>(0, now - last - 1'000'000));
    last = now;
  });
  QEventLoop loop;
  clock.start();
  ticker.start();
  work(loop);
  loop.exec();
  ticker.stop();
  const double minutes = clock.nsecsElapsed() / 60e9;
  LoopStalls out;
  if (gaps.empty()) return out;
  std::sort(gaps.begin(), gaps.end());
  out.longestMs = gaps.back() / 1e6;
  out.p99Ms = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)] / 1e6;
  const auto missed = std::count_if(gaps.begin(), gaps.end(), [](qint64 g) { return g > 16'000'000; });
  out.missedFramesPerMinute = minutes > 0 ? missed / minutes : 0;
  return out;
}

void report(benchmark::State& state, const std::vector<LoopStalls>& runs) {
  LoopStalls worst;
  for (const LoopStalls& r : runs) {
    worst.longestMs = std::max(worst.longestMs, r.longestMs);
    worst.p99Ms = std::max(worst.p99Ms, r.p99Ms);
    worst.missedFramesPerMinute = std::max(worst.missedFramesPerMinute, r.missedFramesPerMinute);
  }
  state.counters["longest_ui_stall_ms"] = worst.longestMs;
  state.counters["p99_ui_stall_ms"] = worst.p99Ms;
  state.counters["missed_frames_per_min"] = worst.missedFramesPerMinute;
}

// Runs the worker while the UI loop ticks.
void uiStall(benchmark::State& state, const QByteArray& bytes, const QString& type) {
  std::vector<LoopStalls> runs;
  for (auto _ : state) {
    QFutureWatcher<hv::NormalizeOutcome> watcher;
    runs.push_back(measureStalls([&](QEventLoop& loop) {
      QObject::connect(&watcher, &QFutureWatcher<hv::NormalizeOutcome>::finished, &loop, &QEventLoop::quit);
      watcher.setFuture(hv::startNormalizeForVision({bytes, type}));
    }));
    benchmark::DoNotOptimize(watcher.result());
  }
  report(state, runs);
}

// The same ticking for 8 s with nothing running beside it: what the machine's own
// scheduling costs the loop. The worker's figures mean something only next to these.
void BM_UiStallBaselineNoWork(benchmark::State& state) {
  std::vector<LoopStalls> runs;
  for (auto _ : state) {
    runs.push_back(measureStalls([](QEventLoop& loop) { QTimer::singleShot(8000, &loop, &QEventLoop::quit); }));
  }
  report(state, runs);
}
BENCHMARK(BM_UiStallBaselineNoWork)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UiStallWhileNormalizingJpeg(benchmark::State& state) { uiStall(state, jpeg24(), QStringLiteral("image/jpeg")); }
BENCHMARK(BM_UiStallWhileNormalizingJpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UiStallWhileNormalizingPng(benchmark::State& state) { uiStall(state, png24(), QStringLiteral("image/png")); }
BENCHMARK(BM_UiStallWhileNormalizingPng)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks<QGuiApplication>(argc, argv); }
