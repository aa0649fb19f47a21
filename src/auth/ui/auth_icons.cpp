#include "auth/ui/auth_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

// Resources of a static library are only linked in when something names them.
static void initAuthAssets() { Q_INIT_RESOURCE(auth_assets); }

namespace hv {

namespace {

void drawError(QPainter& p, qreal s, const QColor& color) {
  QPen pen(color, s * 0.083);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal inset = s * 0.125;
  p.drawEllipse(QRectF(inset, inset, s - 2 * inset, s - 2 * inset));
  p.drawLine(QPointF(s / 2, s * 0.30), QPointF(s / 2, s * 0.55));
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QPointF(s / 2, s * 0.68), s * 0.055, s * 0.055);
}

void drawSun(QPainter& p, qreal s, const QColor& color) {
  QPen pen(color, s * 0.09);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QPointF c(s / 2, s / 2);
  p.drawEllipse(c, s * 0.18, s * 0.18);
  for (int i = 0; i < 8; ++i) {
    const qreal a = i * M_PI / 4;
    const QPointF dir(std::cos(a), std::sin(a));
    p.drawLine(c + dir * (s * 0.32), c + dir * (s * 0.42));
  }
}

void drawMoon(QPainter& p, qreal s, const QColor& color) {
  QPainterPath disc;
  disc.addEllipse(QPointF(s * 0.48, s * 0.52), s * 0.34, s * 0.34);
  QPainterPath bite;
  bite.addEllipse(QPointF(s * 0.68, s * 0.34), s * 0.28, s * 0.28);
  QPen pen(color, s * 0.09);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(disc.subtracted(bite));
}

void drawBolt(QPainter& p, qreal s, const QColor& color) {
  QPainterPath bolt;
  bolt.moveTo(s * 0.58, s * 0.06);
  bolt.lineTo(s * 0.20, s * 0.56);
  bolt.lineTo(s * 0.48, s * 0.56);
  bolt.lineTo(s * 0.40, s * 0.94);
  bolt.lineTo(s * 0.80, s * 0.42);
  bolt.lineTo(s * 0.52, s * 0.42);
  bolt.closeSubpath();
  QPen pen(color, s * 0.06);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(color);
  p.drawPath(bolt);
}

}  // namespace

QPixmap authIcon(AuthIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  switch (icon) {
    case AuthIcon::ErrorOutline:
      drawError(p, s, color);
      break;
    case AuthIcon::LightMode:
      drawSun(p, s, color);
      break;
    case AuthIcon::DarkMode:
      drawMoon(p, s, color);
      break;
    case AuthIcon::Bolt:
      drawBolt(p, s, color);
      break;
    case AuthIcon::Google: {
      static const bool assetsReady = (initAuthAssets(), true);
      (void)assetsReady;
      QSvgRenderer svg(QStringLiteral(":/packages/auth/assets/images/google.svg"));
      svg.render(&p, QRectF(0, 0, s, s));
      break;
    }
  }
  return pixmap;
}

}  // namespace hv
