#include "shared/markdown/inline_syntax.h"

namespace hv::md {

namespace {

bool opaque(Kind k) {
  return k == Kind::Code || k == Kind::CodeBlock || k == Kind::Html || k == Kind::HtmlBlock || k == Kind::Element;
}

/// The nodes that replace one text node after every syntax had its say.
std::vector<Node> expandText(const QString& text, const std::vector<InlineSyntax>& syntaxes) {
  std::vector<Node> out;
  // Where each syntax's search resumes; a declined match moves only that syntax on.
  std::vector<qsizetype> from(syntaxes.size(), 0);
  qsizetype done = 0;  // text before this offset is emitted
  for (;;) {
    qsizetype bestPos = -1;
    size_t best = 0;
    QRegularExpressionMatch bestMatch;
    for (size_t i = 0; i < syntaxes.size(); ++i) {
      if (from[i] < done) from[i] = done;
      if (from[i] > text.size()) continue;
      auto m = syntaxes[i].pattern.match(text, from[i]);
      if (!m.hasMatch()) {
        from[i] = text.size() + 1;
        continue;
      }
      if (bestPos < 0 || m.capturedStart() < bestPos) {
        bestPos = m.capturedStart();
        best = i;
        bestMatch = m;
      }
    }
    if (bestPos < 0) break;
    auto replacement = bestMatch.capturedLength() > 0 ? syntaxes[best].handler(bestMatch) : std::nullopt;
    if (!replacement) {
      from[best] = bestPos + 1;
      continue;
    }
    if (bestPos > done) out.push_back(Node{.kind = Kind::Text, .text = text.mid(done, bestPos - done)});
    for (Node& n : *replacement) out.push_back(std::move(n));
    done = bestMatch.capturedEnd();
  }
  if (done == 0) return {Node{.kind = Kind::Text, .text = text}};
  if (done < text.size()) out.push_back(Node{.kind = Kind::Text, .text = text.mid(done)});
  return out;
}

}  // namespace

void applyInlineSyntaxes(Node& node, const std::vector<InlineSyntax>& syntaxes) {
  if (syntaxes.empty() || opaque(node.kind)) return;
  std::vector<Node> out;
  out.reserve(node.children.size());
  for (Node& child : node.children) {
    if (child.kind == Kind::Text) {
      for (Node& n : expandText(child.text, syntaxes)) out.push_back(std::move(n));
    } else {
      applyInlineSyntaxes(child, syntaxes);
      out.push_back(std::move(child));
    }
  }
  node.children = std::move(out);
}

}  // namespace hv::md
