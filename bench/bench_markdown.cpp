// Cost of the markdown engine and the highlighter: highlighting a 5,000-line file through
// the script worker (cold: a fresh cache each time; cached), laying it out in the code view,
// and a document fed to the markdown view chunk by chunk as a streamed answer arrives (the
// total should grow linearly with the document, since each update parses only the tail).
#include "bench_support.h"

#include "shared/markdown/highlighter.h"
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/math.h"
#include "shared/markdown/md_parser.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QString fiveThousandLines() {
  QString code;
  for (int i = 0; i < 556; ++i) {  // 9 lines each: about 5,000 lines
    code += QStringLiteral(
                "/* Block %1: a comment\n   over two lines */\n"
                "int function%1(int a, const char* s) {\n"
                "  if (a > %1) return a * 2;  // double\n"
                "  printf(\"%s %d\\n\", s, a);\n"
                "  for (int i = 0; i < a; ++i) a -= i;\n"
                "  return a + 0x%1;\n"
                "}\n\n")
                .arg(i);
  }
  return code;
}

QString documentOf(int paragraphs) {
  QString doc;
  for (int i = 0; i < paragraphs; ++i) {
    doc += QStringLiteral(
               "## Section %1\n\nSome **bold** text with `code` and a [link](https://example.org/%1) "
               "that runs over a few words of prose.\n\n- item one\n- item two\n\n```c\nint x = %1;\n```\n\n")
               .arg(i);
  }
  return doc;
}

void BM_HighlightCold(benchmark::State& state) {
  const QString code = fiveThousandLines();
  for (auto _ : state) {
    hv::Highlighter h(hv::ScriptWorker::instance());
    auto f = h.highlight(code, QStringLiteral("cpp"));
    f.waitForFinished();
    benchmark::DoNotOptimize(f.result().ok);
  }
  state.counters["lines"] = double(code.count(u'\n'));
}
BENCHMARK(BM_HighlightCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HighlightCached(benchmark::State& state) {
  const QString code = fiveThousandLines();
  hv::Highlighter h(hv::ScriptWorker::instance());
  h.highlight(code, QStringLiteral("cpp")).waitForFinished();
  for (auto _ : state) benchmark::DoNotOptimize(h.highlight(code, QStringLiteral("cpp")).result().ok);
}
BENCHMARK(BM_HighlightCached)->Unit(benchmark::kMillisecond);

void BM_CodeViewFromCache(benchmark::State& state) {
  const QString code = fiveThousandLines();
  hv::Highlighter::instance().highlight(code, QStringLiteral("cpp")).waitForFinished();
  for (auto _ : state) {
    hv::LineNumberedCodeView view(code, QStringLiteral("cpp"), true);
    benchmark::DoNotOptimize(view.lineCount());
  }
}
BENCHMARK(BM_CodeViewFromCache)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole document fed in chunks of 40 characters; arg = sections (about 230 bytes each).
void BM_StreamedDocument(benchmark::State& state) {
  const QString doc = documentOf(int(state.range(0)));
  for (auto _ : state) {
    hv::md::MarkdownView view(hv::md::MarkdownOptions{});
    for (qsizetype n = 40; n < doc.size() + 40; n += 40) view.setMarkdown(doc.left(n));
    benchmark::DoNotOptimize(view.blockWidgets().size());
  }
  state.counters["bytes"] = double(doc.size());
  state.counters["updates"] = double(doc.size() / 40 + 1);
}
BENCHMARK(BM_StreamedDocument)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// A formula through MathJax in the worker: the first of a fresh cache (the engine already
// loaded), then the same formula again from the cache.
void BM_TypesetFormula(benchmark::State& state) {
  hv::MathTypesetter::instance().typeset(QStringLiteral("x"), false).waitForFinished();  // loads the bundles
  int n = 0;
  for (auto _ : state) {
    hv::MathTypesetter fresh(hv::ScriptWorker::instance());
    auto f = fresh.typeset(QStringLiteral("\\sum_{k=1}^{n} \\frac{k^2}{%1}").arg(++n), true);
    f.waitForFinished();
    benchmark::DoNotOptimize(f.result().ok());
  }
}
BENCHMARK(BM_TypesetFormula)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TypesetFormulaCached(benchmark::State& state) {
  auto& typesetter = hv::MathTypesetter::instance();
  typesetter.typeset(QStringLiteral("\\sqrt{a^2+b^2}"), false).waitForFinished();
  for (auto _ : state)
    benchmark::DoNotOptimize(typesetter.typeset(QStringLiteral("\\sqrt{a^2+b^2}"), false).result().ok());
}
BENCHMARK(BM_TypesetFormulaCached)->Unit(benchmark::kMicrosecond);

void BM_ParseWhole(benchmark::State& state) {
  const QString doc = documentOf(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(hv::md::parseBlocks(doc).size());
}
BENCHMARK(BM_ParseWhole)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
