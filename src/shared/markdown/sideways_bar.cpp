#include "shared/markdown/sideways_bar.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace hv::md {

SidewaysBar::SidewaysBar(QWidget* host, std::function<void()> onScrolled)
    : host_(host), onScrolled_(std::move(onScrolled)) {}

int SidewaysBar::fit(int contentWidth, int contentHeight) {
  const int width = host_->width();
  // Until a layout has given the host its width, its width says nothing (a new widget's is
  // a default): the bar waits for that.
  const bool wide = contentWidth > width && host_->testAttribute(Qt::WA_Resized);
  if (wide && !bar_) {
    bar_ = new QScrollBar(Qt::Horizontal, host_);
    bar_->setSingleStep(20);
    // The block itself takes the focus and the arrow keys; the bar is for the pointer.
    bar_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar_, &QScrollBar::valueChanged, host_, [this] {
      if (onScrolled_) onScrolled_();
    });
  }
  if (bar_) {
    bar_->setRange(0, std::max(0, contentWidth - width));
    bar_->setPageStep(std::max(1, width));
    bar_->setGeometry(0, contentHeight, width, barHeight());
    bar_->setVisible(wide);
  }
  return contentHeight + (wide ? barHeight() : 0);
}

bool SidewaysBar::shown() const { return bar_ && !bar_->isHidden(); }

int SidewaysBar::offset() const { return shown() ? bar_->value() : 0; }

int SidewaysBar::barHeight() const {
  return bar_ ? bar_->sizeHint().height() : host_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, host_);
}

void SidewaysBar::wheel(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  const bool sideways = angle.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
  event->setAccepted(shown() && sideways);
  if (!event->isAccepted()) return;
  const QPoint pixels = event->pixelDelta();
  const int along = angle.x() != 0 ? angle.x() : angle.y();
  const int step = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                    : along * 3 * bar_->singleStep() / QWheelEvent::DefaultDeltasPerStep;
  bar_->setValue(bar_->value() - step);
}

bool SidewaysBar::key(QKeyEvent* event) {
  if (!shown()) return false;
  switch (event->key()) {
    case Qt::Key_Left:
      bar_->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return true;
    case Qt::Key_Right:
      bar_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return true;
    case Qt::Key_Home:
      bar_->triggerAction(QAbstractSlider::SliderToMinimum);
      return true;
    case Qt::Key_End:
      bar_->triggerAction(QAbstractSlider::SliderToMaximum);
      return true;
    default:
      return false;
  }
}

}  // namespace hv::md
