#pragma once

#include <QColor>
#include <QWidget>

class QAbstractAnimation;

namespace hv {

/// An 8-pixel dot whose opacity breathes between 0.3 and 1.0 (900 ms each way) for as
/// long as it exists; marks work in progress.
class _PulsingDot : public QWidget {
  Q_OBJECT
 public:
  explicit _PulsingDot(QColor color, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {8, 8}; }
  [[nodiscard]] qreal opacity() const { return opacity_; }
  [[nodiscard]] bool pulsing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  qreal opacity_ = 0.3;
  QAbstractAnimation* pulse_ = nullptr;
};

}  // namespace hv
