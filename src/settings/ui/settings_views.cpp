#include "settings/ui/settings_views.h"

#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv::settings_views {

namespace {

constexpr int kHeaderIcon = 20;
constexpr int kEntryIcon = 18;

}  // namespace

void _styleLabel(QLabel* label, const QColor& color, double pixelSize, int weight) {
  QFont f = label->font();
  f.setPixelSize(qRound(pixelSize));
  f.setWeight(QFont::Weight(weight));
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  label->setPalette(pal);
}

// --- _SectionHeader -------------------------------------------------------------------

_SectionHeader::_SectionHeader(GlyphIcon icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), icon_(icon) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  iconLabel_ = new QLabel(this);
  iconLabel_->setFixedSize(kHeaderIcon, kHeaderIcon);
  row->addWidget(iconLabel_, 0, Qt::AlignVCenter);
  title_ = new QLabel(title, this);
  title_->setAccessibleName(title);
  row->addWidget(title_, 1);
  column->addLayout(row);
  subtitle_ = new QLabel(subtitle, this);
  subtitle_->setWordWrap(true);
  subtitle_->setContentsMargins(kHeaderIcon + 10, 0, 0, 0);
  subtitle_->setVisible(!subtitle.isEmpty());
  column->addWidget(subtitle_);
  column->addSpacing(8);
  rule_ = new QFrame(this);
  rule_->setFixedHeight(1);
  rule_->setAutoFillBackground(true);
  column->addWidget(rule_);
  setAccessibleName(title);
  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_SectionHeader::restyle);
}

void _SectionHeader::restyle() {
  const bool dark = AppTheme::isDark(this);
  iconLabel_->setPixmap(glyphPixmap(icon_, kHeaderIcon, AppTheme::primary(dark), devicePixelRatioF()));
  _styleLabel(title_, AppTheme::onBg(dark), 16, 700);
  _styleLabel(subtitle_, AppTheme::muted(dark), 13, 400);
  QPalette pal = rule_->palette();
  pal.setColor(QPalette::Window, AppTheme::border(dark));
  rule_->setPalette(pal);
}

// --- _SettingsCard --------------------------------------------------------------------

_SettingsCard::_SettingsCard(QWidget* child, QWidget* parent) : QFrame(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(14, 12, 14, 12);
  if (child) {
    child->setParent(this);
    l->addWidget(child);
  }
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void _SettingsCard::setBorderColor(std::optional<QColor> color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  update();
}

void _SettingsCard::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(borderColor_ ? QPen(*borderColor_, 1.5) : QPen(AppTheme::border(dark), 1));
  p.setBrush(AppTheme::cardBg(dark));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- _SettingsScroll ------------------------------------------------------------------

_SettingsScroll::_SettingsScroll(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes straight to the controls; the view scrolls to the one focused.
  setFocusPolicy(Qt::NoFocus);
  auto* outer = new QWidget(this);
  outer->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(outer);
  row->setContentsMargins(24, 24, 24, 24);
  row->addStretch(1);
  column_ = new QWidget(outer);
  column_->setMaximumWidth(kMaxContentWidth);
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* col = new QVBoxLayout(column_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  row->addWidget(column_, 100);
  row->addStretch(1);
  setWidget(outer);
  viewport()->setAutoFillBackground(false);
}

void _SettingsScroll::addChild(QWidget* child) {
  child->setParent(column_);
  static_cast<QVBoxLayout*>(column_->layout())->addWidget(child);
}

void _SettingsScroll::addSpacing(int pixels) { static_cast<QVBoxLayout*>(column_->layout())->addSpacing(pixels); }

void _SettingsScroll::finish() { static_cast<QVBoxLayout*>(column_->layout())->addStretch(1); }

// --- _StatusChip ----------------------------------------------------------------------

_StatusChip::_StatusChip(bool connected, QWidget* parent) : QWidget(parent), connected_(connected) {
  setAccessibleName(text());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void _StatusChip::setConnected(bool connected) {
  if (connected == connected_) return;
  connected_ = connected;
  setAccessibleName(text());
  updateGeometry();
  update();
}

QString _StatusChip::text() const {
  return connected_ ? QStringLiteral("Connected") : QStringLiteral("Not configured");
}

QSize _StatusChip::sizeHint() const {
  QFont f = font();
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  return {QFontMetrics(f).horizontalAdvance(text()) + 30, 22};
}

void _StatusChip::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor ink = connected_ ? AppTheme::primary(dark) : AppTheme::muted(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = ink;
  fill.setAlphaF(0.12);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setBrush(ink);
  p.drawEllipse(QPointF(12, r.center().y()), 3, 3);
  QFont f = font();
  f.setPixelSize(11);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRectF(20, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- _CondensedPreview ----------------------------------------------------------------

_CondensedPreview::_CondensedPreview(const QString& text, bool condensed, bool isDark, QWidget* parent)
    : QFrame(parent), condensed_(condensed), isDark_(isDark) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* icon = new QLabel(this);
  const QColor iconColor = condensed ? AppTheme::primary(isDark) : AppTheme::danger(isDark);
  icon->setPixmap(glyphPixmap(condensed ? GlyphIcon::Tune : GlyphIcon::ErrorOutline, 14, iconColor, 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  caption_ = new QLabel(condensed ? QStringLiteral("How agents read this (%1 chars)").arg(text.size())
                                  : QStringLiteral("Couldn\u2019t condense right now \u2014 agents get your text as "
                                                   "written, shortened. Save again to retry."),
                        this);
  caption_->setWordWrap(true);
  _styleLabel(caption_, condensed ? AppTheme::primary(isDark) : AppTheme::danger(isDark), 12, 600);
  row->addWidget(caption_, 1);
  column->addLayout(row);
  auto* body = new QLabel(text, this);
  body->setWordWrap(true);
  body->setTextFormat(Qt::PlainText);
  body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  _styleLabel(body, AppTheme::onBg(isDark), 13, 400);
  column->addWidget(body);
}

QString _CondensedPreview::caption() const { return caption_->text(); }

void _CondensedPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = AppTheme::primary(isDark_);
  fill.setAlphaF(0.06);
  QColor line = AppTheme::primary(isDark_);
  line.setAlphaF(0.25);
  p.setPen(QPen(line, 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// --- _SwitchRow -----------------------------------------------------------------------

_SwitchRow::_SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(12);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setWordWrap(true);
  auto* subtitleLabel = new QLabel(subtitle, this);
  subtitleLabel->setWordWrap(true);
  text->addWidget(titleLabel);
  text->addWidget(subtitleLabel);
  row->addLayout(text, 1);
  auto* sw = new SwitchButton(this);
  sw->setChecked(on);
  sw->setAccessibleName(title);
  sw->setAccessibleDescription(subtitle);
  row->addWidget(sw, 0, Qt::AlignVCenter);
  switch_ = sw;
  connect(sw, &QAbstractButton::clicked, this, [this](bool checked) { emit flipped(checked); });
  auto restyle = [this, titleLabel, subtitleLabel] {
    const bool dark = AppTheme::isDark(this);
    _styleLabel(titleLabel, AppTheme::onBg(dark), 14, 600);
    _styleLabel(subtitleLabel, AppTheme::muted(dark), 12.5, 400);
  };
  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, restyle);
}

void _SwitchRow::setLeadingIcon(GlyphIcon icon, const QColor& color) {
  if (!icon_) {
    icon_ = new QLabel(this);
    icon_->setFixedSize(20, 20);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, icon_, 0, Qt::AlignVCenter);
  }
  icon_->setPixmap(glyphPixmap(icon, 20, color, devicePixelRatioF()));
}

// --- _NavEntry ------------------------------------------------------------------------

_NavEntry::_NavEntry(const _NavEntryInfo& info, QWidget* parent)
    : QAbstractButton(parent), section_(info.section), icon_(info.icon), animation_(new QVariantAnimation(this)) {
  setText(info.label);
  setAccessibleName(info.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setProperty("hvOwnFocus", true);
  setAccessibleRole(this, int(QAccessible::PageTab));
  setAccessibleSelected(this, false);
  animation_->setDuration(160);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    level_ = v.toDouble();
    update();
  });
}

void _NavEntry::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleSelected(this, selected);
  animation_->stop();
  if (isVisible()) {
    animation_->setStartValue(level_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
  } else {
    level_ = selected ? 1.0 : 0.0;
    update();
  }
}

QSize _NavEntry::sizeHint() const { return {200, 36}; }

void _NavEntry::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _NavEntry::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void _NavEntry::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (level_ > 0) {
    QColor fill = primary;
    fill.setAlphaF(0.10 * level_);
    QColor line = primary;
    line.setAlphaF(0.35 * level_);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 8, 8);
  } else if (hovered_) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::themeFor(this).hoverOverlay);
    p.drawRoundedRect(box, 8, 8);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(focusRingFor(this).color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  const QColor muted = AppTheme::muted(dark);
  auto mix = [](const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
  };
  const QColor ink = mix(muted, primary, level_);
  p.drawPixmap(QPointF(12, (height() - kEntryIcon) / 2.0), glyphPixmap(icon_, kEntryIcon, ink, devicePixelRatioF()));
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(f);
  p.setPen(ink);
  const QRectF textBox(12 + kEntryIcon + 10, 0, width() - (12 + kEntryIcon + 10) - 8, height());
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

}  // namespace hv::settings_views
