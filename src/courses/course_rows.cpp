#include "courses/course_rows.h"

namespace hv {

namespace {

using Row = CourseRow;
using course_outline::_parseOutline;
using course_outline::_slug;
using course_outline::courseTopics;
using course_outline::isGenerating;
using course_outline::matchPlanned;
using course_outline::OutlineModule;
using course_outline::slugOf;
using course_outline::unplannedTopics;

QString partsText(const TovrinTopic& t) { return QStringLiteral("%1 parts").arg(t.facetKeys.size()); }

Row topicRow(const TovrinTopic& t, bool compact, const LessonGenerationState& gen) {
  Row r;
  r.key = QStringLiteral("topic:") + t.topicId;
  r.kind = Row::Kind::Topic;
  r.title = t.title;
  r.subtitle = t.description.value_or(QString());
  r.compact = compact;
  const bool generating = isGenerating(t);
  const bool parts = t.hasParts();
  r.lead = parts ? Row::Lead::Play : Row::Lead::Hourglass;
  if (generating && parts) {
    r.spinner = true;
    r.trailing = partsText(t);
  } else if (generating || (!parts && t.status != QStringLiteral("failed"))) {
    r.spinner = true;
    r.trailing = generatingChip(gen, slugOf(t));
  } else if (!parts) {
    r.trailing = QStringLiteral("failed");
    r.tone = Row::Tone::Error;
  } else {
    r.trailing = partsText(t);
  }
  if (parts) r.openTopicId = t.topicId;
  return r;
}

Row plannedRow(const TovrinCourse& course, const QString& title, const QList<TovrinTopic>& topics,
               const LessonGenerationState& gen) {
  Row r;
  const QString slug = _slug(title);
  r.key = QStringLiteral("planned:") + course.courseId + QLatin1Char(':') + slug;
  r.kind = Row::Kind::Planned;
  r.title = title;
  r.compact = true;
  r.courseId = course.courseId;
  r.plannedTitle = title;
  const auto match = matchPlanned(topics, title);
  const bool generating = gen.generating.contains(slug) || (match && isGenerating(*match));
  const bool ready = match && match->hasParts();
  r.lead = ready ? Row::Lead::Play : generating ? Row::Lead::Hourglass : Row::Lead::Add;
  if (ready) {
    r.spinner = generating;
    r.trailing = QStringLiteral("View");
    r.tone = Row::Tone::Button;
    r.openTopicId = match->topicId;
  } else if (generating) {
    r.spinner = true;
    r.trailing = generatingChip(gen, slug);
  } else {
    r.trailing = QStringLiteral("Generate");
    r.tone = Row::Tone::Button;
    r.canGenerate = true;
  }
  return r;
}

Row note(const QString& key, Row::Kind kind, const QString& text) {
  Row r;
  r.key = key;
  r.kind = kind;
  r.title = text;
  r.compact = true;
  return r;
}

Row courseCard(const TovrinCourse& course, const CourseRowsInput& in) {
  Row r;
  r.key = QStringLiteral("course:") + course.courseId;
  r.kind = Row::Kind::Course;
  r.title = course.title;
  r.subtitle = course.summary.value_or(QString());
  r.lead = Row::Lead::Book;
  r.courseId = course.courseId;
  const auto detail = in.details.find(course.courseId);
  if (detail == in.details.end()) {
    r.children << note(r.key + QStringLiteral("/loading"), Row::Kind::Loading, QStringLiteral("Loading outline…"));
    return r;
  }
  const QList<TovrinTopic> topics = courseTopics(in.loaded.topics, course.courseId);
  const QList<OutlineModule> outline = _parseOutline(detail->outlineYaml);
  if (outline.isEmpty() && topics.isEmpty()) {
    r.children << note(r.key + QStringLiteral("/empty"), Row::Kind::Note,
                       QStringLiteral("No topics in this course yet."));
    return r;
  }
  for (qsizetype i = 0; i < outline.size(); ++i) {
    r.children << note(r.key + QStringLiteral("/module:%1").arg(i), Row::Kind::Module, outline[i].title);
    for (const QString& title : outline[i].topics) r.children << plannedRow(course, title, topics, in.generations);
  }
  for (const TovrinTopic& t : unplannedTopics(topics, outline)) r.children << topicRow(t, true, in.generations);
  return r;
}

}  // namespace

QString generatingChip(const LessonGenerationState& generations, const QString& slug) {
  const auto progress = generations.progress.find(slug);
  return progress == generations.progress.end() ? QStringLiteral("generating…")
                                                : QStringLiteral("generating… ") + *progress;
}

QList<CourseRow> buildCourseRows(const CourseRowsInput& input) {
  QList<Row> rows;
  if (!input.loaded.courses.isEmpty()) {
    rows << note(QStringLiteral("section:courses"), Row::Kind::Section, QStringLiteral("Courses"));
    for (const TovrinCourse& course : input.loaded.courses) rows << courseCard(course, input);
  }
  const QList<TovrinTopic> standalone = input.loaded.standaloneTopics();
  if (!standalone.isEmpty()) {
    rows << note(QStringLiteral("section:topics"), Row::Kind::Section, QStringLiteral("Topics"));
    for (const TovrinTopic& t : standalone) rows << topicRow(t, false, input.generations);
  }
  return rows;
}

}  // namespace hv
