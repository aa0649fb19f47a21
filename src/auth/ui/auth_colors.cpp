#include "auth/ui/auth_colors.h"

#include <QPalette>
#include <QWidget>

namespace hv {

namespace {
QColor mix(const QColor& from, const QColor& to, qreal amount) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                          from.greenF() + (to.greenF() - from.greenF()) * amount,
                          from.blueF() + (to.blueF() - from.blueF()) * amount);
}
}  // namespace

AuthColors AuthColors::of(const QWidget& widget) { return fromPalette(widget.palette()); }

AuthColors AuthColors::fromPalette(const QPalette& palette) {
  AuthColors c;
  c.background = palette.color(QPalette::Window);
  c.card = palette.color(QPalette::Base);
  c.primary = palette.color(QPalette::Highlight);
  c.onBackground = palette.color(QPalette::WindowText);
  c.border = mix(c.background, c.onBackground, 0.16);
  c.muted = mix(c.background, c.onBackground, 0.62);
  c.panel = mix(c.background, c.onBackground, 0.035);
  c.cardHover = mix(c.card, c.onBackground, 0.06);
  c.error = QColor(0xF4, 0x43, 0x36);
  c.dark = c.background.lightness() < 128;
  return c;
}

}  // namespace hv
