#pragma once

#include "models/project_models.h"

#include <QColor>
#include <QString>

namespace hv {

/// The kinds of notes board meetings write into a project's log.
enum class NoteKind { risk, question, insight, assumption, note };

/// A note's label: the text before its first ":" when that colon is not the first
/// character, with every memo emoji removed, trimmed; empty without such a colon.
[[nodiscard]] QString noteLabel(const QString& content);
/// A note's body: the text after the first colon, trimmed, when the label rule found a
/// colon; else the whole content unchanged.
[[nodiscard]] QString noteBody(const QString& content);
/// The kind a label files its note under, by containment of the upper-cased label:
/// RISK, then QUESTION (or exactly "Q"), INSIGHT, ASSUMPTION; else (and for an empty
/// label) NOTE.
[[nodiscard]] NoteKind _canonicalType(const QString& label);
[[nodiscard]] inline NoteKind noteKindOf(const ProgressLog& log) { return _canonicalType(noteLabel(log.content)); }

/// "⚠️ RISK", "❓ QUESTION", "💡 INSIGHT", "🔲 ASSUMPTION", "📝 NOTE".
[[nodiscard]] QString noteChipText(NoteKind kind);
/// Red, blue, teal, orange, purple.
[[nodiscard]] QColor noteKindColour(NoteKind kind);
/// The sub-tab title before its count: "⚠️ Risks (", ... "📝 Notes (".
[[nodiscard]] QString noteTabPrefix(NoteKind kind);

/// The priority badge of an open task: "HIGH" in red, "LOW" in grey, else "MED" in amber.
struct PriorityBadge {
  QString text;
  QColor colour;
};
[[nodiscard]] PriorityBadge priorityBadge(const QString& priority);

/// Material primary shades the note chips, badges and decisions use.
namespace material {
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb teal = 0xFF009688;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb grey = 0xFF9E9E9E;
}  // namespace material

}  // namespace hv
