#pragma once

#include "shared/markdown/md_node.h"

#include <QRegularExpression>

#include <functional>
#include <optional>
#include <vector>

namespace hv::md {

/// A custom inline syntax: where the pattern matches inside a text node, the handler may
/// answer the nodes that replace the match, or decline (nullopt) and leave the text alone.
struct InlineSyntax {
  QRegularExpression pattern;
  std::function<std::optional<std::vector<Node>>(const QRegularExpressionMatch&)> handler;
  /// Runs over the markdown source before parsing (outside fenced and inline code), for a
  /// syntax whose text markdown would otherwise take apart: backslash escapes, line breaks.
  bool beforeParse = false;
  /// The syntax answers links: it does not run inside link text (a link in a link would
  /// take the tap from the outer one).
  bool makesLinks = false;
};

/// The source with every match of the before-parse syntaxes replaced by a placeholder, and
/// what each placeholder stands for (see parseBlocks).
struct ProtectedSource {
  QString text;
  std::vector<std::vector<Node>> replacements;
  /// (byte offset in the protected UTF-8 text, bytes saved or added before the next one)
  std::vector<std::pair<qsizetype, qsizetype>> shifts;
  /// The shifts' running totals: the bytes saved or added up to and including each.
  std::vector<qsizetype> shiftTotals;
  /// A byte offset of the protected text as an offset of the original.
  [[nodiscard]] qsizetype originalOffset(qsizetype protectedOffset) const;
};

[[nodiscard]] ProtectedSource protectBeforeParse(const QString& source, const std::vector<InlineSyntax>& syntaxes);

/// The syntax that turns placeholders back into the nodes they stand for.
[[nodiscard]] InlineSyntax placeholderSyntax(const std::vector<std::vector<Node>>& replacements);

/// Runs the syntaxes over the text nodes below `node`, never inside code, code blocks, raw
/// HTML or nodes a syntax made, nor those that make links inside link text. At each place the earliest match wins; at
/// the same place the earlier syntax wins. A declined match is skipped and the search goes on after its start.
void applyInlineSyntaxes(Node& node, const std::vector<InlineSyntax>& syntaxes);

}  // namespace hv::md
