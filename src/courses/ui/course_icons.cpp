#include "courses/ui/course_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

QPixmap courseIconPixmap(CourseRow::Lead lead, int size, const QColor& color, qreal devicePixelRatio) {
  QString body;
  switch (lead) {
    case CourseRow::Lead::Book:
      body =
          QStringLiteral(R"(<path class="s" d="M4 5a2 2 0 0 1 2-2h13v15H6a2 2 0 0 0-2 2zM4 20a2 2 0 0 0 2 1h13v-3"/>)");
      break;
    case CourseRow::Lead::Play:
      body =
          QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="f" d="M10 8.5l5.5 3.5-5.5 3.5z"/>)");
      break;
    case CourseRow::Lead::Hourglass:
      body =
          QStringLiteral(R"(<path class="s" d="M7 3h10M7 21h10M8 3c0 5 8 5 8 9s-8 4-8 9M16 3c0 5-8 5-8 9s8 4 8 9"/>)");
      break;
    case CourseRow::Lead::Add:
      body = QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 8v8M8 12h8"/>)");
      break;
    case CourseRow::Lead::None:
      return {};
  }
  return lineIconPixmap(body, size, color, devicePixelRatio);
}

}  // namespace hv
