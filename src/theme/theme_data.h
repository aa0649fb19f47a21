#pragma once

#include "theme/hv_palette.h"
#include "theme/text_style.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

namespace hv {

/// The fifteen text roles of the type scale, largest first.
enum class TextRole {
  DisplayLarge,
  DisplayMedium,
  DisplaySmall,
  HeadlineLarge,
  HeadlineMedium,
  HeadlineSmall,
  TitleLarge,
  TitleMedium,
  TitleSmall,
  BodyLarge,
  BodyMedium,
  BodySmall,
  LabelLarge,
  LabelMedium,
  LabelSmall,
};
inline constexpr int kTextRoleCount = 15;

/// The name of a role as style sheets and the "hvText" widget property spell it ("titleLarge").
[[nodiscard]] QString textRoleName(TextRole role);

/// The colour roles of a built theme, in the Material 3 vocabulary.
struct ColorScheme {
  bool isDark = false;
  QColor primary, onPrimary, secondary, onSecondary;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor tertiary, onTertiary;
  QColor primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer;
  QColor surface, onSurface, onSurfaceVariant;
  QColor surfaceDim, surfaceBright, surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  QColor outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

  bool operator==(const ColorScheme&) const = default;
};

/// The type scale of a built theme, one style per role.
struct TextTheme {
  std::array<TextStyle, kTextRoleCount> styles;
  [[nodiscard]] const TextStyle& operator[](TextRole role) const { return styles[static_cast<int>(role)]; }
  bool operator==(const TextTheme&) const = default;
};

/// Looks of the components that paint themselves rather than through the style sheet.
struct SnackBarLook {
  QColor fill, text, action, outline;  ///< outline is transparent where there is none
  double radius = 10;
  TextStyle textStyle;
  bool operator==(const SnackBarLook&) const = default;
};
struct SwitchLook {
  QColor thumbOn, thumbOff, trackOn, trackOff, outlineOn, outlineOff;
  bool operator==(const SwitchLook&) const = default;
};
struct SurfaceLook {
  QColor fill, outline, shadow;
  double radius = 12;
  int elevation = 0;
  bool operator==(const SurfaceLook&) const = default;
};
struct TooltipLook {
  QColor fill, text;
  TextStyle textStyle;
  int wakeUpDelayMs = 400;
  bool operator==(const TooltipLook&) const = default;
};

/// One complete theme of one brightness: built by AppTheme::light()/dark() from the palette
/// active at that moment and the width scale, then applied to the application (or to one
/// subtree) by AppTheme::apply. A value: later changes of the super theme do not reach it.
struct ThemeData {
  bool isDark = false;
  double scale = 1.0;  ///< multiplies every font size of the theme
  HvPalette palette;
  ColorScheme colorScheme;
  TextTheme textTheme;

  // Theme-wide settings.
  QColor hoverOverlay, focusOverlay, pressRipple, pressHighlight;
  QColor selectionColor, cursorColor, disabledColor, dividerColor, canvasColor;
  QColor iconColor;
  int iconSize = 20;
  QString fontFamily;  ///< default family of the theme

  // Components that paint themselves.
  SnackBarLook snackBar;
  SwitchLook switchLook;
  SurfaceLook card, menu, dialog;
  TooltipLook tooltip;
  TextStyle dialogTitle, dialogContent;
  QColor listSelectedFill;

  bool operator==(const ThemeData&) const = default;

  /// A font size of a component setting: `pixels` × the theme's scale.
  [[nodiscard]] double sized(double pixels) const { return pixels * scale; }

  /// The QPalette of this theme (window, base, text, highlight, tool tips, disabled group).
  [[nodiscard]] QPalette toQPalette() const;

  /// The application style sheet generated from this theme.
  [[nodiscard]] QString styleSheet() const;
};

}  // namespace hv
