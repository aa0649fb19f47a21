// The host file browser over a folder of 100,000 entries (10,000 folders, 90,000 files),
// and the file preview of large source files.
//
// BM_ListFolder: reading, stat'ing and sorting the folder, as the worker does it.
// BM_ListAndShow: a fresh browser until its list is shown and the first frame painted;
//   the counter max_ui_stall_ms is the longest the UI thread went without turning its
//   event loop meanwhile (a 1 ms timer's longest gap), i.e. what the user would feel.
// BM_ScrollFrame: one scroll step of the list and the frame it paints (16.7 ms at 60 Hz).
// BM_PreviewSource/<bytes>: a preview panel over a C++ file of that size until its code
//   shows, and until highlighted (the highlighter colours up to 200,000 characters; a
//   larger file shows plain, so for 2 MiB "highlighted" means shown in full); the counter
//   max_ui_stall_ms as above.
#include "bench_support.h"

#include "files/host_file_list_model.h"
#include "files/ui/host_file_browser.h"
#include "files/ui/host_file_preview.h"
#include "shared/markdown/line_numbered_code_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;

const QString& bigFolder() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString root = dir.path() + QStringLiteral("/big");
    QDir().mkpath(root);
    for (int i = 0; i < kEntries; ++i) {
      const QString name = QStringLiteral("%1/entry-%2").arg(root).arg(i, 5, 10, QLatin1Char('0'));
      if (i % 10 == 0) {
        QDir().mkdir(name);
      } else {
        QFile file(name + (i % 3 ? QStringLiteral(".cpp") : QStringLiteral(".md")));
        file.open(QIODevice::WriteOnly);
      }
    }
    return root;
  }();
  return path;
}

void BM_ListFolder(benchmark::State& state) {
  const QString path = bigFolder();
  for (auto _ : state) {
    const auto listing = hv::listFolder(path);
    benchmark::DoNotOptimize(listing.entries.size());
  }
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_ListAndShow(benchmark::State& state) {
  const QString path = bigFolder();
  qint64 maxStall = 0;
  for (auto _ : state) {
    hv::bench::StallProbe probe;
    QEventLoop loop;
    probe.start();
    hv::HostFileBrowser browser({.rootPath = path});
    browser.resize(280, 800);
    QObject::connect(&browser, &hv::HostFileBrowser::listed, &loop, &QEventLoop::quit);
    probe.mark();  // building the browser itself
    loop.exec();
    hv::bench::paintFrame(browser.listView()->viewport());
    probe.stop();
    maxStall = std::max(maxStall, probe.longestMs());
    if (browser.model()->rowCount() != kEntries) state.SkipWithError("not all entries shown");
  }
  state.counters["max_ui_stall_ms"] = static_cast<double>(maxStall);
}
BENCHMARK(BM_ListAndShow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollFrame(benchmark::State& state) {
  hv::HostFileBrowser browser({.rootPath = bigFolder()});
  browser.resize(280, 800);
  browser.show();
  QEventLoop loop;
  QObject::connect(&browser, &hv::HostFileBrowser::listed, &loop, &QEventLoop::quit);
  loop.exec();
  QListView* list = browser.listView();
  QScrollBar* bar = list->verticalScrollBar();
  QCoreApplication::processEvents();  // lays the list out
  hv::bench::paintFrame(list->viewport());
  if (bar->maximum() <= 0) {
    state.SkipWithError("the list does not scroll");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    bar->setValue((++step * 120) % bar->maximum());
    hv::bench::paintFrame(list->viewport());
  }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

/// A C++ file of about `bytes`.
QString sourceFile(qint64 bytes) {
  static QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/source-%1.cpp").arg(bytes);
  if (QFile::exists(path)) return path;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  const QByteArray chunk =
      "// Adds the numbers of a list, skipping the negative ones.\n"
      "int sumPositive(const std::vector<int>& values) {\n"
      "  int total = 0;\n"
      "  for (int v : values) if (v > 0) total += v;  // \"plain\" loop\n"
      "  return total;\n"
      "}\n\n";
  for (qint64 written = 0; written + chunk.size() <= bytes; written += chunk.size()) file.write(chunk);
  return path;
}

void BM_PreviewSource(benchmark::State& state) {
  const QString path = sourceFile(state.range(0));
  qint64 maxStall = 0;
  double shownMs = 0;
  for (auto _ : state) {
    hv::bench::StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    hv::HostFilePreviewPanel panel({.path = path});
    panel.resize(900, 800);
    panel.show();
    QEventLoop loop;
    QObject::connect(&panel, &hv::HostFilePreviewPanel::loaded, &loop, &QEventLoop::quit);
    loop.exec();
    auto* code = panel.preview() ? qobject_cast<hv::LineNumberedCodeView*>(panel.preview()->bodyWidget()) : nullptr;
    if (!code) {
      state.SkipWithError("no code view");
      return;
    }
    hv::bench::paintFrame(code->viewport());
    shownMs += double(clock.nsecsElapsed()) / 1e6;
    if (state.range(0) <= 200000 && !code->isHighlighted()) {
      QObject::connect(code, &hv::LineNumberedCodeView::highlightedChanged, &loop, &QEventLoop::quit);
      QTimer::singleShot(20000, &loop, &QEventLoop::quit);
      loop.exec();
      if (!code->isHighlighted()) state.SkipWithError("not highlighted in 20 s");
      hv::bench::paintFrame(code->viewport());
    }
    probe.stop();
    maxStall = std::max(maxStall, probe.longestMs());
  }
  state.counters["shown_ms"] = shownMs / double(state.iterations());
  state.counters["max_ui_stall_ms"] = static_cast<double>(maxStall);
}
BENCHMARK(BM_PreviewSource)
    ->Arg(100000)
    ->Arg(2 * 1024 * 1024 - 4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
