#pragma once

#include "chat/ui/floating_chat_input.h"

#include <QObject>
#include <QPointer>

namespace hv {

class SettingsCubit;

/// Follows the "floatingInputMode" setting: while it is on, the chat floats over `area`
/// as a FloatingChatInput and the docked chat (`docked`, may be null) is hidden; while
/// it is off, the floating input is gone and the docked chat shows.
class FloatingInputSwitch : public QObject {
  Q_OBJECT
 public:
  FloatingInputSwitch(SettingsCubit& settings, QWidget* area, QWidget* docked, FloatingChatInputOptions options);

  /// The floating input while the mode is on.
  [[nodiscard]] FloatingChatInput* floatingInput() const { return floating_; }

 private:
  void follow();

  SettingsCubit& settings_;
  QPointer<QWidget> area_;
  QPointer<QWidget> docked_;
  FloatingChatInputOptions options_;
  QPointer<FloatingChatInput> floating_;
};

}  // namespace hv
