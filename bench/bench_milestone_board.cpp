// The milestone spine board with 300 milestones of 20 acceptance criteria (and checks)
// each, in the canvas's scrolling spine stage at a window width of 1200 px: the list is
// one painted widget, the detail pane shows the selected milestone only.
//
// BM_FirstLayout: a fresh board for the state is laid out and its first frame paints.
// BM_SelectionChange: the next milestone is selected (list highlight and a new detail
// pane) and the frame paints.
// BM_ChecklistTick: the service's answer to a tick arrives as a new canvas state with
// one item of the selected milestone done; the board shows it and the frame paints.
#include "bench_support.h"

#include "autopilot/ui/milestone_board.h"

#include <QScrollArea>

#include <benchmark/benchmark.h>

namespace {

hv::AutopilotCanvasState benchSpine(int count, int criteria) {
  hv::AutopilotCanvasState s;
  s.projectId = QStringLiteral("bench");
  s.loading = false;
  for (int i = 0; i < count; ++i) {
    const std::string id = "m" + std::to_string(i);
    hv::Json listed = hv::Json::array();
    hv::Json checks = hv::Json::array();
    for (int c = 0; c < criteria; ++c) {
      const std::string text = "Criterion " + std::to_string(c) + " of milestone " + std::to_string(i) +
                               " holds for every shopper on every device";
      listed.push_back(text);
      checks.push_back(hv::Json{{"text", text}, {"kind", c % 3 ? "TEST_GREEN" : "BUILD_GREEN"}, {"testPath", "t"}});
    }
    hv::Json items = hv::Json::array();
    for (int c = 0; c < 5; ++c)
      items.push_back(
          hv::Json{{"id", id + "-c" + std::to_string(c)}, {"text", "Step " + std::to_string(c)}, {"done", false}});
    s.milestones.push_back(
        hv::Json{{"milestoneId", id},
                 {"title", "Milestone " + std::to_string(i) + " with a title that wraps onto a second line"},
                 {"sortOrder", i},
                 {"status", i % 4 == 0 ? "completed" : "planned"},
                 {"weight", 5 + i % 7},
                 {"description", "What milestone " + std::to_string(i) + " delivers, in a paragraph."},
                 {"acceptanceCriteria", listed},
                 {"acceptanceChecks", checks},
                 {"checklistItems", items}});
    s.plans.push_back(
        hv::Json{{"planId", "p" + std::to_string(i)}, {"milestoneId", id}, {"title", "Plan"}, {"status", "active"}});
  }
  return s;
}

struct BenchBoard {
  QScrollArea stage;
  hv::MilestoneBoard* board;
  explicit BenchBoard(const hv::AutopilotCanvasState& s) {
    stage.setWidgetResizable(true);
    stage.resize(1200, 800);
    board = new hv::MilestoneBoard({.state = s});
    stage.setWidget(board);
    stage.show();
    QCoreApplication::processEvents();
    hv::bench::paintViewport(stage);
  }
};

void BM_FirstLayout(benchmark::State& state) {
  const auto s = benchSpine(300, 20);
  for (auto _ : state) BenchBoard board(s);
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_SelectionChange(benchmark::State& state) {
  const auto s = benchSpine(300, 20);
  BenchBoard b(s);
  int next = 0;
  for (auto _ : state) {
    next = (next + 1) % 300;
    b.board->select(QStringLiteral("m%1").arg(next));
    QCoreApplication::processEvents();
    hv::bench::paintViewport(b.stage);
  }
}
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMillisecond);

void BM_ChecklistTick(benchmark::State& state) {
  auto s = benchSpine(300, 20);
  BenchBoard b(s);
  bool done = false;
  for (auto _ : state) {
    done = !done;
    // The answer replaces the selected milestone's map, as the canvas container does.
    hv::Json m = s.milestones[0];
    m["checklistItems"][0]["done"] = done;
    s.milestones[0] = m;
    b.board->setState(s);
    QCoreApplication::processEvents();
    hv::bench::paintViewport(b.stage);
  }
}
BENCHMARK(BM_ChecklistTick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
