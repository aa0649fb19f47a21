// The resizable split and its divider: the initial ratio limited at layout, the
// 1000 px / 0.45 layout, drags past a limit and back, a split without width, shares kept
// on resize, and the divider reporting each drag step.
#include "gallery.h"
#include "shared/ui/resize_divider.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {
ResizableSplitConfig answerSplit(double initial = 0.45) {
  return {.left = new QLabel(QStringLiteral("text")),
          .right = new QLabel(QStringLiteral("diagram")),
          .initialRatio = initial,
          .minRatio = 0.25,
          .maxRatio = 0.75};
}
}  // namespace

class ResizableSplitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }

  void laysOutTheLimitedRatio_data() {
    QTest::addColumn<double>("initial");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("0.45") << 0.45 << 450 << 545;
    QTest::newRow("below the limit") << 0.1 << 250 << 745;
    QTest::newRow("above the limit") << 0.9 << 750 << 245;
  }
  void laysOutTheLimitedRatio() {
    QFETCH(double, initial);
    QFETCH(int, left);
    QFETCH(int, right);
    ResizableSplitConfig c = answerSplit(initial);
    ResizableSplit split(c);
    split.resize(1000, 300);
    split.show();
    QCOMPARE(split.leftWidth(), left);
    QCOMPARE(split.rightWidth(), right);
    QCOMPARE(c.left->width(), left);
    QCOMPARE(c.right->geometry(), QRect(left + ResizeDivider::kWidth, 0, right, 300));
    // The first drag starts from the limited width.
    split.dragBy(10);
    QCOMPARE(split.leftWidth(), std::min(left + 10, 750));
  }

  void dragsStopAtTheLimitsAndComeBackAtOnce() {
    ResizableSplit split(answerSplit());
    split.resize(1000, 300);
    split.dragBy(400);
    QCOMPARE(split.leftWidth(), 750);
    QCOMPARE(split.ratio(), 0.75);
    split.dragBy(-20);
    QCOMPARE(split.leftWidth(), 730);
    split.dragBy(-2000);
    QCOMPARE(split.leftWidth(), 250);
    split.dragBy(5);
    QCOMPARE(split.leftWidth(), 255);
  }

  void aSplitWithoutWidthIgnoresDrags() {
    ResizableSplit split(answerSplit(0.5));
    split.resize(0, 300);
    split.dragBy(100);
    QCOMPARE(split.ratio(), 0.5);
  }

  void panesKeepTheirSharesOnResize() {
    ResizableSplit split(answerSplit());
    split.resize(1000, 300);
    split.dragBy(100);  // 0.55
    split.resize(2000, 300);
    QCOMPARE(split.leftWidth(), 1100);
    QCOMPARE(split.rightWidth(), 2000 - 1100 - ResizeDivider::kWidth);
  }

  void theDividerReportsEachDragStep() {
    ResizableSplit split(answerSplit());
    split.resize(1000, 300);
    split.show();
    QVERIFY(QTest::qWaitForWindowExposed(&split));
    ResizeDivider* divider = split.divider();
    QCOMPARE(divider->cursor().shape(), Qt::SplitHCursor);
    QCOMPARE(divider->width(), 5);
    QSignalSpy steps(divider, &ResizeDivider::dragged);
    const QPoint start(2, 150);
    QTest::mousePress(divider, Qt::LeftButton, {}, start);
    QMouseEvent move1(QEvent::MouseMove, QPointF(start + QPoint(30, 0)),
                      divider->mapToGlobal(QPointF(start + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(divider, &move1);
    QCOMPARE(split.leftWidth(), 480);
    // The divider moved with the pane; the next step is measured from the last one.
    const QPoint at = divider->mapFromGlobal(move1.globalPosition().toPoint());
    QMouseEvent move2(QEvent::MouseMove, QPointF(at - QPoint(10, 0)), move1.globalPosition() - QPointF(10, 0),
                      Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(divider, &move2);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, at - QPoint(10, 0));
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps[0][0].toDouble(), 30.0);
    QCOMPARE(steps[1][0].toDouble(), -10.0);
    QCOMPARE(split.leftWidth(), 470);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ResizableSplit split(answerSplit());
    split.resize(600, 160);
    split.show();
    QVERIFY(QTest::qWaitForWindowExposed(&split));
    QVERIFY(saveRender(&split, QStringLiteral("shared-gallery"),
                       QStringLiteral("resizable-split-") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))));
  }
};

HV_TEST_MAIN(ResizableSplitTest)
#include "test_resizable_split.moc"
