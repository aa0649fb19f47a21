#include "auth/ui/auth_ui_helpers.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace hv {

QFont authFont(qreal pixelSize, int weight, qreal letterSpacing) {
  return AppTheme::ui(QColor(), pixelSize, {.fontWeight = weight, .letterSpacing = letterSpacing})
      .font(QApplication::font());
}

QPixmap roundedPixmap(const QImage& image, QSize size, qreal radius, qreal devicePixelRatio) {
  QPixmap out(size * devicePixelRatio);
  out.setDevicePixelRatio(devicePixelRatio);
  out.fill(Qt::transparent);
  if (image.isNull()) return out;
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
  p.setClipPath(clip);
  const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size), Qt::KeepAspectRatio);
  const QRectF target((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted.width(),
                      fitted.height());
  p.drawImage(target, image);
  return out;
}

}  // namespace hv
