#include "core/readable_identifier.h"

namespace hv {

QString readableIdentifier(const QString& value) {
  QString text = value.trimmed();
  text.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
  text = text.simplified();
  if (text.isEmpty()) return text;
  // Shouted wire names ("PLATFORM_SERVICE") read better lowered; mixed case is kept.
  if (text == text.toUpper()) text = text.toLower();
  text[0] = text[0].toUpper();
  return text;
}

}  // namespace hv
