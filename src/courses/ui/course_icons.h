#pragma once

#include "courses/course_rows.h"
#include "courses/lesson_facets.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The lead icons of the course list (book, play, hourglass, add), in `color`.
[[nodiscard]] QPixmap courseIconPixmap(CourseRow::Lead lead, int size, const QColor& color, qreal devicePixelRatio);

/// The icons of the lesson viewer.
enum class LessonIcon {
  Download,
  Chat,
  AddChat,
  Link,
  Document,
  OpenInNew,
  Hourglass,
  Puzzle,
  Check,
  Info,
  BrokenImage,
  MagicWand,
  ExpandMore,
  ExpandLess,
};
[[nodiscard]] QPixmap lessonIconPixmap(LessonIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon lessonIcon(LessonIcon icon, int size, const QColor& color);
/// A facet's icon in the rail and on its drag chip.
[[nodiscard]] QPixmap facetIconPixmap(lesson_facets::FacetIcon icon, int size, const QColor& color,
                                      qreal devicePixelRatio = 2.0);

}  // namespace hv
