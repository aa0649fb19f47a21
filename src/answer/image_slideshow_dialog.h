#pragma once

#include "transcript/answer_text.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace hv {

class NetworkImageLoader;

/// The images of an answer full-window over a dark veil: "3 / 5", "Open in browser" and
/// "Close" above, the current image fitted whole in a pan-and-zoom viewer (wheel zooms
/// about the pointer from 0.8 to 5 times, a drag pans, a double-click resets), and
/// chevrons below that page with a 250 ms slide. Left and Right page, a horizontal drag
/// on an unzoomed image pages, Escape or a click on the veil closes.
class _ImageSlideshowDialog : public QDialog {
  Q_OBJECT
 public:
  _ImageSlideshowDialog(std::vector<_ImageRef> images, int initialIndex, QWidget* parent,
                        NetworkImageLoader* loader = nullptr);
  ~_ImageSlideshowDialog() override;

  [[nodiscard]] int currentIndex() const { return index_; }
  [[nodiscard]] int count() const { return int(images_.size()); }
  [[nodiscard]] QString counterText() const;
  [[nodiscard]] QToolButton* previousButton() const { return previous_; }
  [[nodiscard]] QToolButton* nextButton() const { return next_; }
  [[nodiscard]] QToolButton* openButton() const { return open_; }
  /// The loader the pages fetch their images through.
  [[nodiscard]] NetworkImageLoader* loader() const { return loader_; }
  /// Whether page `index` failed to load.
  [[nodiscard]] bool pageFailed(int index) const;

  /// Moves to `index` with the slide animation.
  void goTo(int index);

  /// Where the display places windows itself (Wayland) the slideshow is shown inside its
  /// parent's window, covering it.
  void setVisible(bool visible) override;

 signals:
  void currentIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void layoutContent();
  void placeStrip(double position);
  void sync();

  std::vector<_ImageRef> images_;
  NetworkImageLoader* loader_;
  int index_;
  QWidget* content_;
  QLabel* counter_;
  QToolButton* open_;
  QToolButton* close_;
  QWidget* viewport_;
  QWidget* strip_;
  QList<QWidget*> pages_;
  QWidget* chevrons_;
  QToolButton* previous_;
  QToolButton* next_;
  QVariantAnimation* slide_;
  double position_ = 0;
};

/// Shows the slideshow of `images` at `index` over the window of `anchor`, modal, its
/// pages loaded through `loader` (the process-wide one when none is given).
_ImageSlideshowDialog* _openSlideshow(const std::vector<_ImageRef>& images, int index, QWidget* anchor,
                                      NetworkImageLoader* loader = nullptr);

}  // namespace hv
