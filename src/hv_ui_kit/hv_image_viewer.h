#pragma once

#include "hv_ui_kit/hv_ui_node.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace hv {

class NetworkImageLoader;
class ZoomView;

/// A pill-shaped button for dark overlays: white icon, optional white label.
class ViewerButton : public QAbstractButton {
  Q_OBJECT
 public:
  ViewerButton(const QPixmap& icon, const QString& label, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap icon_;
};

/// The images of a UI block full-window over a darkened window, one at a time: paging
/// (arrow keys, swipe), zoom and pan per page, the caption of the image in view and a
/// button that asks the chat about it. Escape or the close button closes it.
class HvImageViewer : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    std::vector<ImageItem> images;  ///< at least one
    int initialIndex = 0;
    NetworkImageLoader* loader = nullptr;  ///< the process-wide loader when null
  };

  /// Covers `host` (the window) until closed.
  HvImageViewer(Args args, QWidget* host);
  ~HvImageViewer() override;

  /// Shows the viewer, fading in, and takes the keyboard focus.
  void open();
  /// Fades out and goes away; closed() is emitted at once.
  void close();

  [[nodiscard]] int currentIndex() const { return _currentIndex; }
  [[nodiscard]] int count() const { return static_cast<int>(images_.size()); }
  void setCurrentIndex(int index);

  /// "Ask about this": the caption of the image in view, or "this image", then closes.
  void askAboutCurrent();

 signals:
  void sendRequested(const QString& text);
  void currentIndexChanged(int index);
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void syncChrome();
  [[nodiscard]] ZoomView* currentPage() const;

  std::vector<ImageItem> images_;
  int _currentIndex;
  bool closing_ = false;
  QStackedWidget* pager_;
  QWidget* topBar_;
  QLabel* counter_;
  QWidget* bottom_;
  QLabel* caption_;
  class DotsRow* dots_;
  QVariantAnimation* fade_;
};

}  // namespace hv
