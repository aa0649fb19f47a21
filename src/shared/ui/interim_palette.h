#pragma once

#include <QColor>
#include <QPalette>

namespace hv::ui {

// Themed colour roles used by the widgets of the local engine until the app theme
// provides them; every colour those widgets paint comes from here, so moving them
// to the theme is one file. Derived from the widget's QPalette.

[[nodiscard]] inline bool isDark(const QPalette& p) { return p.color(QPalette::Window).lightness() < 128; }

[[nodiscard]] inline QColor mutedText(const QPalette& p) {
  QColor c = p.color(QPalette::WindowText);
  c.setAlphaF(0.62f);
  return c;
}

[[nodiscard]] inline QColor primary(const QPalette& p) { return p.color(QPalette::Highlight); }
[[nodiscard]] inline QColor onPrimary(const QPalette& p) { return p.color(QPalette::HighlightedText); }

[[nodiscard]] inline QColor errorContainer(const QPalette& p) {
  return isDark(p) ? QColor(0x8C, 0x1D, 0x18) : QColor(0xF9, 0xDE, 0xDC);
}
[[nodiscard]] inline QColor onErrorContainer(const QPalette& p) {
  return isDark(p) ? QColor(0xF9, 0xDE, 0xDC) : QColor(0x41, 0x0E, 0x0B);
}

[[nodiscard]] inline QColor cardBackground(const QPalette& p) {
  return isDark(p) ? p.color(QPalette::Base).lighter(130) : p.color(QPalette::AlternateBase);
}
[[nodiscard]] inline QColor border(const QPalette& p) {
  QColor c = p.color(QPalette::WindowText);
  c.setAlphaF(0.14f);
  return c;
}

/// A colour as style-sheet text ("rgba(r, g, b, a)").
[[nodiscard]] inline QString css(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace hv::ui
