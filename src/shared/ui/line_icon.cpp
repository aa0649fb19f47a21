#include "shared/ui/line_icon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace hv {

QPixmap lineIconPixmap(const QString& svgBody, int size, const QColor& color, qreal devicePixelRatio) {
  const QString rgb = color.name(QColor::HexRgb);
  const QString svg =
      QStringLiteral(
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><style>)"
          R"(.s{fill:none;stroke:%1;stroke-opacity:%2;stroke-width:1.8;stroke-linecap:round;stroke-linejoin:round})"
          R"(.f{fill:%1;fill-opacity:%2;stroke:none}</style>%3</svg>)")
          .arg(rgb, QString::number(color.alphaF()), svgBody);
  QSvgRenderer renderer(svg.toUtf8());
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

QIcon lineIcon(const QString& svgBody, int size, const QColor& color) {
  QIcon out;
  out.addPixmap(lineIconPixmap(svgBody, size, color, 1.0));
  out.addPixmap(lineIconPixmap(svgBody, size, color, 2.0));
  return out;
}

}  // namespace hv
