#pragma once

#include "core/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace hv {

/// Text keyed by text, in the order the service wrote the keys.
using OrderedTextMap = QList<std::pair<QString, QString>>;

/// The value under `key` of an ordered text map; none when the key is missing.
[[nodiscard]] std::optional<QString> valueOf(const OrderedTextMap& map, const QString& key);

/// One generated (or generating) lesson of a project.
struct TovrinTopic {
  QString topicId;
  std::optional<QString> courseId;
  std::optional<QString> slug;
  QString title;
  std::optional<QString> description;
  /// "queued", "running", "complete", "partial", "failed" (others kept as sent).
  std::optional<QString> status;
  /// The facet keys; the keys of `facets` when the service sent none.
  QStringList facetKeys;
  /// Facet key -> facet text (a small YAML document, one entry per audience level).
  OrderedTextMap facets;
  /// "<level>|<tool>" -> markdown.
  OrderedTextMap toolExamples;
  /// Research sources, each with exactly "title", "url" and "snippet".
  QList<QMap<QString, QString>> sources;
  std::optional<qint64> updatedAt;

  /// Reads one topic. Throws JsonFormatError for a value that is not an object, and for
  /// a "facetKeys" that is neither a list nor null.
  [[nodiscard]] static TovrinTopic fromJson(const Json& json);

  /// Done generating: "complete" or "partial".
  [[nodiscard]] bool isComplete() const;
  [[nodiscard]] bool hasParts() const { return !facetKeys.isEmpty(); }

  bool operator==(const TovrinTopic&) const = default;
};

/// A course of a project; its outline lists the planned topics by module.
struct TovrinCourse {
  QString courseId;
  std::optional<QString> projectId;
  QString title;
  std::optional<QString> summary;
  /// The outline as YAML (read by parseCourseOutline).
  std::optional<QString> outlineYaml;

  /// Reads one course; throws JsonFormatError for a value that is not an object.
  [[nodiscard]] static TovrinCourse fromJson(const Json& json);

  bool operator==(const TovrinCourse&) const = default;
};

}  // namespace hv
