#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace hv {

/// A circular progress indicator in the theme's primary colour on a transparent track:
/// a fraction when one is set, else a turning arc while visible.
class ProgressRing : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressRing(QWidget* parent = nullptr, int diameter = 24);

  /// 0 to 1; nothing makes the ring indeterminate.
  void setValue(std::optional<double> fraction);
  [[nodiscard]] std::optional<double> value() const { return value_; }
  /// Paints in `color` whether enabled or not (over images, or on a busy button); nothing
  /// returns to the theme's primary colour.
  void setColor(std::optional<QColor> color);
  /// The ring's line width; by default a tenth of the diameter, at least 2.
  void setStrokeWidth(double width);

  [[nodiscard]] QSize sizeHint() const override { return {diameter_, diameter_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int diameter_;
  std::optional<double> value_;
  std::optional<QColor> color_;
  std::optional<double> stroke_;
  QVariantAnimation* spin_;
};

}  // namespace hv
