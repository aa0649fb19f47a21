// What a synthesizer reply costs the live meeting view. The reply is parsed again on every
// rebuild of its row (nothing is cached), so its reading and its cards are measured.
//
// BM_ParseTypical: the sections of a typical reply (five sections, a dozen items).
// BM_ParseLarge: a reply of 200 tasks and a long summary (about 40 KB).
// BM_BuildCards: the whole card view of the typical reply, built and laid out at the side
// panel's width.
#include "bench_support.h"
#include "meetings/synthesizer_output_widget.h"
#include "meetings/synthesizer_sections.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QString typicalReply() {
  return QStringLiteral(
      "The board met.\n\n**propose-plans**\n```json\n{\"plans\": [{\"title\": \"Two-week pilot\", \"description\": "
      "\"Run the smallest version\", \"priority\": \"HIGH\"}, {\"name\": \"Full launch\", \"objectives\": [\"widen\", "
      "\"announce\"], \"priority\": \"low\"}]}\n```\n\n**create-tasks**\n```json\n[{\"text\": \"Set the budget\", "
      "\"priority\": \"HIGH\"}, {\"title\": \"Ship behind a flag\", \"priority\": \"Medium\"}, {\"description\": "
      "\"Interview five customers\"}]\n```\n\n**append-decisions**\n```json\n[{\"decision\": \"Pilot first\", "
      "\"rationale\": \"cheaper to fail\"}, {\"title\": \"Review on day 14\", \"reason\": \"two weekends\"}]\n```\n\n"
      "**create-notes**\n```json\n[{\"title\": \"Budget\", \"content\": \"5,000 at most\"}]\n```\n\n"
      "**log-summary**\nThe board agrees to run a two-week pilot.\n");
}

QString largeReply() {
  QString tasks = QStringLiteral("[");
  for (int i = 0; i < 200; ++i)
    tasks += QStringLiteral("%1{\"text\": \"Task number %2 of the pilot\", \"priority\": \"%3\"}")
                 .arg(i ? QStringLiteral(", ") : QString())
                 .arg(i)
                 .arg(i % 3 ? QStringLiteral("LOW") : QStringLiteral("HIGH"));
  tasks += QStringLiteral("]");
  return QStringLiteral("**create-tasks**\n```json\n") + tasks + QStringLiteral("\n```\n**write-micro-log**\n") +
         QString(20'000, QLatin1Char('w'));
}

void BM_ParseTypical(benchmark::State& state) {
  const QString reply = typicalReply();
  for (auto _ : state) benchmark::DoNotOptimize(hv::synthesizer::_parseSections(reply));
}
BENCHMARK(BM_ParseTypical)->Unit(benchmark::kMicrosecond);

void BM_ParseLarge(benchmark::State& state) {
  const QString reply = largeReply();
  for (auto _ : state) benchmark::DoNotOptimize(hv::synthesizer::_parseSections(reply));
  state.counters["KB"] = double(reply.toUtf8().size()) / 1024.0;
}
BENCHMARK(BM_ParseLarge)->Unit(benchmark::kMicrosecond);

void BM_BuildCards(benchmark::State& state) {
  const QString reply = typicalReply();
  for (auto _ : state) {
    hv::SynthesizerOutputWidget view(reply, false);
    view.resize(380, 900);
    hv::bench::paintFrame(&view);
  }
}
BENCHMARK(BM_BuildCards)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
