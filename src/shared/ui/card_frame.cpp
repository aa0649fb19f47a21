#include "shared/ui/card_frame.h"

#include <QPainter>

namespace hv {

void CardFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(border_.isValid() ? QPen(border_, 1) : Qt::NoPen);
  p.setBrush(fill_.isValid() ? fill_ : Qt::transparent);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace hv
