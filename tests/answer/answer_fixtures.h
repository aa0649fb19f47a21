#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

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

}  // namespace hv::test
