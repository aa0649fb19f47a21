#pragma once

#include "chat/voice_input_cubit.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace hv {

class ProgressRing;

/// The composer's microphone: a microphone outline ("Speak instead of typing"); while
/// dictating, a red stop icon ("Stop") with the elapsed time; while the service
/// transcribes, a small spinner that does nothing when clicked.
class MicButton : public QWidget {
  Q_OBJECT
 public:
  explicit MicButton(QWidget* parent = nullptr);

  void setState(const VoiceState& state);
  /// Icon size in pixels (the composer's compact size is smaller).
  void setIconSize(int pixels);

  [[nodiscard]] QToolButton* button() const { return button_; }
  [[nodiscard]] QLabel* elapsedLabel() const { return elapsed_; }
  [[nodiscard]] ProgressRing* spinner() const { return spinner_; }

 signals:
  /// The button was clicked (not while the spinner shows).
  void tapped();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  VoiceState state_;
  int iconSize_ = 20;
  QToolButton* button_;
  QLabel* elapsed_;
  ProgressRing* spinner_;
};

}  // namespace hv
