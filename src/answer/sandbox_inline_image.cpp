#include "answer/sandbox_inline_image.h"

#include "answer/answer_icons.h"
#include "answer/image_slideshow_dialog.h"
#include "answer/sandbox_file_card.h"
#include "core/log.h"
#include "shared/markdown/ui_turns.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace hv {

namespace {

constexpr int kMaxHeight = 400;
constexpr int kMargin = 8;
constexpr int kLoadingHeight = 64;

/// The address as text, without the short-lived "t" ticket of signed sandbox links.
QString withoutTicket(const QString& url) {
  QUrl parsed(url);
  if (!parsed.isValid() || !parsed.hasQuery()) return url;
  QUrlQuery query(parsed);
  if (!query.hasQueryItem(QStringLiteral("t"))) return url;
  query.removeAllQueryItems(QStringLiteral("t"));
  parsed.setQuery(query);
  return parsed.toString();
}

}  // namespace

_SandboxInlineImage* _SandboxInlineImage::file(const QString& filePath, bool isDark, QWidget* parent,
                                               NetworkImageLoader* loader) {
  return new _SandboxInlineImage(filePath, QString(), isDark, parent, loader);
}

_SandboxInlineImage* _SandboxInlineImage::network(const QString& url, bool isDark, QWidget* parent,
                                                  NetworkImageLoader* loader) {
  return new _SandboxInlineImage(QString(), url, isDark, parent, loader);
}

_SandboxInlineImage::_SandboxInlineImage(QString filePath, QString url, bool isDark, QWidget* parent,
                                         NetworkImageLoader* loader)
    : QWidget(parent),
      filePath_(std::move(filePath)),
      url_(std::move(url)),
      isDark_(isDark),
      loader_(loader ? loader : &NetworkImageLoader::instance()) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Image %1").arg(filePath_.isEmpty() ? withoutTicket(url_) : QFileInfo(filePath_).fileName()));

  loadingBox_ = new QWidget(this);
  auto* column = new QVBoxLayout(loadingBox_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  ring_ = new ProgressRing(loadingBox_, 20);
  ring_->setStrokeWidth(2);
  ring_->setColor(AppTheme::primary(isDark_));
  column->addWidget(ring_, 0, Qt::AlignHCenter);
  caption_ = new QLabel(loadingBox_);
  caption_->setTextFormat(Qt::PlainText);
  caption_->setAlignment(Qt::AlignCenter);
  // Font and palette, not a style sheet: a paragraph can hold a hundred of these, and a
  // style sheet is parsed and polished for each label.
  QFont captionFont = caption_->font();
  captionFont.setPixelSize(11);
  caption_->setFont(captionFont);
  QPalette captionPalette = caption_->palette();
  captionPalette.setColor(QPalette::WindowText, AppTheme::muted(isDark_));
  caption_->setPalette(captionPalette);
  column->addWidget(caption_, 0, Qt::AlignHCenter);

  fallback_ = new QLabel(this);
  fallback_->setTextFormat(Qt::PlainText);  // names the file
  fallback_->setWordWrap(true);
  fallback_->setContentsMargins(0, 6, 0, 6);
  QFont fallbackFont = fallback_->font();
  fallbackFont.setPixelSize(13);
  fallbackFont.setUnderline(true);
  fallback_->setFont(fallbackFont);
  QPalette fallbackPalette = fallback_->palette();
  fallbackPalette.setColor(QPalette::WindowText, AppTheme::primary(isDark_));
  fallback_->setPalette(fallbackPalette);
  fallback_->setText(fallbackText());
  fallback_->hide();
  onOpenFile_ = [this](const QString& path) {
    _openSlideshow({_ImageRef{QUrl::fromLocalFile(path).toString()}}, 0, this, loader_);
  };
  start();
}

QString _SandboxInlineImage::fallbackText() const {
  return QStringLiteral("\U0001F5BC  ") + (filePath_.isEmpty() ? withoutTicket(url_) : filePath_);
}

QString _SandboxInlineImage::progressText() const {
  if (total_ <= 0) return QStringLiteral("Loading\u2026");
  return QStringLiteral("%1 / %2 KB")
      .arg(std::lround(double(received_) / 1024))
      .arg(std::lround(double(total_) / 1024));
}

QUrl _SandboxInlineImage::_openUri() const { return filePath_.isEmpty() ? QUrl(url_) : QUrl::fromLocalFile(filePath_); }

void _SandboxInlineImage::start() {
  caption_->setText(progressText());
  if (!filePath_.isEmpty()) {
    // Read on the next turn of the event loop, so that a caller connects first.
    QTimer::singleShot(0, this, [this] {
      const NetworkImageLoader::Limits limits;
      const QFileInfo info(filePath_);
      QImageReader reader(filePath_);
      const QSize size = reader.size();
      const bool within = info.isFile() && info.size() <= limits.maxBytes &&
                          (!size.isValid() || qint64(size.width()) * size.height() <= limits.maxPixels);
      if (within) image_ = reader.read();
      if (!within || image_.isNull()) {
        hvLog("Answer") << "Inline image file not shown: " << info.fileName();
        setStatus(Status::Failed);
        return;
      }
      setStatus(Status::Loaded);
    });
    setStatus(Status::Loading);
    loadingBox_->hide();
    return;
  }
  const QUrl url(url_);
  if (const std::optional<QImage> cached = loader_->cached(url)) {
    image_ = *cached;
    setStatus(Status::Loaded);
    return;
  }
  setStatus(Status::Loading);
  // The request goes out in a turn of the event loop of its own: a paragraph of a hundred
  // images made their requests as it was built, in the one event that builds it.
  md::inTurns(this, [this, url] { request(url); });
}

void _SandboxInlineImage::request(const QUrl& url) {
  NetworkImageReply* reply = loader_->load(url);
  connect(reply, &NetworkImageReply::progress, this, [this](qint64 received, qint64 total) {
    received_ = received;
    total_ = total;
    ring_->setValue(total > 0 ? std::optional<double>(double(received) / double(total)) : std::nullopt);
    caption_->setText(progressText());
  });
  connect(reply, &NetworkImageReply::finished, this, [this](const QImage& image) {
    image_ = image;
    setStatus(Status::Loaded);
  });
  connect(reply, &NetworkImageReply::failed, this, [this](const QString&) { setStatus(Status::Failed); });
}

void _SandboxInlineImage::setStatus(Status status) {
  status_ = status;
  loadingBox_->setVisible(status == Status::Loading && filePath_.isEmpty());
  fallback_->setVisible(status == Status::Failed);
  updateGeometry();
  resizeEvent(nullptr);
  update();
  emit statusChanged(status);
}

int _SandboxInlineImage::heightForWidth(int width) const {
  switch (status_) {
    case Status::Loading:
      return kLoadingHeight + 2 * kMargin;
    case Status::Failed:
      return fallbackHeight(width);
    case Status::Loaded:
      break;
  }
  if (image_.isNull() || image_.width() == 0) return kLoadingHeight + 2 * kMargin;
  const double scaled =
      std::min<double>(kMaxHeight, std::min<double>(image_.height(), double(width) * image_.height() / image_.width()));
  return int(std::ceil(scaled)) + 2 * kMargin;
}

int _SandboxInlineImage::fallbackHeight(int width) const {
  for (const auto& [w, h] : fallbackHeights_)
    if (w == width) return h;
  // The name on one line, measured once: at any width it fits, that is its height. Each
  // measure shapes the name and its picture sign, a colour glyph decoded anew each time.
  const QMargins m = fallback_->contentsMargins();
  if (!fallbackLine_.isValid()) {
    fallbackLine_ = QFontMetrics(fallback_->font())
                        .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, fallback_->text())
                        .size();
  }
  int h = fallbackLine_.width() <= width - m.left() - m.right() ? fallbackLine_.height() + m.top() + m.bottom()
                                                                : fallback_->heightForWidth(width);
  if (h <= 0) h = fallback_->sizeHint().height();
  // A few widths are asked in turn (the column's, the row's, a scroll bar's less).
  if (fallbackHeights_.size() >= 4) fallbackHeights_.erase(fallbackHeights_.begin());
  fallbackHeights_.emplace_back(width, h);
  return h;
}

void _SandboxInlineImage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    fallbackHeights_.clear();
    fallbackLine_ = {};
  }
  QWidget::changeEvent(event);
}

QSize _SandboxInlineImage::sizeHint() const {
  const int w = image_.isNull() ? 320 : std::min(image_.width(), 640);
  return {w, heightForWidth(w)};
}

QRectF _SandboxInlineImage::frameRect() const {
  return QRectF(0, kMargin, width(), std::max(0, height() - 2 * kMargin));
}

void _SandboxInlineImage::resizeEvent(QResizeEvent*) {
  loadingBox_->setGeometry(rect());
  fallback_->setGeometry(rect());
}

void _SandboxInlineImage::paintEvent(QPaintEvent*) {
  if (status_ == Status::Failed) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QRectF frame = frameRect().adjusted(2, 0, -2, -2);
  if (status_ == Status::Loaded && !image_.isNull()) {
    // The frame hugs the fitted picture.
    const QSizeF fitted = QSizeF(image_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    const QSizeF shown(std::min(fitted.width(), double(image_.width())),
                       std::min(fitted.height(), double(image_.height())));
    frame = QRectF(frame.topLeft(), shown);
  }
  // Shadow: a few widening, fading rounded rectangles 2 px down.
  for (int i = 4; i >= 1; --i) {
    QColor shade(0, 0, 0);
    shade.setAlphaF((isDark_ ? 0.35 : 0.10) / 4.0);
    QPainterPath halo;
    halo.addRoundedRect(frame.translated(0, 2).adjusted(-i, -i, i, i), 10 + i, 10 + i);
    painter.fillPath(halo, shade);
  }
  QPainterPath clip;
  clip.addRoundedRect(frame, 10, 10);
  painter.fillPath(clip, AppTheme::panelBg(isDark_));
  if (status_ == Status::Loaded) {
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(frame, image_);
    painter.restore();
    // The "open" badge.
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const QString label = QStringLiteral("open");
    const int textWidth = painter.fontMetrics().horizontalAdvance(label);
    const QRectF badge(frame.right() - 6 - (6 + 10 + 3 + textWidth + 6), frame.bottom() - 6 - 20,
                       6 + 10 + 3 + textWidth + 6, 20);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 4, 4);
    painter.fillPath(badgePath, QColor(0, 0, 0, 115));
    painter.drawPixmap(QRectF(badge.left() + 6, badge.center().y() - 5, 10, 10),
                       answerIconPixmap(AnswerIcon::OpenInNew, 10, Qt::white), QRectF());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(badge.left() + 19, badge.top(), textWidth + 1, badge.height()), Qt::AlignVCenter, label);
  }
  painter.setPen(QPen(AppTheme::border(isDark_), 0.5));
  painter.drawPath(clip);
  if (showsFocusIndicator(this)) {
    painter.setPen(QPen(AppTheme::primary(isDark_), 1.5));
    painter.drawRoundedRect(frame.adjusted(-1, -1, 1, 1), 11, 11);
  }
}

void _SandboxInlineImage::activate() {
  if (!filePath_.isEmpty()) {
    // A local file stays in the app: the desktop opener would run whatever the file is.
    if (onOpenFile_ && status_ == Status::Loaded) onOpenFile_(filePath_);
    return;
  }
  openAnswerLink(_openUri());
}

void _SandboxInlineImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
  QWidget::mouseReleaseEvent(event);
}

void _SandboxInlineImage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    activate();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hv
