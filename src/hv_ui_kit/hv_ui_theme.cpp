#include "hv_ui_kit/hv_ui_theme.h"

namespace hv {

TextStyle HvUiTheme::textStyle(const QString& name, bool bold) const {
  TextStyle style;
  if (name == u"headline") {
    style = {.size = 16, .weight = 600, .color = s_.onSurface};
  } else if (name == u"caption") {
    style = {.size = 11, .color = either(s_.onSurfaceVariant, s_.onSurface)};
  } else if (name == u"label") {
    style = {.size = 12, .weight = 600, .color = s_.onSurface};
  } else {
    style = {.size = 14, .color = s_.onSurface};
  }
  if (bold) style.weight = 700;
  return style;
}

QColor HvUiTheme::outline() const { return s_.outlineVariant; }
QColor HvUiTheme::surface() const { return either(s_.surfaceContainerLow, s_.surface); }
QColor HvUiTheme::chipSelected() const { return either(s_.primaryContainer, s_.primary); }
QColor HvUiTheme::chipLabel() const { return either(s_.onSurfaceVariant, s_.onSurface); }

QColor HvUiTheme::buttonColor(const QString& variant) const {
  if (variant == u"danger") return QColor::fromRgba(kDanger);
  if (variant == u"secondary") return either(s_.surfaceContainerHighest, s_.surface);
  return s_.primary;
}

QColor HvUiTheme::buttonForeground(const QString& variant) const {
  if (variant == u"danger") return Qt::white;
  if (variant == u"secondary") return either(s_.onSurfaceVariant, s_.onSurface);
  return s_.onPrimary;
}

QColor HvUiTheme::badgeColor(const QString& color) const {
  if (color == u"success") return QColor::fromRgba(kSuccessBadge);
  if (color == u"warning") return QColor::fromRgba(kWarningBadge);
  if (color == u"error") return QColor::fromRgba(kErrorBadge);
  if (color == u"info") return s_.primary;
  return either(s_.surfaceContainerHighest, s_.surface);
}

QColor HvUiTheme::badgeForeground(const QString& color) const {
  // Only the literal "neutral" gets the quiet text colour; a badge without a colour name
  // keeps the neutral fill with white text.
  if (color == u"neutral") return either(s_.onSurfaceVariant, s_.onSurface);
  return Qt::white;
}

}  // namespace hv
