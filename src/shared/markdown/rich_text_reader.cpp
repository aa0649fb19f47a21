#include "shared/markdown/rich_text_reader.h"

#include <QColor>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextTable>

#include <algorithm>
#include <optional>
#include <vector>

namespace hv::md {

namespace {

bool asciiDigits(QStringView s, qsizetype most) {
  return !s.isEmpty() && s.size() <= most &&
         std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

/// An entity at the start of `s` (which starts with '&'): its character and its length.
/// Only those the view writes; anything else is not read here.
std::optional<std::pair<QChar, qsizetype>> entityAt(QStringView s) {
  const qsizetype end = s.indexOf(u';');
  if (end < 2 || end > 10) return std::nullopt;
  const QStringView name = s.mid(1, end - 1);
  if (name == u"nbsp") return std::pair{QChar(0x00a0), end + 1};
  if (name == u"amp") return std::pair{QChar(u'&'), end + 1};
  if (name == u"lt") return std::pair{QChar(u'<'), end + 1};
  if (name == u"gt") return std::pair{QChar(u'>'), end + 1};
  if (name == u"quot") return std::pair{QChar(u'"'), end + 1};
  if (name.startsWith(u'#')) {
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const QStringView digits = name.mid(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [hex](QChar c) { return hex ? isHex(c) : c >= u'0' && c <= u'9'; }))
      return std::nullopt;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    // Printable characters of the basic plane only: a space or a control character might
    // be taken apart otherwise, a pair of surrogates is two entities' worth, and the
    // separators of lines, paragraphs and frames and the place of an object are the
    // document's own.
    if (!ok || code <= 0x20 || (code >= 0x7f && code < 0xa0) || QChar::isSpace(char32_t(code)) ||
        (code >= 0xd800 && code < 0xe000) || code > 0xfffd || code == QChar::ObjectReplacementCharacter ||
        code == QChar::LineSeparator || code == QChar::ParagraphSeparator || code == 0xfdd0 || code == 0xfdd1 ||
        code == 0xfeff)
      return std::nullopt;
    return std::pair{QChar(char16_t(code)), end + 1};
  }
  return std::nullopt;
}

/// An attribute's value with its entities read; nothing when one is not known or the value
/// holds white space other than spaces (which Qt's reader may treat otherwise).
std::optional<QString> attributeValue(QStringView raw) {
  QString out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size();) {
    const QChar c = raw[i];
    if (c == u'&') {
      const auto e = entityAt(raw.mid(i));
      if (!e) return std::nullopt;
      out += e->first;
      i += e->second;
    } else {
      if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'<') return std::nullopt;
      out += c;
      ++i;
    }
  }
  return out;
}

std::optional<int> colourPart(QStringView s) {
  s = s.trimmed();
  if (!asciiDigits(s, 3)) return std::nullopt;
  const int n = s.toInt();
  if (n > 255) return std::nullopt;
  return n;
}

/// "#rrggbb", "rgb(r, g, b)" or "rgba(r, g, b, a)" with the alpha 0 to 255, or 0 to 1 when
/// written with a point.
std::optional<QColor> colourValue(QStringView v) {
  v = v.trimmed();
  if (v.startsWith(u'#')) {
    if (v.size() != 7) return std::nullopt;
    for (const QChar c : v.mid(1))
      if (!isHex(c)) return std::nullopt;
    bool ok = false;
    const uint rgb = v.mid(1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
  }
  const bool alpha = v.startsWith(u"rgba(");
  if ((!alpha && !v.startsWith(u"rgb(")) || !v.endsWith(u')')) return std::nullopt;
  QStringView inner = v.mid(alpha ? 5 : 4);
  inner.chop(1);
  const QList<QStringView> parts = inner.split(u',');
  if (parts.size() != (alpha ? 4 : 3)) return std::nullopt;
  int c[4] = {0, 0, 0, 255};
  for (int i = 0; i < 3; ++i) {
    const auto n = colourPart(parts[i]);
    if (!n) return std::nullopt;
    c[i] = *n;
  }
  if (alpha) {
    const QStringView a = parts[3].trimmed();
    if (a.contains(u'.')) {
      const qsizetype point = a.indexOf(u'.');
      if (!asciiDigits(a.left(point), 1) || !asciiDigits(a.mid(point + 1), 6)) return std::nullopt;
      bool ok = false;
      const double d = a.toDouble(&ok);
      if (!ok || d < 0 || d > 1) return std::nullopt;
      c[3] = int(d * 255);
    } else {
      // Qt's reader takes an alpha of 1 written without a point as opaque.
      const auto n = colourPart(a);
      if (!n || *n == 1) return std::nullopt;
      c[3] = *n;
    }
  }
  return QColor(c[0], c[1], c[2], c[3]);
}

/// A plain decimal number ("12", "9.38") followed by `unit`, above 0 and at most `most`.
std::optional<double> numberWithUnit(QStringView v, QStringView unit, double most) {
  v = v.trimmed();
  if (!v.endsWith(unit)) return std::nullopt;
  v.chop(unit.size());
  const qsizetype point = v.indexOf(u'.');
  const QStringView whole = point < 0 ? v : v.left(point);
  const QStringView fraction = point < 0 ? QStringView() : v.mid(point + 1);
  if (!asciiDigits(whole, 6) || (point >= 0 && !asciiDigits(fraction, 6))) return std::nullopt;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || d <= 0 || d > most) return std::nullopt;
  return d;
}

enum class Where { Div, Span, Image, LinkRule, Cell };

/// What a style's declarations set beyond the characters' look.
struct StyleOut {
  QTextBlockFormat* block = nullptr;     ///< the div's
  QTextTableCellFormat* cell = nullptr;  ///< a table cell's own (padding, borders)
  bool pre = false;                      ///< white-space: pre
  bool middle = false;                   ///< vertical-align: middle
};

/// Calls `take(name, value)` for each declaration of a style ("name: value; ..."), in
/// order; false when one is not of that form or `take` refuses it.
template <typename Take>
bool forEachDeclaration(QStringView decls, Take take) {
  for (QStringView decl : decls.split(u';')) {
    decl = decl.trimmed();
    if (decl.isEmpty()) continue;
    const qsizetype colon = decl.indexOf(u':');
    if (colon <= 0 || !take(decl.left(colon).trimmed(), decl.mid(colon + 1).trimmed())) return false;
  }
  return true;
}

/// Applies the declarations of an inline style (or of the link rule) as Qt's reader does;
/// false on any it does not know here.
bool applyStyle(QStringView decls, Where where, QTextCharFormat& format, StyleOut& out) {
  return forEachDeclaration(decls, [&](QStringView name, QStringView value) {
    if (where == Where::LinkRule && name != u"color" && name != u"text-decoration") return false;
    if (where == Where::Image && name != u"vertical-align") return false;
    if (name == u"color") {
      const auto c = colourValue(value);
      if (!c) return false;
      format.setForeground(QBrush(*c));
    } else if (name == u"background-color") {
      const auto c = colourValue(value);
      if (!c) return false;
      format.setBackground(QBrush(*c));
      if (out.block) out.block->setBackground(QBrush(*c));
    } else if (name == u"font-family") {
      if (value.size() < 3 || (value.front() != u'\'' && value.front() != u'"') || value.back() != value.front())
        return false;
      const QStringView family = value.mid(1, value.size() - 2);
      if (family.trimmed() != family) return false;
      for (const QChar c : family)
        if (!c.isLetterOrNumber() && c != u' ' && c != u'-' && c != u'_') return false;
      format.setFontFamilies(QStringList{family.toString()});
    } else if (name == u"font-size") {
      const auto pt = numberWithUnit(value, u"pt", 500);
      if (!pt) return false;
      format.setFontPointSize(*pt);
    } else if (name == u"font-weight") {
      if (!asciiDigits(value, 3)) return false;
      const int w = value.toInt();
      if (w < 100 || w > 900 || w % 100 != 0) return false;
      format.setFontWeight(w);
    } else if (name == u"font-style") {
      if (value == u"italic")
        format.setFontItalic(true);
      else if (value == u"normal")
        format.setFontItalic(false);
      else
        return false;
    } else if (name == u"line-height" && where == Where::Div) {
      const auto percent = numberWithUnit(value, u"%", 1000);
      if (!percent) return false;
      out.block->setLineHeight(*percent, QTextBlockFormat::ProportionalHeight);
    } else if (name == u"white-space" && where == Where::Div) {
      if (value != u"pre") return false;
      out.block->setNonBreakableLines(true);
      out.pre = true;
    } else if (name == u"padding" && where == Where::Cell) {
      // "Vpx Hpx", as the view writes it.
      const QList<QStringView> sides = value.split(u' ', Qt::SkipEmptyParts);
      if (sides.size() != 2) return false;
      const auto v = numberWithUnit(sides[0], u"px", 1000);
      const auto h = numberWithUnit(sides[1], u"px", 1000);
      if (!v || !h) return false;
      out.cell->setTopPadding(*v);
      out.cell->setBottomPadding(*v);
      out.cell->setLeftPadding(*h);
      out.cell->setRightPadding(*h);
    } else if (name == u"border-color" && where == Where::Cell) {
      const auto c = colourValue(value);
      if (!c) return false;
      out.cell->setBorderBrush(QBrush(*c));
    } else if (name == u"vertical-align" && where == Where::Image) {
      if (value != u"middle") return false;
      out.middle = true;
    } else if (name == u"text-decoration" && where == Where::LinkRule) {
      if (value != u"none") return false;
      format.setProperty(QTextFormat::FontUnderline, false);
      format.setProperty(QTextFormat::FontOverline, false);
      format.setProperty(QTextFormat::FontStrikeOut, false);
      format.setProperty(QTextFormat::TextUnderlineStyle, int(QTextCharFormat::NoUnderline));
    } else {
      return false;
    }
    return true;
  });
}

/// What a style's declarations come to, read once per thread and kept: the same few
/// styles (a paragraph's, inline code's, a cell's) are written on thousands of texts.
struct ReadStyle {
  bool ok = false;
  QTextCharFormat chars;
  QTextBlockFormat block;
  QTextTableCellFormat cell;
  bool pre = false;
  bool middle = false;
};

ReadStyle readStyle(const QString& decls, Where where) {
  thread_local QHash<std::pair<QString, int>, ReadStyle> known;
  const std::pair<QString, int> key(decls, int(where));
  if (const auto it = known.constFind(key); it != known.cend()) return *it;
  if (known.size() > 256) known.clear();
  ReadStyle read;
  StyleOut out;
  if (where == Where::Div) out.block = &read.block;
  if (where == Where::Cell) out.cell = &read.cell;
  read.ok = applyStyle(decls, where, read.chars, out);
  read.pre = out.pre;
  read.middle = out.middle;
  return *known.insert(key, read);
}

/// A style sheet of the few rules the view writes: for links ("a") and table cells ("td",
/// "td.class"), by selector; nothing when it holds anything else.
std::optional<QHash<QString, QString>> parseSheet(QStringView sheet) {
  QHash<QString, QString> rules;
  for (;;) {
    sheet = sheet.trimmed();
    if (sheet.isEmpty()) return rules;
    const qsizetype open = sheet.indexOf(u'{');
    const qsizetype close = sheet.indexOf(u'}');
    if (open <= 0 || close < open) return std::nullopt;
    const QStringView selector = sheet.left(open).trimmed();
    const QStringView decls = sheet.mid(open + 1, close - open - 1);
    if (decls.contains(u'{')) return std::nullopt;
    const bool cell = selector == u"td" || (selector.startsWith(u"td.") && selector.size() > 3 &&
                                            std::all_of(selector.begin() + 3, selector.end(),
                                                        [](QChar c) { return c >= u'a' && c <= u'z'; }));
    if ((selector != u"a" && !cell) || rules.contains(selector.toString())) return std::nullopt;
    rules.insert(selector.toString(), decls.toString());
    sheet = sheet.mid(close + 1);
  }
}

/// parseSheet, kept per thread for the few sheets the view writes.
std::optional<QHash<QString, QString>> readSheet(const QString& sheet) {
  thread_local QHash<QString, std::optional<QHash<QString, QString>>> known;
  if (const auto it = known.constFind(sheet); it != known.cend()) return *it;
  if (known.size() > 64) known.clear();
  return *known.insert(sheet, parseSheet(sheet));
}

struct Tag {
  QStringView name;
  bool closing = false;
  bool selfClosing = false;
  std::vector<std::pair<QStringView, QString>> attributes;
  qsizetype end = 0;  ///< just past the '>'
};

/// The tag at `at` (a '<'): lower-case letters for its name, attributes as name="value".
std::optional<Tag> tagAt(QStringView s, qsizetype at) {
  Tag tag;
  qsizetype i = at + 1;
  if (i < s.size() && s[i] == u'/') {
    tag.closing = true;
    ++i;
  }
  const qsizetype nameStart = i;
  while (i < s.size() && s[i] >= u'a' && s[i] <= u'z') ++i;
  if (i == nameStart) return std::nullopt;
  tag.name = s.mid(nameStart, i - nameStart);
  for (;;) {
    while (i < s.size() && s[i] == u' ') ++i;
    if (i >= s.size()) return std::nullopt;
    if (s[i] == u'>') {
      tag.end = i + 1;
      return tag;
    }
    if (s[i] == u'/') {
      if (tag.closing || i + 1 >= s.size() || s[i + 1] != u'>') return std::nullopt;
      tag.selfClosing = true;
      tag.end = i + 2;
      return tag;
    }
    if (tag.closing) return std::nullopt;
    const qsizetype attrStart = i;
    while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || s[i] == u'-')) ++i;
    if (i == attrStart || i + 1 >= s.size() || s[i] != u'=' || s[i + 1] != u'"') return std::nullopt;
    const QStringView attr = s.mid(attrStart, i - attrStart);
    const qsizetype valueStart = i + 2;
    const qsizetype close = s.indexOf(u'"', valueStart);
    if (close < 0) return std::nullopt;
    auto value = attributeValue(s.mid(valueStart, close - valueStart));
    if (!value) return std::nullopt;
    for (const auto& [name, v] : tag.attributes)
      if (name == attr) return std::nullopt;
    tag.attributes.emplace_back(attr, std::move(*value));
    i = close + 1;
    if (i < s.size() && s[i] != u' ' && s[i] != u'>' && s[i] != u'/') return std::nullopt;
  }
}

/// A stretch of characters with one format.
struct Run {
  QString text;
  QTextCharFormat format;
};

class Reader {
 public:
  explicit Reader(QHash<QString, QString> rules) : rules_(std::move(rules)) {
    if (const auto it = rules_.constFind(QStringLiteral("a")); it != rules_.cend()) linkRule_ = *it;
  }

  bool read(QStringView s) {
    if (s.startsWith(u"<table")) return readTable(s);
    // The one div around everything, with its style.
    if (!s.startsWith(u"<div")) return false;
    auto div = tagAt(s, 0);
    if (!div || div->name != u"div" || div->closing || div->selfClosing) return false;
    QTextCharFormat format;
    for (const auto& [name, value] : div->attributes) {
      if (name != u"style") return false;
      const ReadStyle style = readStyle(value, Where::Div);
      if (!style.ok) return false;
      format.merge(style.chars);
      blockFormat_.merge(style.block);
      pre_ = pre_ || style.pre;
    }
    blockCharFormat_ = format;
    stack_.push_back({u"div", format});
    runs_ = &divRuns_;
    qsizetype i = div->end;
    return readContent(s, i) && i == s.size();  // nothing may follow the div
  }

  void write(QTextDocument* doc) const {
    QTextCursor cursor(doc);
    // One edit: a cursor outside one places itself on the laid-out line after every insert.
    cursor.beginEditBlock();
    if (table_) {
      writeTable(cursor);
    } else {
      cursor.setBlockFormat(blockFormat_);
      cursor.setBlockCharFormat(blockCharFormat_);
      for (const Run& run : divRuns_) cursor.insertText(run.text, run.format);
    }
    cursor.endEditBlock();
  }

 private:
  struct Open {
    QStringView tag;
    QTextCharFormat format;
  };

  struct Cell {
    QTextBlockFormat block;       ///< its text's alignment
    QTextTableCellFormat format;  ///< the cell's look, its characters' included
    std::vector<Run> runs;
  };

  /// Text and inline elements from `i` on until the element open at the start (the stack's
  /// first) closes; `i` ends past its closing tag.
  bool readContent(QStringView s, qsizetype& i) {
    while (i < s.size()) {
      const QChar c = s[i];
      if (c == u'<') {
        auto tag = tagAt(s, i);
        if (!tag || !element(*tag)) return false;
        i = tag->end;
        if (stack_.empty()) return true;
      } else if (c == u'&') {
        const auto e = entityAt(s.mid(i));
        if (!e) return false;
        put(e->first);
        i += e->second;
      } else {
        if (isSpace(c)) {
          if (pre_) {
            if (c != u' ' && c != u'\t') return false;  // a line break in pre text starts a block
            put(c);
          } else if (!lastSpace_) {
            put(QChar(u' '));
            lastSpace_ = true;
          }
          ++i;
        } else {
          // A stretch of plain characters at once. White space of other kinds (an em or an
          // ideographic space) Qt's reader collapses by rules of its own: it is left to it.
          qsizetype end = i;
          for (; end < s.size() && s[end] != u'<' && s[end] != u'&' && !isSpace(s[end]); ++end)
            if (s[end].isSpace() && s[end] != QChar::Nbsp) return false;
          put(s.mid(i, end - i), stack_.back().format);
          i = end;
        }
      }
    }
    return false;  // never closed
  }

  /// A table as the view writes it: its frame's look in attributes and a style, rows of
  /// cells that take their look from the style sheet's rules for "td" and their class.
  bool readTable(QStringView s) {
    auto open = tagAt(s, 0);
    if (!open || open->name != u"table" || open->selfClosing) return false;
    QTextTableFormat format;
    for (const auto& [name, value] : open->attributes) {
      if (name == u"cellspacing" || name == u"cellpadding" || name == u"border") {
        if (!asciiDigits(value, 3)) return false;
        const int n = value.toInt();
        if (name == u"cellspacing")
          format.setCellSpacing(n);
        else if (name == u"cellpadding")
          format.setCellPadding(n);
        else
          format.setBorder(n);
      } else if (name == u"style") {
        // Each of the three once, as the view writes them: Qt's reader has its own for one
        // left out.
        int seen = 0;
        const bool read = forEachDeclaration(value, [&format, &seen](QStringView prop, QStringView v) {
          int bit = 0;
          if (prop == u"border-collapse" && v == u"collapse") {
            bit = 1;
            format.setBorderCollapse(true);
          } else if (prop == u"border-style" && v == u"solid") {
            bit = 2;
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
          } else if (prop == u"border-color") {
            const auto c = colourValue(v);
            if (!c) return false;
            bit = 4;
            format.setBorderBrush(QBrush(*c));
          } else {
            return false;
          }
          if (seen & bit) return false;
          seen |= bit;
          return true;
        });
        if (!read || seen != 7) return false;
      } else {
        return false;
      }
    }
    // Every attribute the view writes is there: Qt's reader has defaults of its own for
    // those left out.
    if (open->attributes.size() != 4) return false;
    qsizetype i = open->end;
    int columns = -1;
    while (s.mid(i).startsWith(u"<tr>")) {
      i += 4;
      int inRow = 0;
      while (s.mid(i).startsWith(u"<td")) {
        auto td = tagAt(s, i);
        if (!td || td->name != u"td" || td->selfClosing) return false;
        if (!cell(*td)) return false;
        i = td->end;
        if (!readContent(s, i)) return false;
        ++inRow;
        // An empty cell with another after it in its row takes that one's alignment in Qt's
        // reader: such a table is left to it.
        if (cells_.back().runs.empty() && s.mid(i).startsWith(u"<td")) return false;
      }
      if (!s.mid(i).startsWith(u"</tr>") || inRow == 0 || (columns >= 0 && inRow != columns)) return false;
      columns = inRow;
      i += 5;
      ++rows_;
    }
    if (rows_ == 0 || s.mid(i) != u"</table>") return false;
    columns_ = columns;
    // What Qt's reader gives every table besides.
    format.setPosition(QTextFrameFormat::InFlow);
    format.setMargin(0);
    format.setWidth(QTextLength());
    format.setHeight(QTextLength());
    format.setHeaderRowCount(0);
    format.setColumns(columns);
    format.setColumnWidthConstraints(QList<QTextLength>(columns));
    table_ = format;
    return true;
  }

  /// Opens a cell: its format from the rules for "td" and its class, its alignment.
  bool cell(const Tag& td) {
    Cell made;
    QTextCharFormat chars;
    const auto apply = [&made, &chars](const QString& decls) {
      const ReadStyle style = readStyle(decls, Where::Cell);
      chars.merge(style.chars);
      made.format.merge(style.cell);
      return style.ok;
    };
    // The rule for every cell gives its padding and its borders' colour (Qt's reader has
    // its own for a cell without them).
    const auto all = rules_.constFind(QStringLiteral("td"));
    if (all == rules_.cend() || !apply(*all)) return false;
    if (!made.format.hasProperty(QTextFormat::TableCellTopPadding) ||
        !made.format.hasProperty(QTextFormat::TableCellTopBorderBrush))
      return false;
    for (const auto& [name, value] : td.attributes) {
      if (name == u"class") {
        const auto it = rules_.constFind(QStringLiteral("td.") + value);
        if (it == rules_.cend() || !apply(*it)) return false;
      } else if (name == u"align") {
        if (value == u"left")
          made.block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        else if (value == u"right")
          made.block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        else if (value == u"center")
          made.block.setAlignment(Qt::AlignHCenter);
        else
          return false;
      } else {
        return false;
      }
    }
    if (td.attributes.size() != 2) return false;  // a class and an alignment, as the view writes
    made.format.merge(chars);
    cells_.push_back(std::move(made));
    runs_ = &cells_.back().runs;
    stack_.push_back({u"td", chars});
    lastSpace_ = true;  // white space at the start of a cell is dropped
    return true;
  }

  void writeTable(QTextCursor& cursor) const {
    QTextTable* table = cursor.insertTable(rows_, columns_, *table_);
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        const Cell& made = cells_[size_t(r * columns_ + c)];
        QTextTableCell cell = table->cellAt(r, c);
        cell.setFormat(made.format);
        QTextCursor in = cell.firstCursorPosition();
        in.setBlockFormat(made.block);
        in.setBlockCharFormat(made.format);
        for (const Run& run : made.runs) in.insertText(run.text, run.format);
      }
    }
  }

  void put(QChar c) { put(c, stack_.back().format); }

  void put(QChar c, const QTextCharFormat& format) { put(QStringView(&c, 1), format); }

  void put(QStringView text, const QTextCharFormat& format) {
    lastSpace_ = false;
    if (runs_->empty() || runs_->back().format != format) runs_->push_back({QString(), format});
    runs_->back().text += text;
  }

  bool element(const Tag& tag) {
    if (tag.closing) {
      if (stack_.empty() || stack_.back().tag != tag.name) return false;
      stack_.pop_back();
      return true;
    }
    // The div's or cell's background is only its own text's up to its first child (a line
    // break and a picture included): Qt's reader gives neither the child nor the text after
    // it the background of a block (a span's background is inherited as usual).
    if (stack_.size() == 1) stack_.back().format.clearBackground();
    QTextCharFormat format = stack_.back().format;
    if (tag.name == u"br") {
      if (!tag.attributes.empty()) return false;
      put(QChar::LineSeparator);
      lastSpace_ = true;  // white space after a line break is dropped
      return true;
    }
    if (tag.name == u"img") return image(tag, format);
    if (tag.selfClosing) return false;
    if (tag.name == u"span") {
      for (const auto& [name, value] : tag.attributes) {
        if (name == u"style") {
          const ReadStyle style = readStyle(value, Where::Span);
          if (!style.ok) return false;
          format.merge(style.chars);
        } else if (name == u"title") {
          if (value.isEmpty()) return false;  // Qt's reader sets no tool tip for an empty one
          format.setToolTip(value);
        } else {
          return false;
        }
      }
    } else if (tag.name == u"font") {
      if (tag.attributes.size() != 1 || tag.attributes[0].first != u"color") return false;
      // Qt's reader takes the attribute as it stands, white space and all.
      const QStringView value = tag.attributes[0].second;
      const auto c = value == value.trimmed() ? colourValue(value) : std::nullopt;
      if (!c) return false;
      format.setForeground(QBrush(*c));
    } else if (tag.name == u"a") {
      // Links take their look from the style sheet's rule; without one Qt's reader gives
      // them the palette's, which is not read here.
      if (!linkRule_ || tag.attributes.size() != 1 || tag.attributes[0].first != u"href") return false;
      format.setAnchor(true);
      format.setAnchorHref(tag.attributes[0].second);
      const ReadStyle style = readStyle(*linkRule_, Where::LinkRule);
      if (!style.ok) return false;
      format.merge(style.chars);
    } else if (tag.name == u"b") {
      if (!tag.attributes.empty()) return false;
      format.setFontWeight(QFont::Bold);
    } else if (tag.name == u"i") {
      if (!tag.attributes.empty()) return false;
      format.setFontItalic(true);
    } else {
      return false;
    }
    stack_.push_back({tag.name, format});
    return true;
  }

  bool image(const Tag& tag, const QTextCharFormat& around) {
    QTextImageFormat image;
    image.merge(around);
    // (Qt's reader also gives a picture an object index of 0, which nothing reads for a
    // picture; a cursor drops any object index from the formats it inserts.)
    image.setObjectType(QTextFormat::ImageObject);
    bool sized[2] = {false, false};
    for (const auto& [name, value] : tag.attributes) {
      if (name == u"src") {
        image.setName(value);
      } else if (name == u"width" || name == u"height") {
        if (!asciiDigits(value, 5)) return false;
        const int n = value.toInt();
        if (name == u"width") {
          image.setWidth(n);
          sized[0] = true;
        } else {
          image.setHeight(n);
          sized[1] = true;
        }
      } else if (name == u"style") {
        const ReadStyle style = readStyle(value, Where::Image);
        if (!style.ok) return false;
        if (style.middle) image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
      } else {
        return false;
      }
    }
    if (!sized[0] || !sized[1] || image.name().isEmpty()) return false;
    put(QChar::ObjectReplacementCharacter, image);
    return true;
  }

  QHash<QString, QString> rules_;
  std::optional<QString> linkRule_;
  QTextBlockFormat blockFormat_;
  QTextCharFormat blockCharFormat_;
  std::vector<Open> stack_;
  std::vector<Run> divRuns_;
  std::vector<Run>* runs_ = &divRuns_;  ///< where text goes: the div's or the open cell's
  std::optional<QTextTableFormat> table_;
  int rows_ = 0;
  int columns_ = 0;
  std::vector<Cell> cells_;
  bool pre_ = false;
  bool lastSpace_ = true;  ///< white space at the start of the text is dropped
};

}  // namespace

bool readOwnRichText(QTextDocument* doc, QStringView html, const QString& styleSheet) {
  // Characters that Qt's reader or a document treat as its own (control characters, the
  // separators of lines, paragraphs and frames, the place of an object) are left to it.
  for (const QChar c : html) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') || u == 0x7f ||
        u == QChar::ObjectReplacementCharacter || u == QChar::LineSeparator || u == QChar::ParagraphSeparator ||
        u == 0xfdd0 || u == 0xfdd1 || u == 0xfeff)
      return false;
  }
  if (!html.isValidUtf16()) return false;
  std::optional<QHash<QString, QString>> rules = readSheet(styleSheet);
  if (!rules) return false;
  Reader reader(std::move(*rules));
  if (!reader.read(html)) return false;
  reader.write(doc);
  return true;
}

}  // namespace hv::md
