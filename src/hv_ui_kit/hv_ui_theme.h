#pragma once

#include "theme/text_style.h"
#include "theme/theme_data.h"

#include <QColor>
#include <QString>

namespace hv {

/// The colours and text styles of a UI block, mapped from the colour roles of the
/// current theme so a block follows light and dark mode. Role names are compared exactly.
class HvUiTheme {
 public:
  explicit HvUiTheme(const ColorScheme& scheme) : s_(scheme) {}

  /// "headline", "caption", "label"; anything else is body text.
  [[nodiscard]] TextStyle textStyle(const QString& name, bool bold = false) const;
  [[nodiscard]] QColor outline() const;
  [[nodiscard]] QColor surface() const;
  [[nodiscard]] QColor chipSelected() const;
  [[nodiscard]] QColor chipLabel() const;
  /// "danger", "secondary"; anything else (and none) is primary.
  [[nodiscard]] QColor buttonColor(const QString& variant) const;
  [[nodiscard]] QColor buttonForeground(const QString& variant) const;
  /// "success", "warning", "error", "info"; anything else (and none) is neutral.
  [[nodiscard]] QColor badgeColor(const QString& color) const;
  [[nodiscard]] QColor badgeForeground(const QString& color) const;

  [[nodiscard]] const ColorScheme& scheme() const { return s_; }

  // Fixed colours of the block's own vocabulary: they carry meaning and do not follow the palette.
  static constexpr QRgb kDanger = 0xFFD32F2F;
  static constexpr QRgb kSuccessBadge = 0xFF43A047;
  static constexpr QRgb kWarningBadge = 0xFFFB8C00;
  static constexpr QRgb kErrorBadge = 0xFFE53935;
  static constexpr QRgb kUnknownBorder = 0xFFFFB74D;
  static constexpr QRgb kUnknownText = 0xFFFF9800;

 private:
  [[nodiscard]] static QColor either(const QColor& first, const QColor& second) {
    return first.isValid() ? first : second;
  }
  ColorScheme s_;
};

}  // namespace hv
