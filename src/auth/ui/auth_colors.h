#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace hv {

/// The colours of the sign-in screens, by role. This is the one place they are
/// chosen; the roles match the app theme's palette slots so that they can be taken
/// from there.
struct AuthColors {
  QColor background;
  QColor card;
  QColor primary;
  QColor border;
  QColor onBackground;
  QColor muted;
  QColor panel;
  QColor cardHover;
  /// The error icon.
  QColor error;
  bool dark = false;

  /// The roles as the widget's palette gives them.
  [[nodiscard]] static AuthColors of(const QWidget& widget);
  [[nodiscard]] static AuthColors fromPalette(const QPalette& palette);
};

}  // namespace hv
