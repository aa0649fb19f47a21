// Cost of the typed JSON readers on a realistic chat message record.
#include "core/json.h"

#include <benchmark/benchmark.h>

namespace {

const QByteArray kRecord =
    R"({"id":"m-1","sender":"agent","sessionId":"s-1","content":"Hello there, this is a reply with some text.","timestamp":1700000000000,"read":true,"messageType":"text","tags":["a","b","c"]})";

void BM_ParseAndRead(benchmark::State& state) {
  for (auto _ : state) {
    const hv::Json obj = hv::json::parseObject(kRecord);
    auto id = hv::json::optText(obj, "id");
    auto content = hv::json::text(obj, "content");
    auto ts = hv::json::optTimestamp(obj, "timestamp");
    auto tags = hv::json::textList(obj, "tags");
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(content);
    benchmark::DoNotOptimize(ts);
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecord.size());
}
BENCHMARK(BM_ParseAndRead);

void BM_TimestampIso(benchmark::State& state) {
  const hv::Json v = "2026-12-14T10:11:12.345Z";
  for (auto _ : state) benchmark::DoNotOptimize(hv::json::parseTimestampValue(v));
}
BENCHMARK(BM_TimestampIso);

}  // namespace

BENCHMARK_MAIN();
