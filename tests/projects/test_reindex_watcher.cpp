// The re-index watcher in a real temporary tree: what counts as a change (the ignored
// names, below the watched folder only), new directories, the 6 s debounce on a manual
// clock, stop and project switches, and the scan that takes over past the watch limit.
// Waits on the watcher's signals; never sleeps.
#include "log_capture.h"
#include "platform/clock.h"
#include "projects/project_reindex_watcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

void reindexWatcherTouch(const QString& path, const QByteArray& content = "x") {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
  f.write(content);
}

}  // namespace

class ReindexWatcherTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<ProjectReindexWatcher> watcher_;
  QStringList reindexed_;
  QString root_;

  void makeWatcher(int watchLimit = -1) {
    watcher_ = std::make_unique<ProjectReindexWatcher>(ReindexWatcherOptions{
        .clock = clock_.get(),
        .reindex = [this](const QString& id) { reindexed_ << id; },
        .watchLimit = watchLimit,
        .scanIntervalMs = 10000,
    });
  }

  /// Makes a change and reports whether the watcher counted it. A change that does not
  /// count is followed by one that does (a sentinel), so the answer never rests on a
  /// time-out: the watcher reads events in order.
  bool counts(const std::function<void()>& change) {
    QSignalSpy spy(watcher_.get(), &ProjectReindexWatcher::changeNoticed);
    change();
    reindexWatcherTouch(root_ + "/sentinel.txt");
    while (spy.isEmpty() || spy.last().at(0).toString() != "sentinel.txt") {
      if (!spy.wait(5000)) return false;
    }
    for (const auto& args : spy)
      if (args.at(0).toString() != "sentinel.txt") return true;
    return false;
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    clock_ = std::make_unique<ManualClock>();
    reindexed_.clear();
    root_ = tmp_->filePath("proj");
    QDir().mkpath(root_ + "/src/deep");
    QDir().mkpath(root_ + "/node_modules/pkg");
    QDir().mkpath(root_ + "/builds");
    makeWatcher();
  }
  void cleanup() { watcher_.reset(); }

  void ignoredPaths_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("ignored");
    QTest::newRow("inside node_modules") << "node_modules/pkg/index.js" << true;
    QTest::newRow("top-level file named build") << "build" << true;
    QTest::newRow("git internals") << ".git/index" << true;
    QTest::newRow("windows separators") << "src\\bin\\a.exe" << true;
    QTest::newRow("folder named builds") << "builds/a.txt" << false;
    QTest::newRow("name only as a prefix") << "outline.md" << false;
    QTest::newRow("source file") << "src/main.cpp" << false;
  }
  void ignoredPaths() {
    QFETCH(QString, relativePath);
    QFETCH(bool, ignored);
    QCOMPARE(ProjectReindexWatcher::isIgnored(relativePath), ignored);
  }

  void ignoredChangesInTheTree() {
    watcher_->watch("p1", root_);
    QVERIFY(!counts([&] { reindexWatcherTouch(root_ + "/node_modules/pkg/index.js"); }));
    QVERIFY(!counts([&] { reindexWatcherTouch(root_ + "/build"); }));
    QVERIFY(counts([&] { reindexWatcherTouch(root_ + "/builds/a.txt"); }));
    QVERIFY(counts([&] { reindexWatcherTouch(root_ + "/src/deep/a.cpp"); }));
  }

  void projectUnderAFolderNamedBuild() {
    const QString nested = tmp_->filePath("build/tool");
    QDir().mkpath(nested + "/src");
    root_ = nested;
    watcher_->watch("p1", nested);
    QVERIFY(counts([&] { reindexWatcherTouch(nested + "/src/a.cpp"); }));
  }

  void ignoredFoldersCostNoWatch() {
    watcher_->watch("p1", root_);
    // proj, src, src/deep and builds; node_modules and its package are pruned.
    QCOMPARE(watcher_->watchCount(), 4);
  }

  void newDirectoryIsWatched() {
    watcher_->watch("p1", root_);
    QVERIFY(counts([&] { QDir().mkpath(root_ + "/fresh"); }));
    QVERIFY(counts([&] { reindexWatcherTouch(root_ + "/fresh/a.txt"); }));
    QVERIFY(counts([&] { QDir(root_ + "/fresh").removeRecursively(); }));
  }

  void burstGivesOneReindexAfterTheLast() {
    watcher_->watch("p1", root_);
    for (int i = 0; i < 3; ++i) {
      QVERIFY(counts([&] { reindexWatcherTouch(root_ + "/src/a.cpp"); }));
      if (i < 2) clock_->advance(2000);
    }
    clock_->advance(5999);
    QVERIFY(reindexed_.isEmpty());
    clock_->advance(1);
    QCOMPARE(reindexed_, QStringList{"p1"});
    clock_->advance(60000);
    QCOMPARE(reindexed_.size(), 1);
  }

  void stopAndSwitchCancelThePendingReindex_data() {
    QTest::addColumn<bool>("switchProject");
    QTest::newRow("stop") << false;
    QTest::newRow("switch") << true;
  }
  void stopAndSwitchCancelThePendingReindex() {
    QFETCH(bool, switchProject);
    watcher_->watch("p1", root_);
    QVERIFY(counts([&] { reindexWatcherTouch(root_ + "/src/a.cpp"); }));
    QVERIFY(watcher_->hasPendingReindex());
    if (switchProject)
      watcher_->watch("p2", tmp_->filePath("elsewhere"));
    else
      watcher_->stop();
    QVERIFY(!watcher_->hasPendingReindex());
    clock_->advance(10000);
    QVERIFY(reindexed_.isEmpty());
  }

  void sameProjectKeepsItsWatch() {
    watcher_->watch("p1", root_);
    QVERIFY(counts([&] { reindexWatcherTouch(root_ + "/src/a.cpp"); }));
    watcher_->watch("p1", root_);
    QVERIFY(watcher_->hasPendingReindex());
  }

  void pastTheWatchLimitChangesAreScanned() {
    LogCapture logs;
    makeWatcher(2);
    watcher_->watch("p1", root_);
    QCOMPARE(watcher_->watchCount(), 2);
    QVERIFY(!watcher_->scannedRoots().isEmpty());
    QCOMPARE(logs.count("watch limit reached after 2 watches"), 1);
    // src/deep is beyond the limit: no event reaches the watcher, the scan sees it.
    QSignalSpy spy(watcher_.get(), &ProjectReindexWatcher::changeNoticed);
    reindexWatcherTouch(root_ + "/src/deep/new.cpp");
    clock_->advance(10000);
    QCOMPARE(spy.size(), 1);
    QVERIFY(spy.first().at(0).toString().startsWith("src/deep"));
    clock_->advance(6000);
    QCOMPARE(reindexed_, QStringList{"p1"});
  }

  void missingFolderWatchesNothing() {
    watcher_->watch("p1", tmp_->filePath("missing"));
    QCOMPARE(watcher_->watchCount(), 0);
    watcher_->watch("p2", QString());
    QCOMPARE(watcher_->watchCount(), 0);
  }
};

HV_TEST_MAIN(ReindexWatcherTest)
#include "test_reindex_watcher.moc"
