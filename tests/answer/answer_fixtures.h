#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace hv::test {

/// A small PNG: a rounded block of `colour` on a lighter ground.
inline QByteArray answerPng(QColor colour, QSize size = {160, 110}) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour.lighter(160));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(size.width() * 0.2, size.height() * 0.2, size.width() * 0.6, size.height() * 0.6), 8, 8);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

/// Whether `label`, drawn in `shot` (a grab of `top`), lays `tint` at `alpha` over what is
/// beside it: its left inner edge against the pixels just left of it.
inline bool drawnTinted(const QImage& shot, const QWidget* top, const QWidget* label, const QColor& tint,
                        double alpha) {
  const QColor in = shot.pixelColor(label->mapTo(top, QPoint(2, label->height() / 2)));
  const QColor under = shot.pixelColor(label->mapTo(top, QPoint(-3, label->height() / 2)));
  const auto mix = [alpha](int below, int over) { return below * (1 - alpha) + over * alpha; };
  return std::abs(in.red() - mix(under.red(), tint.red())) <= 6 &&
         std::abs(in.green() - mix(under.green(), tint.green())) <= 6 &&
         std::abs(in.blue() - mix(under.blue(), tint.blue())) <= 6 && in != under;
}

}  // namespace hv::test
