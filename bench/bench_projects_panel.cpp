// The projects panel with 2,000 projects: the painted masonry never makes a widget per
// card, so its costs should stay flat as the list grows.
//
// BM_FirstLayout: the container's list reaches a fresh panel and the first frame paints.
// BM_Relayout: the window is resized (columns change) and the frame paints again.
// BM_ScrollFrame: one scroll step and the frame it paints (a frame at 60 Hz has 16.7 ms).
#include "bench_support.h"

#include "projects/ui/project_masonry_view.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

QList<hv::ProjectCardItem> items(int count) {
  QList<hv::ProjectCardItem> out;
  for (int i = 0; i < count; ++i)
    out << hv::ProjectCardItem{QStringLiteral("p%1").arg(i), QStringLiteral("Project number %1").arg(i),
                               i % 3 ? QStringLiteral("A description that runs on for a while, %1").arg(i) : QString(),
                               i % 4 ? QStringLiteral("active") : QStringLiteral("paused")};
  return out;
}

void BM_FirstLayout(benchmark::State& state) {
  const auto list = items(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hv::ProjectMasonryView view(false);
    view.resize(1000, 800);
    view.setItems(list);
    hv::bench::paintFrame(view.viewport());
  }
}
BENCHMARK(BM_FirstLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Relayout(benchmark::State& state) {
  hv::ProjectMasonryView view(false);
  view.setItems(items(2000));
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    view.resize(wide ? 1000 : 700, 800);
    hv::bench::paintFrame(view.viewport());
  }
}
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  hv::ProjectMasonryView view(false);
  view.resize(1000, 800);
  view.setItems(items(2000));
  hv::bench::paintFrame(view.viewport());
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
    hv::bench::paintFrame(view.viewport());
  }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
