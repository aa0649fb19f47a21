// Work held for the first frame runs once it is released, in the order it was asked
// for and each on a later turn of the event loop; nothing is held without start-up, and
// work whose owner is gone is dropped.
#include "core/first_frame.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;

class FirstFrameTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { FirstFrame::release(); }

  void heldWorkWaitsForTheRelease_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("held by start-up") << true;
    QTest::newRow("nothing held") << false;
  }
  void heldWorkWaitsForTheRelease() {
    QFETCH(bool, held);
    if (held) FirstFrame::hold();
    QStringList ran;
    QObject owner;
    auto gone = std::make_unique<QObject>();
    FirstFrame::after(&owner, [&] { ran << "tray"; });
    FirstFrame::after(gone.get(), [&] { ran << "gone"; });
    FirstFrame::after(&owner, [&] { ran << "sandbox"; });
    QVERIFY(ran.isEmpty());  // never inside the caller's turn
    gone.reset();
    QCoreApplication::processEvents();
    if (held) {
      QVERIFY(ran.isEmpty());
      FirstFrame::release();
      QVERIFY(ran.isEmpty());
      QCoreApplication::processEvents();
    }
    QCOMPARE(ran, (QStringList{"tray", "sandbox"}));
    QVERIFY(!FirstFrame::isHeld());
  }
};

HV_TEST_GUILESS_MAIN(FirstFrameTest)
#include "test_first_frame.moc"
