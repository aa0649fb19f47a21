#pragma once

#include "platform/clock.h"

#include <QObject>

namespace hv {

/// The desktop's caret convention for the whole app: text carets blink while the user
/// works and hold still (shown, not blinking) once the window is inactive or no input
/// has come for a few seconds. A blinking caret repaints its text box twice a second,
/// which keeps an otherwise idle app waking up.
class CaretBlink : public QObject {
  Q_OBJECT
 public:
  /// How long carets blink after the last input; the desktops' usual time-out.
  static constexpr qint64 kIdleMs = 10'000;

  /// Follows the input and the activation of `app`'s windows, blinking at the flash time
  /// the platform set up.
  CaretBlink(QObject* app, Clock& clock, qint64 idleMs = kIdleMs, QObject* parent = nullptr);
  ~CaretBlink() override;

  [[nodiscard]] bool blinking() const { return blinking_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void input();
  void setBlinking(bool on);
  void armIdle(qint64 delayMs);

  QObject* app_;
  Clock& clock_;
  qint64 idleMs_;
  int flashTime_;
  bool blinking_ = true;
  bool active_ = true;
  qint64 lastInputMs_ = 0;
  TimerHandle idle_;
};

}  // namespace hv
