#pragma once

#include <QList>
#include <QString>

namespace hv {

/// One line of a lesson's toolbox markdown.
struct _TbItem {
  enum class Kind { Header, Tool, Note };
  Kind kind = Kind::Note;
  /// The header text, the tool name or the note text.
  QString title;
  /// The tool's use ("" for headers and notes).
  QString description;
  bool operator==(const _TbItem&) const = default;
};

namespace toolbox {

/// The toolbox markdown line by line: a bullet with a bold name is a tool (its use after
/// an optional ":" or "-", emphasis marks removed), a bold text alone on its line is a
/// header, any other non-blank line a note (emphasis marks removed).
[[nodiscard]] QList<_TbItem> _parse(const QString& markdown);

/// The key of a tool's usage example: the level, "|", the tool name.
[[nodiscard]] QString exampleKey(const QString& level, const QString& tool);

}  // namespace toolbox

}  // namespace hv
