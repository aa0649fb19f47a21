#include "theme/app_theme.h"

#include "theme/app_fonts.h"
#include "theme/hv_style.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <memory>

namespace hv {

namespace {

HvPalette paletteOf(const std::array<QRgb, 20>& v) {
  const auto c = [&v](int slot) { return QColor::fromRgba(v[static_cast<size_t>(slot - 1)]); };
  return HvPalette{c(1),  c(2),  c(3),  c(4),  c(5),  c(6),  c(7),  c(8),  c(9),  c(10),
                   c(11), c(12), c(13), c(14), c(15), c(16), c(17), c(18), c(19), c(20)};
}

// Slot order: bg, surface, panel, card, cardHover, border, primary, secondary, onBg, muted,
// faint, inputFill, userBubble, codeBg, inlineCodeFg, inlineCodeBg, primaryContainer,
// onPrimaryContainer, onPrimary, onSecondary.
const std::vector<HvSuperTheme>& themes() {
  static const std::vector<HvSuperTheme> list{
      HvSuperTheme{QStringLiteral("studio"), QStringLiteral("Studio"), SuperThemeIcon::LayersOutlined,
                   paletteOf({0xFFF7F7F8, 0xFFFFFFFF, 0xFFF1F1F3, 0xFFFFFFFF, 0xFFF2F2F5, 0xFFD5D6DC, 0xFF4A50D3,
                              0xFF0B727B, 0xFF16171C, 0xFF55575F, 0xFF787A83, 0xFFFFFFFF, 0xFFE7E8FB, 0xFFF3F3F6,
                              0xFF3A3FB0, 0xFFECEDFC, 0xFFE0E2FF, 0xFF1C1F66, 0xFFFFFFFF, 0xFFFFFFFF}),
                   paletteOf({0xFF0F1013, 0xFF131417, 0xFF15161A, 0xFF1B1C21, 0xFF24252B, 0xFF2E3037, 0xFF5560E6,
                              0xFF4FD1C5, 0xFFECEDF1, 0xFFA3A5AF, 0xFF7E818C, 0xFF18191D, 0xFF22253F, 0xFF0B0C0E,
                              0xFFB7BDFF, 0xFF1F2240, 0xFF282C58, 0xFFDCDFFF, 0xFFFFFFFF, 0xFF04201D})},
      HvSuperTheme{QStringLiteral("ember"), QStringLiteral("Ember"), SuperThemeIcon::FlameOutlined,
                   paletteOf({0xFFFAF8F5, 0xFFFFFFFF, 0xFFF3F0EB, 0xFFFFFEFC, 0xFFF5F1EC, 0xFFDCD5CC, 0xFFAD4721,
                              0xFF835511, 0xFF1F1A16, 0xFF5C544C, 0xFF80776E, 0xFFFFFFFF, 0xFFF6E4D8, 0xFFF5F1EC,
                              0xFF8C3513, 0xFFF9E7DD, 0xFFFCDCCB, 0xFF4A1404, 0xFFFFFFFF, 0xFFFFFFFF}),
                   paletteOf({0xFF141210, 0xFF181614, 0xFF1A1816, 0xFF211E1B, 0xFF2A2724, 0xFF36322E, 0xFFB4502A,
                              0xFFE3A857, 0xFFEFEAE4, 0xFFADA59C, 0xFF8A8178, 0xFF1D1A18, 0xFF38241A, 0xFF0F0D0C,
                              0xFFF5B48F, 0xFF33231A, 0xFF47271A, 0xFFFFDCCB, 0xFFFFFFFF, 0xFF2A1A05})},
  };
  return list;
}

const HvSuperTheme* activeTheme = nullptr;

// Retired ids of earlier looks, kept so that a stored choice still lands on a current one.
QString currentIdOf(const QString& id) {
  static const QHash<QString, QString> retired{
      {QStringLiteral("airy"), QStringLiteral("studio")},     {QStringLiteral("aurora"), QStringLiteral("studio")},
      {QStringLiteral("indigo"), QStringLiteral("studio")},   {QStringLiteral("emerald"), QStringLiteral("studio")},
      {QStringLiteral("graphite"), QStringLiteral("studio")}, {QStringLiteral("rose"), QStringLiteral("ember")},
      {QStringLiteral("project"), QStringLiteral("ember")},
  };
  return retired.value(id, id);
}

QPointer<QWidget>& firstView() {
  static QPointer<QWidget> view;
  return view;
}

std::unique_ptr<ThemeData>& currentTheme() {
  static std::unique_ptr<ThemeData> theme;
  return theme;
}

// Subtree themes installed by applyTo, by root widget.
QHash<const QObject*, ThemeData>& subtreeThemes() {
  static QHash<const QObject*, ThemeData> map;
  return map;
}

QColor white() { return QColor(0xFF, 0xFF, 0xFF); }

ColorScheme schemeOf(const HvPalette& p, bool isDark) {
  ColorScheme s;
  s.isDark = isDark;
  s.primary = p.primary;
  s.onPrimary = white();
  s.secondary = p.secondary;
  s.onSecondary = p.onSecondary;
  s.error = QColor::fromRgba(isDark ? 0xFFFF7A7A : 0xFFC0262D);
  s.onError = isDark ? QColor::fromRgba(0xFF2A0608) : white();
  s.errorContainer = QColor::fromRgba(isDark ? 0xFF3A1518 : 0xFFFDE8E8);
  s.onErrorContainer = QColor::fromRgba(isDark ? 0xFFFFD4D4 : 0xFF6E0B10);
  s.tertiary = QColor::fromRgba(isDark ? 0xFFB79CFF : 0xFF7339D0);
  s.onTertiary = isDark ? QColor::fromRgba(0xFF1A1030) : white();
  s.primaryContainer = s.secondaryContainer = p.primaryContainer;
  s.onPrimaryContainer = s.onSecondaryContainer = p.onPrimaryContainer;
  s.surface = p.surface;
  s.onSurface = p.onBg;
  s.onSurfaceVariant = p.muted;
  s.surfaceDim = s.surfaceContainerLowest = p.bg;
  s.surfaceBright = p.cardHover;
  s.surfaceContainerLow = s.surfaceContainer = p.panel;
  s.surfaceContainerHigh = p.card;
  s.surfaceContainerHighest = isDark ? p.card : p.panel;
  s.outline = p.border;
  s.outlineVariant = lerpColor(p.border, p.panel, 0.4);
  s.shadow = s.scrim = QColor(0, 0, 0);
  s.inverseSurface = p.onBg;
  s.onInverseSurface = p.bg;
  s.inversePrimary = p.onPrimaryContainer;
  s.surfaceTint = QColor(0, 0, 0, 0);
  return s;
}

struct RoleSpec {
  bool serif;
  double size;
  int weight;
  double height;
  double letterSpacing;
  bool muted;
};

constexpr std::array<RoleSpec, kTextRoleCount> kTypeScale{{
    {true, 34, 600, 1.2, -0.6, false},       // display large
    {true, 28, 600, 1.2, -0.5, false},       // display medium
    {true, 24, 600, 1.2, -0.4, false},       // display small
    {true, 22, 600, 1.2, -0.3, false},       // headline large
    {true, 20, 600, 1.2, -0.25, false},      // headline medium
    {false, 16, 600, 1.3, -0.2, false},      // headline small
    {false, 16.5, 600, 1.3, -0.25, false},   // title large
    {false, 14.5, 600, 1.35, -0.15, false},  // title medium
    {false, 13.5, 600, 1.35, -0.1, false},   // title small
    {false, 15, 400, 1.55, 0, false},        // body large
    {false, 14, 400, 1.5, 0, false},         // body medium
    {false, 12.5, 400, 1.45, 0, true},       // body small
    {false, 13.5, 500, 1.3, 0, false},       // label large
    {false, 12.5, 500, 1.3, 0.1, true},      // label medium
    {false, 11.5, 500, 1.3, 0.3, true},      // label small
}};

}  // namespace

QColor withOpacity(const QColor& color, double opacity) {
  QColor c = color;
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

QColor lerpColor(const QColor& from, const QColor& to, double t) {
  const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                mix(from.alpha(), to.alpha()));
}

QString textRoleName(TextRole role) {
  static const std::array<QString, kTextRoleCount> names{
      QStringLiteral("displayLarge"),  QStringLiteral("displayMedium"),  QStringLiteral("displaySmall"),
      QStringLiteral("headlineLarge"), QStringLiteral("headlineMedium"), QStringLiteral("headlineSmall"),
      QStringLiteral("titleLarge"),    QStringLiteral("titleMedium"),    QStringLiteral("titleSmall"),
      QStringLiteral("bodyLarge"),     QStringLiteral("bodyMedium"),     QStringLiteral("bodySmall"),
      QStringLiteral("labelLarge"),    QStringLiteral("labelMedium"),    QStringLiteral("labelSmall"),
  };
  return names[static_cast<size_t>(role)];
}

// ---- Super themes ---------------------------------------------------------------------

const std::vector<HvSuperTheme>& AppTheme::superThemes() { return themes(); }

const HvSuperTheme& AppTheme::byId(const QString& id) {
  const QString wanted = currentIdOf(id);
  for (const HvSuperTheme& t : themes()) {
    if (t.id == wanted) return t;
  }
  return themes().front();
}

const HvSuperTheme& AppTheme::applyVariant(const QString& id) {
  activeTheme = &byId(id);
  return *activeTheme;
}

const HvSuperTheme& AppTheme::active() { return activeTheme ? *activeTheme : themes().front(); }

const HvPalette& AppTheme::palette(bool isDark) { return isDark ? active().dark : active().light; }

// ---- Building -------------------------------------------------------------------------

double AppTheme::scaleForWidth(double logicalWidth) {
  if (std::isnan(logicalWidth) || logicalWidth >= 1200) return 1.1;
  if (logicalWidth >= 600) return 1.05;
  return 1.0;
}

void AppTheme::setFirstView(QWidget* view) { firstView() = view; }

double AppTheme::firstViewWidth() {
  // Widget geometry is already in logical pixels (physical width / device pixel ratio).
  if (const QWidget* view = firstView()) return view->width();
  return std::nan("");
}

ThemeData AppTheme::light() { return build(false); }
ThemeData AppTheme::dark() { return build(true); }

ThemeData AppTheme::build(bool isDark) {
  const HvPalette& p = palette(isDark);
  ThemeData t;
  t.isDark = isDark;
  t.scale = scaleForWidth(firstViewWidth());
  t.palette = p;
  t.colorScheme = schemeOf(p, isDark);
  t.fontFamily = AppFonts::uiFamily();

  const QString serif = AppFonts::serifFamily();
  for (int i = 0; i < kTextRoleCount; ++i) {
    const RoleSpec& r = kTypeScale[static_cast<size_t>(i)];
    t.textTheme.styles[static_cast<size_t>(i)] = TextStyle{
        .family = r.serif ? serif : t.fontFamily,
        .size = r.size * t.scale,
        .weight = r.weight,
        .height = r.height,
        .letterSpacing = r.letterSpacing,
        .color = r.muted ? p.muted : p.onBg,
    };
  }

  t.hoverOverlay = withOpacity(p.onBg, isDark ? 0.06 : 0.045);
  t.focusOverlay = withOpacity(p.primary, 0.16);
  t.pressRipple = withOpacity(p.primary, 0.10);
  t.pressHighlight = withOpacity(p.primary, 0.06);
  t.selectionColor = withOpacity(p.primary, isDark ? 0.38 : 0.24);
  t.cursorColor = p.primary;
  t.disabledColor = p.faint;
  t.dividerColor = p.border;
  t.canvasColor = p.panel;
  t.iconColor = p.muted;
  t.iconSize = 20;

  const QColor ink = QColor::fromRgba(0xFF1B1F27);
  t.snackBar = SnackBarLook{
      .fill = isDark ? p.cardHover : ink,
      .text = isDark ? p.onBg : white(),
      .action = isDark ? p.onPrimaryContainer : QColor::fromRgba(0xFF9CC8FF),
      .outline = isDark ? p.border : QColor(0, 0, 0, 0),
      .radius = 10,
      .textStyle = TextStyle{.family = t.fontFamily,
                             .size = t.sized(13.5),
                             .weight = 500,
                             .height = 1.45,
                             .letterSpacing = 0,
                             .color = isDark ? p.onBg : white()},
  };
  t.switchLook = SwitchLook{white(), p.muted, p.primary, p.cardHover, QColor(0, 0, 0, 0), p.border};
  t.card = SurfaceLook{p.card, p.border, QColor(0, 0, 0, 0), 12, 0};
  t.menu =
      SurfaceLook{isDark ? p.cardHover : p.card, p.border, withOpacity(QColor(0, 0, 0), isDark ? 0.5 : 0.15), 12, 8};
  t.dialog = SurfaceLook{p.card, p.border, withOpacity(QColor(0, 0, 0), isDark ? 0.5 : 0.14), 16, 12};
  t.tooltip = TooltipLook{
      .fill = isDark ? p.onBg : ink,
      .text = isDark ? p.bg : white(),
      .textStyle = TextStyle{.family = t.fontFamily, .size = t.sized(12.5), .weight = 500, .height = 1.35},
      .wakeUpDelayMs = 400,
  };
  t.dialogTitle = TextStyle{
      .family = serif, .size = t.sized(21), .weight = 600, .height = 1.2, .letterSpacing = -0.2, .color = p.onBg};
  t.dialogContent = TextStyle{
      .family = t.fontFamily, .size = t.sized(14), .weight = 400, .height = 1.55, .letterSpacing = 0, .color = p.onBg};
  t.listSelectedFill = withOpacity(p.primary, isDark ? 0.18 : 0.10);
  return t;
}

// ---- Applying -------------------------------------------------------------------------

namespace {
bool& anyApplied() {
  static bool applied = false;
  return applied;
}
}  // namespace

bool AppTheme::isApplied(const ThemeData& theme) { return anyApplied() && currentTheme() && *currentTheme() == theme; }

void AppTheme::apply(const ThemeData& theme) {
  currentTheme() = std::make_unique<ThemeData>(theme);
  anyApplied() = true;
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    HvStyle::installOn(*app);
    KeyboardAccess::install(*app);
    QApplication::setPalette(theme.toQPalette());
    QFont font = theme.textTheme[TextRole::BodyMedium].font(QApplication::font());
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    QApplication::setFont(font);
    // Before the event loop runs, QApplication does not pass a new default font on to the
    // windows that exist already (start-up builds the window before the theme is known).
    for (QWidget* window : QApplication::topLevelWidgets()) {
      QEvent change(QEvent::ApplicationFontChange);
      QCoreApplication::sendEvent(window, &change);
    }
    app->setStyleSheet(theme.styleSheet());
  }
  emit notifier()->changed();
}

void AppTheme::applyTo(QWidget* root, const ThemeData& theme) {
  if (!root) return;
  if (!subtreeThemes().contains(root)) {
    QObject::connect(root, &QObject::destroyed, [](QObject* gone) { subtreeThemes().remove(gone); });
  }
  subtreeThemes().insert(root, theme);
  root->setPalette(theme.toQPalette());
  root->setStyleSheet(theme.styleSheet());
  root->update();
}

const ThemeData& AppTheme::current() {
  if (!currentTheme()) currentTheme() = std::make_unique<ThemeData>(build(true));
  return *currentTheme();
}

const ThemeData& AppTheme::themeFor(const QWidget* widget) {
  const auto& map = subtreeThemes();
  if (!map.isEmpty()) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
      auto it = map.constFind(w);
      if (it != map.constEnd()) return *it;
    }
  }
  return current();
}

ThemeNotifier* AppTheme::notifier() {
  static ThemeNotifier* n = new ThemeNotifier;
  return n;
}

// ---- Status colours -------------------------------------------------------------------

bool AppTheme::isDark(const QWidget* context) { return themeFor(context).isDark; }

QColor AppTheme::success(bool isDark) { return QColor::fromRgba(isDark ? 0xFF4CC38A : 0xFF13773A); }
QColor AppTheme::warning(bool isDark) { return QColor::fromRgba(isDark ? 0xFFF0B04A : 0xFF9A5B00); }
QColor AppTheme::danger(bool isDark) { return QColor::fromRgba(isDark ? 0xFFFF7A7A : 0xFFC0262D); }
QColor AppTheme::info(bool isDark) { return QColor::fromRgba(isDark ? 0xFF6CB2FF : 0xFF1D5FC4); }
QColor AppTheme::violet(bool isDark) { return QColor::fromRgba(isDark ? 0xFFB79CFF : 0xFF7339D0); }

QColor AppTheme::canvasBlue(bool isDark) { return QColor::fromRgba(isDark ? 0xFF6CB2FF : 0xFF1D5FC4); }
QColor AppTheme::canvasGreen(bool isDark) { return QColor::fromRgba(isDark ? 0xFF4CC38A : 0xFF13773A); }
QColor AppTheme::canvasAmber(bool isDark) { return QColor::fromRgba(isDark ? 0xFFF0B04A : 0xFF9A5B00); }
QColor AppTheme::canvasRed(bool isDark) { return QColor::fromRgba(isDark ? 0xFFFF7A7A : 0xFFC0262D); }
QColor AppTheme::canvasTone(CanvasTone tone, bool isDark) {
  switch (tone) {
    case CanvasTone::blue:
      return canvasBlue(isDark);
    case CanvasTone::green:
      return canvasGreen(isDark);
    case CanvasTone::amber:
      return canvasAmber(isDark);
    case CanvasTone::red:
      return canvasRed(isDark);
    case CanvasTone::muted:
      break;
  }
  return muted(isDark);
}

QColor AppTheme::statusContainer(const QColor& color, bool isDark) { return withOpacity(color, isDark ? 0.14 : 0.10); }
QColor AppTheme::statusBorder(const QColor& color, bool isDark) { return withOpacity(color, isDark ? 0.38 : 0.32); }

// ---- Text styles ----------------------------------------------------------------------

TextStyle AppTheme::ui(const QColor& color, double size, const UiOptions& o) {
  return TextStyle{.family = uiFamily(),
                   .size = size,
                   .weight = o.fontWeight,
                   .height = o.height,
                   .letterSpacing = o.letterSpacing,
                   .color = color};
}

TextStyle AppTheme::mono(double size, const MonoOptions& o) {
  return TextStyle{.family = monoFamily(),
                   .size = size,
                   .weight = o.fontWeight,
                   .height = o.height,
                   .letterSpacing = o.letterSpacing,
                   .color = o.color,
                   .backgroundColor = o.backgroundColor};
}

TextStyle AppTheme::display(const QColor& color, double size, std::optional<double> height) {
  return TextStyle{.family = AppFonts::serifFamily(),
                   .size = size,
                   .weight = 600,
                   .height = height,
                   .letterSpacing = -0.2,
                   .color = color};
}

TextStyle AppTheme::reading(const QColor& color, const ReadingOptions& o) {
  return TextStyle{
      .family = AppFonts::serifFamily(), .size = 15, .height = o.height, .color = color, .fontStyle = o.fontStyle};
}

QString AppTheme::uiFamily() { return AppFonts::uiFamily(); }
QString AppTheme::monoFamily() { return AppFonts::monoFamily(); }

// ---- Hashed colours -------------------------------------------------------------------

quint32 AppTheme::stableHash(QStringView text) {
  // FNV-1a, 32 bits: tiny, fixed, and independent of Qt's per-process hash seed.
  quint32 h = 2166136261u;
  for (const char byte : text.toUtf8()) {
    h ^= static_cast<quint8>(byte);
    h *= 16777619u;
  }
  return h;
}

int AppTheme::colorIndex(QStringView text) { return static_cast<int>(stableHash(text) % 8u); }

QColor AppTheme::agentColor(const QString& name) {
  static constexpr std::array<QRgb, 8> colors{0xFF4A90D9, 0xFF7B68EE, 0xFF50C878, 0xFFFF6B6B,
                                              0xFFFFB347, 0xFF40E0D0, 0xFFFF69B4, 0xFF9370DB};
  return QColor::fromRgba(colors[static_cast<size_t>(colorIndex(name))]);
}

QColor AppTheme::noteCardColor(const QString& key, bool isDark) {
  static constexpr std::array<QRgb, 8> dark{0xFF332918, 0xFF2F1528, 0xFF162C1E, 0xFF142336,
                                            0xFF2C2A0E, 0xFF0F2C2A, 0xFF231742, 0xFF2D1C12};
  static constexpr std::array<QRgb, 8> light{0xFFFFF2CC, 0xFFFFE4EE, 0xFFE3F7EA, 0xFFDFEFFD,
                                             0xFFFFFAC0, 0xFFD8FAF4, 0xFFEDE5FD, 0xFFFFEAD8};
  return QColor::fromRgba((isDark ? dark : light)[static_cast<size_t>(colorIndex(key))]);
}

QColor AppTheme::noteBorderColor(const QString& key, bool isDark) {
  static constexpr std::array<QRgb, 8> dark{0xFF5C4220, 0xFF52203C, 0xFF1E4828, 0xFF1C3A54,
                                            0xFF484000, 0xFF144248, 0xFF38285A, 0xFF52301C};
  static constexpr std::array<QRgb, 8> light{0xFFF0C040, 0xFFF0A0C0, 0xFF7EC898, 0xFF80BCEC,
                                             0xFFE4CC20, 0xFF50C0B0, 0xFFB090E8, 0xFFF0A870};
  return QColor::fromRgba((isDark ? dark : light)[static_cast<size_t>(colorIndex(key))]);
}

}  // namespace hv
