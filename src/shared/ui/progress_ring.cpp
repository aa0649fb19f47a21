#include "shared/ui/progress_ring.h"

#include "theme/app_theme.h"

#include <QAccessible>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace hv {

ProgressRing::ProgressRing(QWidget* parent, int diameter)
    : QWidget(parent), diameter_(diameter), spin_(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Announced as a progress bar; owners name it for what it waits on ("Loading").
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::ProgressBar));
  setAccessibleName(tr("Progress"));
  setAccessibleDescription(tr("Working"));
  spin_->setStartValue(0.0);
  spin_->setEndValue(360.0);
  spin_->setDuration(1100);
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressRing::setValue(std::optional<double> fraction) {
  value_ = fraction ? std::optional(std::clamp(*fraction, 0.0, 1.0)) : std::nullopt;
  setAccessibleDescription(value_ ? tr("%1 %").arg(qRound(*value_ * 100)) : tr("Working"));
  if (value_)
    spin_->stop();
  else if (isVisible())
    spin_->start();
  update();
}

void ProgressRing::setColor(std::optional<QColor> color) {
  color_ = std::move(color);
  update();
}

void ProgressRing::setStrokeWidth(double width) {
  stroke_ = width;
  update();
}

void ProgressRing::showEvent(QShowEvent* event) {
  if (!value_) spin_->start();
  QWidget::showEvent(event);
}

void ProgressRing::hideEvent(QHideEvent* event) {
  spin_->stop();
  QWidget::hideEvent(event);
}

void ProgressRing::paintEvent(QPaintEvent*) {
  const ThemeData& theme = AppTheme::themeFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double stroke = stroke_.value_or(std::max(2.0, diameter_ / 10.0));
  const double side = std::min(width(), height()) - stroke;
  const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  p.setPen(QPen(color_        ? *color_
                : isEnabled() ? theme.palette.primary
                              : theme.disabledColor,
                stroke, Qt::SolidLine, Qt::RoundCap));
  if (value_) {
    p.drawArc(box, 90 * 16, -static_cast<int>(*value_ * 360 * 16));
  } else {
    const double angle = spin_->currentValue().toDouble();
    p.drawArc(box, static_cast<int>((90 - angle) * 16), -100 * 16);
  }
}

}  // namespace hv
