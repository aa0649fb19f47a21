// The plans board with 2,000 plans in 20 milestones: one painted surface whose card
// layouts are cached per plan version and width.
//
// BM_FirstLayout: the blocks reach a fresh board and the first frame paints.
// BM_Relayout: the board is resized (columns change) and the frame paints again.
// BM_RefreshOnePlan: a new plan list in which one plan changed (the tab's work: filter,
//   sort, group, number, lay out the changed card) and the frame paints.
// BM_ScrollFrame: one scroll step and the frame it paints (a frame at 60 Hz has 16.7 ms).
#include "bench_support.h"
#include "plans/plans_board.h"
#include "plans/ui/plan_board_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const char* const kStatuses[] = {"draft", "active", "completed", "ai-proposed", "executing", "archived", "parked"};
const char* const kPriorities[] = {"HIGH", "MEDIUM", "LOW", ""};

QList<hv::ProjectPlan> plans(int count) {
  QList<hv::ProjectPlan> out;
  for (int i = 0; i < count; ++i) {
    hv::ProjectPlan p;
    p.projectPlanId = QStringLiteral("plan-%1").arg(i);
    p.title = QStringLiteral("Plan number %1 with a title of a usual length").arg(i);
    p.description = QStringLiteral(
                        "What plan %1 is about, in a sentence or two that wraps over a few lines of "
                        "the card when the column is narrow.")
                        .arg(i);
    for (int o = 0; o < i % 8; ++o) p.objectives << QStringLiteral("Objective %1 of plan %2").arg(o).arg(i);
    p.status = QString::fromLatin1(kStatuses[i % 7]);
    if (const QString pr = QString::fromLatin1(kPriorities[i % 4]); !pr.isEmpty()) p.priority = pr;
    p.milestoneId = QStringLiteral("ms-%1").arg(i % 20);
    if (i % 5 == 0) p.linkedTaskPlanId = QStringLiteral("tp-%1").arg(i);
    p.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + i * 60'000LL);
    out << p;
  }
  return out;
}

QList<hv::ProgressLog> logs(int count) {
  QList<hv::ProgressLog> out;
  for (int i = 0; i < count; ++i) {
    hv::ProgressLog l;
    l.planId = QStringLiteral("plan-%1").arg(i * 7 % 2000);
    out << l;
  }
  return out;
}

void feed(hv::PlanBoardView& view, const QList<hv::ProjectPlan>& list, const QList<hv::ProgressLog>& logList) {
  view.setBlocks(hv::plans::boardBlocks(hv::plans::filterPlans(list, std::nullopt)), hv::plans::logCounts(logList));
}

void BM_FirstLayout(benchmark::State& state) {
  const auto list = plans(static_cast<int>(state.range(0)));
  const auto logList = logs(500);
  for (auto _ : state) {
    hv::PlanBoardView view;
    view.resize(1200, 800);
    feed(view, list, logList);
    hv::bench::paintViewport(view);
  }
}
BENCHMARK(BM_FirstLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Relayout(benchmark::State& state) {
  hv::PlanBoardView view;
  view.resize(1200, 800);
  feed(view, plans(2000), logs(500));
  hv::bench::paintViewport(view);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    view.resize(wide ? 1200 : 860, 800);
    hv::bench::paintViewport(view);
  }
}
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);

void BM_RefreshOnePlan(benchmark::State& state) {
  hv::PlanBoardView view;
  view.resize(1200, 800);
  auto list = plans(2000);
  const auto logList = logs(500);
  feed(view, list, logList);
  hv::bench::paintViewport(view);
  int n = 0;
  for (auto _ : state) {
    list[1000].title = QStringLiteral("Renamed %1").arg(++n);
    feed(view, list, logList);
    hv::bench::paintViewport(view);
  }
}
BENCHMARK(BM_RefreshOnePlan)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  hv::PlanBoardView view;
  view.resize(1200, 800);
  feed(view, plans(2000), logs(500));
  hv::bench::scrollFrames(state, view);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
