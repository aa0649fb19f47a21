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

namespace {

QString lessonBody(LessonIcon icon) {
  switch (icon) {
    case LessonIcon::Download:
      return QStringLiteral(R"(<path class="s" d="M12 4v11M7 10l5 5 5-5M5 20h14"/>)");
    case LessonIcon::Chat:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/>)");
    case LessonIcon::AddChat:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4zM12 8v5M9.5 10.5h5"/>)");
    case LessonIcon::Link:
      return QStringLiteral(
          R"(<path class="s" d="M10 14a4 4 0 0 0 6 0l3-3a4 4 0 0 0-6-6l-1 1M14 10a4 4 0 0 0-6 0l-3 3a4 4 0 0 0 6 6l1-1"/>)");
    case LessonIcon::Document:
      return QStringLiteral(R"(<path class="s" d="M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 16h6"/>)");
    case LessonIcon::OpenInNew:
      return QStringLiteral(R"(<path class="s" d="M14 4h6v6M20 4l-9 9M18 14v6H4V6h6"/>)");
    case LessonIcon::Hourglass:
      return QStringLiteral(
          R"(<path class="s" d="M7 3h10M7 21h10M8 3c0 5 8 5 8 9s-8 4-8 9M16 3c0 5-8 5-8 9s8 4 8 9"/>)");
    case LessonIcon::Puzzle:
      return QStringLiteral(R"(<path class="s" d="M5 8h3a2 2 0 1 1 4 0h3v3a2 2 0 1 1 0 4v4H5v-4a2 2 0 1 0 0-4z"/>)");
    case LessonIcon::Check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7.5"/>)");
    case LessonIcon::Info:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 11v6"/><circle class="f" cx="12" cy="7.8" r="1.1"/>)");
    case LessonIcon::BrokenImage:
      return QStringLiteral(R"(<path class="s" d="M4 4h16v8l-3-2-3 3-3-2-7 5zM4 16v4h16v-4l-3 2-3-2-3 2z"/>)");
    case LessonIcon::MagicWand:
      return QStringLiteral(R"(<path class="s" d="M4 20L15 9M13 7l2-2 4 4-2 2zM18 3v3M21 6h-3M6 4v2M7 5H5"/>)");
    case LessonIcon::ExpandMore:
      return QStringLiteral(R"(<path class="s" d="M6 9l6 6 6-6"/>)");
    case LessonIcon::ExpandLess:
      return QStringLiteral(R"(<path class="s" d="M6 15l6-6 6 6"/>)");
  }
  return {};
}

QString facetBody(lesson_facets::FacetIcon icon) {
  using lesson_facets::FacetIcon;
  switch (icon) {
    case FacetIcon::OpenBook:
      return QStringLiteral(
          R"(<path class="s" d="M12 6c-2-1.5-5-2-8-1.5V19c3-.5 6 0 8 1.5 2-1.5 5-2 8-1.5V4.5C17 4 14 4.5 12 6zM12 6v14.5"/>)");
    case FacetIcon::IllustratedBook:
      return QStringLiteral(R"(<path class="s" d="M5 4h12a2 2 0 0 1 2 2v14H7a2 2 0 0 1-2-2zM8 15l3-4 2 2 2-3 2 5z"/>)");
    case FacetIcon::Code:
      return QStringLiteral(R"(<path class="s" d="M8 7l-5 5 5 5M16 7l5 5-5 5M14 4l-4 16"/>)");
    case FacetIcon::TreeDiagram:
      return QStringLiteral(R"(<path class="s" d="M9 3h6v5H9zM3 16h6v5H3zM15 16h6v5h-6zM12 8v4M6 16v-4h12v4"/>)");
    case FacetIcon::Wrench:
      return QStringLiteral(
          R"(<path class="s" d="M14.5 6.5a4 4 0 0 0 5 5l-9 9a2 2 0 0 1-3-3l9-9a4 4 0 0 1 5-5l-3 3 1 2 2 1z"/>)");
    case FacetIcon::Toolbox:
      return QStringLiteral(R"(<path class="s" d="M3 9h18v10H3zM9 9V6h6v3M3 13h18M10 12v2M14 12v2"/>)");
    case FacetIcon::LightBulb:
      return QStringLiteral(
          R"(<path class="s" d="M9 18h6M10 21h4M12 3a6 6 0 0 0-4 10.5c.7.7 1 1.5 1 2.5h6c0-1 .3-1.8 1-2.5A6 6 0 0 0 12 3z"/>)");
    case FacetIcon::Question:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5"/><circle class="f" cx="12" cy="17" r="1.1"/>)");
    case FacetIcon::Abc:
      return QStringLiteral(
          R"(<path class="s" d="M2 17l3-9 3 9M3 14h4M10 8v9h3a2 2 0 0 0 0-4.5h-3M10 12.5h2.5a2 2 0 0 0 0-4.5H10M22 9a3 3 0 1 0 0 7"/>)");
    case FacetIcon::Page:
      return QStringLiteral(R"(<path class="s" d="M6 3h12v18H6zM9 8h6M9 12h6M9 16h4"/>)");
  }
  return {};
}

}  // namespace

QPixmap lessonIconPixmap(LessonIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(lessonBody(icon), size, color, devicePixelRatio);
}

QIcon lessonIcon(LessonIcon icon, int size, const QColor& color) { return lineIcon(lessonBody(icon), size, color); }

QPixmap facetIconPixmap(lesson_facets::FacetIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(facetBody(icon), size, color, devicePixelRatio);
}

}  // namespace hv
