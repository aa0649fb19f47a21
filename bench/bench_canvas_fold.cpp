// Folding a long autopilot run into the canvas state: 5,000 events (steps over 50
// iterations, meeting turns, artifacts, milestones and phases) delivered in batches of
// 1, 50 and 500 events, with a view reading the state after each batch as the canvas
// does. Reports the time per batch, the total per run and the memory the final state
// holds (heap in use with the final state, the event list aside).
#include "platform/clock.h"
#include "project/autopilot_canvas/autopilot_canvas_api.h"
#include "project/autopilot_canvas/autopilot_canvas_cubit.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

constexpr int kEvents = 5'000;

/// Bytes the allocator has handed out and not taken back.
long heapInUse() { return static_cast<long>(mallinfo2().uordblks); }

hv::Json object(std::initializer_list<std::pair<const char*, hv::Json>> fields) {
  hv::Json o = hv::Json::object();
  for (const auto& [k, v] : fields) o[k] = v;
  return o;
}

/// A run's events: mostly steps, with a turn, an artifact, a milestone or a phase
/// among them, spread over 50 iterations.
std::vector<hv::CanvasEvent> runEvents() {
  std::vector<hv::CanvasEvent> out;
  out.reserve(kEvents);
  const std::string body(240, 'x');
  for (int i = 0; i < kEvents; ++i) {
    const int iteration = i / (kEvents / 50);
    hv::CanvasEvent e;
    e.id = i + 1;
    switch (i % 10) {
      case 3:
        e.event = QStringLiteral("turn");
        e.data = object({{"meetingId", "m" + std::to_string(iteration)},
                         {"agentName", "agent" + std::to_string(i % 7)},
                         {"round", i},
                         {"timestamp", 1'700'000'000'000LL + i},
                         {"content", body}});
        break;
      case 5:
        e.event = QStringLiteral("artifact");
        e.data = object({{"path", "docs/file" + std::to_string(i) + ".md"}, {"title", body}});
        break;
      case 7:
        e.event = QStringLiteral("milestone");
        e.data = object({{"milestoneId", "ms" + std::to_string(i % 12)}, {"status", "open"}});
        break;
      case 9:
        e.event = QStringLiteral("phase");
        e.data = object({{"status", "running"}, {"stage", "build"}, {"iterationNumber", iteration}});
        break;
      default:
        e.event = QStringLiteral("step");
        e.data = object({{"logId", "log" + std::to_string(i)},
                         {"logType", i % 20 == 0 ? "CEO_LOOP_STARTED" : "TOOL_CALL"},
                         {"content", "Iteration " + std::to_string(iteration) + "\n" + body},
                         {"createdAt", 1'700'000'000'000LL + i}});
    }
    out.push_back(std::move(e));
  }
  return out;
}

void BM_FoldRun(benchmark::State& state) {
  const auto batch = static_cast<int>(state.range(0));
  const std::vector<hv::CanvasEvent> events = runEvents();
  long heldKb = 0;
  qsizetype held = 0;
  for (auto _ : state) {
    hv::ManualClock clock;
    hv::AutopilotCanvasDeps deps;
    deps.clock = &clock;
    deps.snapshot = [](QString) -> QCoro::Task<std::optional<hv::Json>> { co_return std::nullopt; };
    const long before = heapInUse();
    hv::AutopilotCanvasCubit cubit(QStringLiteral("p"), std::move(deps));
    hv::AutopilotCanvasState seen;
    for (int i = 0; i < kEvents; i += batch) {
      for (int j = i; j < std::min(kEvents, i + batch); ++j) cubit._fold(events[static_cast<std::size_t>(j)]);
      seen = cubit.state();  // the view takes the value after each batch
    }
    held = seen.steps.size() + seen.artifacts.size() + (seen.meeting ? seen.meeting->transcript.size() : 0);
    heldKb = (heapInUse() - before) / 1024;
    benchmark::DoNotOptimize(seen);
  }
  const double batches = double((kEvents + batch - 1) / batch);
  // Seconds per batch (benchmark prints it with an SI prefix: "u" is microseconds).
  state.counters["per_batch"] = benchmark::Counter(batches * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["heap_held_kb"] = double(heldKb);
  state.counters["items_held"] = double(held);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}
BENCHMARK(BM_FoldRun)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
