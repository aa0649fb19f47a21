#include "shared/ui/zoom_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace hv {

ZoomView::ZoomView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ZoomView::setImage(const QImage& image) {
  image_ = image;
  resetZoom();
}

void ZoomView::setScaleLimits(double minScale, double maxScale) {
  minScale_ = minScale;
  maxScale_ = std::max(minScale, maxScale);
  zoomAbout(1.0, rect().center());
}

QRectF ZoomView::fittedRect() const {
  if (image_.isNull() || width() <= 0 || height() <= 0) return {};
  const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
  return {QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

void ZoomView::zoomAbout(double factor, const QPointF& anchor) {
  const double next = std::clamp(scale_ * factor, minScale_, maxScale_);
  if (next == scale_) return;
  // The image point under the anchor stays under it: offsets scale with the zoom about it.
  const QPointF centre = QRectF(rect()).center();
  const QPointF fromAnchor = centre + offset_ - anchor;
  offset_ = anchor + fromAnchor * (next / scale_) - centre;
  scale_ = next;
  clampOffset();
  update();
  emit scaleChanged(scale_);
}

void ZoomView::resetZoom() {
  const bool changed = scale_ != 1.0;
  scale_ = 1.0;
  offset_ = {};
  update();
  if (changed) emit scaleChanged(scale_);
}

void ZoomView::clampOffset() {
  // A zoomed image can be panned until its edge reaches the view's edge, no further.
  const QSizeF shown = fittedRect().size() * scale_;
  const double maxX = std::max(0.0, (shown.width() - width()) / 2);
  const double maxY = std::max(0.0, (shown.height() - height()) / 2);
  offset_.setX(std::clamp(offset_.x(), -maxX, maxX));
  offset_.setY(std::clamp(offset_.y(), -maxY, maxY));
}

void ZoomView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF fitted = fittedRect();
  const QSizeF shown = fitted.size() * scale_;
  const QPointF centre = QRectF(rect()).center() + offset_;
  painter.drawImage(QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown), image_);
}

void ZoomView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  zoomAbout(std::pow(1.15, steps), event->position());
  event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && scale_ > 1.0) {
    dragging_ = true;
    dragFrom_ = event->position();
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    swiping_ = true;
    swipeFrom_ = event->position();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void ZoomView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  offset_ += event->position() - dragFrom_;
  dragFrom_ = event->position();
  clampOffset();
  update();
}

void ZoomView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    dragging_ = false;
    event->accept();
    return;
  }
  if (swiping_) {
    swiping_ = false;
    const QPointF moved = event->position() - swipeFrom_;
    if (std::abs(moved.x()) > 48 && std::abs(moved.x()) > std::abs(moved.y())) emit swiped(moved.x() < 0 ? 1 : -1);
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent* event) {
  resetZoom();
  event->accept();
}

void ZoomView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoomAbout(1.25, QRectF(rect()).center());
      return;
    case Qt::Key_Minus:
      zoomAbout(0.8, QRectF(rect()).center());
      return;
    case Qt::Key_0:
      resetZoom();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace hv
