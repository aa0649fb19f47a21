#include "answer/image_gallery.h"

#include "answer/answer_icons.h"
#include "answer/image_slideshow_dialog.h"
#include "shared/ui/network_image_view.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace hv {

namespace {
constexpr int kGap = 6;
constexpr double kRadius = 8;
}  // namespace

namespace {

/// The border, hover veil and focus ring go over the image, so they are drawn by a
/// transparent layer above it.
class ThumbnailOverlay : public QWidget {
 public:
  ThumbnailOverlay(_GalleryThumbnail* tile, bool isDark) : QWidget(tile), tile_(tile), isDark_(isDark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double level = tile_->hoverLevel();
    const QRectF frame = QRectF(rect()).adjusted(2, 1, -2, -3);
    QPainterPath tile;
    tile.addRoundedRect(frame, kRadius, kRadius);
    if (level > 0) {
      painter.fillPath(tile, QColor(0, 0, 0, int(std::lround(0.25 * 255 * level))));
      painter.setOpacity(level);
      const QRectF icon(frame.center() - QPointF(14, 14), QSizeF(28, 28));
      painter.drawPixmap(icon, answerIconPixmap(AnswerIcon::ZoomIn, 28, Qt::white), QRectF());
      painter.setOpacity(1);
    }
    const QColor border = level > 0.5 ? AppTheme::primary(isDark_) : AppTheme::border(isDark_);
    painter.setPen(QPen(border, 0.5 + 1.0 * level));
    painter.drawPath(tile);
    if (showsFocusIndicator(tile_)) {
      painter.setPen(QPen(AppTheme::primary(isDark_), 2));
      painter.drawRoundedRect(frame.adjusted(-1, -1, 1, 1), kRadius + 1, kRadius + 1);
    }
  }

 private:
  _GalleryThumbnail* tile_;
  bool isDark_;
};

}  // namespace

_GalleryThumbnail::_GalleryThumbnail(_ImageRef image, int index, std::vector<_ImageRef> images, bool isDark,
                                     QWidget* parent, NetworkImageLoader* loader)
    : QWidget(parent), image_(std::move(image)), index_(index), images_(std::move(images)), isDark_(isDark) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(tr("Image %1 of %2").arg(index_ + 1).arg(images_.size()));
  view_ = new NetworkImageView(this, loader);
  view_->setAttribute(Qt::WA_TransparentForMouseEvents);
  view_->setFit(ImageFit::Cover);
  view_->setCornerRadius(kRadius);
  view_->setRingDiameter(18);
  view_->setRingColor(AppTheme::primary(isDark_));
  view_->setBrokenIconSize(28);
  view_->setBrokenIconColor(AppTheme::muted(isDark_));
  view_->setUrl(QUrl(image_.url));
  overlay_ = new ThumbnailOverlay(this, isDark_);
  hover_ = new QVariantAnimation(this);
  hover_->setDuration(150);
  connect(hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    level_ = v.toDouble();
    update();
  });
}

void _GalleryThumbnail::setHovered(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  hover_->stop();
  hover_->setStartValue(level_);
  hover_->setEndValue(on ? 1.0 : 0.0);
  hover_->start();
}

void _GalleryThumbnail::resizeEvent(QResizeEvent*) {
  view_->setGeometry(rect().adjusted(2, 1, -2, -3));
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void _GalleryThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(2, 1, -2, -3);
  // Shadow: black at 35 % (dark) or 10 % (light), 2 px down, 6 px blur rising to 12.
  const double blur = 6 + 6 * level_;
  const int steps = 4;
  for (int i = steps; i >= 1; --i) {
    const double spread = blur * i / (2.0 * steps);
    QColor shade(0, 0, 0);
    shade.setAlphaF((isDark_ ? 0.35 : 0.10) / steps);
    QPainterPath halo;
    halo.addRoundedRect(frame.translated(0, 2).adjusted(-spread, -spread, spread, spread), kRadius + spread,
                        kRadius + spread);
    painter.fillPath(halo, shade);
  }
  QPainterPath tile;
  tile.addRoundedRect(frame, kRadius, kRadius);
  painter.fillPath(tile, AppTheme::panelBg(isDark_));
}

void _GalleryThumbnail::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void _GalleryThumbnail::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void _GalleryThumbnail::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void _GalleryThumbnail::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

void _GalleryThumbnail::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit openRequested(index_);
  QWidget::mouseReleaseEvent(event);
}

void _GalleryThumbnail::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit openRequested(index_);
    return;
  }
  QWidget::keyPressEvent(event);
}

_ImageGallery::_ImageGallery(std::vector<_ImageRef> images, bool isDark, QWidget* parent, NetworkImageLoader* loader)
    : QWidget(parent), images_(std::move(images)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (int i = 0; i < int(images_.size()); ++i) {
    auto* tile = new _GalleryThumbnail(images_[size_t(i)], i, images_, isDark, this, loader);
    connect(tile, &_GalleryThumbnail::openRequested, this, [this, loader](int index) {
      _openSlideshow(images_, index, this, loader);
      emit slideshowOpened(index);
    });
    tiles_ << tile;
  }
}

int _ImageGallery::columns() const { return images_.size() > 4 ? 3 : 2; }

int _ImageGallery::heightForWidth(int width) const {
  const int cols = columns();
  const int rows = (int(images_.size()) + cols - 1) / cols;
  if (rows == 0) return 0;
  const double tileWidth = double(width - kGap * (cols - 1)) / cols;
  return int(std::ceil(rows * tileWidth / 1.3 + (rows - 1) * kGap));
}

QSize _ImageGallery::sizeHint() const { return {480, heightForWidth(480)}; }

void _ImageGallery::resizeEvent(QResizeEvent*) {
  const int cols = columns();
  const double tileWidth = double(width() - kGap * (cols - 1)) / cols;
  const double tileHeight = tileWidth / 1.3;
  for (int i = 0; i < tiles_.size(); ++i) {
    const int row = i / cols;
    const int col = i % cols;
    const QRect box(int(std::lround(col * (tileWidth + kGap))), int(std::lround(row * (tileHeight + kGap))),
                    int(std::lround(tileWidth)), int(std::lround(tileHeight)));
    tiles_[i]->setGeometry(box);
  }
}

}  // namespace hv
