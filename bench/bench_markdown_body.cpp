// A 200 KB answer with code, tables and math in the answer's markdown body: time to the
// first paint (the chain, the parse, the widgets and one grab; code shows plain and formulas
// as typed until the worker answers) and to fully highlighted (every code block coloured and
// every formula typeset), with fresh highlighter and typesetter work in each round; then the
// same answer streamed in 1 KB chunks.
#include "bench_support.h"

#include "answer/code_block_builder.h"
#include "answer/markdown_body.h"
#include "shared/markdown/painted_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <benchmark/benchmark.h>

namespace {

/// About 200 KB of answer; `salt` makes its code and formulas new to the caches.
QString answerOf(int salt) {
  QString doc;
  int i = 0;
  while (doc.size() < 200 * 1024) {
    doc += QStringLiteral(
               "## Section %1\n\nThe estimate $x_{%1} = \\frac{a_{%2}}{b + %1}$ holds for **every** run, "
               "see [the notes](https://example.org/%1) and `cfg_%1`.\n\n"
               "| Key | Value | Notes |\n|:--|--:|:--|\n| retries | %1 | per request |\n"
               "| timeout | %2 s | wall clock |\n| limit | 64 | bytes |\n\n"
               "```python\ndef step_%1_%2(values):\n    total = 0\n    for v in values:\n"
               "        if v > %1:\n            total += v * %2  # scale\n    return total\n```\n\n"
               "$$\\sum_{k=1}^{%1} k^2 = \\frac{n(n+1)(2n+1)}{%2}$$\n\n")
               .arg(i)
               .arg(salt);
    ++i;
  }
  return doc;
}

/// How many code blocks are not coloured yet and how many labels still show a formula's
/// source; 0 when the answer is fully rendered.
int pending(QWidget* body) {
  int n = 0;
  for (auto* code : body->findChildren<hv::_CodeBlockBody*>())
    if (!code->isHighlighted()) ++n;
  for (auto* label : body->findChildren<QLabel*>())
    if (label->text().contains(QLatin1String("\\frac"))) ++n;
  for (auto* text : body->findChildren<hv::md::PaintedText*>())
    if (text->text().contains(QLatin1String("\\frac"))) ++n;
  return n;
}

int salt = 0;

void BM_AnswerFirstPaintAndHighlighted(benchmark::State& state) {
  double firstPaintMs = 0;
  double fullMs = 0;
  int rounds = 0;
  for (auto _ : state) {
    const QString text = answerOf(++salt);
    QElapsedTimer t;
    t.start();
    hv::_MarkdownBody body(text, true, std::nullopt, {.sandboxPort = 9090});
    body.resize(760, 600);
    body.show();
    const QPixmap first = body.grab(QRect(0, 0, 760, 600));
    benchmark::DoNotOptimize(first.isNull());
    const double paint = double(t.nsecsElapsed()) / 1e6;
    int left = 0;
    while ((left = pending(&body)) > 0 && t.elapsed() < 180000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double full = double(t.nsecsElapsed()) / 1e6;
    state.SetIterationTime(full / 1000);
    firstPaintMs += paint;
    fullMs += full;
    ++rounds;
    state.counters["bytes"] = double(text.toUtf8().size());
    state.counters["codeBlocks"] = double(body.findChildren<hv::_CodeBlockBody*>().size());
    state.counters["leftAtEnd"] = double(left);  // 0 unless the 3-minute cap was reached
  }
  state.counters["firstPaint_ms"] = firstPaintMs / rounds;
  state.counters["highlighted_ms"] = fullMs / rounds;
}
BENCHMARK(BM_AnswerFirstPaintAndHighlighted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The answer fed in 1 KB chunks, as a stream delivers it (highlighting left to the worker).
void BM_AnswerStreamed(benchmark::State& state) {
  const QString text = answerOf(++salt);
  for (auto _ : state) {
    hv::_MarkdownBody body(QString(), true, std::nullopt, {.sandboxPort = 9090});
    for (qsizetype n = 1024; n < text.size() + 1024; n += 1024) body.setText(text.left(n));
    benchmark::DoNotOptimize(body.markdownView());
  }
  state.counters["updates"] = double(text.size() / 1024 + 1);
}
BENCHMARK(BM_AnswerStreamed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
