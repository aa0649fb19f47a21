#pragma once

#include <QObject>

#include <functional>

namespace hv {

/// Work that must not compete with the first frame of the window: probes of the desktop
/// and the machine that only prepare later work. Start-up holds them until the page the
/// root view settles on (the home, or the sign-in screen) has been painted once; without
/// start-up (tests, tools) nothing is held.
class FirstFrame {
 public:
  /// Holds `after` work until release().
  static void hold();
  /// Runs everything held, in the order it was asked for, each on the event loop.
  static void release();
  [[nodiscard]] static bool isHeld();

  /// Runs `work` on the event loop once the first frame is on screen: on the next turn
  /// of the loop when nothing is held. Dropped when `context` is gone by then.
  static void after(QObject* context, std::function<void()> work);
};

}  // namespace hv
