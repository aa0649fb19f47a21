#pragma once

#include "transcript/answer_text.h"

#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace hv {

class NetworkImageLoader;
class NetworkImageView;

/// One tile of an answer's image gallery: the image cropped to fill, a ring while it
/// loads, a broken-image icon when it fails; hovering thickens the border and raises the
/// shadow over 150 ms and lays a zoom icon over it. A click, Enter or Space opens the
/// slideshow at this tile.
class _GalleryThumbnail : public QWidget {
  Q_OBJECT
 public:
  _GalleryThumbnail(_ImageRef image, int index, std::vector<_ImageRef> images, bool isDark, QWidget* parent = nullptr,
                    NetworkImageLoader* loader = nullptr);

  [[nodiscard]] bool hovered() const { return hovered_; }
  /// 0 at rest, 1 fully hovered (animated).
  [[nodiscard]] double hoverLevel() const { return level_; }
  [[nodiscard]] NetworkImageView* imageView() const { return view_; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return int(width / 1.3); }

 signals:
  void openRequested(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void setHovered(bool on);

  _ImageRef image_;
  int index_;
  std::vector<_ImageRef> images_;
  bool isDark_;
  bool hovered_ = false;
  double level_ = 0;
  NetworkImageView* view_;
  QWidget* overlay_;  ///< border, hover veil and focus ring, over the image
  QVariantAnimation* hover_;
};

/// The images on lines of their own in an answer, as a grid under its text: three columns
/// for more than four images, two otherwise; 6 px gaps; tiles 1.3 times as wide as high.
class _ImageGallery : public QWidget {
  Q_OBJECT
 public:
  _ImageGallery(std::vector<_ImageRef> images, bool isDark, QWidget* parent = nullptr,
                NetworkImageLoader* loader = nullptr);

  [[nodiscard]] int columns() const;
  [[nodiscard]] QList<_GalleryThumbnail*> tiles() const { return tiles_; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  /// A tile asked for the slideshow (it opens over the window as well).
  void slideshowOpened(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<_ImageRef> images_;
  QList<_GalleryThumbnail*> tiles_;
};

}  // namespace hv
