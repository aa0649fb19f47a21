#pragma once

#include "courses/tovrin_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::course_outline {

/// One module of a course outline: its title and its planned topic titles, in order.
struct OutlineModule {
  QString title;
  QStringList topics;
  bool operator==(const OutlineModule&) const = default;
};

/// The slug planned and existing topics are matched by: trimmed, lower-cased, every run
/// of characters outside a-z and 0-9 one "-", no "-" at either end; "untitled" when
/// nothing is left.
[[nodiscard]] QString _slug(const QString& title);

/// A topic's own slug: its `slug`, else the slug of its title.
[[nodiscard]] QString slugOf(const TovrinTopic& topic);

/// The modules of a course's outline YAML ("modules": a list of maps with "title" and
/// "topics"). Missing, blank, oversized or unreadable text gives no modules.
[[nodiscard]] QList<OutlineModule> _parseOutline(const std::optional<QString>& outlineYaml);

/// The topics of `topics` whose courseId is `courseId`, in list order.
[[nodiscard]] QList<TovrinTopic> courseTopics(const QList<TovrinTopic>& topics, const QString& courseId);

/// The course topic a planned title stands for: among those with its slug, one with
/// parts beats one without, then the greater updatedAt (none is 0); ties keep the first.
[[nodiscard]] std::optional<TovrinTopic> matchPlanned(const QList<TovrinTopic>& courseTopics,
                                                      const QString& plannedTitle);

/// The course topics whose slug is that of no planned title of the outline, in order.
[[nodiscard]] QList<TovrinTopic> unplannedTopics(const QList<TovrinTopic>& courseTopics,
                                                 const QList<OutlineModule>& outline);

/// "queued" or "running".
[[nodiscard]] bool isGenerating(const TovrinTopic& topic);

}  // namespace hv::course_outline
