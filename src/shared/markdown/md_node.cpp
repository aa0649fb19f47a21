#include "shared/markdown/md_node.h"

#include "shared/markdown/md_limits.h"

#include <algorithm>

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

std::optional<QString> tableTextPastBounds(const Node& table) {
  size_t rows = 0;
  size_t columns = 0;
  for (const Node& section : table.children) {
    rows += section.children.size();
    for (const Node& row : section.children) columns = std::max(columns, row.children.size());
  }
  if (rows <= size_t(kMaxTableRows) && columns <= size_t(kMaxTableColumns) &&
      textSize(table.children, kMaxBlockChars) <= kMaxBlockChars)
    return std::nullopt;
  QString out;
  for (const Node& section : table.children) {
    for (const Node& row : section.children) {
      for (size_t i = 0; i < row.children.size(); ++i) {
        if (i > 0) out += u'\t';
        out += row.children[i].plainText();
      }
      out += u'\n';
    }
  }
  return out;
}

}  // namespace hv::md
