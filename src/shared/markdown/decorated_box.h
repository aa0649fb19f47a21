#pragma once

#include <QColor>
#include <QFrame>

namespace hv::md {

/// A box painted with a fill, an optional border (all round, or only on the left) and a
/// corner radius: the frame of code blocks, quotes and rules.
class DecoratedBox : public QFrame {
  Q_OBJECT
 public:
  struct Look {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    int borderWidth = 0;
    bool leftBorderOnly = false;
    bool topBorderOnly = false;
    int radius = 0;
  };

  explicit DecoratedBox(Look look, QWidget* parent = nullptr);
  [[nodiscard]] const Look& look() const { return look_; }
  /// With a layout, the layout's own hint (see layoutHint()).
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

}  // namespace hv::md
