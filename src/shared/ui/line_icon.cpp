#include "shared/ui/line_icon.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <initializer_list>
#include <memory>

namespace hv {

namespace {

QString cacheKey(const QString& svgBody, int size, const QColor& color, qreal devicePixelRatio) {
  return QStringLiteral("hv.lineIcon:%1:%2:%3:").arg(size).arg(color.rgba()).arg(devicePixelRatio) + svgBody;
}

QPixmap render(QSvgRenderer& renderer, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

/// The icon at each of `ratios`, from the pixmap cache where it is there already; the
/// outline is parsed once for the ratios that are not.
QList<QPixmap> pixmaps(const QString& svgBody, int size, const QColor& color, std::initializer_list<qreal> ratios) {
  QList<QPixmap> out;
  std::unique_ptr<QSvgRenderer> renderer;
  for (const qreal ratio : ratios) {
    const QString key = cacheKey(svgBody, size, color, ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
      if (!renderer) {
        const QString svg =
            QStringLiteral(
                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><style>)"
                R"(.s{fill:none;stroke:%1;stroke-opacity:%2;stroke-width:1.8;stroke-linecap:round;stroke-linejoin:round})"
                R"(.f{fill:%1;fill-opacity:%2;stroke:none}</style>%3</svg>)")
                .arg(color.name(QColor::HexRgb), QString::number(color.alphaF()), svgBody);
        renderer = std::make_unique<QSvgRenderer>(svg.toUtf8());
      }
      pixmap = render(*renderer, size, ratio);
      QPixmapCache::insert(key, pixmap);
    }
    out << pixmap;
  }
  return out;
}

}  // namespace

QPixmap lineIconPixmap(const QString& svgBody, int size, const QColor& color, qreal devicePixelRatio) {
  return pixmaps(svgBody, size, color, {devicePixelRatio}).first();
}

QIcon lineIcon(const QString& svgBody, int size, const QColor& color) {
  QIcon out;
  for (const QPixmap& pixmap : pixmaps(svgBody, size, color, {1.0, 2.0})) out.addPixmap(pixmap);
  return out;
}

}  // namespace hv
