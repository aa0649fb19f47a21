#include "platform/clock.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "test_main.h"

using namespace hv;

class ClockTest : public QObject {
  Q_OBJECT
 private slots:
  void manualClockFiresInTimeOrder() {
    ManualClock clock(1000);
    QStringList fired;
    auto a = clock.singleShot(300, nullptr, [&] { fired << QStringLiteral("a@%1").arg(clock.nowMs()); });
    auto b = clock.singleShot(100, nullptr, [&] { fired << QStringLiteral("b@%1").arg(clock.nowMs()); });
    clock.advance(99);
    QVERIFY(fired.isEmpty());
    clock.advance(250);
    QCOMPARE(fired, QStringList({"b@1100", "a@1300"}));
    QCOMPARE(clock.nowMs(), 1349);
  }

  void repeatingTimerAndCancel() {
    ManualClock clock;
    int ticks = 0;
    auto t = clock.every(1000, nullptr, [&] { ++ticks; });
    clock.advance(3500);
    QCOMPARE(ticks, 3);
    t.cancel();
    clock.advance(5000);
    QCOMPARE(ticks, 3);
  }

  void droppedHandleCancels() {
    ManualClock clock;
    bool fired = false;
    {
      auto t = clock.singleShot(10, nullptr, [&] { fired = true; });
    }
    clock.advance(100);
    QVERIFY(!fired);
  }

  void destroyedContextCancels() {
    ManualClock clock;
    bool fired = false;
    auto ctx = std::make_unique<QObject>();
    auto t = clock.singleShot(10, ctx.get(), [&] { fired = true; });
    ctx.reset();
    clock.advance(100);
    QVERIFY(!fired);
    QCOMPARE(clock.pendingTimers(), 0);
  }

  void sleepResumesWhenTimeIsAdvanced() {
    ManualClock clock;
    bool done = false;
    // Parameters, not captures: the closure of an immediately called lambda is gone
    // once the coroutine first suspends; its parameters live in the coroutine frame.
    auto task = [](ManualClock* c, bool* d) -> QCoro::Task<void> {
      co_await c->sleep(5000);
      *d = true;
    }(&clock, &done);
    clock.advance(4999);
    QVERIFY(!done);
    clock.advance(1);
    QVERIFY(done);
  }

  void systemClockSingleShot() {
    QObject ctx;
    bool fired = false;
    auto t = Clock::system().singleShot(0, &ctx, [&] { fired = true; });
    QTRY_VERIFY(fired);
  }
};

HV_TEST_GUILESS_MAIN(ClockTest)
#include "test_clock.moc"
