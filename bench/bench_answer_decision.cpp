// Cost of deciding what a streamed answer shows (UI block, plan card, web search card or
// markdown) on every chunk of 1,000 to 16,000 tokens: from scratch on each chunk, and
// resumed by AnswerDecider. The answer has prose with inline braces, code fences every
// few paragraphs and a UI block halfway. "cpu/token" of the resumed decision should stay
// about level as the answer grows; from scratch it grows with the answer.
#include "answer/answer_decider.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

QString tokenAt(int t, int tokens) {
  if (t == tokens / 2)
    return QStringLiteral(
        "\n\n```json\n{\"__type\":\"hv_ui\",\"widget\":\"button\",\"label\":\"Go\",\"action\":"
        "\"send:go\"}\n```\n\n");
  if (t % 97 == 0) return QStringLiteral("\n\n");
  if (t % 389 == 0) return QStringLiteral("\n\n```cpp\nint f() { return 1; }\n```\n\n");
  if (t % 53 == 0) return QStringLiteral(" {braces}");
  return QStringLiteral(" word");
}

template <typename MakeDecide>
void runAnswer(benchmark::State& state, MakeDecide&& makeDecide) {
  const int tokens = static_cast<int>(state.range(0));
  // The prefixes are views into one text, as a growing message would hand them over
  // without copying; the figures are the decisions' own.
  QString full;
  std::vector<qsizetype> ends;
  for (int t = 1; t <= tokens; ++t) {
    full += tokenAt(t, tokens);
    ends.push_back(full.size());
  }
  for (auto _ : state) {
    auto decide = makeDecide();
    for (const qsizetype end : ends) benchmark::DoNotOptimize(decide(QString::fromRawData(full.constData(), end)));
  }
  state.counters["cpu/token"] = benchmark::Counter(
      static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DecisionFromScratch(benchmark::State& state) {
  runAnswer(state, [] { return [](const QString& text) { return hv::answer_payloads::decideAnswer(text); }; });
}
BENCHMARK(BM_DecisionFromScratch)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_DecisionResumed(benchmark::State& state) {
  runAnswer(state, [] {
    return [decider = std::make_shared<hv::AnswerDecider>()](const QString& text) { return decider->update(text); };
  });
}
BENCHMARK(BM_DecisionResumed)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
