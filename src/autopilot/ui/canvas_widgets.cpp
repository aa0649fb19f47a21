#include "autopilot/ui/canvas_widgets.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {
QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}
}  // namespace

CanvasChipLabel::CanvasChipLabel(const CanvasChip& chip, bool isDark, QWidget* parent, bool small)
    : QLabel(parent), isDark_(isDark), small_(small) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QFont f = font();
  f.setPointSizeF(small_ ? 8 : 9);
  setFont(f);
  setChip(chip);
}

void CanvasChipLabel::setChip(const CanvasChip& chip) {
  if (shown_ && *shown_ == chip) return;
  shown_ = chip;
  color_ = AppTheme::canvasTone(chip.tone, isDark_);
  fill_ = chip.tone == CanvasTone::muted ? 0.18 : 0.14;
  setText(chip.text);
  setAccessibleName(chip.text);
  updateGeometry();
  update();
}

QSize CanvasChipLabel::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text()) + (small_ ? 12 : 16), fm.height() + (small_ ? 2 : 4)};
}

void CanvasChipLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(color_, fill_));
  const QRectF r = QRectF(rect());
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(color_);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

ElidedText::ElidedText(QString text, const QColor& color, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
  setFullText(text);
}

void ElidedText::setFullText(const QString& text) {
  full_ = text;
  setAccessibleName(text);
  setToolTip(text);
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width())));
}

void ElidedText::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

CanvasLink::CanvasLink(const QString& text, bool isDark, QWidget* parent, std::function<void()> onClick)
    : QPushButton(text, parent), color_(AppTheme::canvasBlue(isDark)) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (onClick) connect(this, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
}

QSize CanvasLink::sizeHint() const {
  QFont f = font();
  f.setWeight(QFont::Medium);
  const QFontMetrics fm(f);
  return {fm.horizontalAdvance(text()) + 6, fm.height() + 2};
}

void CanvasLink::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont f = font();
  f.setWeight(QFont::Medium);
  f.setUnderline(showsFocusIndicator(this) || underMouse());
  p.setFont(f);
  p.setPen(color_);
  p.drawText(rect(), Qt::AlignCenter, text());
}

CanvasCard::CanvasCard(const QString& title, bool isDark, QWidget* parent)
    : QWidget(parent), isDark_(isDark), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(12, 10, 12, 12);
  column_->setSpacing(4);
  auto* head = new QLabel(title, this);
  head->setTextFormat(Qt::PlainText);
  QFont f = head->font();
  f.setWeight(QFont::Medium);
  head->setFont(f);
  QPalette p = head->palette();
  p.setColor(QPalette::WindowText, AppTheme::onBg(isDark));
  head->setPalette(p);
  column_->addWidget(head);
  setAccessibleName(title);
}

void CanvasCard::addBody(QWidget* body) {
  body->setParent(this);
  if (auto* label = qobject_cast<QLabel*>(body)) {
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppTheme::muted(isDark_));
    label->setPalette(p);
  }
  column_->addWidget(body);
}

void CanvasCard::setOnClick(std::function<void()> onClick) {
  onClick_ = std::move(onClick);
  setFocusPolicy(onClick_ ? Qt::StrongFocus : Qt::NoFocus);
  if (onClick_) setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
  setCursor(onClick_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CanvasCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(showsFocusIndicator(this) ? AppTheme::canvasBlue(isDark_) : AppTheme::border(isDark_), 1));
  p.setBrush(AppTheme::cardBg(isDark_));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void CanvasCard::mouseReleaseEvent(QMouseEvent* event) {
  if (onClick_ && event->button() == Qt::LeftButton) onClick_();
}

void CanvasCard::keyPressEvent(QKeyEvent* event) {
  if (onClick_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    onClick_();
    return;
  }
  QWidget::keyPressEvent(event);
}

ErrorBanner::ErrorBanner(const QString& text, bool isDark, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  const QColor red = AppTheme::canvasRed(isDark);
  setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:10px 12px;}")
                    .arg(red.name(), rgba(withOpacity(red, 0.10))));
  setAccessibleName(text);
}

ErrorWell::ErrorWell(const std::optional<QString>& error, bool isDark, QWidget* parent) : QLabel(parent) {
  // The error comes from the service: it is escaped and shown as text.
  const QString detail = error && !error->trimmed().isEmpty() ? *error : QStringLiteral("no error detail was recorded");
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setText(QStringLiteral("<span style=\"color:%1;font-weight:500\">error</span> · %2")
              .arg(AppTheme::canvasRed(isDark).name(),
                   detail.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
  setStyleSheet(
      QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:6px;padding:8px 10px;}")
          .arg(AppTheme::muted(isDark).name(), AppTheme::codeBg(isDark).name(), AppTheme::border(isDark).name()));
  setAccessibleName(QStringLiteral("error · ") + detail);
}

CanvasTapArea::CanvasTapArea(bool isDark, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), isDark_(isDark), onTap_(std::move(onTap)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
}

void CanvasTapArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void CanvasTapArea::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && onTap_) {
    onTap_();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CanvasTapArea::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void CanvasTapArea::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void CanvasTapArea::paintEvent(QPaintEvent*) {
  if (!showsFocusIndicator(this)) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::canvasBlue(isDark_), 1.5));
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
}

}  // namespace hv
