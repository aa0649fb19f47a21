#include "shared/ui/zoom_view.h"

#include <QSignalSpy>
#include <QtTest>

#include "test_main.h"

using namespace hv;

class TestZoomView : public QObject {
  Q_OBJECT
 private slots:
  void staysWithinItsLimits_data();
  void staysWithinItsLimits();
  void keepsThePointUnderTheAnchor();
  void swipesOnlyWhenNotZoomed();
};

void TestZoomView::staysWithinItsLimits_data() {
  QTest::addColumn<double>("factor");
  QTest::addColumn<int>("times");
  QTest::addColumn<double>("expected");
  QTest::newRow("in to the top") << 2.0 << 5 << 5.0;
  QTest::newRow("out to the bottom") << 0.5 << 3 << 0.8;
  QTest::newRow("in between") << 1.5 << 1 << 1.5;
}

void TestZoomView::staysWithinItsLimits() {
  QFETCH(double, factor);
  QFETCH(int, times);
  QFETCH(double, expected);
  ZoomView view;
  view.resize(400, 300);
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::red);
  view.setImage(image);
  view.setScaleLimits(0.8, 5.0);
  for (int i = 0; i < times; ++i) view.zoomAbout(factor, QPointF(200, 150));
  QCOMPARE(view.scale(), expected);
  view.resetZoom();
  QCOMPARE(view.scale(), 1.0);
  QCOMPARE(view.offset(), QPointF());
}

void TestZoomView::keepsThePointUnderTheAnchor() {
  ZoomView view;
  view.resize(400, 300);
  QImage image(400, 300, QImage::Format_RGB32);
  view.setImage(image);
  // The image fills the view at scale 1, so view point (300, 200) shows image point (300, 200).
  view.zoomAbout(2.0, QPointF(300, 200));
  // After zooming, that image point is drawn at centre + offset + (point - centre) * 2.
  const QPointF centre(200, 150);
  const QPointF drawn = centre + view.offset() + (QPointF(300, 200) - centre) * 2.0;
  QCOMPARE(drawn, QPointF(300, 200));
}

void TestZoomView::swipesOnlyWhenNotZoomed() {
  ZoomView view;
  view.resize(400, 300);
  QImage image(400, 300, QImage::Format_RGB32);
  view.setImage(image);
  QSignalSpy swiped(&view, &ZoomView::swiped);
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 150));
  QTest::mouseMove(&view, QPoint(100, 150));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 150));
  QCOMPARE(swiped.count(), 1);
  QCOMPARE(swiped.first().at(0).toInt(), 1);
  view.zoomAbout(2.0, QPointF(200, 150));
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 150));
  QTest::mouseMove(&view, QPoint(100, 150));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 150));
  QCOMPARE(swiped.count(), 1);  // a zoomed image pans instead
  QVERIFY(view.offset().x() < 0);
}

HV_TEST_MAIN(TestZoomView)
#include "test_zoom_view.moc"
