#pragma once

#include <QPixmap>
#include <QWidget>

namespace hv {

/// A short cross-fade of a window from its old look to its new one: a picture of the
/// window taken before the theme changes lies over it and fades out, while the restyled
/// window shows through. Take it right before the new theme is applied.
class ThemeCrossFade : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 200;

  /// Covers `window` (a visible top-level) with its current picture and fades it out over
  /// `durationMs`; the cover deletes itself at the end. Does nothing for a hidden window.
  /// A fade still running on the window is replaced.
  static ThemeCrossFade* start(QWidget* window, int durationMs = kDurationMs);

  /// How much of the old picture still shows, 1 → 0.
  [[nodiscard]] double opacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ThemeCrossFade(QWidget* window, QPixmap picture);

  QPixmap picture_;
  double opacity_ = 1.0;
};

}  // namespace hv
