// The frameless window's own frame: the resize band along its edges (which edges a point
// lies on, the pointer shape over them, the arrows shown while hovering and none on a
// maximised window) and a drag that moves the window only after the drag distance, so a
// press and a double click stay with the widget.
#include "shared/ui/window_frame.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "test_main.h"

using namespace hv;

namespace {

/// A top-level frameless widget that moves itself by WindowDragGesture, like the title bar.
class DragHost : public QWidget {
 public:
  DragHost() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
  WindowDragGesture gesture;
  int doubleClicks = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override { gesture.press(this, e->globalPosition()); }
  void mouseMoveEvent(QMouseEvent* e) override { gesture.move(e->globalPosition()); }
  void mouseReleaseEvent(QMouseEvent*) override { gesture.release(); }
  void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

Qt::CursorShape overrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::ArrowCursor;
}

}  // namespace

class WindowFrameTest : public QObject {
  Q_OBJECT
 private slots:
  void edgesAndCursors_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("cursor");
    // A 400 x 300 window with a 6 px band.
    QTest::newRow("inside") << QPoint(200, 150) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("just inside the band's end") << QPoint(6, 150) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("left") << QPoint(0, 150) << int(Qt::LeftEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("left, last pixel of the band") << QPoint(5, 150) << int(Qt::LeftEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(399, 150) << int(Qt::RightEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right, band starts") << QPoint(394, 150) << int(Qt::RightEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right, before the band") << QPoint(393, 150) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("top") << QPoint(200, 0) << int(Qt::TopEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(200, 299) << int(Qt::BottomEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("top left") << QPoint(2, 3) << int(Qt::TopEdge | Qt::LeftEdge) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom right") << QPoint(398, 297) << int(Qt::BottomEdge | Qt::RightEdge)
                                  << int(Qt::SizeFDiagCursor);
    QTest::newRow("top right") << QPoint(397, 1) << int(Qt::TopEdge | Qt::RightEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom left") << QPoint(0, 299) << int(Qt::BottomEdge | Qt::LeftEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("outside") << QPoint(-1, 150) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("outside, below") << QPoint(200, 300) << 0 << int(Qt::ArrowCursor);
  }
  void edgesAndCursors() {
    QFETCH(QPoint, point);
    QFETCH(int, edges);
    QFETCH(int, cursor);
    const Qt::Edges found = window_frame::edgesAt(QSize(400, 300), point, 6);
    QCOMPARE(int(found), edges);
    QCOMPARE(int(window_frame::cursorFor(found)), cursor);
  }

  void hoveringTheBandShowsTheResizeArrows_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("cursor");  // -1: no override
    QTest::newRow("right edge") << QPoint(398, 150) << false << int(Qt::SizeHorCursor);
    QTest::newRow("bottom right corner") << QPoint(398, 298) << false << int(Qt::SizeFDiagCursor);
    QTest::newRow("top edge over a child") << QPoint(100, 1) << false << int(Qt::SizeVerCursor);
    QTest::newRow("inside") << QPoint(200, 150) << false << -1;
    QTest::newRow("maximised: no band") << QPoint(1, 150) << true << -1;
  }
  void hoveringTheBandShowsTheResizeArrows() {
    QFETCH(QPoint, point);
    QFETCH(bool, maximized);
    QFETCH(int, cursor);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // A child covers the whole window, as the content does: the band still works over it.
    auto* child = new QWidget(&window);
    child->setCursor(Qt::IBeamCursor);
    window.resize(400, 300);
    child->setGeometry(window.rect());
    auto* resizer = new FramelessResizer(&window);
    if (maximized)
      window.showMaximized();
    else
      window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(window.windowHandle(), point);
    QTRY_COMPARE(QGuiApplication::overrideCursor() != nullptr, cursor >= 0);
    if (cursor >= 0) {
      QCOMPARE(int(overrideShape()), cursor);
      QVERIFY(resizer->hoveredEdges() != Qt::Edges());
      // Back inside, the widgets' own shapes come back.
      QTest::mouseMove(window.windowHandle(), QPoint(200, 150));
      QTRY_VERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
    QCOMPARE(resizer->hoveredEdges(), Qt::Edges());
  }

  void aDragMovesTheWindowAndAPressDoesNot() {
    DragHost host;
    host.setGeometry(100, 100, 300, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QPoint start = host.pos();
    QWindow* handle = host.windowHandle();
    // A press and a move shorter than the drag distance leave the window where it is.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseMove(handle, QPoint(51, 20));
    QCOMPARE(host.pos(), start);
    QVERIFY(!host.gesture.dragging());
    // Past it the window follows (this platform moves no window itself).
    const int far = QApplication::startDragDistance() + 20;
    QTest::mouseMove(handle, QPoint(50 + far, 20));
    QVERIFY(host.gesture.dragging());
    QTRY_COMPARE(host.pos(), start + QPoint(far, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(50, 20));
    QVERIFY(!host.gesture.dragging());
  }

  void aDoubleClickReachesTheWidget() {
    DragHost host;
    host.setGeometry(100, 100, 300, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(50, 20));
    QTRY_COMPARE(host.doubleClicks, 1);
    QVERIFY(!host.gesture.dragging());
  }
};

HV_TEST_MAIN(WindowFrameTest)
#include "test_window_frame.moc"
