#include "shared/markdown/md_parser.h"

#include "shared/markdown/md_limits.h"

#include <algorithm>

#include <md4c.h>

#include <QByteArray>
#include <QHash>

namespace hv::md {

namespace {

/// The named character references that model text and documents use in practice; numeric
/// references are decoded in full. An unknown name stays as written.
QString decodeEntity(QStringView entity) {
  static const QHash<QString, QString> named = {
      {"amp", "&"},        {"lt", "<"},          {"gt", ">"},         {"quot", "\""},       {"apos", "'"},
      {"nbsp", "\u00a0"},  {"copy", "\u00a9"},   {"reg", "\u00ae"},   {"trade", "\u2122"},  {"hellip", "\u2026"},
      {"mdash", "\u2014"}, {"ndash", "\u2013"},  {"laquo", "\u00ab"}, {"raquo", "\u00bb"},  {"middot", "\u00b7"},
      {"times", "\u00d7"}, {"divide", "\u00f7"}, {"deg", "\u00b0"},   {"plusmn", "\u00b1"}, {"euro", "\u20ac"},
      {"larr", "\u2190"},  {"rarr", "\u2192"},   {"uarr", "\u2191"},  {"darr", "\u2193"},   {"bull", "\u2022"}};
  if (entity.size() < 3 || entity.front() != u'&' || entity.back() != u';') return entity.toString();
  const QStringView body = entity.mid(1, entity.size() - 2);
  if (body.startsWith(u'#')) {
    bool ok = false;
    const uint code = (body.size() > 1 && (body[1] == u'x' || body[1] == u'X')) ? body.mid(2).toUInt(&ok, 16)
                                                                                : body.mid(1).toUInt(&ok, 10);
    if (!ok) return entity.toString();
    // Zero, surrogates and values past Unicode become the replacement character, as CommonMark asks.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return QStringLiteral("\ufffd");
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
  }
  return named.value(body.toString(), entity.toString());
}

QString attributeText(const MD_ATTRIBUTE& a) {
  QString out;
  if (a.text == nullptr) return out;
  for (int i = 0; a.substr_offsets[i] < a.size; ++i) {
    const QString piece =
        QString::fromUtf8(a.text + a.substr_offsets[i], int(a.substr_offsets[i + 1] - a.substr_offsets[i]));
    out += a.substr_types[i] == MD_TEXT_ENTITY ? decodeEntity(piece) : piece;
  }
  return out;
}

Align alignOf(MD_ALIGN a) {
  switch (a) {
    case MD_ALIGN_LEFT:
      return Align::Left;
    case MD_ALIGN_CENTER:
      return Align::Center;
    case MD_ALIGN_RIGHT:
      return Align::Right;
    default:
      return Align::Default;
  }
}

/// Tight list items hold their inlines directly; wrap each run of them in a paragraph so that
/// every block holds only blocks or only inlines.
void wrapLooseInlines(Node& item) {
  std::vector<Node> out;
  Node para{.kind = Kind::Paragraph};
  for (Node& child : item.children) {
    if (child.isBlock()) {
      if (!para.children.empty()) out.push_back(std::exchange(para, Node{.kind = Kind::Paragraph}));
      out.push_back(std::move(child));
    } else {
      para.children.push_back(std::move(child));
    }
  }
  if (!para.children.empty()) out.push_back(std::move(para));
  item.children = std::move(out);
}

bool isBlockContainer(Kind k) {
  return k == Kind::Quote || k == Kind::BulletList || k == Kind::OrderedList || k == Kind::ListItem;
}

bool isList(Kind k) { return k == Kind::BulletList || k == Kind::OrderedList; }

bool isSpan(Kind k) {
  return k == Kind::Emphasis || k == Kind::Strong || k == Kind::Strike || k == Kind::Link || k == Kind::Image;
}

/// How deep a node on the builder's stack sits in the tree that is kept, and whether the
/// node itself is dropped (its children join its parent when it ends).
struct Frame {
  int blockDepth = 0;
  int spanDepth = 0;
  bool flat = false;
  /// A dropped span has no node: its text goes straight to the nearest node kept (moving
  /// it up level by level would copy the text once per level).
  bool noNode = false;
};

/// Links and images past kMaxLinksPerBlock in `node` (`seen` counts those before) as their
/// source text.
void capLinks(Node& node, int& seen) {
  for (Node& c : node.children) {
    if (c.kind != Kind::Link && c.kind != Kind::Image) {
      capLinks(c, seen);
      continue;
    }
    if (++seen <= kMaxLinksPerBlock) continue;
    const QString source = (c.kind == Kind::Image ? QStringLiteral("![") : QStringLiteral("[")) + c.plainText() +
                           QStringLiteral("](") + c.href + u')';
    c = Node{.kind = Kind::Text, .text = source};
  }
}

struct Builder {
  const char* begin = nullptr;
  const char* end = nullptr;
  std::vector<Node> stack;
  std::vector<Frame> frames{Frame{}};
  std::vector<TopBlock> blocks;
  qsizetype firstText = -1;
  bool fenced = false;
  /// Top-level blocks wanted; past them (once a block with a known start follows them)
  /// nothing more is built. Negative: no bound.
  qsizetype maxBlocks = -1;
  bool enough = false;
  /// Columns of white space md4c handed over as spaces before the text of a code line.
  qsizetype pendingIndent = 0;

  Node& top() { return stack.back(); }

  void push(Node n) {
    // Past the nesting bounds a container is dropped: its content joins the deepest one kept.
    // A list needs a level for its items, and items of a dropped list are dropped with it.
    const Frame& parent = frames.back();
    Frame f = parent;
    f.flat = false;
    if (isBlockContainer(n.kind)) {
      const int depth = parent.blockDepth + 1;
      f.flat = depth > kMaxBlockNesting || (isList(n.kind) && depth >= kMaxBlockNesting) ||
               (n.kind == Kind::ListItem && parent.flat && isList(stack.back().kind));
      if (!f.flat) f.blockDepth = depth;
    } else if (isSpan(n.kind)) {
      f.flat = parent.spanDepth + 1 > kMaxSpanNesting;
      f.noNode = f.flat;
      if (!f.flat) f.spanDepth = parent.spanDepth + 1;
    } else if (n.isBlock()) {
      f.spanDepth = 0;
    }
    frames.push_back(f);
    if (!f.noNode) stack.push_back(std::move(n));
  }

  void pop() {
    // md4c can report one more leave than enter on some malformed spans (seen with
    // strikethrough inside an image's text); the document root is never popped.
    if (frames.size() > 1 && frames.back().noNode) {
      frames.pop_back();
      return;
    }
    if (stack.size() <= 1) return;
    Node n = std::move(stack.back());
    stack.pop_back();
    const bool flat = frames.back().flat;
    frames.pop_back();
    if (n.kind == Kind::ListItem) wrapLooseInlines(n);
    if (flat) {
      std::vector<Node>& into = top().children;
      for (Node& child : n.children) {
        if (child.kind == Kind::Text && !into.empty() && into.back().kind == Kind::Text)
          into.back().text += child.text;
        else
          into.push_back(std::move(child));
      }
      return;
    }
    if (n.kind == Kind::CodeBlock) {
      n.text += QString(pendingIndent, u' ');
      pendingIndent = 0;
    }
    if (n.kind == Kind::CodeBlock && n.text.endsWith(u'\n')) n.text.chop(1);
    // A table past its bounds becomes its text here, on the parser's thread: walking
    // 100,000 rows of cell nodes to the same text held the UI thread for tens of
    // milliseconds, and the nodes took their memory meanwhile.
    if (n.kind == Kind::Table) {
      if (std::optional<QString> text = tableTextPastBounds(n)) {
        n.children.clear();
        n.children.push_back(Node{.kind = Kind::Text, .text = std::move(*text)});
        n.tag = QStringLiteral("text");
      }
    }
    if (stack.size() == 1) {
      blocks.push_back({std::move(n), blockStart()});
      firstText = -1;
      fenced = false;
      enough = maxBlocks >= 0 && qsizetype(blocks.size()) > maxBlocks && blocks.back().start >= 0;
    } else if (!stack.empty()) {
      top().children.push_back(std::move(n));
    }
  }

  qsizetype blockStart() const {
    if (firstText < 0) return -1;
    qsizetype line = firstText;
    while (line > 0 && begin[line - 1] != '\n') --line;
    if (fenced) {
      // The content starts on the line after the opening fence.
      if (line == 0) return -1;
      --line;
      while (line > 0 && begin[line - 1] != '\n') --line;
    }
    return line;
  }

  /// md4c gives a code line's leading white space as spaces (tabs expanded to stops of 4),
  /// while the rest of the line keeps its tabs. Copied code must keep them (a makefile's
  /// recipe lines, Go's indentation), so the white space is read back from the source where
  /// it runs from the start of its line and covers the same columns; otherwise the spaces.
  [[nodiscard]] QString codeIndent(const char* p) const {
    QString spaces(pendingIndent, u' ');
    if (p < begin || p >= end) return spaces;
    const char* lineStart = p;
    while (lineStart > begin && (lineStart[-1] == ' ' || lineStart[-1] == '\t')) --lineStart;
    if (lineStart > begin && lineStart[-1] != '\n') return spaces;  // after a quote mark or list marker
    const auto advance = [](qsizetype col, char c) { return c == '\t' ? (col / 4 + 1) * 4 : col + 1; };
    qsizetype width = 0;
    for (const char* c = lineStart; c < p; ++c) width = advance(width, *c);
    const qsizetype stripped = width - pendingIndent;  // the columns of the containers and the fence
    if (stripped < 0) return spaces;
    const char* from = lineStart;
    for (qsizetype col = 0; from < p && col < stripped; ++from) col = advance(col, *from);
    qsizetype col = 0;
    for (const char* c = lineStart; c < from; ++c) col = advance(col, *c);
    if (col != stripped) return spaces;  // a tab straddles the containers' edge
    return QString::fromLatin1(from, p - from);
  }

  void flushIndent(const char* p) {
    if (pendingIndent == 0) return;
    if (top().kind == Kind::CodeBlock) top().text += codeIndent(p);
    pendingIndent = 0;
  }

  void noteText(const char* p) {
    if (firstText < 0 && stack.size() >= 2 && p >= begin && p < end) firstText = p - begin;
  }

  void appendText(QString t) {
    Node& parent = top();
    if (parent.kind == Kind::CodeBlock || parent.kind == Kind::Code || parent.kind == Kind::HtmlBlock) {
      parent.text += t;
      return;
    }
    if (!parent.children.empty() && parent.children.back().kind == Kind::Text) {
      parent.children.back().text += t;
      return;
    }
    parent.children.push_back(Node{.kind = Kind::Text, .text = std::move(t)});
  }
};

int enterBlock(MD_BLOCKTYPE type, void* detail, void* user) {
  auto& b = *static_cast<Builder*>(user);
  if (type == MD_BLOCK_DOC || b.enough) return 0;  // the document node is the stack's root already
  Node n;
  switch (type) {
    case MD_BLOCK_QUOTE:
      n.kind = Kind::Quote;
      break;
    case MD_BLOCK_UL:
      n.kind = Kind::BulletList;
      n.tight = static_cast<MD_BLOCK_UL_DETAIL*>(detail)->is_tight != 0;
      break;
    case MD_BLOCK_OL: {
      const auto* d = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
      n.kind = Kind::OrderedList;
      n.level = int(d->start);
      n.tight = d->is_tight != 0;
      break;
    }
    case MD_BLOCK_LI: {
      const auto* d = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
      n.kind = Kind::ListItem;
      n.level = d->is_task ? (d->task_mark == ' ' ? 1 : 2) : 0;
      break;
    }
    case MD_BLOCK_HR:
      n.kind = Kind::Rule;
      break;
    case MD_BLOCK_H:
      n.kind = Kind::Heading;
      n.level = int(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
      break;
    case MD_BLOCK_CODE: {
      const auto* d = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
      n.kind = Kind::CodeBlock;
      n.info = attributeText(d->lang);
      b.fenced = b.stack.size() == 1 && d->fence_char != 0;
      break;
    }
    case MD_BLOCK_HTML:
      n.kind = Kind::HtmlBlock;
      break;
    case MD_BLOCK_P:
      n.kind = Kind::Paragraph;
      break;
    case MD_BLOCK_TABLE:
      n.kind = Kind::Table;
      break;
    case MD_BLOCK_THEAD:
      n.kind = Kind::TableHead;
      break;
    case MD_BLOCK_TBODY:
      n.kind = Kind::TableBody;
      break;
    case MD_BLOCK_TR:
      n.kind = Kind::TableRow;
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
      n.kind = Kind::TableCell;
      n.header = type == MD_BLOCK_TH;
      n.align = alignOf(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align);
      break;
    default:
      n.kind = Kind::Paragraph;
      break;
  }
  b.push(std::move(n));
  return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void*, void* user) {
  auto& b = *static_cast<Builder*>(user);
  if (type == MD_BLOCK_DOC || b.enough) return 0;  // the document node stays as the stack's root
  b.pop();
  // Non-zero asks md4c to stop; the version in use goes on through the leaf blocks anyway,
  // so every callback after the bound returns at once (see `enough`).
  return b.enough ? 1 : 0;
}

int enterSpan(MD_SPANTYPE type, void* detail, void* user) {
  auto& b = *static_cast<Builder*>(user);
  if (b.enough) return 0;
  Node n;
  switch (type) {
    case MD_SPAN_EM:
      n.kind = Kind::Emphasis;
      break;
    case MD_SPAN_STRONG:
      n.kind = Kind::Strong;
      break;
    case MD_SPAN_DEL:
      n.kind = Kind::Strike;
      break;
    case MD_SPAN_CODE:
      n.kind = Kind::Code;
      break;
    case MD_SPAN_A: {
      const auto* d = static_cast<MD_SPAN_A_DETAIL*>(detail);
      n.kind = Kind::Link;
      n.href = attributeText(d->href);
      n.title = attributeText(d->title);
      break;
    }
    case MD_SPAN_IMG: {
      const auto* d = static_cast<MD_SPAN_IMG_DETAIL*>(detail);
      n.kind = Kind::Image;
      n.href = attributeText(d->src);
      n.title = attributeText(d->title);
      break;
    }
    default:
      n.kind = Kind::Emphasis;
      break;  // only with flags this engine does not set
  }
  b.push(std::move(n));
  return 0;
}

int leaveSpan(MD_SPANTYPE, void*, void* user) {
  auto& b = *static_cast<Builder*>(user);
  if (!b.enough) b.pop();
  return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* p, MD_SIZE size, void* user) {
  auto& b = *static_cast<Builder*>(user);
  if (b.enough) return 0;
  b.noteText(p);
  const bool outside = p < b.begin || p >= b.end;
  if (type == MD_TEXT_CODE && outside && b.top().kind == Kind::CodeBlock && size > 0 &&
      std::all_of(p, p + size, [](char c) { return c == ' '; })) {
    b.pendingIndent += qsizetype(size);
    return 0;
  }
  b.flushIndent(p);
  switch (type) {
    case MD_TEXT_BR:
      b.top().children.push_back(Node{.kind = Kind::HardBreak});
      break;
    case MD_TEXT_SOFTBR:
      b.top().children.push_back(Node{.kind = Kind::SoftBreak});
      break;
    case MD_TEXT_NULLCHAR:
      b.appendText(QStringLiteral("\ufffd"));
      break;
    case MD_TEXT_ENTITY:
      b.appendText(b.top().kind == Kind::CodeBlock ? QString::fromUtf8(p, int(size))
                                                   : decodeEntity(QString::fromUtf8(p, int(size))));
      break;
    default:
      b.appendText(QString::fromUtf8(p, int(size)));
      break;
  }
  return 0;
}

}  // namespace

std::vector<TopBlock> parseBlocks(const QString& original, const std::vector<InlineSyntax>& given,
                                  qsizetype maxBlocks) {
  ProtectedSource protectedSource = protectBeforeParse(original, given);
  std::vector<InlineSyntax> syntaxes = given;
  if (!protectedSource.replacements.empty()) syntaxes.push_back(placeholderSyntax(protectedSource.replacements));
  const QString& source = protectedSource.text;
  const QByteArray utf8 = source.toUtf8();
  Builder b;
  b.begin = utf8.constData();
  b.end = utf8.constData() + utf8.size();
  b.stack.push_back(Node{.kind = Kind::Document});
  b.maxBlocks = maxBlocks;
  MD_PARSER parser{};
  parser.abi_version = 0;
  // Raw HTML is not interpreted: with NOHTML md4c reads it as ordinary text.
  parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
  parser.enter_block = enterBlock;
  parser.leave_block = leaveBlock;
  parser.enter_span = enterSpan;
  parser.leave_span = leaveSpan;
  parser.text = text;
  md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &b);
  // A block shown as plain text for its size (see kMaxBlockChars) gets only its protected
  // spans back: 200,000 emoji names in one paragraph made 400,000 nodes nobody would see.
  std::vector<InlineSyntax> placeholdersOnly;
  if (!protectedSource.replacements.empty()) placeholdersOnly.push_back(syntaxes.back());
  for (TopBlock& block : b.blocks) {
    const Kind k = block.node.kind;
    const bool plain = (k == Kind::Table && block.node.tag == QLatin1String("text")) ||
                       ((k == Kind::Paragraph || k == Kind::Heading || k == Kind::Table) &&
                        textSize(block.node.children, kMaxBlockChars) > kMaxBlockChars);
    if (!syntaxes.empty()) applyInlineSyntaxes(block.node, plain ? placeholdersOnly : syntaxes);
    if (!plain) {
      int links = 0;
      capLinks(block.node, links);
    }
    if (block.start >= 0) block.start = protectedSource.originalOffset(block.start);
  }
  return std::move(b.blocks);
}

Node parse(const QString& source, const std::vector<InlineSyntax>& syntaxes) {
  Node doc{.kind = Kind::Document};
  for (TopBlock& block : parseBlocks(source, syntaxes)) doc.children.push_back(std::move(block.node));
  return doc;
}

}  // namespace hv::md
