#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>

class QMouseEvent;
class QWidget;
class QWindow;

namespace hv {

/// How a frameless window is resized and moved without the window manager's frame.
namespace window_frame {

/// The width of the band along each edge that resizes the window (corners take both).
inline constexpr int kResizeBorder = 6;

/// The edges a point `pos` of a window of `size` lies on: within `border` pixels of
/// the left, top, right or bottom edge; none inside the band or outside the window.
[[nodiscard]] Qt::Edges edgesAt(QSize size, QPoint pos, int border = kResizeBorder);
/// The pointer shape over `edges`: a double arrow along an edge, a diagonal one in a
/// corner, the normal arrow elsewhere.
[[nodiscard]] Qt::CursorShape cursorFor(Qt::Edges edges);

}  // namespace window_frame

/// Resize handles for a frameless top-level widget: over a band along its edges the
/// pointer shows the resize arrows, and a press there hands the resize to the window
/// manager (`QWindow::startSystemResize`). A maximised or full-screen window has none.
/// It watches the window's own QWindow, so the widgets under the edges need no part in it.
class FramelessResizer : public QObject {
  Q_OBJECT
 public:
  explicit FramelessResizer(QWidget* window);
  ~FramelessResizer() override;

  /// The edges the pointer is over now; none away from the band.
  [[nodiscard]] Qt::Edges hoveredEdges() const { return hovered_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchHandle();
  void hover(Qt::Edges edges);

  QPointer<QWidget> window_;
  QPointer<QWindow> handle_;
  Qt::Edges hovered_;
  bool cursorPushed_ = false;
};

/// A press-and-drag that moves a frameless window: the move starts only once the pointer
/// has travelled the platform's drag distance, so a double click (maximise) still reaches
/// the widget under window managers that grab the pointer for a move. Where the platform
/// cannot move the window itself, the window follows the pointer by hand.
class WindowDragGesture {
 public:
  /// A left press at global position `global`.
  void press(QWidget* window, QPointF global);
  /// The pointer moved to `global` with the left button held; true when this move
  /// started or continued a drag.
  bool move(QPointF global);
  void release();
  [[nodiscard]] bool dragging() const { return dragging_; }

 private:
  QPointer<QWidget> window_;
  QPointF pressedAt_;
  QPoint windowAt_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool byHand_ = false;
};

}  // namespace hv
