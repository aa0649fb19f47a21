// What one long answer costs in the answer renderer the app uses (LLMResponseWidget), for
// answers of 50, 200 and 800 KB made by the tests' generator (prose, quotes, lists, tables,
// code in six languages, inline and display TeX), with caches cold for each answer. A small
// answer is rendered first in each process: fonts, styles and the script engines' first use
// are the app's start-up, not the answer's.
//
// BM_AnswerView/<KB>: counters
//   first_paint_ms  the widget built from the whole text (its first blocks; the rest are
//                   built in turns) and the visible 760x900 px painted
//   layout_ms       then the whole text prepared, every block built and laid out at 760 px
//                   (the full height measured and set)
//   landed_ms       from the start until every code block is coloured and every formula
//                   typeset (polled every 20 ms)
//   capped          blocks with formulas past the per-answer cap or in the plain text past
//                   the block bound, shown as their source by design (not waited for)
//   event_max_ms    the longest the UI thread went without turning its event loop while
//                   the results landed
//   rss_mib, pss_mib  the process's memory once everything landed
//   rss_quiet_mib   and once freed memory went back to the system (as the app does when
//                   it has been quiet for a moment)
//   first_paint_cpu_ms, layout_cpu_ms  the UI thread's CPU time for the first paint and
//                   the full layout (steadier than the wall times on a busy machine)
// BM_AnswerInTurns/<KB>: the same answer set at once as the app shows it, nothing forcing
// the layout: built_ms (every block built, in turns), landed_ms (and every colour and
// formula landed), event_max_ms, cpu_ms (the UI thread's from the first paint on).
// BM_AnswerStreamed/<KB>: the same answer given as 400 growing prefixes, each followed by a
// frame (layout and paint of the visible part). Counters: step_max_ms, step_median_ms,
// total_s.
//
// HV_BENCH_STEPS=1 prints the parts of the first paint, when the full layout ran (on the
// monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps samples), at each poll what
// still waits to land (formulas, code blocks, texts with formulas), and each streamed step's
// time.
// HV_BENCH_SLOW_MS=<ms> prints every event that took longer than that (receiver and type).
// HV_BENCH_CENSUS=1 prints the answer's widgets by class and its texts' sizes;
// HV_BENCH_DUMP=<file> with it writes every text's rich text to the file, one after another.
#include "../tests/support/answer_corpus.h"
#include "bench_math_setup.h"
#include "bench_support.h"

#include "answer/code_block_builder.h"
#include "answer/llm_response_widget.h"
#include "answer/markdown_body.h"
#include "diagrams/browser_math.h"
#include "platform/memory_trim.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/painted_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int salt = 100;

/// Proportional set size of this process (MiB).
double proportionalMiB() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line))
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  return 0;
}

/// Code blocks not coloured yet and formulas still shown as typed; 0 when all landed.
/// What the last poll found waiting: formulas shown as typed, code not coloured, texts
/// whose formulas are not typeset.
struct Waiting {
  int formulas = 0;
  int code = 0;
  int texts = 0;
};
Waiting lastWaiting;

int pending(QWidget* root, bool report = false) {
  int n = 0;
  lastWaiting = {};
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  // A typeset inline formula keeps its source in the picture's tool tip only.
  static const QRegularExpression tip(QStringLiteral("title=\"[^\"]*\""));
  // A text is looked at again only when it changed (its characters are shared until then):
  // the poll runs every 50 ms inside the time measured. The entry holds the text, so that
  // its characters' address is not reused for another text while the entry is kept (keyed
  // by the address alone, a new text could be taken for a freed one that held a formula);
  // entries only the poll still holds go.
  struct Seen {
    QString text;
    bool waits = false;
  };
  static QHash<const QChar*, Seen> seen;
  for (auto it = seen.begin(); it != seen.end();) it = it->text.isDetached() ? seen.erase(it) : std::next(it);
  const auto count = [&n, report](const QString& html) {
    auto it = seen.constFind(html.constData());
    if (it == seen.cend()) {
      const QString t = QString(html).remove(tip);
      it = seen.insert(html.constData(),
                       Seen{html, t.contains(QLatin1String("\\frac")) || t.contains(QLatin1String("\\sum"))});
    }
    if (it->waits) {
      ++n;
      ++lastWaiting.texts;
      if (report) {
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        const QString plain = QString(html).remove(tags);
        const qsizetype at = std::max<qsizetype>(0, plain.indexOf(QLatin1String("\\frac")) - 200);
        fprintf(stderr, "pending text (%lld chars): ...%s\n", (long long)plain.size(), qPrintable(plain.mid(at, 400)));
      }
    }
  };
  for (QWidget* w : all) {
    if (const QVariant math = w->property("hvMath"); math.isValid()) {
      if (math.toString() == u"waiting") {
        ++n;
        ++lastWaiting.formulas;
        if (report) fprintf(stderr, "pending formula: %s\n", qPrintable(w->accessibleName()));
      }
    } else if (auto* code = qobject_cast<hv::_CodeBlockBody*>(w)) {
      if (!code->isHighlighted()) {
        ++n;
        ++lastWaiting.code;
        if (report) fprintf(stderr, "pending code: %s\n", qPrintable(code->shownCode().left(80)));
      }
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      count(label->text());
    } else if (auto* text = qobject_cast<hv::md::PaintedText*>(w)) {
      count(text->text());
    }
  }
  return n;
}

/// Blocks holding a formula past the per-answer cap, or in the plain text past the block
/// bound: it shows as its source for good (as the limits say), so the poll does not wait
/// for it.
bool holdsCappedFormula(const hv::md::Node& n) {
  const bool plainRest = n.kind == hv::md::Kind::Paragraph && n.tag == QLatin1String("plain");
  if ((n.kind == hv::md::Kind::Text || plainRest) &&
      (n.text.contains(QLatin1String("\\frac")) || n.text.contains(QLatin1String("\\sum"))))
    return true;
  return std::any_of(n.children.begin(), n.children.end(), holdsCappedFormula);
}

int cappedFormulaBlocks(QWidget* root) {
  int n = 0;
  for (auto* markdown : root->findChildren<hv::md::MarkdownView*>())
    for (const hv::md::Node& block : markdown->blocks())
      if (holdsCappedFormula(block)) ++n;
  return n;
}

/// HV_BENCH_CENSUS=1: the widgets of the answer by class, most first, on standard error.
void census(QWidget* root) {
  QHash<QString, int> byClass;
  for (QWidget* w : root->findChildren<QWidget*>()) ++byClass[QString::fromLatin1(w->metaObject()->className())];
  std::vector<std::pair<int, QString>> rows;
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) rows.emplace_back(it.value(), it.key());
  std::sort(rows.rbegin(), rows.rend());
  for (const auto& [count, name] : rows) fprintf(stderr, "%7d %s\n", count, qPrintable(name));
}

/// How long the benchmark waits for everything to land (HV_BENCH_LAND_MS; 5 minutes).
qint64 landCapMs() {
  bool ok = false;
  const qint64 ms = qEnvironmentVariableIntValue("HV_BENCH_LAND_MS", &ok);
  return ok && ms > 0 ? ms : 300000;
}

/// Paints the visible 760x900 px into one pixmap kept for the process, as a window paints
/// into its backing store: a new pixmap's memory, touched for the first time, cost more
/// than the view's painting (7 ms of a first paint of about 10 on a virtual machine).
void paintVisible(QWidget* w) {
  static QPixmap frame(760, 900);
  w->render(&frame, QPoint(), QRegion(0, 0, 760, 900));
}

/// Renders a small answer once in the process (see the top of the file).
void warmUp() {
  static const bool done = [] {
    QWidget host;
    host.resize(760, 900);
    hv::LLMResponseWidget warm(
        QStringLiteral("# Warm\n\nSome *text*, a [link](https://a.test), `code` and $w^2$.\n\n| a | b |\n|---|---|\n"
                       "| 1 | 2 |\n\n```python\nw = 1\n```\n\n$$\\frac{w}{2}$$\n"),
        std::nullopt, &host);
    warm.resize(760, warm.heightForWidth(760));
    host.show();
    paintVisible(&warm);
    // Until its colours and formula land: the typesetter's page is made once a session.
    QElapsedTimer waited;
    waited.start();
    while (pending(&warm) > 0 && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
  }();
  Q_UNUSED(done);
}

void BM_AnswerView(benchmark::State& state) {
  warmUp();
  const QString text = hv::test::generatedAnswer(qsizetype(state.range(0)) * 1024, ++salt);
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const double cpu0 = hv::bench::threadCpuMs();
    QWidget host;
    host.resize(760, 900);
    auto* view = new hv::LLMResponseWidget(text, std::nullopt, &host);
    const double made = double(t.nsecsElapsed()) / 1e6;
    view->resize(760, 900);
    host.show();
    const double shown = double(t.nsecsElapsed()) / 1e6;
    paintVisible(view);
    if (qEnvironmentVariableIsSet("HV_BENCH_STEPS"))
      fprintf(stderr, "first paint: made %.1f ms, shown %.1f ms, painted %.1f ms\n", made, shown - made,
              double(t.nsecsElapsed()) / 1e6 - shown);
    const double firstPaint = double(t.nsecsElapsed()) / 1e6;
    const double cpu1 = hv::bench::threadCpuMs();
    QElapsedTimer l;
    l.start();
    const double mono0 = hv::bench::monotonicS();
    // A long text goes through the answer-text passes on a worker (its first part shown at
    // once), and the blocks past the first screenful are built in turns; the full layout
    // waits for the whole text and has every block.
    for (auto* body : view->findChildren<hv::_MarkdownBody*>()) body->settle();
    for (auto* markdown : view->findChildren<hv::md::MarkdownView*>()) markdown->buildAll();
    view->resize(760, view->heightForWidth(760));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const double layout = double(l.nsecsElapsed()) / 1e6;
    const double cpu2 = hv::bench::threadCpuMs();
    if (qEnvironmentVariableIsSet("HV_BENCH_STEPS"))
      fprintf(stderr, "full layout: monotonic %.6f to %.6f s\n", mono0, hv::bench::monotonicS());
    hv::bench::StallProbe probe;
    probe.start();
    QElapsedTimer poll;
    poll.start();
    const int capped = cappedFormulaBlocks(view);
    const auto waiting = [&] { return std::max(0, pending(view) - capped); };
    int left = waiting();
    probe.skip();  // the first poll too is the benchmark's
    qint64 pollNs = 0;
    while (left > 0 && t.elapsed() < landCapMs()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (poll.elapsed() >= 50) {
        probe.mark();
        QElapsedTimer cost;
        cost.start();
        left = waiting();
        pollNs += cost.nsecsElapsed();
        if (qEnvironmentVariableIsSet("HV_BENCH_STEPS"))
          fprintf(stderr, "at %lld ms waiting: %d formulas, %d code blocks, %d texts\n", (long long)t.elapsed(),
                  lastWaiting.formulas, lastWaiting.code, lastWaiting.texts);
        poll.restart();
        probe.skip();  // the poll itself is the benchmark's, not the view's
      }
    }
    probe.stop();
    const double landed = double(t.nsecsElapsed()) / 1e6;
    state.SetIterationTime(landed / 1000);
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["layout_ms"] = layout;
    state.counters["first_paint_cpu_ms"] = cpu1 - cpu0;
    state.counters["layout_cpu_ms"] = cpu2 - cpu1;
    state.counters["landed_ms"] = landed;
    // The benchmark's own polling for what has landed, inside landed_ms.
    state.counters["poll_ms"] = double(pollNs) / 1e6;
    state.counters["event_max_ms"] = double(probe.longestMs());
    state.counters["left_at_end"] = left;  // 0 unless the 5-minute cap was reached
    state.counters["capped"] = capped;
    state.counters["rss_mib"] = hv::bench::residentMiB();
    state.counters["pss_mib"] = proportionalMiB();
    // What the app holds once it has been quiet a moment and handed freed memory back.
    hv::MemoryTrimmer::trimNow();
    state.counters["rss_quiet_mib"] = hv::bench::residentMiB();
    state.counters["widgets"] = double(view->findChildren<QWidget*>().size());
    if (qEnvironmentVariableIsSet("HV_BENCH_CENSUS")) {
      census(view);
      int texts = 0, layouts = 0;
      qsizetype chars = 0;
      for (auto* text : view->findChildren<hv::md::PaintedText*>()) {
        if (qEnvironmentVariableIsSet("HV_BENCH_DUMP")) {
          static FILE* out = fopen(qgetenv("HV_BENCH_DUMP").constData(), "w");
          fprintf(out, "%s\n\x01\n", text->text().toUtf8().constData());
        }
        chars += text->text().size();
        ++texts;
        layouts += text->layoutCount();
      }
      fprintf(stderr, "%d texts laid out %d times, %lld characters of rich text\n", texts, layouts, (long long)chars);
      if (left > 0) pending(view, true);
    }
  }
}
BENCHMARK(BM_AnswerView)->Arg(50)->Arg(200)->Arg(800)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

/// Whether every view of the answer has built all its blocks.
bool allBuilt(QWidget* root) {
  const QList<hv::md::MarkdownView*> views = root->findChildren<hv::md::MarkdownView*>();
  return std::all_of(views.cbegin(), views.cend(), [](const hv::md::MarkdownView* v) { return v->isComplete(); });
}

// The same answer set at once as the app shows it: nothing forces the layout, the blocks
// past the first are built in turns of the event loop (painted as they come) while the
// colours and formulas are worked out.
void BM_AnswerInTurns(benchmark::State& state) {
  warmUp();
  const QString text = hv::test::generatedAnswer(qsizetype(state.range(0)) * 1024, ++salt);
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    QWidget host;
    host.resize(760, 900);
    auto* view = new hv::LLMResponseWidget(text, std::nullopt, &host);
    view->resize(760, 900);
    host.show();
    paintVisible(view);
    hv::bench::StallProbe probe;
    probe.start();
    const double cpu0 = hv::bench::threadCpuMs();
    QElapsedTimer poll;
    poll.start();
    double built = -1;
    int capped = -1;
    int left = 1;
    while (t.elapsed() < landCapMs()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // What a window shows: its layout follows the answer's height as blocks come.
      if (view->height() != view->heightForWidth(760)) view->resize(760, view->heightForWidth(760));
      if (poll.elapsed() < 50) continue;
      probe.mark();
      if (built < 0 && allBuilt(view)) {
        built = double(t.nsecsElapsed()) / 1e6;
        capped = cappedFormulaBlocks(view);
      }
      if (built >= 0) left = std::max(0, pending(view) - capped);
      poll.restart();
      probe.skip();  // the poll is the benchmark's, not the view's
      if (built >= 0 && left == 0) break;
    }
    probe.stop();
    const double landed = double(t.nsecsElapsed()) / 1e6;
    state.SetIterationTime(landed / 1000);
    state.counters["built_ms"] = built;
    state.counters["landed_ms"] = landed;
    state.counters["cpu_ms"] = hv::bench::threadCpuMs() - cpu0;
    state.counters["event_max_ms"] = double(probe.longestMs());
    state.counters["left_at_end"] = left;
  }
}
BENCHMARK(BM_AnswerInTurns)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AnswerStreamed(benchmark::State& state) {
  warmUp();
  const QString text = hv::test::generatedAnswer(qsizetype(state.range(0)) * 1024, ++salt);
  constexpr int kSteps = 400;
  for (auto _ : state) {
    QWidget host;
    host.resize(760, 900);
    auto* view = new hv::LLMResponseWidget(QString(), std::nullopt, &host);
    view->resize(760, 900);
    host.show();
    std::vector<double> steps;
    QElapsedTimer total;
    total.start();
    for (int i = 1; i <= kSteps; ++i) {
      QElapsedTimer step;
      step.start();
      view->setText(text.left(text.size() * i / kSteps));
      const qint64 set = step.nsecsElapsed();
      view->resize(760, view->heightForWidth(760));
      const qint64 sized = step.nsecsElapsed();
      QCoreApplication::processEvents();
      const qint64 events = step.nsecsElapsed();
      paintVisible(view);
      steps.push_back(double(step.nsecsElapsed()) / 1e6);
      if (qEnvironmentVariableIsSet("HV_BENCH_STEPS"))
        fprintf(stderr, "step %d: %.1f ms (set %.1f, size %.1f, events %.1f, paint %.1f)\n", i, steps.back(),
                double(set) / 1e6, double(sized - set) / 1e6, double(events - sized) / 1e6,
                steps.back() - double(events) / 1e6);
    }
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
    std::sort(steps.begin(), steps.end());
    state.counters["step_max_ms"] = steps.back();
    state.counters["step_median_ms"] = steps[steps.size() / 2];
    state.counters["total_s"] = double(total.nsecsElapsed()) / 1e9;
  }
}
BENCHMARK(BM_AnswerStreamed)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return hv::bench::runBenchmarks<hv::bench::TimedApp>(argc, argv, hv::bench::setUpMath);
}
