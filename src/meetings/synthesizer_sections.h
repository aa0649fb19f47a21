#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace hv::synthesizer {

// A synthesizer's reply holds the results of a board meeting in marked sections: a bold
// marker ("**create-tasks**", ...) followed by a fenced JSON block (or, for the log and
// summary, plain text). These readers take such a reply apart; they never throw.

/// The kinds of section, in the order the view knows them. Both "**write-micro-log**"
/// and "**log-summary**" are `microLog`.
enum class _SectionType { plans, tasks, decisions, notes, microLog };

/// One marked section of a reply.
struct _SynthSection {
  _SectionType type = _SectionType::microLog;
  /// The section's items, each a JSON object (empty for `microLog`).
  QList<Json> items;
  /// The section's text once the fence is taken off: the JSON text of a list section,
  /// the plain text of a `microLog` one.
  QString raw;
};

/// True when `text` holds at least one of the six markers, anywhere (case matters).
[[nodiscard]] bool matches(const QString& text);

/// The sections of a reply, one per marker, in the order of the text. Text before the
/// first marker belongs to none; a text without markers gives none.
[[nodiscard]] QList<_SynthSection> _parseSections(const QString& text);

/// The first of `keys` whose value is present, not null and not the empty text, as text
/// (text as itself, other values in their text form: `true`, `3`, `[a, b]`, `{k: v}`);
/// the empty text when there is none.
[[nodiscard]] QString _str(const Json& item, std::initializer_list<const char*> keys);

/// A JSON value in its text form, as `_str` gives it.
[[nodiscard]] QString _textForm(const Json& value);

}  // namespace hv::synthesizer
