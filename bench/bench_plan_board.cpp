// The milestone board tab with 500 plans on one milestone (spread over the four columns,
// some with failure texts and chips) and a plan's drill-down with a 500-entry log of five
// attempts, in a 1400 × 900 tab.
//
// BM_FirstLayout: a fresh tab for the state is laid out and its first frame paints.
// BM_RefreshOnePlan: the canvas sends a state in which one plan's status text changed;
// the tab shows it (only that card is laid out again) and the frame paints.
// BM_OpenDetail: a plan is drilled into; its 500-entry log arrives, is split into
// attempts, laid out and painted.
#include "bench_support.h"

#include "autopilot/ui/milestone_board_tab.h"
#include "autopilot/ui/plan_detail.h"

#include <benchmark/benchmark.h>

namespace {

hv::AutopilotCanvasState benchBoard(int plans) {
  hv::AutopilotCanvasState s;
  s.projectId = QStringLiteral("bench");
  s.loading = false;
  s.run.currentMilestoneId = QStringLiteral("m1");
  s.run.status = QStringLiteral("executing");
  s.run.iterationNumber = 4;
  for (int i = 0; i < 3; ++i)
    s.milestones.push_back(hv::Json{
        {"milestoneId", "m" + std::to_string(i)}, {"title", "Milestone " + std::to_string(i)}, {"sortOrder", i}});
  const char* statuses[] = {"planned", "executing", "failed", "completed", "parked", "superseded"};
  for (int i = 0; i < plans; ++i) {
    hv::Json p{{"projectPlanId", "p" + std::to_string(i)},
               {"milestoneId", "m1"},
               {"title", "Plan " + std::to_string(i) + " builds a piece of the milestone with a longer title"},
               {"status", statuses[i % 6]},
               {"executionAttempts", i % 4},
               {"files", hv::Json::array({"a.ts", "b.ts"})}};
    if (i % 3 == 0) p["lastFailureDetail"] = "The tests failed after the coder changed the payment flow; see the log.";
    s.plans.push_back(p);
  }
  return s;
}

QList<hv::Json> benchLog(int entries) {
  QList<hv::Json> logs;
  for (int i = 0; i < entries; ++i) {
    const char* type = i % 100 == 0 ? "PLAN_STARTED" : (i % 3 == 0 ? "MICRO_LOG" : "TASK_COMPLETED");
    logs.push_back(hv::Json{{"logId", "l" + std::to_string(i)},
                            {"type", type},
                            {"content", "Step " + std::to_string(i) +
                                            ": the coder wrote **another** file and ran "
                                            "the tests, which passed this time."},
                            {"createdAt", 1'700'000'000'000LL + i * 20'000LL}});
  }
  return logs;
}

QCoro::Task<QList<hv::Json>> benchLogsNow(QList<hv::Json> logs) { co_return logs; }
QCoro::Task<QList<hv::CanvasMeeting>> benchMeetingsNow() { co_return QList<hv::CanvasMeeting>{}; }

struct BenchTab {
  QWidget window;
  hv::MilestoneBoardTab* tab;
  explicit BenchTab(const hv::AutopilotCanvasState& s, QList<hv::Json> logs = {}) {
    window.resize(1400, 900);
    hv::MilestoneBoardTabOptions o;
    o.state = s;
    o.boardMeetings = [](QString) { return benchMeetingsNow(); };
    o.planLogs = [logs](QString, QString) { return benchLogsNow(logs); };
    tab = new hv::MilestoneBoardTab(std::move(o), &window);
    tab->setGeometry(0, 0, 1400, 900);
    window.show();
    QCoreApplication::processEvents();
    hv::bench::paintFrame(&window);
  }
};

void BM_FirstLayout(benchmark::State& state) {
  const auto s = benchBoard(500);
  for (auto _ : state) BenchTab tab(s);
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_RefreshOnePlan(benchmark::State& state) {
  auto s = benchBoard(500);
  BenchTab b(s);
  int n = 0;
  for (auto _ : state) {
    hv::Json p = s.plans[250];
    p["title"] = "Plan 250, renamed " + std::to_string(++n);
    s.plans[250] = p;
    b.tab->setState(s);
    QCoreApplication::processEvents();
    hv::bench::paintFrame(&b.window);
  }
}
BENCHMARK(BM_RefreshOnePlan)->Unit(benchmark::kMillisecond);

void BM_OpenDetail(benchmark::State& state) {
  const auto s = benchBoard(500);
  BenchTab b(s, benchLog(500));
  for (auto _ : state) {
    b.tab->drill(s.plans[2]);
    while (b.tab->detail()->logState() != hv::PlanDetail::LogState::loaded) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    hv::bench::paintFrame(&b.window);
    state.PauseTiming();
    b.tab->closeDrill();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDetail)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
