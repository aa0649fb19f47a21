// Cost of the answer-text chain over a streamed answer of 1,000 to 8,000 tokens, prepared
// once per frame (80 tokens at 5,000 tokens per second): the whole-text chain on every
// frame, and the streamed chain that keeps each piece's rewrites. "cpu/token" of the
// streamed chain should stay about level as the answer grows.
#include "bench_support.h"

#include "transcript/answer_text_stream.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTokensPerFrame = 80;

QString tokenAt(int t) {
  if (t % 97 == 0) return QStringLiteral("\n\n");
  if (t % 97 == 1) return QStringLiteral("Word");
  if (t % 211 == 0) return QStringLiteral(" [notes](/files/notes%1.md)").arg(t);
  if (t % 307 == 0) return QStringLiteral(" \u3010Source 1\u3011");
  return QStringLiteral(" word");
}

hv::SandboxLinks links() {
  return hv::SandboxLinks{.mode = QStringLiteral("local"), .backendHost = QStringLiteral("api.test")};
}

/// `makePrepare` gives, for each streamed answer, what prepares its text on each frame.
template <typename MakePrepare>
void runAnswer(benchmark::State& state, MakePrepare&& makePrepare) {
  const int tokens = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto prepare = makePrepare();
    QString text;
    for (int t = 1; t <= tokens; ++t) {
      text += tokenAt(t);
      if (t % kTokensPerFrame == 0 || t == tokens) benchmark::DoNotOptimize(prepare(text));
    }
  }
  state.counters["cpu/token"] = benchmark::Counter(
      static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WholeTextChain(benchmark::State& state) {
  runAnswer(state, [] { return [](const QString& text) { return hv::prepareAnswerText(text, 9090, links()); }; });
}
BENCHMARK(BM_WholeTextChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_StreamedChain(benchmark::State& state) {
  runAnswer(state, [] {
    return [stream = std::make_shared<hv::StreamedAnswerText>(9090, links())](const QString& text) {
      return stream->update(text);
    };
  });
}
BENCHMARK(BM_StreamedChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks<QCoreApplication>(argc, argv); }
