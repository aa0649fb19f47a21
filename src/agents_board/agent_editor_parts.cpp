#include "agents_board/agent_editor_parts.h"

#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv {

namespace {

void drawFocusRing(QPainter& p, const QWidget* w, const QRectF& r, double radius) {
  if (!w->hasFocus()) return;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(AppTheme::primary(AppTheme::isDark(w)), 1.5));
  p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
}

}  // namespace

// ---- _ErrorBanner ----------------------------------------------------------------------

_ErrorBanner::_ErrorBanner(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new QLabel(this)), close_(new QToolButton(this)) {
  setObjectName(QStringLiteral("AgentErrorBanner"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 6, 6);
  row->setSpacing(8);
  row->addWidget(icon_, 0, Qt::AlignTop);
  text_->setTextFormat(Qt::PlainText);  // the service's error message
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setProperty("hvText", QStringLiteral("bodySmall"));
  row->addWidget(text_, 1);
  close_->setAutoRaise(true);
  close_->setToolTip(tr("Dismiss"));
  close_->setAccessibleName(tr("Dismiss"));
  row->addWidget(close_, 0, Qt::AlignTop);
  connect(close_, &QToolButton::clicked, this, [f = std::move(onDismiss)] {
    if (f) f();
  });
  setAccessibleName(tr("Error"));
  restyle();
}

void _ErrorBanner::setMessage(const QString& message) {
  text_->setText(message);
  setAccessibleDescription(message);
}

QString _ErrorBanner::message() const { return text_->text(); }

void _ErrorBanner::restyle() {
  const QColor danger = AppTheme::danger(AppTheme::isDark(this));
  icon_->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 16, danger));
  close_->setIcon(glyphIcon(GlyphIcon::Close, 14, danger));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::WindowText, danger);
  text_->setPalette(pal);
  text_->setStyleSheet(QStringLiteral("color: %1;").arg(danger.name()));
}

void _ErrorBanner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
  QWidget::changeEvent(event);
}

void _ErrorBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(
      rect(),
      withOpacity(AppTheme::statusContainer(AppTheme::danger(AppTheme::isDark(this)), AppTheme::isDark(this)), 1.0));
  p.fillRect(rect(), withOpacity(AppTheme::danger(AppTheme::isDark(this)), 0.4 * 0.25));
}

// ---- _IconBtn --------------------------------------------------------------------------

_IconBtn::_IconBtn(IconPainter icon, const QString& tooltip, std::function<QColor(bool)> color, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), color_(std::move(color)) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(29, 29);
}

void _IconBtn::setIcon(IconPainter icon) {
  icon_ = std::move(icon);
  update();
}

void _IconBtn::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _IconBtn::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void _IconBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  if (hovered_ || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::onBg(dark), dark ? 0.12 : 0.07));
    p.drawRoundedRect(rect(), 6, 6);
  }
  QColor c = color_ ? color_(dark) : AppTheme::iconMuted(dark);
  if (!isEnabled()) c = withOpacity(c, 0.4);
  if (icon_) p.drawPixmap(QRect(6, 6, 17, 17), icon_(17, c));
  drawFocusRing(p, this, rect(), 6);
}

// ---- _FooterBtn ------------------------------------------------------------------------

_FooterBtn::_FooterBtn(IconPainter icon, const QString& label, std::function<QColor(bool)> activeColor, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), activeColor_(std::move(activeColor)) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void _FooterBtn::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  update();
}

QSize _FooterBtn::sizeHint() const {
  QFont f = font();
  f.setPointSizeF(8.6);
  f.setWeight(QFont::DemiBold);
  return {QFontMetrics(f).horizontalAdvance(text()) + 14 + 5 + 16, 28};
}

void _FooterBtn::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _FooterBtn::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void _FooterBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor colour = active_ ? activeColor_(dark) : withOpacity(AppTheme::muted(dark), 0.5);
  if (hovered_ && isEnabled()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::onBg(dark), dark ? 0.10 : 0.06));
    p.drawRoundedRect(rect(), 6, 6);
  }
  if (icon_) p.drawPixmap(QRect(8, (height() - 14) / 2, 14, 14), icon_(14, colour));
  QFont f = font();
  f.setPointSizeF(8.6);
  f.setWeight(active_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(rect().adjusted(8 + 14 + 5, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  drawFocusRing(p, this, rect(), 6);
}

// ---- _ChoiceChip -----------------------------------------------------------------------

_ChoiceChip::_ChoiceChip(IconPainter icon, const QString& label, std::function<QColor(bool)> accent, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), accent_(std::move(accent)), fade_(new QVariantAnimation(this)) {
  setText(label);
  setAccessibleName(label);
  setCheckable(false);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  fade_->setDuration(130);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    selectedness_ = v.toDouble();
    update();
  });
}

void _ChoiceChip::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleDescription(selected ? tr("selected") : QString());
  fade_->stop();
  if (!isVisible()) {
    selectedness_ = selected ? 1 : 0;
    update();
    return;
  }
  fade_->setStartValue(selectedness_);
  fade_->setEndValue(selected ? 1.0 : 0.0);
  fade_->start();
}

void _ChoiceChip::setIcon(IconPainter icon) {
  icon_ = std::move(icon);
  update();
}

QSize _ChoiceChip::sizeHint() const {
  QFont f = font();
  f.setPointSizeF(8.8);
  f.setWeight(QFont::DemiBold);
  // The icon's room is kept whether or not one shows, so a chip keeps its width when
  // it gains the check icon.
  return {QFontMetrics(f).horizontalAdvance(text()) + 10 + 14 + 6 + 12, 28};
}

void _ChoiceChip::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void _ChoiceChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor accent = accent_(dark);
  const QColor muted = AppTheme::muted(dark);
  const double t = selectedness_;
  const QColor fill = lerpColor(withOpacity(AppTheme::onBg(dark), 0.04), withOpacity(accent, dark ? 0.18 : 0.12), t);
  const QColor border = lerpColor(withOpacity(AppTheme::border(dark), 0.5), accent, t);
  QColor textColour = lerpColor(muted, accent, t);
  const double opacity = isEnabled() ? 1.0 : 0.45;
  p.setOpacity(opacity);
  p.setPen(QPen(border, t > 0.5 ? 1.2 : 0.8));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
  if (icon_) p.drawPixmap(QRect(10, (height() - 14) / 2, 14, 14), icon_(14, textColour));
  QFont f = font();
  f.setPointSizeF(8.8);
  f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(textColour);
  const int textLeft = icon_ ? 10 + 14 + 6 : 10 + 10;
  p.drawText(rect().adjusted(textLeft, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  p.setOpacity(1);
  drawFocusRing(p, this, rect(), 8);
}

// ---- _SectionHeader --------------------------------------------------------------------

_SectionHeader::_SectionHeader(IconPainter icon, const QString& title, std::function<QColor(bool)> accent,
                               QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), title_(title), accent_(std::move(accent)) {
  setText(title);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedHeight(30);
}

void _SectionHeader::setCount(int count) {
  count_ = count;
  setAccessibleDescription(count ? tr("%n selected", nullptr, count) : QString());
  update();
}

void _SectionHeader::setOpen(bool open) {
  open_ = open;
  update();
}

void _SectionHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  const QColor accent = accent_(dark);
  if (icon_) p.drawPixmap(QRect(2, (height() - 16) / 2, 16, 16), icon_(16, accent));
  QFont f = font();
  f.setPointSizeF(9.6);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(accent);
  const int tw = QFontMetrics(f).horizontalAdvance(title_);
  p.drawText(QRect(24, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, title_);
  int x = 24 + tw + 8;
  if (count_ > 0) {
    QFont bf = font();
    bf.setPointSizeF(7.6);
    bf.setWeight(QFont::Bold);
    const QString n = QString::number(count_);
    const int w = std::max(18, QFontMetrics(bf).horizontalAdvance(n) + 10);
    const QRect badge(x, (height() - 16) / 2, w, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent, dark ? 0.24 : 0.16));
    p.drawRoundedRect(badge, 8, 8);
    p.setFont(bf);
    p.setPen(accent);
    p.drawText(badge, Qt::AlignCenter, n);
  }
  // The chevron at the right end, pointing up when open.
  const QPointF c(width() - 12, height() / 2.0);
  QPainterPath chevron;
  const double d = open_ ? -2.5 : 2.5;
  chevron.moveTo(c.x() - 5, c.y() - d);
  chevron.lineTo(c.x(), c.y() + d);
  chevron.lineTo(c.x() + 5, c.y() - d);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(AppTheme::iconMuted(dark), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(chevron);
  drawFocusRing(p, this, rect(), 6);
}

// ---- _Bar and _IconLabel ---------------------------------------------------------------

_Bar::_Bar(bool hairlineBelow, QWidget* parent) : QWidget(parent), below_(hairlineBelow) { setFixedHeight(46); }

QHBoxLayout* _Bar::row(int spacing) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(spacing);
  return row;
}

void _Bar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool dark = AppTheme::isDark(this);
  p.fillRect(rect(), AppTheme::panelBg(dark));
  p.setPen(AppTheme::border(dark));
  const int y = below_ ? height() - 1 : 0;
  p.drawLine(0, y, width(), y);
}

_IconLabel::_IconLabel(IconPainter icon, int size, std::function<QColor(bool)> color, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), size_(size), color_(std::move(color)) {
  setFixedSize(size, size);
}

void _IconLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (icon_) p.drawPixmap(rect(), icon_(size_, color_(AppTheme::isDark(this))));
}

_ScrollColumn scrollColumn(const QString& accessibleName, int top, int spacing, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setAccessibleName(accessibleName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, top, 20, 16);
  column->setSpacing(spacing);
  scroll->setWidget(body);
  return {scroll, body, column};
}

}  // namespace hv
