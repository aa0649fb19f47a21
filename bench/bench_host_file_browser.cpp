// The host file browser over a folder of 10,000 entries (1,000 folders, 9,000 files).
//
// BM_ListFolder: reading, stat'ing and sorting the folder, as the worker does it.
// BM_ListAndShow: a fresh browser until its list is shown and the first frame painted;
//   the counter max_ui_stall_ms is the longest the UI thread went without turning its
//   event loop meanwhile (a 1 ms timer's longest gap), i.e. what the user would feel.
// BM_ScrollFrame: one scroll step of the list and the frame it paints (16.7 ms at 60 Hz).
#include "bench_support.h"

#include "files/host_file_list_model.h"
#include "files/ui/host_file_browser.h"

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

const QString& bigFolder() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString root = dir.path() + QStringLiteral("/big");
    QDir().mkpath(root);
    for (int i = 0; i < 10000; ++i) {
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
    if (browser.model()->rowCount() != 10000) state.SkipWithError("not all entries shown");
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

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
