#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace hv {

/// A text look: family, size in logical pixels, weight (400 regular … 700 bold), line
/// height as a multiple of the size, letter spacing in logical pixels, colours and slant.
/// An absent property is left to the surrounding style.
struct TextStyle {
  std::optional<QString> family = {};
  std::optional<double> size = {};
  std::optional<int> weight = {};
  std::optional<double> height = {};
  std::optional<double> letterSpacing = {};
  std::optional<QColor> color = {};
  std::optional<QColor> backgroundColor = {};
  std::optional<QFont::Style> fontStyle = {};

  bool operator==(const TextStyle&) const = default;

  /// `base` with every present property of this style applied (colours and line height
  /// are not font properties: painters and documents read them from the style).
  [[nodiscard]] QFont font(const QFont& base = QFont()) const;

  /// This style with the present properties of `other` laid over it.
  [[nodiscard]] TextStyle merged(const TextStyle& other) const;

  /// The style as Qt style-sheet declarations ("font-family: …; font-size: …pt; …").
  [[nodiscard]] QString css() const;
};

/// Logical pixels to the point size Qt fonts use on this display.
[[nodiscard]] double pixelsToPoints(double pixels);

/// The percentage Qt rich text takes as "line-height" so that lines of `style`'s font are
/// `multiple` times its size apart, as a line height is meant everywhere else. Qt scales
/// the font's own line height (ascent and descent, about 1.2 times the size), so the
/// multiple given as it stands spaces lines a fifth wider than asked.
[[nodiscard]] int richTextLineHeightPercent(const TextStyle& style, double multiple);

}  // namespace hv
