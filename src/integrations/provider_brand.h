#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace hv {

/// The brand of one provider: the resource path of its bundled logo (a one-colour SVG)
/// and its brand colour. Either may be missing.
struct ProviderBrand {
  std::optional<QString> logo;
  std::optional<QColor> color;
};

/// The brand of a provider id, compared lower-cased and exactly.
[[nodiscard]] ProviderBrand providerBrand(const QString& provider);

/// The tile colour of a provider without a brand colour: the hue from a hash of the id
/// that is the same on every run, saturation 0.5, lightness 0.35 (dark) or 0.55 (light).
[[nodiscard]] QColor _hashedColor(const QString& provider, bool isDark);

/// sRGB relative luminance (WCAG) of an opaque colour, 0 to 1.
[[nodiscard]] double relativeLuminance(const QColor& color);

/// The colour a logo is drawn in on its tinted tile: the brand colour, except that a very
/// dark brand turns white on a dark theme and a very light one black at 87 % on a light
/// theme; without a colour, white (dark) or black at 87 % (light).
[[nodiscard]] QColor _legibleGlyphColor(const std::optional<QColor>& color, bool isDark);

/// The letters of a lettered tile: the first two characters of `text` in upper case.
[[nodiscard]] QString avatarLetters(const QString& text);

}  // namespace hv
