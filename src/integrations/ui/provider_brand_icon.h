#pragma once

#include "integrations/provider_brand.h"

#include <QWidget>

namespace hv {

/// The square icon of an integration provider: its logo on a tint of its brand colour,
/// or a lettered tile in the brand colour (or a colour derived from the id).
class ProviderBrandIcon : public QWidget {
  Q_OBJECT
 public:
  ProviderBrandIcon(QString provider, QString label, int size, bool isDark, QWidget* parent = nullptr);

  /// Fades the whole icon (an integration that is off).
  void setOpacity(qreal opacity);
  [[nodiscard]] qreal opacity() const { return opacity_; }
  [[nodiscard]] bool hasLogo() const { return brand_.logo.has_value(); }
  /// The lettered tile's letters; empty when a logo is drawn.
  [[nodiscard]] QString letters() const;
  /// The tile's fill: the lettered tile's colour, or the logo tile's tint.
  [[nodiscard]] QColor fillColor() const;
  /// The logo's colour (with a logo only).
  [[nodiscard]] QColor glyphColor() const;

  [[nodiscard]] QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString provider_;
  QString label_;
  int size_;
  bool isDark_;
  qreal opacity_ = 1.0;
  ProviderBrand brand_;
};

}  // namespace hv
