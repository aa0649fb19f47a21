#include "chat/ui/floating_card_parts.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>

namespace hv {

namespace {
constexpr int kCopiedMs = 2000;
constexpr int kPulseHalfMs = 800;
}  // namespace

QString elideToLines(const QString& text, const QFont& font, int width, int lines) {
  if (width <= 0 || lines <= 0) return text;
  QTextLayout layout(text, font);
  layout.beginLayout();
  int count = 0;
  int lastStart = 0;
  bool more = false;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (count == lines) {
      more = true;
      break;
    }
    lastStart = line.textStart();
    ++count;
  }
  layout.endLayout();
  if (!more) return text;
  const QFontMetrics metrics(font);
  QString tail = text.mid(lastStart);
  tail.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.left(lastStart) + metrics.elidedText(tail + QStringLiteral("…"), Qt::ElideRight, width);
}

// ---- ControlChip ------------------------------------------------------------------------

ControlChip::ControlChip(ComposerIcon icon, const QString& label, int iconSize, QWidget* parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize) {
  setToolTip(label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ControlChip::setIcon(ComposerIcon icon) {
  icon_ = icon;
  update();
}

void ControlChip::setLabel(const QString& label) { setToolTip(label); }

void ControlChip::setBadge(std::optional<QString> badge) {
  if (badge == badge_) return;
  badge_ = std::move(badge);
  updateGeometry();
  update();
}

void ControlChip::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  update();
}

QFont ControlChip::badgeFont() const {
  const bool dark = AppTheme::isDark(this);
  return AppTheme::ui(AppTheme::onBg(dark), 11.5, {.fontWeight = 600}).font(font());
}

QSize ControlChip::sizeHint() const {
  const int padX = badge_ ? 7 : 5;
  int width = iconSize_ + 2 * padX;
  if (badge_) width += 3 + QFontMetrics(badgeFont()).horizontalAdvance(*badge_);
  return {width + 2, iconSize_ + 10};  // 2 pixels of space precede the chip
}

void ControlChip::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  const QColor color = active_ ? primary : withOpacity(AppTheme::themeFor(this).colorScheme.onSurface, 0.55);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2.4, 0.4, -0.4, -0.4);
  if (active_) {
    p.setPen(QPen(withOpacity(primary, 0.5), 0.8));
    p.setBrush(withOpacity(primary, dark ? 0.15 : 0.08));
    p.drawRoundedRect(box, 6, 6);
  }
  const int padX = badge_ ? 7 : 5;
  const int x = 2 + padX;
  const int y = (height() - iconSize_) / 2;
  p.drawPixmap(x, y, composerPixmap(icon_, iconSize_, color, devicePixelRatioF()));
  if (badge_) {
    p.setFont(badgeFont());
    p.setPen(color);
    p.drawText(QRect(x + iconSize_ + 3, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, *badge_);
  }
}

void ControlChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// ---- LastUserMessageBar -----------------------------------------------------------------

LastUserMessageBar::LastUserMessageBar(QWidget* parent)
    : QFrame(parent),
      person_(new QLabel(this)),
      label_(new QLabel(this)),
      copy_(new QToolButton(this)),
      chevron_(new QLabel(this)) {
  setCursor(Qt::PointingHandCursor);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(10, 6, 10, 6);
  h->setSpacing(0);
  person_->setFixedSize(13, 16);
  h->addWidget(person_, 0, Qt::AlignTop);
  h->addSpacing(6);
  label_->setProperty("hvText", QStringLiteral("bodySmall"));
  label_->setWordWrap(true);
  label_->setTextInteractionFlags(Qt::NoTextInteraction);
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  h->addWidget(label_, 1, Qt::AlignTop);
  h->addSpacing(4);
  copy_->setAutoRaise(true);
  copy_->setFixedSize(17, 17);
  copy_->setIconSize(QSize(13, 13));
  copy_->setCursor(Qt::PointingHandCursor);
  copy_->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; border-radius: 4px; }"));
  connect(copy_, &QToolButton::clicked, this, [this] {
    QApplication::clipboard()->setText(text_);
    copied_ = true;
    render();
    QTimer::singleShot(kCopiedMs, this, [this] {
      copied_ = false;
      render();
    });
  });
  h->addWidget(copy_, 0, Qt::AlignTop);
  h->addSpacing(4);
  chevron_->setFixedSize(14, 16);
  h->addWidget(chevron_, 0, Qt::AlignTop);
  render();
}

void LastUserMessageBar::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

void LastUserMessageBar::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  render();
}

QString LastUserMessageBar::shownText() const { return label_->text(); }

void LastUserMessageBar::render() {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  const qreal dpr = devicePixelRatioF();
  person_->setPixmap(composerPixmap(ComposerIcon::Person, 13, primary, dpr));
  chevron_->setPixmap(composerPixmap(expanded_ ? ComposerIcon::ExpandLess : ComposerIcon::ExpandMore, 14,
                                     withOpacity(primary, 0.6), dpr));
  copy_->setIcon(copied_ ? composerIcon(ComposerIcon::Check, 13, AppTheme::success(dark))
                         : composerIcon(ComposerIcon::Copy, 13, withOpacity(primary, 0.7)));
  copy_->setToolTip(copied_ ? QStringLiteral("Copied") : QStringLiteral("Copy message"));
  label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::onBg(dark).name()));
  // The label's width follows the bar's: the bar less its margins, icons and gaps.
  const int width = std::max(80, this->width() - 20 - 13 - 6 - 4 - 17 - 4 - 14);
  const QString shown = expanded_ ? text_ : elideToLines(text_, label_->font(), width, 2);
  if (shown != label_->text()) label_->setText(shown);
}

void LastUserMessageBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) render();
}

void LastUserMessageBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) render();
  QFrame::changeEvent(event);
}

void LastUserMessageBar::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(primary, 0.25), 0.5));
  p.setBrush(withOpacity(primary, dark ? 0.12 : 0.08));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
}

void LastUserMessageBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) setExpanded(!expanded_);
}

// ---- PulseDot ---------------------------------------------------------------------------

PulseDot::PulseDot(QWidget* parent) : QWidget(parent), pulse_(new QVariantAnimation(this)) {
  setFixedSize(12, 12);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  pulse_->setDuration(2 * kPulseHalfMs);
  pulse_->setKeyValueAt(0, 0.45);
  pulse_->setKeyValueAt(0.5, 1.0);
  pulse_->setKeyValueAt(1, 0.45);
  pulse_->setLoopCount(-1);
  connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    ringOpacity_ = value.toDouble();
    update();
  });
}

void PulseDot::setColor(const QColor& color) {
  color_ = color;
  update();
}

bool PulseDot::isPulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

void PulseDot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  pulse_->start();
}

void PulseDot::hideEvent(QHideEvent* event) {
  pulse_->stop();
  QWidget::hideEvent(event);
}

void PulseDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(QColor(Qt::white), ringOpacity_), 1.5));
  p.setBrush(color_);
  p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

}  // namespace hv
