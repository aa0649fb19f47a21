#include "window/ui/qr_code_widget.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

namespace hv {

QrCodeWidget::QrCodeWidget(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

QImage QrCodeWidget::encode(const QString& text) {
  if (text.isEmpty()) return {};
  const QByteArray utf8 = text.toUtf8();
  QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  QImage image(code->width, code->width, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x) image.setPixel(x, y, code->data[y * code->width + x] & 1 ? 1 : 0);
  QRcode_free(code);
  return image;
}

void QrCodeWidget::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  modules_ = encode(text);
  update();
}

void QrCodeWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath field;
  field.addRoundedRect(QRectF(rect()), 12, 12);
  p.fillPath(field, Qt::white);
  if (modules_.isNull()) return;
  // Four modules of quiet zone on every side, as the standard asks.
  const int n = modules_.width() + 8;
  const int cell = std::max(1, std::min(width(), height()) / n);
  const int side = cell * modules_.width();
  const QPoint origin((width() - side) / 2, (height() - side) / 2);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int y = 0; y < modules_.height(); ++y)
    for (int x = 0; x < modules_.width(); ++x)
      if (modules_.pixelIndex(x, y) == 1)
        p.fillRect(origin.x() + x * cell, origin.y() + y * cell, cell, cell, Qt::black);
}

}  // namespace hv
