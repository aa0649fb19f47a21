// Throughput of the chat-stream reader and line classifier over a scripted answer of
// realistic token lines (mostly "data: <token>" with accents, emoji and U+2028, now and
// then a status, a thinking token or a web-search block), fed in 16 KiB network pieces.
// Run at 2 MB and 20 MB: the MB/s figures should match (the cost grows linearly).
#include "api/chat_stream_reader.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

QByteArray scriptedAnswer(qsizetype targetBytes) {
  static const char* const kTokens[] = {"The",     " answer", " is",   " streamed", " token", " by",
                                        " token",  ",",       " café", " naïve",    " 😀",     " über",
                                        " data",   " lines",  " and",  " 42",       ".",      " **bold**",
                                        " `code`", " —",      " ✓",    " 東京",     " end"};
  std::mt19937 rng(7);
  QByteArray body;
  body.reserve(targetBytes + 512);
  body += "[STREAM_ID]bench-stream\n";
  qsizetype lines = 0;
  while (body.size() < targetBytes) {
    ++lines;
    if (lines % 500 == 0) {
      body += "[STATUS]🔎 Searching the web\n";
    } else if (lines % 997 == 0) {
      body += R"({"summary":"Two sources","sources":[{"title":"A","url":"https://a.example","snippet":"s"},)"
              R"({"title":"B","url":"https://b.example","snippet":"t"}]})"
              "\n";
    } else if (lines % 300 == 0) {
      body += "data: [THINKING] weighing the options\n";
    } else if (lines % 40 == 0) {
      body += "data: \xE2\x80\xA8\xE2\x80\xA8## Next section\xE2\x80\xA8\n";
    } else {
      body += "data: ";
      body += kTokens[rng() % std::size(kTokens)];
      body += '\n';
    }
  }
  body += R"([DONE]{"sessionId":"s","contextUsed":1200,"contextWindow":128000})"
          "\n";
  return body;
}

void BM_ReadAnswer(benchmark::State& state) {
  const QByteArray body = scriptedAnswer(state.range(0) * 1000 * 1000);
  constexpr qsizetype kPiece = 16 * 1024;
  std::size_t chars = 0;
  hv::ChatStreamCallbacks callbacks;
  callbacks.onChunk = [&chars](const QString& t) { chars += static_cast<std::size_t>(t.size()); };
  callbacks.onStatus = [&chars](const QString& t) { chars += static_cast<std::size_t>(t.size()); };
  callbacks.onThinkingToken = [&chars](const QString& t) { chars += static_cast<std::size_t>(t.size()); };
  callbacks.onWebSearch = [&chars](const hv::WebSearchResult& w) {
    chars += static_cast<std::size_t>(w.sources.size());
  };
  callbacks.onDone = [&chars](const hv::AgentResponse& r) { chars += static_cast<std::size_t>(r.sessionId.size()); };
  for (auto _ : state) {
    // The answer cap is lifted: this measures the reading, at sizes past the cap too.
    hv::ChatStreamReader reader(callbacks, {.maxAnswerBytes = body.size() + 1});
    for (qsizetype pos = 0; pos < body.size(); pos += kPiece)
      reader.feed(QByteArrayView(body).sliced(pos, std::min(kPiece, body.size() - pos)));
    reader.endOfBody();
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(body.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadAnswer)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
