#include "integrations/ui/provider_brand_icon.h"

#include "integrations/ui/integration_icons.h"
#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace hv {

ProviderBrandIcon::ProviderBrandIcon(QString provider, QString label, int size, bool isDark, QWidget* parent)
    : QWidget(parent),
      provider_(std::move(provider)),
      label_(std::move(label)),
      size_(size),
      isDark_(isDark),
      brand_(providerBrand(provider_)) {
  setFixedSize(size_, size_);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(label_.isEmpty() ? provider_ : label_);
}

void ProviderBrandIcon::setOpacity(qreal opacity) {
  opacity_ = opacity;
  update();
}

QString ProviderBrandIcon::letters() const {
  if (brand_.logo) return {};
  return avatarLetters(label_.isEmpty() ? provider_ : label_);
}

QColor ProviderBrandIcon::fillColor() const {
  if (!brand_.logo) return brand_.color.value_or(_hashedColor(provider_, isDark_));
  return withOpacity(brand_.color.value_or(AppTheme::primary(isDark_)), isDark_ ? 0.18 : 0.12);
}

QColor ProviderBrandIcon::glyphColor() const { return _legibleGlyphColor(brand_.color, isDark_); }

void ProviderBrandIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  const qreal s = size_;
  QPainterPath tile;
  tile.addRoundedRect(QRectF(0, 0, s, s), 0.28 * s, 0.28 * s);
  p.fillPath(tile, fillColor());
  if (brand_.logo) {
    const int glyph = qRound(0.56 * s);
    const QPixmap logo = tintedSvg(*brand_.logo, glyph, glyphColor(), devicePixelRatioF());
    p.drawPixmap(QPointF((s - glyph) / 2.0, (s - glyph) / 2.0), logo);
    return;
  }
  QFont font = AppTheme::ui(Qt::white, 0.34 * s, {.fontWeight = 700}).font(this->font());
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, letters());
}

}  // namespace hv
