#include "integrations/provider_brand.h"

#include "theme/app_theme.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

struct BrandRow {
  const char* id;
  const char* logo;  // nullptr: no logo
  QRgb color;
};

// The logos are bundled one-colour SVGs; nothing is fetched.
constexpr BrandRow kBrands[] = {
    {"github", "github", 0xFF181717},       {"gitlab", "gitlab", 0xFFFC6D26},
    {"jira", "jira", 0xFF0052CC},           {"confluence", "confluence", 0xFF172B4D},
    {"bitbucket", "bitbucket", 0xFF0052CC}, {"notion", "notion", 0xFF000000},
    {"linear", "linear", 0xFF5E6AD2},       {"discord", "discord", 0xFF5865F2},
    {"telegram", "telegram", 0xFF26A5E4},   {"whatsapp", "whatsapp", 0xFF25D366},
    {"gmail", "gmail", 0xFFEA4335},         {"mailgun", "mailgun", 0xFFF06B66},
    {"k8s", "kubernetes", 0xFF326CE5},      {"kubernetes", "kubernetes", 0xFF326CE5},
    {"slack", nullptr, 0xFF611F69},         {"twilio", nullptr, 0xFFF22F46},
    {"sendgrid", nullptr, 0xFF1A82E2},      {"microsoftteams", nullptr, 0xFF6264A7},
    {"microsoft365", nullptr, 0xFFEB3C00},
};

double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

ProviderBrand providerBrand(const QString& provider) {
  const QString id = provider.toLower();
  for (const BrandRow& row : kBrands) {
    if (id != QLatin1String(row.id)) continue;
    ProviderBrand brand;
    if (row.logo) brand.logo = QStringLiteral(":/integrations/logos/%1.svg").arg(QLatin1String(row.logo));
    brand.color = QColor::fromRgba(row.color);
    return brand;
  }
  return {};
}

QColor _hashedColor(const QString& provider, bool isDark) {
  // FNV-1a over the UTF-8 bytes: the same colour on every run (qHash is seeded per process).
  const int hue = int(AppTheme::stableHash(provider) % 360U);
  return QColor::fromHslF(hue / 360.0, 0.5, isDark ? 0.35 : 0.55);
}

double relativeLuminance(const QColor& color) {
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor _legibleGlyphColor(const std::optional<QColor>& color, bool isDark) {
  const QColor white = QColor::fromRgba(0xFFFFFFFF);
  const QColor black87 = QColor::fromRgba(0xDD000000);
  if (!color) return isDark ? white : black87;
  const double luminance = relativeLuminance(*color);
  if (isDark && luminance < 0.08) return white;
  if (!isDark && luminance > 0.92) return black87;
  return *color;
}

QString avatarLetters(const QString& text) {
  // Whole code points, so a letter outside the basic plane is never cut in half.
  const QList<uint> points = text.toUcs4();
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), std::min<qsizetype>(2, points.size()))
      .toUpper();
}

}  // namespace hv
