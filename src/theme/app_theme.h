#pragma once

#include "theme/hv_palette.h"
#include "theme/text_style.h"
#include "theme/theme_data.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QWidget;

namespace hv {

/// The four tones of the autopilot canvas (what runs, is done, waits for the user,
/// failed) and its muted text; AppTheme::canvasTone gives the colour.
enum class CanvasTone { blue, green, amber, red, muted };

/// Optional properties of AppTheme::ui(); absent ones are left to the surrounding style.
struct UiTextOptions {
  std::optional<int> fontWeight = {};
  std::optional<double> height = {};
  std::optional<double> letterSpacing = {};
};

/// Optional properties of AppTheme::mono().
struct MonoTextOptions {
  std::optional<QColor> color = {};
  std::optional<QColor> backgroundColor = {};
  std::optional<int> fontWeight = {};
  double height = 1.5;
  std::optional<double> letterSpacing = {};
};

/// Optional properties of AppTheme::reading().
struct ReadingTextOptions {
  std::optional<QFont::Style> fontStyle = {};
  double height = 1.6;
};

/// Tells widgets that a new theme was applied app-wide (for those that cache colours;
/// widgets that read AppTheme while painting are repainted by the palette change).
class ThemeNotifier : public QObject {
  Q_OBJECT
 signals:
  /// AppTheme::apply() installed a new theme; AppTheme::current() returns it.
  void changed();
};

/// The single source of the interface's look: super themes and their palettes, the
/// light and dark themes built from them, colours by role and brightness, status
/// colours, text styles and stable colours for agents and cards. Static only.
///
/// Widgets ask for roles (`AppTheme::border(isDark)`, `AppTheme::successOf(this)`),
/// never for hex values, and the app restyles every window through apply().
class AppTheme {
 public:
  AppTheme() = delete;

  // ---- Super themes -------------------------------------------------------------------
  /// "studio" (the default) and "ember", in that order.
  [[nodiscard]] static const std::vector<HvSuperTheme>& superThemes();
  /// The super theme of `id` after mapping retired ids ("rose" → "ember", …); "studio"
  /// for a null, empty or unknown id. Ids compare exactly (case matters).
  [[nodiscard]] static const HvSuperTheme& byId(const QString& id);
  /// Makes byId(id) the active super theme and returns it. Themes built before keep
  /// their colours: whoever calls this rebuilds and re-applies the theme.
  static const HvSuperTheme& applyVariant(const QString& id);
  [[nodiscard]] static const HvSuperTheme& active();
  /// The active super theme's dark palette when `isDark`, else its light one.
  [[nodiscard]] static const HvPalette& palette(bool isDark);

  [[nodiscard]] static QColor lightBg() { return palette(false).bg; }
  [[nodiscard]] static QColor darkBg() { return palette(true).bg; }
  [[nodiscard]] static QColor lightSurface() { return palette(false).surface; }
  [[nodiscard]] static QColor darkSurface() { return palette(true).surface; }
  [[nodiscard]] static QColor lightPanel() { return palette(false).panel; }
  [[nodiscard]] static QColor darkPanel() { return palette(true).panel; }
  [[nodiscard]] static QColor lightDivider() { return palette(false).border; }
  [[nodiscard]] static QColor darkDivider() { return palette(true).border; }
  [[nodiscard]] static QColor lightPrimary() { return palette(false).primary; }
  [[nodiscard]] static QColor darkPrimary() { return palette(true).primary; }
  [[nodiscard]] static QColor lightOnMuted() { return palette(false).muted; }
  [[nodiscard]] static QColor darkOnMuted() { return palette(true).muted; }
  [[nodiscard]] static QColor lightIconMuted() { return palette(false).faint; }
  [[nodiscard]] static QColor darkIconMuted() { return palette(true).faint; }

  // ---- Themes -------------------------------------------------------------------------
  /// A complete light theme built from the active palette and the first view's width now.
  [[nodiscard]] static ThemeData light();
  /// A complete dark theme, likewise.
  [[nodiscard]] static ThemeData dark();
  [[nodiscard]] static ThemeData build(bool isDark);

  /// The font scale for a first view `logicalWidth` wide: 1.0 below 600, 1.05 below 1200,
  /// 1.1 from 1200 up (and when the width is not a number).
  [[nodiscard]] static double scaleForWidth(double logicalWidth);
  /// The window whose width fixes the scale of themes built afterwards (the main window).
  static void setFirstView(QWidget* view);
  /// That window's logical width; NaN when there is none.
  [[nodiscard]] static double firstViewWidth();

  // ---- Applying -----------------------------------------------------------------------
  /// Installs `theme` app-wide: palette, default font, style sheet and the app's style.
  /// Every open window restyles at once.
  static void apply(const ThemeData& theme);
  /// Whether `theme` is the one last applied app-wide (false before the first apply).
  [[nodiscard]] static bool isApplied(const ThemeData& theme);
  /// Installs `theme` on `root` and its children only (a dark island in a light window).
  static void applyTo(QWidget* root, const ThemeData& theme);
  /// The theme last applied app-wide (a dark theme before the first apply).
  [[nodiscard]] static const ThemeData& current();
  /// The theme in force at `widget`: the nearest subtree theme above it, else current().
  [[nodiscard]] static const ThemeData& themeFor(const QWidget* widget);
  [[nodiscard]] static ThemeNotifier* notifier();

  // ---- Palette colours by brightness ---------------------------------------------------
  [[nodiscard]] static QColor bg(bool isDark) { return palette(isDark).bg; }
  [[nodiscard]] static QColor surface(bool isDark) { return palette(isDark).surface; }
  [[nodiscard]] static QColor panelBg(bool isDark) { return palette(isDark).panel; }
  [[nodiscard]] static QColor cardBg(bool isDark) { return palette(isDark).card; }
  [[nodiscard]] static QColor cardHover(bool isDark) { return palette(isDark).cardHover; }
  [[nodiscard]] static QColor border(bool isDark) { return palette(isDark).border; }
  [[nodiscard]] static QColor primary(bool isDark) { return palette(isDark).primary; }
  [[nodiscard]] static QColor secondary(bool isDark) { return palette(isDark).secondary; }
  [[nodiscard]] static QColor onBg(bool isDark) { return palette(isDark).onBg; }
  [[nodiscard]] static QColor muted(bool isDark) { return palette(isDark).muted; }
  [[nodiscard]] static QColor iconMuted(bool isDark) { return palette(isDark).faint; }
  [[nodiscard]] static QColor faint(bool isDark) { return palette(isDark).faint; }
  [[nodiscard]] static QColor userBubble(bool isDark) { return palette(isDark).userBubble; }
  [[nodiscard]] static QColor codeBg(bool isDark) { return palette(isDark).codeBg; }
  [[nodiscard]] static QColor inlineCodeFg(bool isDark) { return palette(isDark).inlineCodeFg; }
  [[nodiscard]] static QColor inlineCodeBg(bool isDark) { return palette(isDark).inlineCodeBg; }

  // ---- Status colours -----------------------------------------------------------------
  /// Whether the theme in force at `context` is dark.
  [[nodiscard]] static bool isDark(const QWidget* context);
  [[nodiscard]] static QColor successOf(const QWidget* context) { return success(isDark(context)); }
  [[nodiscard]] static QColor warningOf(const QWidget* context) { return warning(isDark(context)); }
  [[nodiscard]] static QColor dangerOf(const QWidget* context) { return danger(isDark(context)); }
  [[nodiscard]] static QColor infoOf(const QWidget* context) { return info(isDark(context)); }
  [[nodiscard]] static QColor violetOf(const QWidget* context) { return violet(isDark(context)); }
  [[nodiscard]] static QColor success(bool isDark);
  [[nodiscard]] static QColor warning(bool isDark);
  [[nodiscard]] static QColor danger(bool isDark);
  [[nodiscard]] static QColor info(bool isDark);
  [[nodiscard]] static QColor violet(bool isDark);
  /// The fill of a status chip: `color` at 0.14 (dark) or 0.10 (light).
  [[nodiscard]] static QColor statusContainer(const QColor& color, bool isDark);
  /// The outline of a status chip: `color` at 0.38 (dark) or 0.32 (light).
  [[nodiscard]] static QColor statusBorder(const QColor& color, bool isDark);

  // ---- Autopilot canvas ------------------------------------------------------------------
  // Fixed per palette, whatever the super theme: the canvas reads its run at a glance by
  // these four, so they do not follow the theme's own accents.
  [[nodiscard]] static QColor canvasBlue(bool isDark);
  [[nodiscard]] static QColor canvasGreen(bool isDark);
  [[nodiscard]] static QColor canvasAmber(bool isDark);
  [[nodiscard]] static QColor canvasRed(bool isDark);
  /// The colour of a tone; `muted` is muted(isDark).
  [[nodiscard]] static QColor canvasTone(CanvasTone tone, bool isDark);

  // ---- Text styles (not scaled) --------------------------------------------------------
  using UiOptions = UiTextOptions;
  using MonoOptions = MonoTextOptions;
  using ReadingOptions = ReadingTextOptions;
  /// Interface text (Geist) in `color` at `size`.
  [[nodiscard]] static TextStyle ui(const QColor& color, double size, const UiOptions& options = {});
  /// Code and other monospaced text (JetBrains Mono) at `size`.
  [[nodiscard]] static TextStyle mono(double size, const MonoOptions& options = {});
  /// Display text (Source Serif 4, weight 600, letter spacing -0.2).
  [[nodiscard]] static TextStyle display(const QColor& color, double size, std::optional<double> height = {});
  /// Long reading text (Source Serif 4 at 15).
  [[nodiscard]] static TextStyle reading(const QColor& color, const ReadingOptions& options = {});
  /// The family names the fonts were registered under.
  [[nodiscard]] static QString uiFamily();
  [[nodiscard]] static QString monoFamily();

  // ---- Hashed colours -----------------------------------------------------------------
  /// A hash of `text` that is the same in every run (FNV-1a over its UTF-8 bytes).
  [[nodiscard]] static quint32 stableHash(QStringView text);
  /// stableHash(text) mod 8: the index into the colour tables.
  [[nodiscard]] static int colorIndex(QStringView text);
  [[nodiscard]] static QColor agentColor(const QString& name);
  [[nodiscard]] static QColor noteCardColor(const QString& key, bool isDark);
  [[nodiscard]] static QColor noteBorderColor(const QString& key, bool isDark);
};

/// `color` with its opacity set to `opacity` (0 to 1).
[[nodiscard]] QColor withOpacity(const QColor& color, double opacity);
/// Each channel of `from` moved `t` of the way toward `to`.
[[nodiscard]] QColor lerpColor(const QColor& from, const QColor& to, double t);

}  // namespace hv
