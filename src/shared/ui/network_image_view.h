#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace hv {

class NetworkImageLoader;
class ProgressRing;

/// How an image fills its box.
enum class ImageFit { Cover, Contain, Fill };

/// Draws an image named by URL into its box: a placeholder with a progress ring while it
/// loads, a broken-image icon if it fails, the image fitted and clipped to rounded corners
/// once it is there.
class NetworkImageView : public QWidget {
  Q_OBJECT
 public:
  enum class Status { Empty, Loading, Loaded, Failed };

  /// `loader` null: the process-wide loader.
  explicit NetworkImageView(QWidget* parent = nullptr, NetworkImageLoader* loader = nullptr);

  void setUrl(const QUrl& url);
  [[nodiscard]] QUrl url() const { return url_; }
  void setFit(ImageFit fit);
  void setCornerRadius(double radius);
  /// Fill behind a loading or broken image; transparent by default.
  void setPlaceholderColor(const QColor& color);
  void setBrokenIconColor(const QColor& color);
  void setBrokenIconSize(int size);
  void setRingDiameter(int diameter);
  void setRingColor(const QColor& color);

  [[nodiscard]] Status status() const { return status_; }
  [[nodiscard]] const QImage& image() const { return image_; }

  /// Where the fitted image lands in `box`, and which part of the image shows there.
  static void fitRects(ImageFit fit, const QSize& imageSize, const QRectF& box, QRectF* target, QRectF* source);

 signals:
  void statusChanged(hv::NetworkImageView::Status status);
  /// Bytes so far and the body length (-1 when the server does not say).
  void progress(qint64 received, qint64 total);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setStatus(Status status);

  QPointer<NetworkImageLoader> loader_;
  QUrl url_;
  QImage image_;
  /// The image scaled to where it is drawn, made again only when that changes: scaling a
  /// large picture on every paint kept the UI thread busy for as long as it was shown.
  QPixmap shown_;
  QRect shownSource_;
  QSize shownSize_;
  Status status_ = Status::Empty;
  ImageFit fit_ = ImageFit::Cover;
  double radius_ = 0;
  QColor placeholder_ = Qt::transparent;
  QColor brokenColor_ = Qt::gray;
  int brokenSize_ = 24;
  int generation_ = 0;
  std::optional<QColor> ringColor_;
  ProgressRing* ring_;
};

}  // namespace hv
