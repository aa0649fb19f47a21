#pragma once

#include "courses/course_rows.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The lead icons of the course list (book, play, hourglass, add), in `color`.
[[nodiscard]] QPixmap courseIconPixmap(CourseRow::Lead lead, int size, const QColor& color, qreal devicePixelRatio);

}  // namespace hv
