#pragma once

#include <QAbstractButton>
#include <QColor>

namespace hv {

/// An on/off switch in the theme's look (track and thumb from AppTheme). Checkable:
/// `toggled(bool)` reports changes; a click or Space flips it.
class SwitchButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SwitchButton(QWidget* parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;

  /// Draws the track in `color` while on instead of the theme's accent; an invalid
  /// colour goes back to the theme's.
  void setOnColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hovered_ = false;
  QColor onColor_;
};

}  // namespace hv
