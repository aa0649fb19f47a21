#include "theme/text_style.h"

#include "theme/css_color.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTextLayout>

#include <cmath>

namespace hv {

double pixelsToPoints(double pixels) {
  // Sizes are given in logical pixels; Qt fonts take points, which the platform turns
  // into pixels through its logical DPI (96 on most desktops).
  double dpi = 96.0;
  if (qGuiApp) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      if (screen->logicalDotsPerInchY() > 0) dpi = screen->logicalDotsPerInchY();
    }
  }
  return pixels * 72.0 / dpi;
}

int richTextLineHeightPercent(const TextStyle& style, double multiple) {
  const QFont font = style.font();
  // The height Qt gives one line of this font, as a document lays it out; measured once
  // per font (a one-line layout costs a few microseconds, a document builds many blocks).
  // Keyed by the font itself: its key() spells the whole font out as text, which cost more
  // than the rest of this for the thousands of texts of a long answer.
  thread_local QHash<QFont, qreal> natural;
  auto it = natural.constFind(font);
  if (it == natural.constEnd()) {
    QTextLayout layout(QStringLiteral("x"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    it = natural.insert(font, line.isValid() ? line.height() : 0);
  }
  const qreal size = style.size ? *style.size : QFontInfo(font).pixelSize();
  if (*it <= 0 || size <= 0) return int(std::lround(multiple * 100));
  return int(std::lround(multiple * size * 100 / *it));
}

QFont TextStyle::font(const QFont& base) const {
  QFont f = base;
  if (family) f.setFamilies({*family});
  if (size) f.setPointSizeF(pixelsToPoints(*size));
  if (weight) f.setWeight(static_cast<QFont::Weight>(*weight));
  if (letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
  if (fontStyle) f.setStyle(*fontStyle);
  return f;
}

TextStyle TextStyle::merged(const TextStyle& other) const {
  TextStyle out = *this;
  if (other.family) out.family = other.family;
  if (other.size) out.size = other.size;
  if (other.weight) out.weight = other.weight;
  if (other.height) out.height = other.height;
  if (other.letterSpacing) out.letterSpacing = other.letterSpacing;
  if (other.color) out.color = other.color;
  if (other.backgroundColor) out.backgroundColor = other.backgroundColor;
  if (other.fontStyle) out.fontStyle = other.fontStyle;
  return out;
}

QString cssColor(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString TextStyle::css() const {
  QString out;
  if (family) out += QStringLiteral("font-family: \"%1\"; ").arg(*family);
  if (size) out += QStringLiteral("font-size: %1pt; ").arg(pixelsToPoints(*size), 0, 'f', 2);
  if (weight) out += QStringLiteral("font-weight: %1; ").arg(*weight);
  if (fontStyle)
    out += *fontStyle == QFont::StyleItalic ? QStringLiteral("font-style: italic; ")
                                            : QStringLiteral("font-style: normal; ");
  if (color) out += QStringLiteral("color: %1; ").arg(cssColor(*color));
  if (backgroundColor) out += QStringLiteral("background-color: %1; ").arg(cssColor(*backgroundColor));
  return out.trimmed();
}

}  // namespace hv
