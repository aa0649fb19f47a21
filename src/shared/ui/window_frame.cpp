#include "shared/ui/window_frame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace hv {

namespace window_frame {

Qt::Edges edgesAt(QSize size, QPoint pos, int border) {
  Qt::Edges edges;
  if (pos.x() < 0 || pos.y() < 0 || pos.x() >= size.width() || pos.y() >= size.height()) return edges;
  if (pos.x() < border) edges |= Qt::LeftEdge;
  if (pos.x() >= size.width() - border) edges |= Qt::RightEdge;
  if (pos.y() < border) edges |= Qt::TopEdge;
  if (pos.y() >= size.height() - border) edges |= Qt::BottomEdge;
  return edges;
}

Qt::CursorShape cursorFor(Qt::Edges edges) {
  const bool left = edges & Qt::LeftEdge;
  const bool right = edges & Qt::RightEdge;
  const bool top = edges & Qt::TopEdge;
  const bool bottom = edges & Qt::BottomEdge;
  if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
  if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
  if (left || right) return Qt::SizeHorCursor;
  if (top || bottom) return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

}  // namespace window_frame

// --- Resize handles -----------------------------------------------------------------------

FramelessResizer::FramelessResizer(QWidget* window) : QObject(window), window_(window) {
  window->installEventFilter(this);
  watchHandle();
}

FramelessResizer::~FramelessResizer() { hover({}); }

void FramelessResizer::watchHandle() {
  QWindow* handle = window_ ? window_->windowHandle() : nullptr;
  if (handle == handle_) return;
  if (handle_) handle_->removeEventFilter(this);
  handle_ = handle;
  if (handle) handle->installEventFilter(this);
}

void FramelessResizer::hover(Qt::Edges edges) {
  if (edges == hovered_) return;
  hovered_ = edges;
  // An application-wide cursor: the widgets under the band set their own shapes, which
  // the resize arrows have to win over while the pointer is on the band.
  if (edges) {
    const QCursor cursor(window_frame::cursorFor(edges));
    if (cursorPushed_) {
      QGuiApplication::changeOverrideCursor(cursor);
    } else {
      QGuiApplication::setOverrideCursor(cursor);
      cursorPushed_ = true;
    }
  } else if (cursorPushed_) {
    QGuiApplication::restoreOverrideCursor();
    cursorPushed_ = false;
  }
}

bool FramelessResizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) watchHandle();
    return false;
  }
  if (watched != handle_ || !window_) return false;
  const bool resizable = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                         window_->minimumSize() != window_->maximumSize();
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->buttons() != Qt::NoButton) break;
      hover(resizable ? window_frame::edgesAt(handle_->size(), mouse->position().toPoint()) : Qt::Edges());
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !resizable) break;
      const Qt::Edges edges = window_frame::edgesAt(handle_->size(), mouse->position().toPoint());
      if (!edges) break;
      hover({});
      // Where the platform cannot resize (no window manager), the press goes on to the
      // widget underneath as usual.
      if (handle_->startSystemResize(edges)) return true;
      break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      hover({});
      break;
    default:
      break;
  }
  return false;
}

// --- Moving -------------------------------------------------------------------------------

void WindowDragGesture::press(QWidget* window, QPointF global) {
  window_ = window;
  pressedAt_ = global;
  windowAt_ = window ? window->pos() : QPoint();
  pressed_ = true;
  dragging_ = false;
  byHand_ = false;
}

bool WindowDragGesture::move(QPointF global) {
  if (!pressed_ || !window_) return false;
  if (byHand_) {
    window_->move(windowAt_ + (global - pressedAt_).toPoint());
    return true;
  }
  if (dragging_) return true;
  if ((global - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return false;
  dragging_ = true;
  // The window manager moves the window (and takes the pointer until the release); a
  // platform without that moves it here, as the pointer goes.
  QWindow* handle = window_->windowHandle();
  if (handle && handle->startSystemMove()) {
    pressed_ = false;
    return true;
  }
  if (window_->isMaximized() || window_->isFullScreen()) return true;
  byHand_ = true;
  window_->move(windowAt_ + (global - pressedAt_).toPoint());
  return true;
}

void WindowDragGesture::release() {
  pressed_ = false;
  dragging_ = false;
  byHand_ = false;
}

}  // namespace hv
