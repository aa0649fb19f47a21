#pragma once

#include "core/json.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QMimeData;

namespace hv {

/// The symbol that stands for a context reference in chips and cards; the view
/// layer draws it.
enum class ContextRefIcon {
  Receipt,           ///< LOG: a long receipt
  Map,               ///< PLAN: a map, outlined
  CheckCircle,       ///< TASK: a check mark in a circle, outlined
  LightbulbOutline,  ///< DECISION: a light bulb, outline style
  StickyNote,        ///< NOTE: a sticky note, outlined
  ChatBubble,        ///< SESSION: a chat bubble, outlined
  Forum,             ///< MEETING: two speech bubbles, outlined
  Lightbulb,         ///< VISION: the second light-bulb variant, outlined style
  Rule,              ///< SCOPE: a ruler with check marks, outlined
  Flag,              ///< MILESTONE: a flag, outlined
  BubbleChart,       ///< BRAINSTORM: a bubble chart, outlined
  Document,          ///< FILE: a document page, outlined
  Folder,            ///< FOLDER: a folder, outlined
  PaperClip,         ///< any other type
};

/// A typed reference to a project item ("LOG", "PLAN", "TASK", "DECISION", "NOTE",
/// "SESSION", "MEETING", "VISION", "SCOPE", "MILESTONE", "BRAINSTORM", "FILE",
/// "FOLDER") attached to a message or a meeting. The client builds these and sends
/// them; it never reads them back. Equal when type and id match exactly.
struct ProjectContextRef {
  QString type;
  QString id;
  QString title;

  /// {"type", "id", "title"} in this order.
  [[nodiscard]] Json toJson() const;
  /// The icon of the type, case-insensitively.
  [[nodiscard]] ContextRefIcon icon() const;

  bool operator==(const ProjectContextRef& other) const { return type == other.type && id == other.id; }
};

/// The in-window drag format of a context reference: screens that let the user drag a
/// project item onto the chat put it into their drag's data with `setContextRefPayload`.
inline const QString kContextRefMime = QStringLiteral("application/x-halvenor-context-ref");

/// Puts `ref` into `data` (as JSON).
void setContextRefPayload(QMimeData& data, const ProjectContextRef& ref);
/// The context reference carried by `data`, or none (also when it is malformed).
[[nodiscard]] std::optional<ProjectContextRef> contextRefPayload(const QMimeData* data);

[[nodiscard]] inline size_t qHash(const ProjectContextRef& ref, size_t seed = 0) noexcept {
  return qHash(ref.type, seed) ^ qHash(ref.id, seed);
}

}  // namespace hv

template <>
struct std::hash<hv::ProjectContextRef> {
  size_t operator()(const hv::ProjectContextRef& ref) const noexcept { return qHash(ref); }
};
