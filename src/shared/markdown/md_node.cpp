#include "shared/markdown/md_node.h"

namespace hv::md {

QString Node::plainText() const {
  switch (kind) {
    case Kind::Text:
    case Kind::Code:
    case Kind::Html:
    case Kind::Element:
    case Kind::CodeBlock:
    case Kind::HtmlBlock:
      return text;
    case Kind::SoftBreak:
      return QStringLiteral(" ");
    case Kind::HardBreak:
      return QStringLiteral("\n");
    default:
      break;
  }
  QString out;
  for (const Node& c : children) {
    if (!out.isEmpty() && c.isBlock()) out += u'\n';
    out += c.plainText();
  }
  return out;
}

QString kindName(Kind kind) {
  static const char* const names[] = {"document",   "paragraph",  "heading",    "quote", "bullet-list", "ordered-list",
                                      "list-item",  "code-block", "html-block", "rule",  "table",       "table-head",
                                      "table-body", "table-row",  "table-cell", "text",  "soft-break",  "hard-break",
                                      "emphasis",   "strong",     "strike",     "code",  "link",        "image",
                                      "html",       "element"};
  return QString::fromLatin1(names[int(kind)]);
}

qsizetype textSize(const std::vector<Node>& nodes, qsizetype bound) {
  qsizetype n = 0;
  for (const Node& c : nodes) {
    if (n > bound) break;
    n += c.text.size();
    n += textSize(c.children, bound - n);
  }
  return n;
}

}  // namespace hv::md
