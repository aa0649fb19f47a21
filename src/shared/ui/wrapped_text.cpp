#include "shared/ui/wrapped_text.h"

#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace hv {

int wrappedTextHeight(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height += line.height();
  }
  layout.endLayout();
  return int(std::ceil(height));
}

}  // namespace hv
