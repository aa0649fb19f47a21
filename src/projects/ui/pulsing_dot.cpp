#include "projects/ui/pulsing_dot.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace hv {

_PulsingDot::_PulsingDot(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
  setFixedSize(8, 8);
  auto* group = new QSequentialAnimationGroup(this);
  for (const auto& [from, to] : {std::pair{0.3, 1.0}, std::pair{1.0, 0.3}}) {
    auto* step = new QVariantAnimation(group);
    step->setDuration(900);
    step->setEasingCurve(QEasingCurve::InOutCubic);
    step->setStartValue(from);
    step->setEndValue(to);
    connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      opacity_ = v.toReal();
      update();
    });
    group->addAnimation(step);
  }
  group->setLoopCount(-1);
  pulse_ = group;
}

// The pulse runs only while the dot is on screen: a running animation ticks the app about
// sixty times a second, and a dot on a tab nobody is looking at kept an idle app awake.
void _PulsingDot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (pulse_->state() == QAbstractAnimation::Paused)
    pulse_->resume();
  else if (pulse_->state() == QAbstractAnimation::Stopped)
    pulse_->start();
}

void _PulsingDot::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (pulse_->state() == QAbstractAnimation::Running) pulse_->pause();
}

bool _PulsingDot::pulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

void _PulsingDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawEllipse(rect());
}

}  // namespace hv
