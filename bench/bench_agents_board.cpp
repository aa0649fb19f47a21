// The agents board with 1,000 agents: the painted sections never make a widget per card,
// so first paint, a filter change and a resize should stay well inside a frame.
//
// BM_FirstPaint: the list reaches a fresh board view (sections, layout) and it paints.
// BM_Filter: a type chip is tapped: the list is filtered, the model reset, the frame painted.
// BM_Resize: the window is resized (columns change) and the frame paints again.
// BM_ScrollFrame: one scroll step and the frame it paints.
#include "agents_board/agent_board_model.h"
#include "agents_board/agent_board_sections.h"
#include "agents_board/agent_board_view.h"
#include "bench_support.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QList<hv::AgentInfo> agents(int count) {
  QList<hv::AgentInfo> out;
  static const char* types[] = {"LLM", "user", "PLATFORM_SERVICE", "builtin", "tool"};
  for (int i = 0; i < count; ++i) {
    hv::AgentInfo a;
    a.agentName = QStringLiteral("agent-%1").arg(i);
    a.displayName = QStringLiteral("Agent number %1 with a name that may wrap").arg(i);
    if (i % 3)
      a.description = QStringLiteral("Helps with task %1; a description long enough to need a few lines.").arg(i);
    a.agentType = QString::fromLatin1(types[i % 5]);
    a.editable = i % 2;
    a.projectId = i % 7 == 0 ? QStringLiteral("__default__") : QStringLiteral("p1");
    out << a;
  }
  return out;
}

void BM_FirstPaint(benchmark::State& state) {
  const auto list = agents(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hv::AgentBoardModel model;
    hv::AgentBoardView view;
    view.resize(1200, 800);
    view.setModel(&model);
    model.setAgents(list, QStringLiteral("p1"));
    hv::bench::paintViewport(view);
  }
}
BENCHMARK(BM_FirstPaint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
  const auto list = agents(1000);
  hv::AgentBoardModel model;
  hv::AgentBoardView view;
  view.resize(1200, 800);
  view.setModel(&model);
  model.setAgents(list, QStringLiteral("p1"));
  const QStringList types = hv::agentTypesOf(list);
  int at = 0;
  for (auto _ : state) {
    const std::optional<QString> filter =
        at % (types.size() + 1) == 0 ? std::nullopt : std::optional(types[at % types.size()]);
    ++at;
    model.setAgents(hv::filterAgents(list, filter), QStringLiteral("p1"));
    hv::bench::paintViewport(view);
  }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_Resize(benchmark::State& state) {
  hv::AgentBoardModel model;
  hv::AgentBoardView view;
  view.setModel(&model);
  model.setAgents(agents(1000), QStringLiteral("p1"));
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    view.resize(wide ? 1500 : 700, 800);
    hv::bench::paintViewport(view);
  }
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  hv::AgentBoardModel model;
  hv::AgentBoardView view;
  view.resize(1200, 800);
  view.setModel(&model);
  model.setAgents(agents(1000), QStringLiteral("p1"));
  hv::bench::scrollFrames(state, view);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
