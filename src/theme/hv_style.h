#pragma once

#include <QProxyStyle>

class QApplication;

namespace hv {

/// The app's widget style: Fusion underneath, with what a style sheet cannot say drawn
/// here from the theme in force at each widget — underline tabs, rounded check boxes and
/// radio buttons, the keyboard focus ring instead of focus rectangles, 20-pixel icons, the tool-tip delay, and
/// translucent popups so that rounded menus keep their corners.
class HvStyle : public QProxyStyle {
  Q_OBJECT
 public:
  HvStyle();

  /// Makes an HvStyle the application's style unless it already is.
  static void installOn(QApplication& app);

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
};

}  // namespace hv
