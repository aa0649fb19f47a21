#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace hv {

/// An image fitted inside the view ("contain", centred) that the user can zoom and pan:
/// the wheel zooms about the pointer within the scale limits, a drag pans a zoomed image,
/// a double-click goes back to the fitted view. + and - zoom from the keyboard, 0 resets.
class ZoomView : public QWidget {
  Q_OBJECT
 public:
  explicit ZoomView(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  [[nodiscard]] const QImage& image() const { return image_; }
  void setScaleLimits(double minScale, double maxScale);
  [[nodiscard]] double scale() const { return scale_; }
  [[nodiscard]] QPointF offset() const { return offset_; }

  /// Zooms by `factor` keeping the image point under `anchor` (view coordinates) in place.
  void zoomAbout(double factor, const QPointF& anchor);
  void resetZoom();

 signals:
  void scaleChanged(double scale);
  /// A horizontal drag across an unzoomed image: +1 asks for the next page, -1 for the previous.
  void swiped(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  [[nodiscard]] QRectF fittedRect() const;
  void clampOffset();

  QImage image_;
  double minScale_ = 0.8;
  double maxScale_ = 5.0;
  double scale_ = 1.0;
  QPointF offset_;  ///< pan of the scaled image's centre from the view's centre
  QPointF dragFrom_;
  bool dragging_ = false;
  bool swiping_ = false;
  QPointF swipeFrom_;
};

}  // namespace hv
