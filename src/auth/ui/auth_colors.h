#pragma once

#include <QColor>

class QWidget;

namespace hv {

/// The colours of the sign-in screens, by role, as the app theme in force at a widget
/// gives them. The screens take every colour from here.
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

  [[nodiscard]] static AuthColors of(const QWidget& widget);
};

}  // namespace hv
