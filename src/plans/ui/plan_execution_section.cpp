#include "plans/ui/plan_execution_section.h"

#include "theme/app_theme.h"

#include <QAccessible>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace hv {

namespace {

/// The pulse and the spinner move at the board's pace.
constexpr int kTickMs = 50;

qreal pulseAt(qint64 elapsed) {
  // 0.3 to 1.0 and back, 900 ms each way, eased in and out (as on the board).
  constexpr qint64 kHalf = 900;
  const qint64 t = elapsed % (2 * kHalf);
  const qreal x = qreal(t < kHalf ? t : 2 * kHalf - t) / kHalf;
  const qreal eased = x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
  return 0.3 + 0.7 * eased;
}

}  // namespace

_WsExecutionSection::_WsExecutionSection(QWidget* parent) : QWidget(parent), tick_(new QTimer(this)) {
  setMouseTracking(true);
  setProperty("hvOwnFocus", true);  // the control carries the focus ring
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  fonts_ = PlanCardFonts::from(font());
  tick_->setInterval(kTickMs);
  pulseStart_ = QDateTime::currentMSecsSinceEpoch();
  connect(tick_, &QTimer::timeout, this, [this] {
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    update();
  });
  setVisible(false);
}

void _WsExecutionSection::setPlan(const ProjectPlan& plan) {
  plan_ = plan;
  relayout();
}

void _WsExecutionSection::setSending(bool sending) {
  if (sending_ == sending) return;
  sending_ = sending;
  syncTimer();
  update();
}

CardControl _WsExecutionSection::control() const {
  if (layout_.box == plans::ExecutionBox::ready) return CardControl::execute;
  if (plans::opensMonitor(layout_.box)) return CardControl::monitor;
  return CardControl::none;
}

void _WsExecutionSection::press() {
  switch (control()) {
    case CardControl::execute:
      if (!sending_) emit executeRequested();
      break;
    case CardControl::monitor:
      emit monitorRequested();
      break;
    default:
      break;
  }
}

QRect _WsExecutionSection::controlRect() const {
  return control() == CardControl::execute ? layout_.executeButton : layout_.rect;
}

void _WsExecutionSection::relayout() {
  const bool had = layout_.box != plans::ExecutionBox::none;
  layout_ = layoutExecutionBox(plan_, QPoint(0, 0), std::max(1, width()), fonts_);
  const bool has = layout_.box != plans::ExecutionBox::none;
  setFocusPolicy(control() == CardControl::none ? Qt::NoFocus : Qt::StrongFocus);
  setCursor(control() == CardControl::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
  const QString title = plans::executionTitle(layout_.box);
  setAccessibleName(control() == CardControl::execute ? tr("Ask code-agent") : title);
  setAccessibleDescription(control() == CardControl::execute   ? title
                           : control() == CardControl::monitor ? tr("Opens the task monitor")
                                                               : QString());
  setProperty("hvAccessibleRole",
              static_cast<int>(control() == CardControl::none ? QAccessible::StaticText : QAccessible::Button));
  if (had != has) setVisible(has);
  syncTimer();
  updateGeometry();
  update();
}

void _WsExecutionSection::syncTimer() {
  const bool moving = isVisible() && (sending_ || layout_.box == plans::ExecutionBox::starting ||
                                      layout_.box == plans::ExecutionBox::inProgress);
  if (moving && !tick_->isActive()) tick_->start();
  if (!moving) tick_->stop();
}

QSize _WsExecutionSection::sizeHint() const { return {240, heightForWidth(std::max(240, width()))}; }

int _WsExecutionSection::heightForWidth(int width) const {
  return layoutExecutionBox(plan_, QPoint(0, 0), std::max(1, width), fonts_).rect.height();
}

void _WsExecutionSection::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ExecutionBoxPaint look;
  look.isDark = AppTheme::isDark(this);
  look.hovered = hovered_ ? control() : CardControl::none;
  look.focused = hasFocus() ? control() : CardControl::none;
  look.sending = sending_;
  look.spinnerAngle = spinnerAngle_;
  look.pulse = pulseAt(QDateTime::currentMSecsSinceEpoch() - pulseStart_);
  paintExecutionBox(p, layout_, fonts_, look);
}

void _WsExecutionSection::resizeEvent(QResizeEvent*) { relayout(); }

void _WsExecutionSection::mouseMoveEvent(QMouseEvent* event) {
  const bool over = control() != CardControl::none && controlRect().contains(event->position().toPoint());
  if (over != hovered_) {
    hovered_ = over;
    update();
  }
}

void _WsExecutionSection::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && controlRect().contains(event->position().toPoint())) press();
}

void _WsExecutionSection::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void _WsExecutionSection::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    press();
    return;
  }
  QWidget::keyPressEvent(event);
}

void _WsExecutionSection::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void _WsExecutionSection::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void _WsExecutionSection::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    fonts_ = PlanCardFonts::from(font());
    relayout();
  }
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
}

void _WsExecutionSection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  syncTimer();
}

void _WsExecutionSection::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  syncTimer();
}

}  // namespace hv
