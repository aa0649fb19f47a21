#include "answer/image_slideshow_dialog.h"

#include "answer/answer_icons.h"
#include "answer/sandbox_file_card.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/zoom_view.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace hv {

namespace {

QColor white(double alpha) {
  QColor c(Qt::white);
  c.setAlphaF(alpha);
  return c;
}

bool browsable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

/// One page: a ring while the image loads, the picture in a zoom view, or a broken icon.
class SlidePage : public QWidget {
 public:
  SlidePage(const QString& url, NetworkImageLoader* loader, QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    auto* loading = new QWidget(this);
    auto* ringLayout = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(loading, 36);
    ring->setColor(white(0.54));
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    zoom_ = new ZoomView(this);
    zoom_->setAccessibleName(tr("Image"));
    stack_->addWidget(zoom_);
    broken_ = new QLabel(this);
    broken_->setAlignment(Qt::AlignCenter);
    broken_->setPixmap(glyphBroken());
    stack_->addWidget(broken_);

    const QUrl parsed(url);
    if (parsed.isLocalFile()) {
      QTimer::singleShot(0, this, [this, path = parsed.toLocalFile()] { loadFile(path); });
      return;
    }
    if (const std::optional<QImage> cached = loader->cached(parsed)) {
      show(*cached);
      return;
    }
    NetworkImageReply* reply = loader->load(parsed);
    connect(reply, &NetworkImageReply::finished, this, [this](const QImage& image) { show(image); });
    connect(reply, &NetworkImageReply::failed, this, [this](const QString&) { fail(); });
  }

  [[nodiscard]] ZoomView* zoom() const { return zoom_; }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  static QPixmap glyphBroken() { return glyphPixmap(GlyphIcon::BrokenImage, 48, white(0.38)); }

  void loadFile(const QString& path) {
    const NetworkImageLoader::Limits limits;
    const QFileInfo info(path);
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!info.isFile() || info.size() > limits.maxBytes ||
        (size.isValid() && qint64(size.width()) * size.height() > limits.maxPixels)) {
      fail();
      return;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
      fail();
      return;
    }
    show(image);
  }
  void show(const QImage& image) {
    zoom_->setImage(image);
    stack_->setCurrentWidget(zoom_);
  }
  void fail() {
    failed_ = true;
    stack_->setCurrentWidget(broken_);
  }

  QStackedLayout* stack_;
  ZoomView* zoom_;
  QLabel* broken_;
  bool failed_ = false;
};

}  // namespace

_ImageSlideshowDialog::_ImageSlideshowDialog(std::vector<_ImageRef> images, int initialIndex, QWidget* parent,
                                             NetworkImageLoader* loader)
    : QDialog(parent, Qt::FramelessWindowHint),
      images_(std::move(images)),
      loader_(loader ? loader : &NetworkImageLoader::instance()) {
  index_ = std::clamp(initialIndex, 0, std::max(0, int(images_.size()) - 1));
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  setAccessibleName(tr("Images"));

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  counter_ = new QLabel(content_);
  counter_->setStyleSheet(
      QStringLiteral("color: %1; font-size: 13px; font-weight: 500;").arg(white(0.7).name(QColor::HexArgb)));
  header->addWidget(counter_, 1);
  const auto iconButton = [this](AnswerIcon icon, int size, const QString& tip) {
    auto* button = new QToolButton(content_);
    button->setIcon(answerIcon(icon, size, white(0.7)));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(40, 40);
    return button;
  };
  open_ = iconButton(AnswerIcon::OpenInNew, 20, tr("Open in browser"));
  connect(open_, &QToolButton::clicked, this, [this] { openAnswerLink(QUrl(images_[size_t(index_)].url)); });
  header->addWidget(open_);
  close_ = iconButton(AnswerIcon::Close, 22, tr("Close"));
  connect(close_, &QToolButton::clicked, this, &QDialog::accept);
  header->addWidget(close_);
  column->addLayout(header);

  viewport_ = new QWidget(content_);
  viewport_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  strip_ = new QWidget(viewport_);
  for (const _ImageRef& image : images_) {
    auto* page = new SlidePage(image.url, loader_, strip_);
    connect(page->zoom(), &ZoomView::swiped, this, [this](int direction) { goTo(index_ + direction); });
    pages_ << page;
  }
  column->addWidget(viewport_, 1);

  chevrons_ = new QWidget(content_);
  auto* chevronRow = new QHBoxLayout(chevrons_);
  chevronRow->setContentsMargins(0, 10, 0, 0);
  chevronRow->setSpacing(24);
  chevronRow->addStretch(1);
  previous_ = iconButton(AnswerIcon::ChevronLeft, 32, tr("Previous image"));
  next_ = iconButton(AnswerIcon::ChevronRight, 32, tr("Next image"));
  previous_->setParent(chevrons_);
  next_->setParent(chevrons_);
  connect(previous_, &QToolButton::clicked, this, [this] { goTo(index_ - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { goTo(index_ + 1); });
  chevronRow->addWidget(previous_);
  chevronRow->addWidget(next_);
  chevronRow->addStretch(1);
  chevrons_->setVisible(images_.size() > 1);
  column->addWidget(chevrons_);

  slide_ = new QVariantAnimation(this);
  slide_->setDuration(250);
  slide_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { placeStrip(v.toDouble()); });
  position_ = index_;
  sync();
  if (parent && parent->window()) setGeometry(parent->window()->geometry());
}

_ImageSlideshowDialog::~_ImageSlideshowDialog() = default;

QString _ImageSlideshowDialog::counterText() const {
  return QString::number(index_ + 1) + QStringLiteral(" / ") + QString::number(images_.size());
}

bool _ImageSlideshowDialog::pageFailed(int index) const {
  return index >= 0 && index < pages_.size() && static_cast<SlidePage*>(pages_[index])->failed();
}

void _ImageSlideshowDialog::goTo(int index) {
  if (index < 0 || index >= int(images_.size()) || index == index_) return;
  index_ = index;
  slide_->stop();
  slide_->setStartValue(position_);
  slide_->setEndValue(double(index));
  slide_->start();
  sync();
  emit currentIndexChanged(index_);
}

void _ImageSlideshowDialog::sync() {
  counter_->setText(counterText());
  previous_->setEnabled(index_ > 0);
  next_->setEnabled(index_ < int(images_.size()) - 1);
  open_->setEnabled(!images_.empty() && browsable(QUrl(images_[size_t(index_)].url)));
}

void _ImageSlideshowDialog::placeStrip(double position) {
  position_ = position;
  const QSize page = viewport_->size();
  strip_->setGeometry(int(std::lround(-position * page.width())), 0, page.width() * int(pages_.size()), page.height());
  for (int i = 0; i < pages_.size(); ++i) pages_[i]->setGeometry(i * page.width(), 0, page.width(), page.height());
}

void _ImageSlideshowDialog::layoutContent() {
  const QRect area = rect().adjusted(16, 16, -16, -16);
  const QSize size(int(width() * 0.92), int(height() * 0.88));
  const QSize bounded = size.boundedTo(area.size());
  content_->setGeometry(
      QRect(QPoint(area.x() + (area.width() - bounded.width()) / 2, area.y() + (area.height() - bounded.height()) / 2),
            bounded));
  content_->layout()->activate();
  placeStrip(position_);
}

void _ImageSlideshowDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layoutContent();
}

void _ImageSlideshowDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  layoutContent();
}

void _ImageSlideshowDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(0.87 * 255))));
}

void _ImageSlideshowDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      goTo(index_ - 1);
      return;
    case Qt::Key_Right:
      goTo(index_ + 1);
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void _ImageSlideshowDialog::mousePressEvent(QMouseEvent* event) {
  // A click on the veil, outside the content, closes.
  if (!content_->geometry().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

void _ImageSlideshowDialog::setVisible(bool visible) {
  if (visible) showInsideWindow(this, InWindowPlacement::Fill);
  QDialog::setVisible(visible);
}

_ImageSlideshowDialog* _openSlideshow(const std::vector<_ImageRef>& images, int index, QWidget* anchor,
                                      NetworkImageLoader* loader) {
  QWidget* window = anchor ? anchor->window() : nullptr;
  auto* dialog = new _ImageSlideshowDialog(images, index, window, loader);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

}  // namespace hv
