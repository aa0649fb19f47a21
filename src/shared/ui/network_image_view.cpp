#include "shared/ui/network_image_view.h"

#include "shared/ui/glyph_icons.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/progress_ring.h"

#include <QPainter>
#include <QPainterPath>

namespace hv {

NetworkImageView::NetworkImageView(QWidget* parent, NetworkImageLoader* loader)
    : QWidget(parent), loader_(loader ? loader : &NetworkImageLoader::instance()), ring_(new ProgressRing(this, 20)) {
  ring_->setStrokeWidth(2);
  ring_->hide();
}

void NetworkImageView::setUrl(const QUrl& url) {
  if (url == url_ && status_ != Status::Empty) return;
  url_ = url;
  image_ = {};
  shown_ = {};
  const int generation = ++generation_;
  if (const auto cached = loader_->cached(url)) {
    image_ = *cached;
    shown_ = {};
    setStatus(Status::Loaded);
    return;
  }
  setStatus(Status::Loading);
  NetworkImageReply* reply = loader_->load(url);
  connect(reply, &NetworkImageReply::progress, this, [this, generation](qint64 received, qint64 total) {
    if (generation != generation_) return;
    ring_->setValue(total > 0 ? std::optional<double>(double(received) / double(total)) : std::nullopt);
    emit progress(received, total);
  });
  connect(reply, &NetworkImageReply::finished, this, [this, generation](const QImage& image) {
    if (generation != generation_) return;
    image_ = image;
    shown_ = {};
    setStatus(Status::Loaded);
  });
  connect(reply, &NetworkImageReply::failed, this, [this, generation](const QString&) {
    if (generation != generation_) return;
    setStatus(Status::Failed);
  });
}

void NetworkImageView::setFit(ImageFit fit) {
  fit_ = fit;
  update();
}
void NetworkImageView::setCornerRadius(double radius) {
  radius_ = radius;
  update();
}
void NetworkImageView::setPlaceholderColor(const QColor& color) {
  placeholder_ = color;
  update();
}
void NetworkImageView::setBrokenIconColor(const QColor& color) {
  brokenColor_ = color;
  update();
}
void NetworkImageView::setBrokenIconSize(int size) {
  brokenSize_ = size;
  update();
}
void NetworkImageView::setRingDiameter(int diameter) {
  delete ring_;
  ring_ = new ProgressRing(this, diameter);
  ring_->setStrokeWidth(2);
  if (ringColor_) ring_->setColor(*ringColor_);
  ring_->setVisible(status_ == Status::Loading);
  resizeEvent(nullptr);
}

void NetworkImageView::setRingColor(const QColor& color) {
  ringColor_ = color;
  ring_->setColor(color);
}

void NetworkImageView::setStatus(Status status) {
  status_ = status;
  ring_->setVisible(status == Status::Loading);
  if (status == Status::Loading) ring_->setValue(std::nullopt);
  update();
  emit statusChanged(status);
}

void NetworkImageView::resizeEvent(QResizeEvent*) {
  const QSize hint = ring_->sizeHint();
  ring_->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void NetworkImageView::fitRects(ImageFit fit, const QSize& imageSize, const QRectF& box, QRectF* target,
                                QRectF* source) {
  *source = QRectF(QPointF(0, 0), QSizeF(imageSize));
  *target = box;
  if (imageSize.isEmpty() || box.isEmpty() || fit == ImageFit::Fill) return;
  const QSizeF scaled = QSizeF(imageSize).scaled(
      box.size(), fit == ImageFit::Contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
  if (fit == ImageFit::Contain) {
    *target = QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    return;
  }
  // Cover: the box shows the middle of the image.
  const double factor = scaled.width() / imageSize.width();
  const QSizeF shown(box.width() / factor, box.height() / factor);
  *source = QRectF(QPointF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2), shown);
}

void NetworkImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  painter.setClipPath(clip);
  if (status_ == Status::Loaded && !image_.isNull()) {
    QRectF target, source;
    fitRects(fit_, image_.size(), box, &target, &source);
    const qreal ratio = devicePixelRatioF();
    const QSize size = (target.size() * ratio).toSize();
    const QRect part = source.toAlignedRect() & image_.rect();
    if (shown_.isNull() || size != shownSize_ || part != shownSource_) {
      shown_ = QPixmap::fromImage(image_.copy(part).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      shown_.setDevicePixelRatio(ratio);
      shownSize_ = size;
      shownSource_ = part;
    }
    painter.drawPixmap(target.topLeft(), shown_);
    return;
  }
  painter.fillRect(box, placeholder_);
  if (status_ == Status::Failed) {
    const QPixmap icon = glyphPixmap(GlyphIcon::BrokenImage, brokenSize_, brokenColor_, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - brokenSize_) / 2.0, (height() - brokenSize_) / 2.0), icon);
  }
}

}  // namespace hv
