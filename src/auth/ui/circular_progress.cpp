#include "auth/ui/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace hv {

CircularProgress::CircularProgress(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), stroke_(strokeWidth), spin_(new QVariantAnimation(this)) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  spin_->setStartValue(0.0);
  spin_->setEndValue(1.0);
  spin_->setDuration(1400);
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircularProgress::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void CircularProgress::showEvent(QShowEvent* event) {
  spin_->start();
  QWidget::showEvent(event);
}

void CircularProgress::hideEvent(QHideEvent* event) {
  spin_->stop();
  QWidget::hideEvent(event);
}

void CircularProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal t = spin_->currentValue().toReal();
  QPen pen(color_.isValid() ? color_ : palette().color(QPalette::Highlight), stroke_);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const QRectF r = QRectF(rect()).adjusted(stroke_ / 2, stroke_ / 2, -stroke_ / 2, -stroke_ / 2);
  // The arc grows and shrinks while the whole turns, like a material spinner.
  const qreal sweep = 30 + 240 * (0.5 - 0.5 * std::cos((t + 0.25) * 2 * M_PI));
  const qreal start = 90 - t * 720;
  p.drawArc(r, static_cast<int>(start * 16), static_cast<int>(-sweep * 16));
}

}  // namespace hv
