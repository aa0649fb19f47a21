// What the chat window costs.
//
// BM_StreamAnswer: one answer of 20k, 40k and 80k tokens arriving at 5,000 tokens per
// second. The chat container publishes once per frame (16 ms, about 80 tokens); each
// frame here publishes, lets the window lay out and paints it, as the event loop would.
// Counters: the longest UI-thread stall of one frame and the 99th percentile (ms), and the
// total CPU time of the answer (s); CPU should grow about linearly with the tokens.
//
// BM_ScrollTranscript: a chat of 200 finished messages. Counters: resident memory the
// window added after every row was once on screen (MiB), the time of one scroll frame
// (120 px and a paint, ms) and how many rows hold widgets.
//
// Each runs with the plain answer view (second argument 0) and with the full answer
// renderer the app uses (1), e.g. --benchmark_filter='BM_StreamAnswer/.*/1'.
#include "agents/agents_cubit.h"
#include "bench_math_setup.h"
#include "bench_support.h"
#include "chat/chat_cubit.h"
#include "chat_window/answer_view.h"
#include "chat_window/chat_lists.h"
#include "chat_window/chat_widget.h"
#include "diagrams/browser_math.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QCoro::Task<QString> noToken() { co_return QString(); }

constexpr const char* kParagraph =
    "Streaming answers arrive token by token. **Each token** extends the last card, and the "
    "list has to measure that card again; the other rows keep their heights. ";

double residentMiB() {
  // /proc files report no size, so they are read line by line.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

hv::ChatViewDeps viewDeps(bool full) {
  hv::ChatViewDeps deps;
  if (full) deps.answerView = &hv::responseAnswerView;
  return deps;
}

struct Window {
  hv::AgentsCubit agents{&noToken};
  hv::ChatCubit chat{std::make_shared<hv::ChatRepository>(), {}};
  hv::ChatWidget widget;

  explicit Window(bool full)
      : widget({.chat = chat, .agents = agents, .userId = [] { return QStringLiteral("u1"); }}, false, viewDeps(full)) {
    widget.resize(900, 900);
    widget.show();
    QCoreApplication::processEvents();
  }

  hv::ChatRepository seed(int count) {
    hv::ChatRepository record(hv::EditorStateConfig::HOME);
    for (int i = 0; i < count; ++i) {
      hv::Message m;
      m.id = QString::number(i);
      m.senderId = i % 2 ? QStringLiteral("agent") : QStringLiteral("u1");
      m.content = QString::fromUtf8(kParagraph).repeated(i % 2 ? 6 : 1);
      record = record.withMessage(m);
    }
    chat.replaceRecord(record);
    frame();
    return record;
  }

  /// One pass of the event loop: the posted layout requests and the repaint of what
  /// changed, as a frame of the running app.
  void frame() { QCoreApplication::processEvents(); }
};

void BM_StreamAnswer(benchmark::State& state) {
  const int tokens = static_cast<int>(state.range(0));
  constexpr int kTokensPerFrame = 5000 * hv::ChatCubit::kStreamFrameMs / 1000;
  Window w(state.range(1) != 0);
  const hv::ChatRepository seeded = w.seed(2);
  std::vector<double> frames;
  double cpu = 0;
  for (auto _ : state) {
    hv::ChatRepository record = seeded;
    record.displayIndicator = true;
    hv::Message answer;
    answer.id = QStringLiteral("answer_llm");
    answer.senderId = QStringLiteral("agent");
    QString text;
    const double cpuStart = cpuSeconds();
    for (int t = 1; t <= tokens; ++t) {
      text += t % 97 == 0 ? QStringLiteral("\n\n") : t % 97 == 1 ? QStringLiteral("Word") : QStringLiteral(" word");
      if (t % kTokensPerFrame == 0 || t == tokens) {
        QElapsedTimer timer;
        timer.start();
        answer.content = text;
        record = record.withMessage(answer);
        w.chat.replaceRecord(record);
        w.frame();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
      }
    }
    cpu = cpuSeconds() - cpuStart;
  }
  std::sort(frames.begin(), frames.end());
  state.counters["tokens"] = tokens;
  state.counters["stall_max_ms"] = frames.empty() ? 0 : frames.back();
  state.counters["stall_p99_ms"] = frames.empty() ? 0 : frames[size_t(double(frames.size() - 1) * 0.99)];
  state.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_StreamAnswer)
    ->ArgsProduct({{20000, 40000, 80000}, {0, 1}})
    ->ArgNames({"tokens", "full"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ScrollTranscript(benchmark::State& state) {
  const double before = residentMiB();
  Window w(state.range(0) != 0);
  w.seed(200);
  // The whole chat, not just the last exchange, and every row once on screen.
  w.widget.list()->setShowPrevious(true);
  QScrollBar* bar = w.widget.list()->verticalScrollBar();
  for (int y = 0; y <= bar->maximum(); y += 400) {
    bar->setValue(y);
    w.frame();
  }
  const double after = residentMiB();
  bar->setValue(bar->maximum());
  w.frame();
  int direction = -1;
  for (auto _ : state) {
    if (bar->value() <= bar->minimum()) direction = 1;
    if (bar->value() >= bar->maximum()) direction = -1;
    bar->setValue(bar->value() + direction * 120);
    w.frame();
  }
  // The library calls this several times to settle the iteration count, and later calls
  // reuse what the first one freed: the memory figure is the first call's. Run each
  // variant in a process of its own (--benchmark_filter) for a clean one.
  static std::map<int64_t, double> firstAdded;
  firstAdded.try_emplace(state.range(0), after - before);
  state.counters["rss_added_MiB"] = firstAdded[state.range(0)];
  state.counters["live_rows"] = w.widget.list()->liveRows().size();
}
BENCHMARK(BM_ScrollTranscript)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv, hv::bench::setUpMath); }
