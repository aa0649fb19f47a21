// The re-index watcher over a large linked folder: a tree of 50,000 files in 500
// directories, plus a node_modules of 5,000 files that must cost nothing.
//
// BM_Watch: starting to watch the tree (walk and one inotify watch per directory);
// counters: watches used and the memory the watch map adds (resident set growth).
// BM_Burst: 2,000 files rewritten at once; the watcher reads every event (the figure ends
// with a 50 ms idle wait), and after the 6 s quiet period (manual clock) exactly one
// re-index is asked for ("reindexes").
#include "bench_support.h"

#include "platform/clock.h"
#include "projects/project_reindex_watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int kDirs = 500;
constexpr int kFilesPerDir = 100;

QTemporaryDir& tree() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    auto fill = [](const QString& folder, int files) {
      QDir().mkpath(folder);
      for (int f = 0; f < files; ++f) {
        QFile file(folder + QStringLiteral("/f%1.txt").arg(f));
        (void)file.open(QIODevice::WriteOnly);
      }
    };
    for (int d = 0; d < kDirs; ++d) fill(dir.filePath(QStringLiteral("src/m%1/d%2").arg(d / 20).arg(d)), kFilesPerDir);
    for (int d = 0; d < 50; ++d) fill(dir.filePath(QStringLiteral("node_modules/p%1").arg(d)), 100);
  }
  return dir;
}

long residentKiB() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_Watch(benchmark::State& state) {
  const QString root = tree().path();
  hv::ManualClock clock;
  int watches = 0;
  long grownKiB = 0;
  for (auto _ : state) {
    const long before = residentKiB();
    hv::ProjectReindexWatcher watcher({.clock = &clock, .reindex = [](const QString&) {}});
    watcher.watch(QStringLiteral("p1"), root);
    watches = watcher.watchCount();
    grownKiB = residentKiB() - before;
  }
  state.counters["watches"] = watches;
  state.counters["rss_growth_KiB"] = static_cast<double>(grownKiB);
}
BENCHMARK(BM_Watch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Burst(benchmark::State& state) {
  const QString root = tree().path();
  hv::ManualClock clock;
  int reindexes = 0;
  hv::ProjectReindexWatcher watcher({.clock = &clock, .reindex = [&](const QString&) { ++reindexes; }});
  watcher.watch(QStringLiteral("p1"), root);
  int noticed = 0;
  QObject::connect(&watcher, &hv::ProjectReindexWatcher::changeNoticed, [&] { ++noticed; });
  for (auto _ : state) {
    reindexes = 0;
    noticed = 0;
    for (int i = 0; i < 2000; ++i) {
      QFile file(root + QStringLiteral("/src/m%1/d%2/f%3.txt").arg(i % kDirs / 20).arg(i % kDirs).arg(i / kDirs));
      if (file.open(QIODevice::WriteOnly)) file.write("x");
    }
    // Read until the events stop (50 ms without one); that idle wait is part of the figure.
    for (int before = -1; noticed != before;) {
      before = noticed;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    clock.advance(6000);
    if (reindexes != 1) state.SkipWithError("expected exactly one re-index");
  }
  state.counters["reindexes"] = reindexes;
  state.counters["events"] = noticed;
}
BENCHMARK(BM_Burst)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks<QCoreApplication>(argc, argv); }
