#pragma once

#include <QColor>
#include <QString>

namespace hv {

/// The 20 colours of one look at one brightness. Every themed colour of the interface
/// is one of these slots (or is derived from one by the theme builder).
struct HvPalette {
  QColor bg;                  ///< window background
  QColor surface;             ///< app bar, navigation rail
  QColor panel;               ///< side panels and the canvas behind them
  QColor card;                ///< cards, dialogs, bottom sheets
  QColor cardHover;           ///< hover fill of cards and rows; switch track off; disabled button fill
  QColor border;              ///< borders, outlines and dividers
  QColor primary;             ///< accent colour
  QColor secondary;           ///< second accent colour
  QColor onBg;                ///< main text and icons
  QColor muted;               ///< secondary text and icons
  QColor faint;               ///< hints, disabled text, faint icons
  QColor inputFill;           ///< fill of text fields
  QColor userBubble;          ///< background of the user's chat messages
  QColor codeBg;              ///< background of code blocks
  QColor inlineCodeFg;        ///< text of inline code
  QColor inlineCodeBg;        ///< background of inline code
  QColor primaryContainer;    ///< fill of selected chips and indicators
  QColor onPrimaryContainer;  ///< text on primaryContainer; accent text on dark backgrounds
  QColor onPrimary;           ///< text on primary
  QColor onSecondary;         ///< text on secondary

  bool operator==(const HvPalette&) const = default;
};

/// Which icon a super theme shows beside its label in the appearance settings.
enum class SuperThemeIcon { LayersOutlined, FlameOutlined };

/// A named pair of palettes, one per brightness, that the user picks as a whole.
struct HvSuperTheme {
  QString id;     ///< stored under "theme_variant"
  QString label;  ///< shown in the settings
  SuperThemeIcon icon = SuperThemeIcon::LayersOutlined;
  HvPalette light;
  HvPalette dark;

  bool operator==(const HvSuperTheme&) const = default;
};

}  // namespace hv
