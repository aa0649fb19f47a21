// The typesetters compared: every formula of a generated answer (inline and display, each
// (formula, display) once, as the app's cache asks for them) typeset with a cold cache by
//   Worker/<engines>   MathJax in the script worker as the app runs it (MathTypesetter over
//                      a ScriptWorker of 1, 2 or 4 engines, the app's time limit per call);
//   Chromium/MathJax/<KB>/<workers>  the same MathJax bundle (same SVG output) in headless
//                      Chromium, by the diagram backend itself (LinuxMermaidBackend): one
//                      batch of every formula, typeset by the page's Web Workers, or with
//                      0 on the page's own thread (the fallback); the workers are 0 and the
//                      app's count for this machine, or HV_TYPESETTERS_WORKERS=1,2,3,...;
//   Chromium/KaTeX     KaTeX in the same page, one batch (HTML, not SVG: drawing it needs a
//                      browser's layout and KaTeX's fonts, so it is measured for speed only);
// and every code block of the answer highlighted by highlight.js, in the worker with 1, 2 or
// 4 engines and in Chromium in one batch.
//
// Counters of each run:
//   setup_ms     engines loaded with their bundle / browser started, page and bundle loaded
//   work_ms      from the first request until every answer is in (the run's time)
//   total_ms     setup_ms + work_ms: what a first answer of the session waits
//   cpu_s        CPU time of this process and of the browser's processes during the run
//                (setup included); work_cpu_s: during work_ms only
//   browser_cpu_s  the browser's share of cpu_s
//   items        formulas (or code blocks) asked for; failed: answered with an error
//   mismatched   answers that differ from the one-engine worker's (SVG compared after
//                numbering the glyph ids in order; highlight trees compared node by node);
//                the first few are printed to stderr. When the filter leaves the one-engine
//                run out, a four-engine worker makes the reference first (outside the run)
//   Chromium/MathJax only:
//   unlike_page  answers not byte for byte those of the same size's run on the page's own
//                thread (when it ran before in this process)
//   browser_pss_mib, browser_private_mib  the PSS and the private memory of the browser's
//                processes with the typesetter ready (after setup); ..._after_mib: once
//                every answer is in
//
// Chromium runs skip themselves when no Chromium-family browser is installed; KaTeX runs when
// its package is in the web packages' folder (HV_WEB_MODULES).
// Answer sizes 50 and 200 KB; HV_TYPESETTERS_800=1 adds 800 KB.
#include "../tests/support/answer_corpus.h"
#include "bench_support.h"

#include "services/mermaid/devtools_browser.h"
#include "services/mermaid/headless_browser.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "shared/markdown/highlighter.h"
#include "shared/markdown/math.h"
#include "shared/markdown/script_worker.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

struct Formula {
  QString tex;  ///< as the app sends it (texForRender)
  bool display = false;
};

struct CodeBlock {
  QString code;
  QString language;
};

/// The answer of `kb` KB with a salt of its own, so that no run meets another's formulas.
QString answerOf(int kb) { return hv::test::generatedAnswer(qsizetype(kb) * 1024, 7000 + kb); }

/// The formulas the app's math syntax finds in the answer, each (formula, display) once.
std::vector<Formula> formulasOf(const QString& answer) {
  const hv::md::InlineSyntax syntax = hv::MathInlineSyntax();
  std::vector<Formula> out;
  std::set<QString> seen;
  for (auto it = syntax.pattern.globalMatch(answer); it.hasNext();) {
    const auto nodes = syntax.handler(it.next());
    if (!nodes) continue;
    for (const auto& node : *nodes) {
      const bool display = node.attrs.value(QStringLiteral("display")) == u"true";
      const QString tex = hv::texForRender(node.text);
      if (seen.insert((display ? u'D' : u'I') + tex).second) out.push_back({tex, display});
    }
  }
  return out;
}

std::vector<CodeBlock> codeBlocksOf(const QString& answer) {
  static const QRegularExpression fence(QStringLiteral("```([a-z]+)\\n([\\s\\S]*?)```"));
  std::vector<CodeBlock> out;
  for (auto it = fence.globalMatch(answer); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(2), m.captured(1)});
  }
  return out;
}

/// This process's descendants (the browser and its helpers), each with the fields of its
/// process table entry after the command name.
std::map<qint64, QList<QByteArray>> descendants() {
  std::map<qint64, QList<QByteArray>> fieldsOf;
  for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const qint64 pid = name.toLongLong(&numeric);
    if (!numeric) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces: the fields start after its ')'.
    QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() >= 13) fieldsOf[pid] = std::move(fields);
  }
  const auto parentOf = [&fieldsOf](qint64 pid) {
    const auto it = fieldsOf.find(pid);
    return it == fieldsOf.end() ? qint64(0) : it->second[1].toLongLong();
  };
  const qint64 me = ::getpid();
  std::map<qint64, QList<QByteArray>> out;
  for (const auto& [pid, fields] : fieldsOf) {
    for (qint64 p = parentOf(pid), hops = 0; p > 1 && hops < 64; p = parentOf(p), ++hops) {
      if (p == me) {
        out.emplace(pid, fields);
        break;
      }
    }
  }
  return out;
}

/// CPU seconds used so far by this process's descendants, read from the process table:
/// they are still running, so no wait has counted them.
double descendantsCpuSeconds() {
  const double tick = double(::sysconf(_SC_CLK_TCK));
  double total = 0;
  for (const auto& [pid, fields] : descendants())
    total += double(fields[11].toLongLong() + fields[12].toLongLong()) / tick;
  return total;
}

/// The memory of this process's descendants (MiB), summed.
struct BrowserMemory {
  /// Proportional set size: shared pages split among the processes that map them, also
  /// those of other browsers on the machine, so it moves with them.
  double pss = 0;
  /// Pages no other process maps: steadier, and what starting something in the browser adds.
  double privateMiB = 0;
};
BrowserMemory descendantsMemory() {
  BrowserMemory m;
  for (const auto& entry : descendants()) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(entry.first));
    if (!rollup.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
      const double kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
      if (line.startsWith("Pss:")) m.pss += kib / 1024;
      if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:")) m.privateMiB += kib / 1024;
    }
  }
  return m;
}

/// Wall and CPU time of one stretch.
class Stopwatch {
 public:
  Stopwatch() : ownCpu_(hv::bench::cpuSeconds()), browserCpu_(descendantsCpuSeconds()) { wall_.start(); }
  [[nodiscard]] double ms() const { return double(wall_.nsecsElapsed()) / 1e6; }
  [[nodiscard]] double ownCpu() const { return hv::bench::cpuSeconds() - ownCpu_; }
  [[nodiscard]] double browserCpu() const { return descendantsCpuSeconds() - browserCpu_; }

 private:
  QElapsedTimer wall_;
  double ownCpu_;
  double browserCpu_;
};

// --- running the browser's coroutines to their end from a plain function ----------------

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T>* out, QString* error, bool* done, QEventLoop* loop) {
  try {
    *out = co_await std::move(task);
  } catch (const std::exception& e) {
    *error = QString::fromUtf8(e.what());
  }
  *done = true;
  loop->quit();
}

/// The task's value; throws std::runtime_error with its failure.
template <typename T>
T await(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<T> out;
  QString error;
  bool done = false;
  auto runner = settle(std::move(task), &out, &error, &done, &loop);
  if (!done) loop.exec();
  if (!out) throw std::runtime_error(error.toStdString());
  return std::move(*out);
}

QCoro::Task<bool> noValue(QCoro::Task<void> task) {
  co_await std::move(task);
  co_return true;
}

QString resourceText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

std::optional<QString> browserExecutable() {
  for (const QString& entry : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
      if (QFileInfo(entry + u'/' + QLatin1String(name)).isFile()) return entry + u'/' + QLatin1String(name);
  if (QFileInfo(QStringLiteral("/usr/lib/chromium/chromium")).isFile())
    return QStringLiteral("/usr/lib/chromium/chromium");
  return std::nullopt;
}

/// One headless browser with one blank page, started with the diagram backend's arguments.
struct Browser {
  QTemporaryDir profile;
  std::shared_ptr<hv::HeadlessBrowser> browser;
  std::shared_ptr<hv::BrowserPage> page;

  explicit Browser(const QString& executable) {
    hv::BrowserLaunch launch{
        .executable = executable,
        .userDataDir = profile.path(),
        .arguments = {QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                      QStringLiteral("--disable-extensions"), QStringLiteral("--disable-gpu"),
                      QStringLiteral("--hide-scrollbars"), QStringLiteral("--mute-audio"),
                      QStringLiteral("--disable-sync")},
        .viewportWidth = 1600,
        .viewportHeight = 1200,
        .deviceScaleFactor = 2};
    browser = await(hv::launchDevToolsBrowser(launch));
    page = await(browser->newPage(false));
    await(
        noValue(page->setContent(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                                "<body></body></html>"))));
  }
  ~Browser() { await(noValue(browser->close())); }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  /// Evaluates a bundled script (an IIFE that sets its globals) in the page.
  void load(const QString& script) const {
    await(page->evaluate(QStringLiteral("() => {\n") + script + QStringLiteral("\n;return null; }")));
  }
  /// Calls `function` (script source of a function of one argument) with `argument` and
  /// answers its result.
  QJsonValue call(const QString& function, const QJsonValue& argument) const {
    const QByteArray json = QJsonDocument(QJsonArray{argument}).toJson(QJsonDocument::Compact);
    return await(page->evaluate(QStringLiteral("() => (%1)(%2[0])").arg(function, QString::fromUtf8(json))));
  }
};

// --- what the runs answered, for the correctness check -----------------------------------

/// MathJax numbers the glyph ids of a picture from a counter of its own engine: the ids
/// are renumbered in order of appearance before two pictures are compared.
QString normalisedSvg(const QByteArray& svg) {
  static const QRegularExpression id(QStringLiteral("MJX-\\d+-"));
  QString text = QString::fromUtf8(svg);
  std::map<QString, int> numbers;
  QString out;
  qsizetype at = 0;
  for (auto it = id.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int n = numbers.emplace(m.captured(0), int(numbers.size())).first->second;
    out += QStringView(text).mid(at, m.capturedStart() - at);
    out += QStringLiteral("MJX-%1-").arg(n);
    at = m.capturedEnd();
  }
  out += QStringView(text).mid(at);
  return out;
}

struct Reference {
  std::vector<hv::TypesetMath> math;
  std::vector<hv::Highlighted> code;
};
std::map<int, Reference>& references() {
  static std::map<int, Reference> r;
  return r;
}

int compareMath(const char* variant, int kb, const std::vector<Formula>& formulas,
                const std::vector<hv::TypesetMath>& got) {
  const auto& ref = references()[kb].math;
  if (ref.size() != got.size()) return int(got.size());
  int mismatched = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const bool same =
        ref[i].ok() == got[i].ok() && (ref[i].ok() ? normalisedSvg(ref[i].svg) == normalisedSvg(got[i].svg) : true);
    if (same) continue;
    if (++mismatched <= 3)
      std::fprintf(stderr, "%s/%d KB: formula %zu differs: %s\n  reference: %s\n  this:      %s\n", variant, kb, i,
                   qPrintable(formulas[i].tex),
                   ref[i].ok() ? ref[i].svg.left(300).constData() : qPrintable(ref[i].error),
                   got[i].ok() ? got[i].svg.left(300).constData() : qPrintable(got[i].error));
  }
  return mismatched;
}

QString treeText(const std::vector<hv::HighlightNode>& nodes) {
  QString out;
  for (const auto& n : nodes)
    out += n.scope.isEmpty() && n.children.empty() ? n.text : u'{' + n.scope + u':' + treeText(n.children) + u'}';
  return out;
}

int compareCode(const char* variant, int kb, const std::vector<hv::Highlighted>& got) {
  const auto& ref = references()[kb].code;
  if (ref.size() != got.size()) return int(got.size());
  int mismatched = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (ref[i].ok == got[i].ok && ref[i].language == got[i].language && ref[i].tree == got[i].tree) continue;
    if (++mismatched <= 3)
      std::fprintf(stderr, "%s/%d KB: code block %zu differs\n  reference: %s %s\n  this:      %s %s\n", variant, kb, i,
                   qPrintable(ref[i].language), qPrintable(ref[i].ok ? treeText(ref[i].tree) : ref[i].error),
                   qPrintable(got[i].language), qPrintable(got[i].ok ? treeText(got[i].tree) : got[i].error));
  }
  return mismatched;
}

void report(benchmark::State& state, const Stopwatch& run, double setupMs, double workMs, double workCpu, size_t items,
            int failed, int mismatched) {
  state.SetIterationTime(workMs / 1000);
  state.counters["work_cpu_s"] = workCpu;
  state.counters["setup_ms"] = setupMs;
  state.counters["work_ms"] = workMs;
  state.counters["total_ms"] = setupMs + workMs;
  const double browserCpu = run.browserCpu();
  state.counters["cpu_s"] = run.ownCpu() + browserCpu;
  state.counters["browser_cpu_s"] = browserCpu;
  state.counters["items"] = double(items);
  state.counters["failed"] = failed;
  state.counters["mismatched"] = mismatched;
}

// --- the runs ----------------------------------------------------------------------------

/// Loads every engine of the worker (one call per engine, side by side).
void warm(hv::ScriptWorker& worker, const QString& function, const QStringList& arguments) {
  QList<QFuture<hv::ScriptAnswer>> calls;
  for (int i = 0; i < worker.options().threads; ++i) {
    QStringList args = arguments;
    args[0] += QString(i, u' ');
    calls << worker.call(function, args);
  }
  for (auto& f : calls) f.waitForFinished();
}

void BM_MathWorker(benchmark::State& state) {
  const int kb = int(state.range(0));
  const int engines = int(state.range(1));
  const std::vector<Formula> formulas = formulasOf(answerOf(kb));
  for (auto _ : state) {
    const Stopwatch run;
    hv::ScriptWorker worker(
        hv::ScriptWorker::Options{.bundles = {QStringLiteral(":/web/math.js")}, .threads = engines});
    warm(worker, QStringLiteral("hvTex"), {QStringLiteral("w"), QStringLiteral("false")});
    const double setupMs = run.ms();
    hv::MathTypesetter typesetter(worker);
    const Stopwatch work;
    std::vector<QFuture<hv::TypesetMath>> calls;
    calls.reserve(formulas.size());
    // As the answer asks: each formula its own call, none replacing another.
    for (const auto& f : formulas) calls.push_back(typesetter.typeset(f.tex, f.display, nullptr, false));
    std::vector<hv::TypesetMath> got;
    for (auto& call : calls) got.push_back(call.result());
    const double workMs = work.ms();
    const double workCpu = work.ownCpu() + work.browserCpu();
    int failed = 0;
    for (const auto& m : got) failed += m.ok() ? 0 : 1;
    int mismatched = 0;
    if (engines == 1)
      references()[kb].math = got;
    else
      mismatched = compareMath("Worker", kb, formulas, got);
    worker.stop();
    report(state, run, setupMs, workMs, workCpu, formulas.size(), failed, mismatched);
  }
}

/// The answers of the Chromium run on the page's own thread, by answer size.
std::map<int, QStringList>& pageAnswers() {
  static std::map<int, QStringList> answers;
  return answers;
}

/// The one-engine worker's answers are the reference; when the filter left its run out, a
/// four-engine worker (whose answers the runs show to be the same) makes them now.
void ensureMathReference(int kb, const std::vector<Formula>& formulas) {
  if (references()[kb].math.size() == formulas.size()) return;
  hv::ScriptWorker worker(hv::ScriptWorker::Options{.bundles = {QStringLiteral(":/web/math.js")}, .threads = 4});
  hv::MathTypesetter typesetter(worker);
  std::vector<QFuture<hv::TypesetMath>> calls;
  calls.reserve(formulas.size());
  for (const auto& f : formulas) calls.push_back(typesetter.typeset(f.tex, f.display, nullptr, false));
  std::vector<hv::TypesetMath> got;
  for (auto& call : calls) got.push_back(call.result());
  references()[kb].math = got;
  worker.stop();
}

void BM_MathChromium(benchmark::State& state) {
  const int kb = int(state.range(0));
  const int workers = int(state.range(1));
  const auto executable = browserExecutable();
  if (!executable) return state.SkipWithError("no Chromium-family browser installed");
  const std::vector<Formula> formulas = formulasOf(answerOf(kb));
  ensureMathReference(kb, formulas);
  QList<QPair<QString, bool>> batch;
  for (const auto& f : formulas) batch.append({f.tex, f.display});
  for (auto _ : state) {
    const Stopwatch run;
    // Never the machine's time limit: an 800 KB answer in one batch takes seconds.
    hv::LinuxMermaidBackend backend(hv::LinuxMermaidBackend::Deps{
        .fixedBrowserPaths = {*executable}, .timeLimitMs = 600'000, .mathWorkers = workers});
    std::vector<hv::TypesetMath> got;
    QStringList answers;
    double setupMs = 0;
    double workMs = 0;
    double workCpu = 0;
    BrowserMemory ready;
    try {
      QString failure;
      if (!await(backend.prepareMath(&failure))) throw std::runtime_error(failure.toStdString());
      if (backend.mathWorkers() != workers) throw std::runtime_error("the workers did not start");
      await(backend.typesetMath({{QStringLiteral("w"), false}}));
      setupMs = run.ms();
      ready = descendantsMemory();
      const Stopwatch work;
      // One batch for the whole answer; each formula's answer is hvTex's JSON, read as the
      // app reads the worker's.
      answers = await(backend.typesetMath(batch));
      for (const QString& one : answers) {
        const QJsonObject o = QJsonDocument::fromJson(one.toUtf8()).object();
        hv::TypesetMath m;
        if (o.contains(QStringLiteral("svg")))
          m.svg = o.value(QStringLiteral("svg")).toString().toUtf8();
        else
          m.error = o.value(QStringLiteral("error")).toString(QStringLiteral("unreadable answer"));
        got.push_back(m);
      }
      workMs = work.ms();
      workCpu = work.ownCpu() + work.browserCpu();
    } catch (const std::exception& e) {
      await(noValue(backend.shutdown()));
      return state.SkipWithError(e.what());
    }
    const BrowserMemory after = descendantsMemory();
    await(noValue(backend.shutdown()));
    int failed = int(formulas.size() - got.size());
    for (const auto& m : got) failed += m.ok() ? 0 : 1;
    const int mismatched = compareMath("Chromium/MathJax", kb, formulas, got);
    report(state, run, setupMs, workMs, workCpu, formulas.size(), failed, mismatched);
    if (workers == 0) pageAnswers()[kb] = answers;
    if (const auto page = pageAnswers().find(kb); page != pageAnswers().end()) {
      int unlike = int(std::abs(page->second.size() - answers.size()));
      for (qsizetype i = 0; i < std::min(page->second.size(), answers.size()); ++i)
        unlike += page->second[i] == answers[i] ? 0 : 1;
      state.counters["unlike_page"] = unlike;
    }
    state.counters["browser_pss_mib"] = ready.pss;
    state.counters["browser_private_mib"] = ready.privateMiB;
    state.counters["browser_pss_after_mib"] = after.pss;
    state.counters["browser_private_after_mib"] = after.privateMiB;
  }
}

void BM_MathChromiumKatex(benchmark::State& state) {
  const int kb = int(state.range(0));
  const auto executable = browserExecutable();
  if (!executable) return state.SkipWithError("no Chromium-family browser installed");
  const QString katex = QStringLiteral(HV_WEB_MODULES "/katex/dist/katex.min.js");
  if (!QFileInfo::exists(katex)) return state.SkipWithError("no KaTeX in the web packages");
  const std::vector<Formula> formulas = formulasOf(answerOf(kb));
  QJsonArray batch;
  for (const auto& f : formulas) batch.append(QJsonArray{f.tex, f.display});
  for (auto _ : state) {
    const Stopwatch run;
    std::optional<Browser> browser;
    double setupMs = 0;
    double workMs = 0;
    double workCpu = 0;
    int failed = 0;
    double htmlKb = 0;
    try {
      browser.emplace(*executable);
      QFile file(katex);
      if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("KaTeX unreadable");
      // The UMD build sets window.katex when neither module system is there.
      browser->load(QStringLiteral("var module = undefined, exports = undefined, define = undefined;\n") +
                    QString::fromUtf8(file.readAll()));
      browser->call(QStringLiteral("(f) => katex.renderToString(f)"), QStringLiteral("w"));
      setupMs = run.ms();
      const Stopwatch work;
      const QJsonValue answers = browser->call(
          QStringLiteral("(all) => all.map(([t, d]) => { try { return katex.renderToString(t, {displayMode: d,"
                         " throwOnError: true, output: 'html'}); } catch (e) { return null; } })"),
          batch);
      workMs = work.ms();
      workCpu = work.ownCpu() + work.browserCpu();
      const QJsonArray list = answers.toArray();
      failed = int(formulas.size()) - int(list.size());
      for (const QJsonValue& one : list) {
        if (one.isString())
          htmlKb += double(one.toString().size()) / 1024;
        else
          ++failed;
      }
    } catch (const std::exception& e) {
      return state.SkipWithError(e.what());
    }
    report(state, run, setupMs, workMs, workCpu, formulas.size(), failed, 0);
    state.counters["html_kb"] = htmlKb;
  }
}

void BM_CodeWorker(benchmark::State& state) {
  const int kb = int(state.range(0));
  const int engines = int(state.range(1));
  const std::vector<CodeBlock> blocks = codeBlocksOf(answerOf(kb));
  for (auto _ : state) {
    const Stopwatch run;
    hv::ScriptWorker worker(
        hv::ScriptWorker::Options{.bundles = {QStringLiteral(":/web/highlight.js")}, .threads = engines});
    warm(worker, QStringLiteral("hvHighlight"), {QStringLiteral("int w;"), QStringLiteral("c")});
    const double setupMs = run.ms();
    hv::Highlighter highlighter(worker);
    const Stopwatch work;
    std::vector<QFuture<hv::Highlighted>> calls;
    calls.reserve(blocks.size());
    for (const auto& b : blocks) calls.push_back(highlighter.highlight(b.code, b.language));
    std::vector<hv::Highlighted> got;
    for (auto& call : calls) got.push_back(call.result());
    const double workMs = work.ms();
    const double workCpu = work.ownCpu() + work.browserCpu();
    int failed = 0;
    for (const auto& h : got) failed += h.ok ? 0 : 1;
    int mismatched = 0;
    if (engines == 1)
      references()[kb].code = got;
    else
      mismatched = compareCode("Worker", kb, got);
    worker.stop();
    report(state, run, setupMs, workMs, workCpu, blocks.size(), failed, mismatched);
  }
}

void BM_CodeChromium(benchmark::State& state) {
  const int kb = int(state.range(0));
  const auto executable = browserExecutable();
  if (!executable) return state.SkipWithError("no Chromium-family browser installed");
  const std::vector<CodeBlock> blocks = codeBlocksOf(answerOf(kb));
  QJsonArray batch;
  for (const auto& b : blocks) batch.append(QJsonArray{b.code, b.language});
  for (auto _ : state) {
    const Stopwatch run;
    std::optional<Browser> browser;
    std::vector<hv::Highlighted> got;
    double setupMs = 0;
    double workMs = 0;
    double workCpu = 0;
    try {
      browser.emplace(*executable);
      browser->load(resourceText(QStringLiteral(":/web/highlight.js")));
      browser->call(QStringLiteral("(c) => hvHighlight(c, 'c')"), QStringLiteral("int w;"));
      setupMs = run.ms();
      const Stopwatch work;
      const QJsonValue answers =
          browser->call(QStringLiteral("(all) => all.map(([c, l]) => hvHighlight(c, l))"), batch);
      for (const QJsonValue& one : answers.toArray()) got.push_back(hv::Highlighter::fromJson(one.toString()));
      workMs = work.ms();
      workCpu = work.ownCpu() + work.browserCpu();
    } catch (const std::exception& e) {
      return state.SkipWithError(e.what());
    }
    int failed = int(blocks.size() - got.size());
    for (const auto& h : got) failed += h.ok ? 0 : 1;
    const int mismatched = compareCode("Chromium/highlight.js", kb, got);
    report(state, run, setupMs, workMs, workCpu, blocks.size(), failed, mismatched);
  }
}

std::vector<int> sizes() {
  std::vector<int> kb{50, 200};
  if (qEnvironmentVariableIntValue("HV_TYPESETTERS_800") == 1) kb.push_back(800);
  return kb;
}

/// The page's own thread (0), then the app's count of workers for this machine, or the
/// counts HV_TYPESETTERS_WORKERS lists.
std::vector<int> chromiumWorkers() {
  std::vector<int> counts{0};
  const QString listed = qEnvironmentVariable("HV_TYPESETTERS_WORKERS");
  if (listed.isEmpty()) {
    if (const int n = hv::LinuxMermaidBackend::mathWorkersFor(QThread::idealThreadCount()); n > 0) counts.push_back(n);
    return counts;
  }
  for (const QString& word : listed.split(u',', Qt::SkipEmptyParts))
    if (const int n = word.trimmed().toInt(); n > 0) counts.push_back(n);
  return counts;
}

/// Registered by hand, in this order: the one-engine worker of a size runs first and is the
/// reference the others are compared with.
void registerAll() {
  const auto shape = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  };
  for (const int kb : sizes()) {
    for (const int engines : {1, 2, 4})
      shape(benchmark::RegisterBenchmark("Math/Worker", BM_MathWorker)->Args({kb, engines}));
    for (const int workers : chromiumWorkers())
      shape(benchmark::RegisterBenchmark("Math/Chromium/MathJax", BM_MathChromium)->Args({kb, workers}));
    shape(benchmark::RegisterBenchmark("Math/Chromium/KaTeX", BM_MathChromiumKatex)->Arg(kb));
    for (const int engines : {1, 2, 4})
      shape(benchmark::RegisterBenchmark("Code/Worker", BM_CodeWorker)->Args({kb, engines}));
    shape(benchmark::RegisterBenchmark("Code/Chromium", BM_CodeChromium)->Arg(kb));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The diagram backend ends the browsers of other programs under its profile folder at its
  // first launch: this run's browsers get a home of their own, and leave others alone.
  const QTemporaryDir home;
  if (home.isValid()) qputenv("HOME", QFile::encodeName(home.path()));
  registerAll();
  return hv::bench::runBenchmarks(argc, argv);
}
