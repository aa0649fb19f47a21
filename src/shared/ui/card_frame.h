#pragma once

#include <QColor>
#include <QFrame>

namespace hv {

/// A rounded card painted in two colours (fill and border). Painted rather than styled
/// so that its children keep inheriting the window's palette.
class CardFrame : public QFrame {
 public:
  explicit CardFrame(QWidget* parent = nullptr) : QFrame(parent) {}
  void setColors(const QColor& fill, const QColor& border) {
    fill_ = fill;
    border_ = border;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
};

}  // namespace hv
