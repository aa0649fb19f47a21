#include "shared/ui/ws_filter_chip.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace hv {

namespace {
constexpr int kHeight = 26;
constexpr int kHorizontalPadding = 12;
}  // namespace

WsFilterChipWidget::WsFilterChipWidget(WsFilterChipConfig config, QWidget* parent)
    : QAbstractButton(parent), config_(std::move(config)), fade_(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setCheckable(false);
  setText(config_.label);
  selectedness_ = config_.selected ? 1 : 0;
  fade_->setDuration(currentLook().fadeMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    selectedness_ = value.toDouble();
    update();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (config_.onTap) config_.onTap();
  });
  setAccessibleDescription(config_.selected ? tr("Selected filter") : QString());
  // An on/off chip: a toggle button to screen readers, on while it is the selected filter.
  setAccessibleRole(this, QAccessible::Button);
  setAccessibleChecked(this, config_.selected);
}

void WsFilterChipWidget::setConfig(WsFilterChipConfig config) {
  const bool wasSelected = config_.selected;
  config_ = std::move(config);
  if (text() != config_.label) {
    setText(config_.label);
    updateGeometry();
  }
  setAccessibleDescription(config_.selected ? tr("Selected filter") : QString());
  setAccessibleChecked(this, config_.selected);
  if (wasSelected != config_.selected) {
    fade_->stop();
    fade_->setStartValue(selectedness_);
    fade_->setEndValue(config_.selected ? 1.0 : 0.0);
    if (isVisible()) {
      fade_->start();
    } else {
      selectedness_ = config_.selected ? 1 : 0;
    }
    updateGeometry();
  }
  update();
}

PillChipLook WsFilterChipWidget::filterStripLook(const ThemeData& theme) {
  const HvPalette& p = theme.palette;
  return {.textSize = 11.5,
          .selectedWeight = 600,
          .plainWeight = 400,
          .selectedText = p.primary,
          .plainText = p.muted,
          .selectedFill = withOpacity(p.primary, 0.15),
          .plainFill = withOpacity(p.primary, 0),
          .selectedBorder = p.primary,
          .plainBorder = p.faint,
          .borderWidth = 0.8,
          .fadeMs = 120};
}

void WsFilterChipWidget::setLook(std::function<PillChipLook(const ThemeData&)> look) {
  look_ = std::move(look);
  fade_->setDuration(currentLook().fadeMs);
  updateGeometry();
  update();
}

PillChipLook WsFilterChipWidget::currentLook() const {
  const ThemeData& theme = AppTheme::themeFor(this);
  return look_ ? look_(theme) : filterStripLook(theme);
}

QFont WsFilterChipWidget::labelFont(const PillChipLook& look, bool selected) const {
  QFont f = font();
  f.setPixelSize(qRound(AppTheme::themeFor(this).sized(look.textSize)));
  f.setWeight(static_cast<QFont::Weight>(selected ? look.selectedWeight : look.plainWeight));
  return f;
}

QSize WsFilterChipWidget::sizeHint() const {
  // Measured at the heavier weight so that selecting a chip never shifts the strip.
  const QFontMetrics metrics(labelFont(currentLook(), true));
  return {metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding, kHeight};
}

void WsFilterChipWidget::paintEvent(QPaintEvent*) {
  const ThemeData& theme = AppTheme::themeFor(this);
  const PillChipLook look = currentLook();
  const double t = selectedness_;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = box.height() / 2;

  const QColor fill = lerpColor(look.plainFill, look.selectedFill, t);
  const QColor outline = lerpColor(look.plainBorder, look.selectedBorder, t);
  painter.setPen(QPen(outline, look.borderWidth));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);
  if (showsFocusIndicator(this)) {
    painter.setPen(QPen(theme.palette.primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
  }
  if (underMouse() && t < 1) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.hoverOverlay);
    painter.drawRoundedRect(box, radius, radius);
  }
  painter.setPen(lerpColor(look.plainText, look.selectedText, t));
  painter.setFont(labelFont(look, t >= 0.5));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

void WsFilterChipWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace hv
