#include "shared/markdown/decorated_box.h"

#include "shared/markdown/column_layout.h"

#include <QPainter>
#include <QPainterPath>

namespace hv::md {

DecoratedBox::DecoratedBox(Look look, QWidget* parent) : QFrame(parent), look_(look) {
  setAttribute(Qt::WA_StyledBackground, false);
}

QSize DecoratedBox::sizeHint() const { return layout() ? layoutHint(this) : QFrame::sizeHint(); }

void DecoratedBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (look_.leftBorderOnly || look_.topBorderOnly) {
    p.fillRect(rect(), look_.fill);
    if (look_.borderWidth > 0) {
      const QRect edge =
          look_.leftBorderOnly ? QRect(0, 0, look_.borderWidth, height()) : QRect(0, 0, width(), look_.borderWidth);
      p.fillRect(edge, look_.border);
    }
    return;
  }
  QPainterPath path;
  path.addRoundedRect(r, look_.radius, look_.radius);
  p.fillPath(path, look_.fill);
  if (look_.borderWidth > 0) {
    p.setPen(QPen(look_.border, look_.borderWidth));
    p.drawPath(path);
  }
}

}  // namespace hv::md
