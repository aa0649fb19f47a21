#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// One labelled line of a note. Obscured lines are shown masked (secrets the user
/// keeps in a note); copyable lines get a copy button.
struct NoteItem {
  std::optional<QString> label;
  QString value;
  bool obscured = false;
  bool copyable = false;

  /// Throws JsonFormatError when `object` is not an object or a key has the wrong type.
  [[nodiscard]] static NoteItem fromJson(const Json& object);
  /// "label" (only when present), "value", "obscured", "copyable", in that order.
  [[nodiscard]] Json toJson() const;

  bool operator==(const NoteItem&) const = default;
};

/// A note as the service stores it: a titled list of items with tags, owned by a
/// user and optionally by a project. The client never writes a whole record back.
struct NoteRecord {
  QString noteId;
  QString userId;
  QString title;
  QString filename;
  QList<NoteItem> items;
  QStringList tags;
  QDateTime createdAt = QDateTime::fromMSecsSinceEpoch(0);
  std::optional<QString> projectId;
  std::optional<bool> summarised;
  std::optional<QString> summaryError;

  /// Throws JsonFormatError on a value of the wrong kind (a number for "title", text
  /// for "createdAt", a non-object in "items").
  [[nodiscard]] static NoteRecord fromJson(const Json& object);

  /// Repairs a note whose structured content arrived as one raw JSON line: a single
  /// plain, unlabelled item holding the JSON text of {"title", "tags", "items"}
  /// becomes those items (and that title and those tags when not empty). Any other
  /// note, or a value that does not decode into usable items, comes back unchanged.
  /// Never throws.
  [[nodiscard]] NoteRecord normalize() const;

  bool operator==(const NoteRecord&) const = default;
};

}  // namespace hv
