#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace hv {

/// An indeterminate circular progress indicator: an arc turning round.
class CircularProgress : public QWidget {
  Q_OBJECT
 public:
  explicit CircularProgress(int diameter = 36, qreal strokeWidth = 4, QWidget* parent = nullptr);

  /// The arc's colour; the palette's highlight when unset.
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qreal stroke_;
  QColor color_;
  QVariantAnimation* spin_;
};

}  // namespace hv
