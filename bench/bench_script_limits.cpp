// How long hostile code and TeX take to answer through the highlighter and the typesetter
// with their limits (size caps, the per-call time limit), on warm engines: the pathological
// inputs answer at once (over a cap), within the time limit, or in their ordinary time; and
// a one-line highlight asked behind a call that runs into the limit still lands at once.
#include "bench_support.h"

#include "shared/markdown/highlighter.h"
#include "shared/markdown/math.h"
#include "shared/markdown/script_worker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString nestedBraces(int depth) { return QString(depth, u'{') + u'x' + QString(depth, u'}'); }

QString array(int n) {
  QString rows;
  for (int r = 0; r < n; ++r) {
    QStringList cells;
    for (int c = 0; c < n; ++c) cells << QStringLiteral("a");
    rows += cells.join(u'&') + QStringLiteral("\\\\");
  }
  return QStringLiteral("\\begin{array}{") + QString(n, u'c') + u'}' + rows + QStringLiteral("\\end{array}");
}

QString cppOf(qsizetype chars) {
  QString code;
  for (int i = 0; code.size() < chars; ++i)
    code += QStringLiteral("int f%1(int a) { return a * %1; } // \"s\" '\\n'\n").arg(i);
  code.truncate(chars);
  return code;
}

/// Unclosed strings, comments and template literals, over and over: every grammar tries
/// its modes on it when the language is detected.
QString grammarStress(qsizetype chars) {
  QString code;
  while (code.size() < chars) code += QStringLiteral("\"`'/*<!--${(#[{\\");
  code.truncate(chars);
  return code;
}

struct Workers {
  hv::ScriptWorker highlighting{hv::ScriptWorker::Options{.bundles = {QStringLiteral(":/web/highlight.js")}}};
  hv::ScriptWorker typesetting{hv::ScriptWorker::Options{.bundles = {QStringLiteral(":/web/math.js")}}};
  Workers() {
    // Both engines of each worker loaded before anything is timed.
    QList<QFuture<hv::ScriptAnswer>> warm;
    for (int i = 0; i < 2; ++i) {
      warm << highlighting.call(QStringLiteral("hvHighlight"), {QStringLiteral("warm %1").arg(i), QStringLiteral("c")});
      warm << typesetting.call(QStringLiteral("hvTex"), {QStringLiteral("w_%1").arg(i), QStringLiteral("true")});
    }
    for (auto& f : warm) f.waitForFinished();
  }
};

Workers& workers() {
  static auto* w = new Workers;
  return *w;
}

void reportMs(benchmark::State& state, qint64 ms, bool ok) {
  state.counters["answer_ms"] = double(ms);
  state.counters["shown_drawn"] = ok ? 1 : 0;
  state.counters["rss_mib"] = hv::bench::residentMiB();
}

void BM_Tex(benchmark::State& state, QString tex) {
  for (auto _ : state) {
    hv::MathTypesetter typesetter(workers().typesetting);  // nothing cached
    QElapsedTimer t;
    t.start();
    auto f = typesetter.typeset(tex, true);
    f.waitForFinished();
    bool drawn = f.result().ok();
    if (drawn) drawn = hv::mathImage(f.result(), QStringLiteral("bench|") + tex, Qt::black, 15).has_value();
    reportMs(state, t.elapsed(), drawn);
  }
  state.counters["chars"] = double(tex.size());
}

void BM_TexUncapped(benchmark::State& state, QString tex) {
  // Straight to the worker, past the size cap: only the time limit ends it.
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto f = workers().typesetting.call(QStringLiteral("hvTex"), {tex, QStringLiteral("true")});
    f.waitForFinished();
    reportMs(state, t.elapsed(), f.result().error.isEmpty());
    state.counters["timed_out"] = f.result().timedOut ? 1 : 0;
  }
  state.counters["chars"] = double(tex.size());
}

void BM_Code(benchmark::State& state, QString code, QString language) {
  for (auto _ : state) {
    hv::Highlighter highlighter(workers().highlighting);
    QElapsedTimer t;
    t.start();
    auto f = highlighter.highlight(code, language);
    f.waitForFinished();
    reportMs(state, t.elapsed(), f.result().ok);
  }
  state.counters["chars"] = double(code.size());
}

void BM_OneLineBehindSlowCall(benchmark::State& state) {
  // A call that never ends ahead of a one-line highlight: with one engine the highlight
  // waits for the time limit, with two it takes the free engine.
  const int threads = int(state.range(0));
  QTemporaryDir dir;
  QFile spin(dir.filePath(QStringLiteral("spin.js")));
  if (spin.open(QIODevice::WriteOnly)) spin.write("function hvSpin() { for (;;) {} }\n");
  spin.close();
  hv::ScriptWorker worker(hv::ScriptWorker::Options{.bundles = {QStringLiteral(":/web/highlight.js"), spin.fileName()},
                                                    .threads = threads});
  QList<QFuture<hv::ScriptAnswer>> warm;
  for (int i = 0; i < threads; ++i)
    warm << worker.call(QStringLiteral("hvHighlight"), {QStringLiteral("warm %1").arg(i), QStringLiteral("c")});
  for (auto& f : warm) f.waitForFinished();
  state.counters["rss_mib"] = hv::bench::residentMiB();
  for (auto _ : state) {
    hv::Highlighter highlighter(worker);
    // A loop only the time limit ends.
    auto slow = worker.call(QStringLiteral("hvSpin"), {});
    while (worker.runningCalls() == 0) QThread::yieldCurrentThread();
    QElapsedTimer t;
    t.start();
    auto f = highlighter.highlight(QStringLiteral("int x = 1;"), QStringLiteral("cpp"));
    f.waitForFinished();
    reportMs(state, t.elapsed(), f.result().ok);
    slow.waitForFinished();
    state.counters["slow_ms"] = double(t.elapsed());
    state.counters["slow_timed_out"] = slow.result().timedOut ? 1 : 0;
  }
}

// Registered at start-up; the workers are made on first use, after the application object.
[[maybe_unused]] const bool kRegistered = [] {
  const auto tex = [](const char* name, const QString& source) {
    benchmark::RegisterBenchmark(name, BM_Tex, source)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
  };
  tex("Tex/1MB", QString(1'000'000, u'x'));
  tex("Tex/NestedBraces100000", nestedBraces(100'000));
  tex("Tex/NestedBraces4000", nestedBraces(4'000));
  tex("Tex/Array200x200", array(200));
  tex("Tex/Array40x40", array(40));
  tex("Tex/Rule600em", QStringLiteral("\\rule{600em}{600em}"));
  benchmark::RegisterBenchmark("TexUncapped/NestedBraces100000", BM_TexUncapped, nestedBraces(100'000))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseRealTime();
  benchmark::RegisterBenchmark("TexUncapped/Array200x200", BM_TexUncapped, array(200))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseRealTime();
  const auto code = [](const char* name, const QString& source, const QString& language) {
    benchmark::RegisterBenchmark(name, BM_Code, source, language)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  };
  code("Code/5MB", cppOf(5'000'000), QStringLiteral("cpp"));
  code("Code/AtCapCpp", cppOf(hv::Highlighter::kMaxChars), QStringLiteral("cpp"));
  code("Code/AtCapDetected", cppOf(hv::Highlighter::kMaxChars), QString());
  code("Code/GrammarStressJs", grammarStress(hv::Highlighter::kMaxChars), QStringLiteral("javascript"));
  code("Code/GrammarStressDetected", grammarStress(hv::Highlighter::kMaxChars), QString());
  benchmark::RegisterBenchmark("Code/OneLineBehindSlowCall", BM_OneLineBehindSlowCall)
      ->ArgName("engines")
      ->Arg(1)
      ->Arg(2)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseRealTime();
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
