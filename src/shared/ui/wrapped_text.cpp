#include "shared/ui/wrapped_text.h"

#include <QFontMetrics>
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

QStringList wrapTextLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList out;
  if (text.isEmpty() || width <= 0) return out;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const QFontMetrics fm(font);
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (maxLines > 0 && out.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart()).simplified();
      out << fm.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    out << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

}  // namespace hv
