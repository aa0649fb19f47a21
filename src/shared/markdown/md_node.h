#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace hv::md {

/// The kinds of node of a parsed markdown document: blocks first, then inlines.
enum class Kind {
  Document,
  Paragraph,
  Heading,  ///< level 1..6
  Quote,
  BulletList,
  OrderedList,  ///< start
  ListItem,     ///< task: 0 none, 1 open, 2 done
  CodeBlock,    ///< info (fence language), text
  HtmlBlock,    ///< text: raw HTML, shown as text
  Rule,
  Table,  ///< tag "text": too large for a table, its one child is its text (rows of tabbed cells)
  TableHead,
  TableBody,
  TableRow,
  TableCell,  ///< header, align
  // inlines
  Text,
  SoftBreak,
  HardBreak,
  Emphasis,
  Strong,
  Strike,
  Code,    ///< text
  Link,    ///< href, title
  Image,   ///< href (source), title; children are the alt text
  Html,    ///< text: raw inline HTML, shown as text
  Element  ///< tag, attrs, text: made by a custom inline syntax, built by an element builder
};

enum class Align { Default, Left, Center, Right };

/// One node of the tree the engine parses into. Values, copied freely.
struct Node {
  Kind kind = Kind::Document;
  QString text;                   ///< Text, Code, CodeBlock, Html, HtmlBlock, Element
  QString info;                   ///< CodeBlock: the fence's language
  QString href;                   ///< Link, Image
  QString title;                  ///< Link, Image
  QString tag;                    ///< Element; Paragraph: "plain" when `text` is shown as plain text instead;
                                  ///< Table: "text" (see Kind::Table)
  QHash<QString, QString> attrs;  ///< Element
  int level = 0;                  ///< Heading level; OrderedList start; ListItem task state (0 none, 1 open, 2 done)
  bool header = false;            ///< TableCell in the head
  bool tight = true;              ///< lists
  Align align = Align::Default;
  /// CodeBlock: its closing fence has not arrived yet (the end of a text still streaming).
  bool open = false;
  std::vector<Node> children;

  [[nodiscard]] bool isBlock() const { return kind < Kind::Text; }
  /// The text of this node and its descendants without markup (for alt texts and tests).
  [[nodiscard]] QString plainText() const;
  bool operator==(const Node&) const = default;
};

/// The characters of text in `nodes` and their descendants, counted only up to a little past
/// `bound` (enough to tell whether a block is over a size bound).
[[nodiscard]] qsizetype textSize(const std::vector<Node>& nodes, qsizetype bound);

/// A table past the bounds it is shown as a table within (rows, columns, characters; see
/// md_limits.h) as its text: a line per row, its cells separated by tabs. Nothing for a
/// table within them.
[[nodiscard]] std::optional<QString> tableTextPastBounds(const Node& table);

/// A short name of the kind ("paragraph", "heading", "text", ...), for logs and tests.
[[nodiscard]] QString kindName(Kind kind);

}  // namespace hv::md
