#include "hv_ui_kit/hv_image_viewer.h"

#include "shared/ui/glyph_icons.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/zoom_view.h"
#include "theme/css_color.h"
#include "theme/keyboard_access.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv {

namespace {

constexpr int kFadeMs = 200;
const QColor kBarrier(0, 0, 0, 230);
const QColor kPill(0, 0, 0, 138);  // black at 54 %

/// One page: the image fitted inside, zoomable, with its own loading and broken looks.
class ViewerPage : public QWidget {
 public:
  ViewerPage(const ImageItem& item, NetworkImageLoader* loader, QWidget* parent) : QWidget(parent) {
    zoom_ = new ZoomView(this);
    zoom_->setScaleLimits(0.8, 5.0);
    zoom_->setFocusPolicy(Qt::NoFocus);
    zoom_->setAccessibleName(item.caption.value_or(QStringLiteral("Image")));
    ring_ = new ProgressRing(this, 48);
    ring_->setColor(QColor(255, 255, 255, 138));
    ring_->setStrokeWidth(2);
    broken_ = new QLabel(this);
    broken_->setPixmap(glyphPixmap(GlyphIcon::BrokenImage, 64, QColor(255, 255, 255, 97), 2.0));
    broken_->hide();
    const QUrl url(item.url);
    if (const auto image = loader->cached(url)) {
      show(*image);
      return;
    }
    NetworkImageReply* reply = loader->load(url);
    QObject::connect(reply, &NetworkImageReply::finished, this, [this](const QImage& image) { show(image); });
    QObject::connect(reply, &NetworkImageReply::failed, this, [this] {
      ring_->hide();
      broken_->show();
    });
  }
  [[nodiscard]] ZoomView* zoom() const { return zoom_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    zoom_->setGeometry(rect());
    ring_->move((width() - 48) / 2, (height() - 48) / 2);
    broken_->setGeometry((width() - 64) / 2, (height() - 64) / 2, 64, 64);
  }

 private:
  void show(const QImage& image) {
    ring_->hide();
    zoom_->setImage(image);
  }
  ZoomView* zoom_;
  ProgressRing* ring_;
  QLabel* broken_;
};

}  // namespace

/// One dot per image; the dot of the image in view is wide, the change animated.
class DotsRow : public QWidget {
 public:
  explicit DotsRow(int count, QWidget* parent) : QWidget(parent), count_(count) {
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(200);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setAccessibleName(QStringLiteral("Image position"));
  }
  void setCurrent(int index) {
    if (index == current_) return;
    previous_ = current_;
    current_ = index;
    if (isVisible()) {
      anim_->start();
    }
    update();
  }
  [[nodiscard]] int current() const { return current_; }
  [[nodiscard]] QSize sizeHint() const override { return {count_ * 10 + 10, 6}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double t = anim_->state() == QAbstractAnimation::Running ? anim_->currentValue().toDouble() : 1.0;
    double x = 0;
    for (int i = 0; i < count_; ++i) {
      double wide = i == current_ ? t : (i == previous_ ? 1 - t : 0);
      const double w = 6 + 10 * wide;
      QColor color(255, 255, 255);
      color.setAlphaF(0.38 + 0.62 * wide);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(x, (height() - 6) / 2.0, w, 6), 3, 3);
      x += w + 4;
    }
  }

 private:
  int count_;
  int current_ = -1;
  int previous_ = -1;
  QVariantAnimation* anim_;
};

ViewerButton::ViewerButton(const QPixmap& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setPixelSize(13);
  setFont(f);
}

QSize ViewerButton::sizeHint() const {
  const int textWidth = text().isEmpty() ? 0 : 6 + fontMetrics().horizontalAdvance(text());
  const int horizontal = text().isEmpty() ? 8 : 12;
  return {horizontal * 2 + 18 + textWidth, 8 * 2 + std::max(18, fontMetrics().height())};
}

void ViewerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(showsFocusIndicator(this) ? QPen(Qt::white, 1.5) : Qt::NoPen);
  p.setBrush(isDown() ? QColor(40, 40, 40, 200) : (underMouse() ? QColor(20, 20, 20, 170) : kPill));
  const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  p.drawRoundedRect(box, std::min(20.0, box.height() / 2), std::min(20.0, box.height() / 2));
  const int horizontal = text().isEmpty() ? 8 : 12;
  const QRectF iconBox(horizontal, (height() - 18) / 2.0, 18, 18);
  p.drawPixmap(iconBox.toRect(), icon_);
  if (!text().isEmpty()) {
    p.setPen(Qt::white);
    p.drawText(QRectF(iconBox.right() + 6, 0, width() - iconBox.right() - 6 - horizontal, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
  }
}

HvImageViewer::HvImageViewer(Args args, QWidget* host)
    : QWidget(host), images_(std::move(args.images)), _currentIndex(args.initialIndex) {
  setObjectName(QStringLiteral("hvImageViewer"));
  setAccessibleName(QStringLiteral("Image viewer"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_DeleteOnClose, false);
  NetworkImageLoader* loader = args.loader ? args.loader : &NetworkImageLoader::instance();

  pager_ = new QStackedWidget(this);
  for (const ImageItem& item : images_) {
    auto* page = new ViewerPage(item, loader, pager_);
    connect(page->zoom(), &ZoomView::swiped, this,
            [this](int direction) { setCurrentIndex(_currentIndex + direction); });
    pager_->addWidget(page);
  }

  topBar_ = new QWidget(this);
  auto* top = new QHBoxLayout(topBar_);
  top->setContentsMargins(12, 8, 12, 8);
  auto* closeButton = new ViewerButton(glyphPixmap(GlyphIcon::Close, 18, Qt::white, 2.0), {}, topBar_);
  closeButton->setObjectName(QStringLiteral("hvViewerClose"));
  closeButton->setAccessibleName(QStringLiteral("Close"));
  closeButton->setToolTip(QStringLiteral("Close"));
  connect(closeButton, &QAbstractButton::clicked, this, &HvImageViewer::close);
  top->addWidget(closeButton);
  top->addStretch(1);
  counter_ = new QLabel(topBar_);
  counter_->setObjectName(QStringLiteral("hvViewerCounter"));
  QFont small = counter_->font();
  small.setPixelSize(13);
  counter_->setFont(small);
  counter_->setStyleSheet(
      QStringLiteral("color: white; background: rgba(0,0,0,0.54); border-radius: 12px; padding: 4px 10px;"));
  counter_->setVisible(images_.size() > 1);
  top->addWidget(counter_);

  bottom_ = new QWidget(this);
  bottom_->setObjectName(QStringLiteral("hvViewerBottom"));
  auto* panel = new QVBoxLayout(bottom_);
  panel->setContentsMargins(16, 32, 16, 24);
  panel->setSpacing(0);
  caption_ = new QLabel(bottom_);
  caption_->setObjectName(QStringLiteral("hvViewerCaption"));
  caption_->setTextFormat(Qt::PlainText);
  caption_->setWordWrap(true);
  QFont captionFont = caption_->font();
  captionFont.setPixelSize(14);
  captionFont.setWeight(QFont::Medium);
  caption_->setFont(captionFont);
  caption_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  panel->addWidget(caption_);
  panel->addSpacing(10);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  dots_ = new DotsRow(static_cast<int>(images_.size()), bottom_);
  dots_->setObjectName(QStringLiteral("hvViewerDots"));
  dots_->setVisible(images_.size() > 1);
  row->addWidget(dots_);
  row->addStretch(1);
  auto* ask = new ViewerButton(glyphPixmap(GlyphIcon::ChatBubbleOutline, 18, Qt::white, 2.0),
                               QStringLiteral("Ask about this"), bottom_);
  ask->setObjectName(QStringLiteral("hvViewerAsk"));
  connect(ask, &QAbstractButton::clicked, this, &HvImageViewer::askAboutCurrent);
  row->addWidget(ask);
  panel->addLayout(row);
  bottom_->installEventFilter(this);

  setTabOrder(closeButton, ask);
  fade_ = new QVariantAnimation(this);
  fade_->setDuration(kFadeMs);
  host->installEventFilter(this);
  pager_->setCurrentIndex(_currentIndex);
  syncChrome();
  hide();
}

HvImageViewer::~HvImageViewer() = default;

void HvImageViewer::open() {
  setGeometry(parentWidget()->rect());
  auto* effect = new QGraphicsOpacityEffect(this);
  effect->setOpacity(0);
  setGraphicsEffect(effect);
  fade_->setStartValue(0.0);
  fade_->setEndValue(1.0);
  connect(fade_, &QVariantAnimation::valueChanged, effect,
          [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
  connect(fade_, &QVariantAnimation::finished, this, [this] {
    // A finished fade-in drops the effect: it would repaint everything offscreen.
    if (!closing_) setGraphicsEffect(nullptr);
  });
  show();
  raise();
  setFocus(Qt::PopupFocusReason);
  fade_->start();
}

void HvImageViewer::close() {
  if (closing_) return;
  closing_ = true;
  emit closed();
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  fade_->stop();
  fade_->disconnect();
  auto* effect = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(effect);
  fade_->setStartValue(1.0);
  fade_->setEndValue(0.0);
  connect(fade_, &QVariantAnimation::valueChanged, effect,
          [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
  connect(fade_, &QVariantAnimation::finished, this, &QObject::deleteLater);
  fade_->start();
}

void HvImageViewer::setCurrentIndex(int index) {
  if (index < 0 || index >= count() || index == _currentIndex) return;
  _currentIndex = index;
  pager_->setCurrentIndex(index);
  syncChrome();
  emit currentIndexChanged(index);
}

void HvImageViewer::syncChrome() {
  const ImageItem& item = images_[static_cast<size_t>(_currentIndex)];
  counter_->setText(QStringLiteral("%1 / %2").arg(_currentIndex + 1).arg(images_.size()));
  caption_->setText(item.caption.value_or(QString()));
  caption_->setVisible(item.caption.has_value() && !item.caption->isEmpty());
  dots_->setCurrent(_currentIndex);
  resizeEvent(nullptr);
}

void HvImageViewer::askAboutCurrent() {
  const auto& caption = images_[static_cast<size_t>(_currentIndex)].caption;
  emit sendRequested(QStringLiteral("Tell me more about: ") +
                     (caption && !caption->isEmpty() ? *caption : QStringLiteral("this image")));
  close();
}

ZoomView* HvImageViewer::currentPage() const {
  auto* page = static_cast<ViewerPage*>(pager_->currentWidget());
  return page ? page->zoom() : nullptr;
}

bool HvImageViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  if (watched == bottom_ && event->type() == QEvent::Paint) {
    QPainter p(bottom_);
    QLinearGradient gradient(0, bottom_->height(), 0, 0);
    gradient.setColorAt(0, QColor(0, 0, 0, 222));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(bottom_->rect(), gradient);
  }
  return QWidget::eventFilter(watched, event);
}

void HvImageViewer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBarrier);
}

void HvImageViewer::resizeEvent(QResizeEvent*) {
  pager_->setGeometry(rect());
  const int topHeight = topBar_->sizeHint().height();
  topBar_->setGeometry(0, 0, width(), topHeight);
  const int bottomHeight = bottom_->layout()->heightForWidth(width()) > 0 ? bottom_->layout()->heightForWidth(width())
                                                                          : bottom_->sizeHint().height();
  bottom_->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
  topBar_->raise();
  bottom_->raise();
}

void HvImageViewer::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      close();
      return;
    case Qt::Key_Left:
      setCurrentIndex(_currentIndex - 1);
      return;
    case Qt::Key_Right:
      setCurrentIndex(_currentIndex + 1);
      return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_0:
      if (ZoomView* page = currentPage()) QCoreApplication::sendEvent(page, event);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace hv
