#pragma once

#include "shared/markdown/inline_syntax.h"
#include "shared/markdown/md_node.h"

#include <QString>

#include <vector>

namespace hv::md {

/// One top-level block of a document with where its source starts.
struct TopBlock {
  Node node;
  /// Byte offset of the block's first line in the UTF-8 source; -1 when unknown (a rule).
  qsizetype start = -1;
};

/// The GitHub dialect (tables, strike-through, task lists, autolinks) parsed with md4c into
/// top-level blocks. Raw HTML stays text. The custom inline syntaxes then run, in order, over
/// the text nodes outside code (see applyInlineSyntaxes). With `maxBlocks` at 0 or more the
/// parse stops after that many blocks, at the first later block whose start is known (the
/// last one given): what follows it is left unparsed for the caller to show otherwise.
[[nodiscard]] std::vector<TopBlock> parseBlocks(const QString& source, const std::vector<InlineSyntax>& syntaxes = {},
                                                qsizetype maxBlocks = -1);

/// The whole document as one node (kind Document).
[[nodiscard]] Node parse(const QString& source, const std::vector<InlineSyntax>& syntaxes = {});

}  // namespace hv::md
