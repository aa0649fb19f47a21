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
};

/// Runs the syntaxes over the text nodes below `node`, never inside code, code blocks, raw
/// HTML or nodes a syntax made. At each place the earliest match wins; at the same place the
/// earlier syntax wins. A declined match is skipped and the search goes on after its start.
void applyInlineSyntaxes(Node& node, const std::vector<InlineSyntax>& syntaxes);

}  // namespace hv::md
