#pragma once

#include <QColor>
#include <QPixmap>

namespace hv {

/// The few icons of the sign-in screens, drawn as strokes so they follow the theme.
enum class AuthIcon {
  ErrorOutline,  ///< a circle with an exclamation mark
  LightMode,     ///< a sun
  DarkMode,      ///< a crescent moon
  Bolt,          ///< a rounded lightning bolt (stands in for a missing logo)
  Google,        ///< the four-colour Google mark (colour ignored)
};

[[nodiscard]] QPixmap authIcon(AuthIcon icon, int size, const QColor& color, qreal devicePixelRatio);

}  // namespace hv
