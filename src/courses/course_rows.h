#pragma once

#include "courses/course_outline.h"
#include "courses/lesson_generation.h"
#include "courses/tovrin_cubit.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace hv {

/// One row of the course panel's list, as plain data: what it shows and what it does.
struct CourseRow {
  enum class Kind { Section, Course, Loading, Module, Planned, Topic, Note };
  enum class Lead { None, Book, Play, Hourglass, Add };
  /// How the trailing text is shown: a muted note, an error word, or a text button.
  enum class Tone { Muted, Error, Button };

  /// Stable across rebuilds: keeps the keyboard's place and what is expanded.
  QString key;
  Kind kind = Kind::Note;
  QString title;
  QString subtitle;
  Lead lead = Lead::None;
  /// "Generate", "View", "generating…", "generating… 2/9", "3 parts", "failed", or empty.
  QString trailing;
  Tone tone = Tone::Muted;
  /// A small spinner before the trailing text ("still generating the rest").
  bool spinner = false;
  /// Inside a course card.
  bool compact = false;
  /// The topic this row opens (ready rows only).
  std::optional<QString> openTopicId;
  /// A planned row that offers "Generate": its course and title.
  bool canGenerate = false;
  QString courseId;
  QString plannedTitle;
  QList<CourseRow> children;

  bool operator==(const CourseRow&) const = default;
};

/// What the rows are built from.
struct CourseRowsInput {
  const TovrinLoaded& loaded;
  /// Course id -> the course as fetched on its own (it carries the outline).
  const QMap<QString, TovrinCourse>& details;
  const LessonGenerationState& generations;
};

/// The list of a loaded state: "Courses" with a card per course (its outline's modules,
/// planned topics and unplanned course topics once its details are in), then "Topics"
/// with the standalone topics. Empty when there is nothing to list in either.
[[nodiscard]] QList<CourseRow> buildCourseRows(const CourseRowsInput& input);

/// "generating…", with the job's progress when one was reported for `slug`.
[[nodiscard]] QString generatingChip(const LessonGenerationState& generations, const QString& slug);

}  // namespace hv
