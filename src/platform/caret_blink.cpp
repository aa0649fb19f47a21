#include "platform/caret_blink.h"

#include <QApplicationStateChangeEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace hv {

CaretBlink::CaretBlink(QObject* app, Clock& clock, qint64 idleMs, QObject* parent)
    : QObject(parent),
      app_(app),
      clock_(clock),
      idleMs_(idleMs),
      flashTime_(QGuiApplication::styleHints()->cursorFlashTime()),
      lastInputMs_(clock.nowMs()) {
  if (app_) app_->installEventFilter(this);
  active_ = QGuiApplication::applicationState() == Qt::ApplicationActive || QGuiApplication::focusWindow() != nullptr;
  armIdle(idleMs_);
}

CaretBlink::~CaretBlink() {
  if (app_) app_->removeEventFilter(this);
  setBlinking(true);
}

bool CaretBlink::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      input();
      break;
    case QEvent::ApplicationStateChange:
      if (watched == app_) {
        active_ = static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
        if (active_)
          input();
        else
          setBlinking(false);
      }
      break;
    default:
      break;
  }
  return false;
}

void CaretBlink::input() {
  lastInputMs_ = clock_.nowMs();
  if (!active_) return;
  setBlinking(true);
  if (!idle_.isActive()) armIdle(idleMs_);
}

void CaretBlink::armIdle(qint64 delayMs) {
  // One timer for many key presses: when it fires it looks at the last input and, if
  // that came later, waits only for the rest of the time-out.
  idle_ = clock_.singleShot(delayMs, this, [this] {
    const qint64 quiet = clock_.nowMs() - lastInputMs_;
    if (quiet >= idleMs_)
      setBlinking(false);
    else
      armIdle(idleMs_ - quiet);
  });
}

void CaretBlink::setBlinking(bool on) {
  if (blinking_ == on || flashTime_ <= 0) {
    blinking_ = on;
    return;
  }
  blinking_ = on;
  // Text controls follow the style hint: at 0 they stop their blink timer and keep the
  // caret shown.
  QGuiApplication::styleHints()->setCursorFlashTime(on ? flashTime_ : 0);
}

}  // namespace hv
