// Carets blink while the user works and hold still once the app is inactive or no input
// came for the time-out: the style hint goes to 0 and a real text box stops its blink
// timer (so an idle window is not woken twice a second), and input brings it back.
#include "platform/caret_blink.h"
#include "platform/clock.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>

#include "test_main.h"

using namespace hv;

namespace {

constexpr int kFlashMs = 1000;

/// The object that owns a text box's blink timer.
QObject* textControlOf(QTextEdit& edit) {
  for (QObject* child : edit.findChildren<QObject*>())
    if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0) return child;
  return nullptr;
}

bool hasTimer(QObject* object) {
  return object && !QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty();
}

}  // namespace

class CaretBlinkTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs); }

  // Each step: "+N" lets N ms pass, "key"/"click" is input, "inactive"/"active" the
  // app's state, "on"/"off" what the caret must then do.
  void followsInputAndActivation_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("holds still after the time-out") << QStringList{"on", "+9999", "on", "+1", "off"};
    QTest::newRow("typing pushes the time-out back")
        << QStringList{"+6000", "key", "+6000", "on", "key", "+9999", "on", "+1", "off"};
    QTest::newRow("input wakes it") << QStringList{"+10000", "off", "key", "on", "+10000", "off", "click", "on"};
    QTest::newRow("an inactive app holds still at once")
        << QStringList{"inactive", "off", "key", "off", "active", "on", "+10000", "off"};
  }
  void followsInputAndActivation() {
    QFETCH(QStringList, steps);
    ManualClock clock;
    QTextEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    QObject* control = textControlOf(edit);
    QVERIFY(control);
    CaretBlink blink(qApp, clock);

    for (const QString& step : steps) {
      if (step.startsWith('+')) {
        clock.advance(step.mid(1).toLongLong());
      } else if (step == "key") {
        QTest::keyClick(&edit, Qt::Key_A);
      } else if (step == "click") {
        QTest::mouseClick(edit.viewport(), Qt::LeftButton);
      } else if (step == "inactive" || step == "active") {
        QApplicationStateChangeEvent change(step == "active" ? Qt::ApplicationActive : Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &change);
      } else {
        const bool on = step == "on";
        QVERIFY2(blink.blinking() == on, qPrintable(step));
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), on ? kFlashMs : 0);
        // The text box itself follows: its blink timer runs only while blinking.
        QCOMPARE(hasTimer(control), on);
      }
    }
  }

  void givesTheFlashTimeBackWhenGone() {
    ManualClock clock;
    {
      CaretBlink blink(qApp, clock);
      clock.advance(CaretBlink::kIdleMs);
      QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    }
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), kFlashMs);
  }
};

HV_TEST_MAIN(CaretBlinkTest)
#include "test_caret_blink.moc"
