// Freed memory goes back to the system once the app has been quiet for the quiet time
// after the last poke: once per quiet spell however many pokes came, never while pokes keep
// coming, and off the UI thread.
#include "platform/clock.h"
#include "platform/memory_trim.h"

#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include "test_main.h"

using namespace hv;

class MemoryTrimTest : public QObject {
  Q_OBJECT
 private slots:
  // Each step: "poke", or "+N" letting N ms pass; then the trims done so far.
  void trimsOnceAfterTheQuietTime_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("trims");
    QTest::newRow("no poke, no trim") << QStringList{"+5000"} << 0;
    QTest::newRow("a poke, not yet quiet") << QStringList{"poke", "+1999"} << 0;
    QTest::newRow("a poke, then quiet") << QStringList{"poke", "+2000"} << 1;
    QTest::newRow("pokes keep it waiting") << QStringList{"poke", "+1500", "poke", "+1500", "poke", "+1500"} << 0;
    QTest::newRow("a burst of pokes, one trim") << QStringList{"poke", "poke", "poke", "+2000", "+5000"} << 1;
    QTest::newRow("two quiet spells, two trims") << QStringList{"poke", "+2000", "poke", "+2000"} << 2;
  }
  void trimsOnceAfterTheQuietTime() {
    QFETCH(QStringList, steps);
    QFETCH(int, trims);
    ManualClock clock;
    std::atomic<int> done{0};
    std::atomic<bool> offTheUiThread{true};
    QThread* ui = QThread::currentThread();
    MemoryTrimmer trimmer(clock, [&] {
      if (QThread::currentThread() == ui) offTheUiThread = false;
      ++done;
    });
    for (const QString& step : steps) {
      if (step == u"poke") {
        trimmer.poke();
      } else {
        clock.advance(step.mid(1).toLongLong());
        // A trim runs on a pool thread: let it end before the next step.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
      }
    }
    QCOMPARE(done.load(), trims);
    QVERIFY(offTheUiThread);
  }
};

HV_TEST_MAIN(MemoryTrimTest)
#include "test_memory_trim.moc"
