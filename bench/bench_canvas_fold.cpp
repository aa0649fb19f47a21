// Folding a long autopilot run into the canvas state: 5,000 events (steps over 50
// iterations, meeting turns, artifacts, milestones and phases) delivered in batches of
// 1, 50 and 500 events, with a view reading the state after each batch as the canvas
// does. Reports the time per batch, the total per run and the memory the final state
// holds (heap in use with the final state, the event list aside).
//
// BM_FoldRunShown does the same with the canvas panel shown offscreen over the container:
// each batch is folded and then the event loop runs until the panel has drawn it, as
// the app does. It reports the longest such stall of the interface per batch (the goal
// is under 16 ms, one frame), the 99th percentile and the median, in wall time and in
// the UI thread's own CPU time (the "cpu_" figures: on a busy machine the wall time also
// counts the time the thread waited for a core). HV_BENCH_TRACE=<ms> prints each batch
// whose wall time is over that many milliseconds.
//
// BM_FoldMeetingShown follows a board meeting of 100 or 1,000 turns in the discussion lane
// of the shown panel (every fifth turn long enough to fold), delivered one at a time or in
// batches of 50 turns: the longest stall per batch, the 99th percentile (over the run and
// over its last tenth, where the transcript is longest), and how many rows hold widgets
// at the end (only those on or near the screen), with the same figures in the UI thread's
// CPU time ("cpu_"). The cost of an event should not grow with the transcript.
#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/autopilot_canvas_panel.h"
#include "autopilot/ui/canvas_stream_view.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kEvents = 5'000;

/// CPU time the calling thread has used (ms).
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double monoMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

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

void BM_FoldRunShown(benchmark::State& state) {
  const auto batch = static_cast<int>(state.range(0));
  const std::vector<hv::CanvasEvent> events = runEvents();
  std::vector<double> stalls;
  std::vector<double> cpuStalls;
  const double trace =
      qEnvironmentVariableIsSet("HV_BENCH_TRACE") ? qEnvironmentVariable("HV_BENCH_TRACE").toDouble() : -1;
  for (auto _ : state) {
    hv::ManualClock clock;
    hv::AutopilotCanvasPanelDeps panelDeps;
    panelDeps.makeCubit = [&clock](QString id) {
      hv::AutopilotCanvasDeps deps;
      deps.clock = &clock;
      deps.snapshot = [](QString) -> QCoro::Task<std::optional<hv::Json>> {
        co_return hv::json::parse(R"({"status":"running","projectName":"Bench","stage":"build"})");
      };
      deps.openStream = [](QString, std::int64_t) -> QCoro::Task<std::unique_ptr<hv::CanvasEventStream>> {
        throw std::runtime_error("no stream in the bench");
        co_return std::unique_ptr<hv::CanvasEventStream>();
      };
      return std::make_unique<hv::AutopilotCanvasCubit>(id, std::move(deps));
    };
    panelDeps.isAdmin = [](QString) -> QCoro::Task<bool> { co_return false; };
    hv::AutopilotCanvasPanel panel(QStringLiteral("p"), false, std::move(panelDeps));
    panel.resize(900, 800);
    panel.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    for (int i = 0; i < kEvents; i += batch) {
      timer.start();
      const double cpuStart = threadCpuMs();
      for (int j = i; j < std::min(kEvents, i + batch); ++j) panel.cubit()->_fold(events[static_cast<std::size_t>(j)]);
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      stalls.push_back(double(timer.nsecsElapsed()) / 1e6);
      cpuStalls.push_back(threadCpuMs() - cpuStart);
      if (trace >= 0 && stalls.back() > trace)
        fprintf(stderr, "batch at event %d: %.1f ms (cpu %.1f ms), %d rows, ended %.3f\n", i, stalls.back(),
                cpuStalls.back(), int(panel.streamRows().size()), monoMs());
    }
    benchmark::DoNotOptimize(panel.streamRows().size());
  }
  std::sort(stalls.begin(), stalls.end());
  std::sort(cpuStalls.begin(), cpuStalls.end());
  const auto at = [](const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))];
  };
  state.counters["max_stall_ms"] = stalls.empty() ? 0.0 : stalls.back();
  state.counters["p99_ms"] = at(stalls, 0.99);
  state.counters["median_ms"] = at(stalls, 0.5);
  state.counters["cpu_max_ms"] = cpuStalls.empty() ? 0.0 : cpuStalls.back();
  state.counters["cpu_p99_ms"] = at(cpuStalls, 0.99);
  state.counters["cpu_median_ms"] = at(cpuStalls, 0.5);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}
BENCHMARK(BM_FoldRunShown)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<hv::CanvasEvent> meetingTurns(int turns) {
  std::vector<hv::CanvasEvent> out;
  out.reserve(static_cast<std::size_t>(turns));
  const std::string shortBody = "We keep the stack small: one service, **one database**, and a queue for mail.";
  const std::string longBody(600, 'y');
  for (int i = 0; i < turns; ++i) {
    hv::CanvasEvent e;
    e.id = i + 1;
    e.event = QStringLiteral("turn");
    e.data = object({{"meetingId", "m1"},
                     {"agentName", "agent" + std::to_string(i % 5)},
                     {"roleLabel", i % 5 == 0 ? "CTO" : "Advisor"},
                     {"round", 1 + i / 5},
                     {"timestamp", 1'700'000'000'000LL + i},
                     {"content", i % 5 == 0 ? longBody : shortBody + " (" + std::to_string(i) + ")"}});
    out.push_back(std::move(e));
  }
  return out;
}

void BM_FoldMeetingShown(benchmark::State& state) {
  const auto turns = static_cast<int>(state.range(0));
  const auto batch = static_cast<int>(state.range(1));
  const std::vector<hv::CanvasEvent> events = meetingTurns(turns);
  std::vector<double> stalls;
  std::vector<double> lastStalls;
  std::vector<double> cpuStalls;
  std::vector<double> cpuLastStalls;
  qsizetype live = 0;
  for (auto _ : state) {
    hv::ManualClock clock;
    hv::AutopilotCanvasPanelDeps panelDeps;
    panelDeps.makeCubit = [&clock](QString id) {
      hv::AutopilotCanvasDeps deps;
      deps.clock = &clock;
      deps.snapshot = [](QString) -> QCoro::Task<std::optional<hv::Json>> {
        co_return hv::json::parse(R"({"status":"running","projectName":"Bench","stage":"discuss",
          "meeting":{"meetingId":"m1","topic":"How do we ship?","groupName":"Advisory board","status":"running",
                     "transcript":[],"artifacts":[]}})");
      };
      deps.openStream = [](QString, std::int64_t) -> QCoro::Task<std::unique_ptr<hv::CanvasEventStream>> {
        throw std::runtime_error("no stream in the bench");
        co_return std::unique_ptr<hv::CanvasEventStream>();
      };
      return std::make_unique<hv::AutopilotCanvasCubit>(id, std::move(deps));
    };
    panelDeps.isAdmin = [](QString) -> QCoro::Task<bool> { co_return false; };
    hv::AutopilotCanvasPanel panel(QStringLiteral("p"), false, std::move(panelDeps));
    panel.resize(900, 800);
    panel.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    for (int i = 0; i < turns; i += batch) {
      timer.start();
      const double cpuStart = threadCpuMs();
      for (int j = i; j < std::min(turns, i + batch); ++j) panel.cubit()->_fold(events[static_cast<std::size_t>(j)]);
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      stalls.push_back(double(timer.nsecsElapsed()) / 1e6);
      cpuStalls.push_back(threadCpuMs() - cpuStart);
      // The last tenth of the run: what an event costs once the transcript is long.
      if (i >= turns - turns / 10) {
        lastStalls.push_back(stalls.back());
        cpuLastStalls.push_back(cpuStalls.back());
      }
    }
    live = panel.stream()->liveKeys().size();
    benchmark::DoNotOptimize(panel.streamRows().size());
  }
  const auto p99 = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, std::size_t(0.99 * double(v.size())))];
  };
  state.counters["p99_ms"] = p99(stalls);
  state.counters["max_stall_ms"] = stalls.empty() ? 0.0 : stalls.back();
  state.counters["median_ms"] = stalls.empty() ? 0.0 : stalls[stalls.size() / 2];
  state.counters["p99_last_tenth_ms"] = p99(lastStalls);
  state.counters["cpu_p99_ms"] = p99(cpuStalls);
  state.counters["cpu_median_ms"] = cpuStalls.empty() ? 0.0 : cpuStalls[cpuStalls.size() / 2];
  state.counters["cpu_p99_last_tenth_ms"] = p99(cpuLastStalls);
  state.counters["rows_with_widgets"] = double(live);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * turns);
}
// {turns, batch}: per event (batch 1) at 100 and 1,000 turns, whose figures should match,
// and in batches of 50.
BENCHMARK(BM_FoldMeetingShown)
    ->Args({100, 1})
    ->Args({1'000, 1})
    ->Args({1'000, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
