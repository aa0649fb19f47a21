#include "auth/ui/auth_colors.h"

#include "theme/app_theme.h"

namespace hv {

AuthColors AuthColors::of(const QWidget& widget) {
  const ThemeData& theme = AppTheme::themeFor(&widget);
  const HvPalette& p = theme.palette;
  AuthColors c;
  c.background = p.bg;
  c.card = p.card;
  c.primary = p.primary;
  c.border = p.border;
  c.onBackground = p.onBg;
  c.muted = p.muted;
  c.panel = p.panel;
  c.cardHover = p.cardHover;
  c.error = AppTheme::danger(theme.isDark);
  c.dark = theme.isDark;
  return c;
}

}  // namespace hv
