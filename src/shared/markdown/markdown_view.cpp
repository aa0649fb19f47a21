#include "shared/markdown/markdown_view.h"

#include "platform/memory_trim.h"
#include "shared/markdown/column_layout.h"
#include "shared/markdown/decorated_box.h"
#include "shared/markdown/md_limits.h"
#include "shared/markdown/md_parser.h"
#include "shared/markdown/own_pool.h"
#include "shared/markdown/painted_text.h"
#include "shared/markdown/ui_turns.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace hv::md {

namespace {

constexpr QChar kBlockMarker(0x0001);

/// Top-level blocks to a page (see MarkdownView::Page).
constexpr size_t kBlocksPerPage = 32;

/// A page of blocks: a block that changes its size tells its parent, the page, which has
/// the view place that page again.
class BlockPage : public QWidget {
 public:
  BlockPage(QWidget* parent, std::function<void()> changed) : QWidget(parent), changed_(std::move(changed)) {
    setAttribute(Qt::WA_StaticContents);  // as the column's (see MarkdownView's constructor)
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      changed_();
      return true;
    }
    return QWidget::event(event);
  }

 private:
  std::function<void()> changed_;
};

/// Blocks built at once when the text changes (more while they do not fill the window, see
/// fillWindow); the rest are built in turns of kBlocksPerTurn, in order, between other
/// events. An answer of thousands of blocks shows its start at once instead of holding the
/// UI thread for seconds, and a streamed update, which changes the last blocks only, builds
/// them at once.
constexpr size_t kEagerBlocks = 12;
constexpr size_t kBlocksPerTurn = 20;
/// Blocks built at once are laid out this many at a time: their texts are built and laid
/// out on the workers while the next ones are built.
constexpr qsizetype kLaidOutTogether = 8;
/// Up to this many blocks built at once are laid out on the spot (see buildMore).
constexpr size_t kBuiltOnTheSpot = 4;
/// A turn of building blocks past the first kEagerBlocks ends after this long, so the event
/// loop turns between them (paints, input) however large the blocks are.
constexpr qint64 kBuildTurnNs = 5'000'000;

int blockHeight(const QWidget* w, int width);
int blockMinimumWidth(const QWidget* w);

/// A block's width in a column `width` wide: the column's, within the block's maximum, and
/// never narrower than its narrowest (`minimum`; it then runs past the right edge, cut off),
/// as a box layout would give it.
int blockWidth(const QWidget* w, int width, int minimum) {
  return std::max(std::min(width, w->maximumWidth()), minimum);
}

/// Lays a block just built out at the column's width (`width`; none yet: not at all), as
/// placing it will ask: a turn's time then counts the layout too, not only the building.
void measureAt(const QWidget* w, int width) {
  if (width <= 0) return;
  blockHeight(w, blockWidth(w, width, blockMinimumWidth(w)));
  (void)w->sizeHint();
}

/// Hands the wrapping texts in `w` to the workers, each laid out for the width its column
/// gives it when `w` is `width` wide (see ColumnLayout).
void prepareWrappedAt(QWidget* w, int width) {
  if (auto* text = qobject_cast<PaintedText*>(w)) {
    if (text->wordWrap()) text->prepare(width);
    return;
  }
  auto* column = dynamic_cast<ColumnLayout*>(w->layout());
  if (!column) return;
  const QMargins m = w->contentsMargins();
  for (const auto& [child, childWidth] : column->widgetWidths(width - m.left() - m.right()))
    prepareWrappedAt(child, childWidth);
}

/// The painted texts of a block, the block itself first if it is one.
QList<PaintedText*> textsOf(QWidget* block) {
  QList<PaintedText*> texts = block->findChildren<PaintedText*>();
  if (auto* text = qobject_cast<PaintedText*>(block)) texts.prepend(text);
  return texts;
}

/// Hands the texts of a block just built that do not wrap to the workers: they are laid out
/// at their own width, which the widths of the blocks around them may depend on.
void prepareUnwrapped(QWidget* block) {
  for (PaintedText* text : textsOf(block))
    if (!text->wordWrap()) text->prepare(0);
}

/// Hands the rest of a block's texts to the workers, each laid out for the width it will
/// have in a column `width` wide (0: not known yet; they are then built only, and laid out
/// when first measured).
void prepareWrapped(QWidget* block, int width) {
  // Only a wrapping text or a column of blocks gives its texts widths; asking another
  // block its least width (code: its height too) would lay its text out here.
  auto* text = qobject_cast<PaintedText*>(block);
  const bool gives = text ? text->wordWrap() : dynamic_cast<ColumnLayout*>(block->layout()) != nullptr;
  if (width > 0 && gives) prepareWrappedAt(block, blockWidth(block, width, blockMinimumWidth(block)));
  for (PaintedText* text : textsOf(block)) text->prepare(0);  // any no column gave a width
}

QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QString spanStyle(const TextStyle& s) {
  // A long answer writes the same few styles on thousands of texts: each is spelled out
  // once, for as long as the screen's resolution (which turns pixels into points) holds.
  struct Known {
    TextStyle style;
    QString css;
  };
  thread_local std::vector<Known> known;
  thread_local double pointsPerPixel = 0;
  if (const double now = pixelsToPoints(1.0); now != pointsPerPixel) {
    known.clear();
    pointsPerPixel = now;
  }
  for (const Known& k : known)
    if (k.style == s) return k.css;
  // The declarations go inside a double-quoted attribute: family names take single quotes.
  QString css = s.css().replace(u'"', u'\'');
  if (s.backgroundColor) css += QStringLiteral("background-color: %1; ").arg(rgba(*s.backgroundColor));
  if (known.size() >= 32) known.erase(known.begin());
  known.push_back({s, css});
  return css;
}

QString esc(const QString& s) { return s.toHtmlEscaped(); }

/// Only link targets of these schemes become anchors QLabel will report; anything else is
/// passed on as written too, the link-tap callback decides what it means.
QString hrefAttr(const QString& href) { return esc(href); }

/// Writes inlines as rich text, and beside it what a screen reader reads of them: the
/// words, code as written, an image's description and a formula's TeX source (a picture
/// in the text would read as an object replacement character).
struct InlineWriter {
  const MarkdownOptions& options;
  std::vector<QWidget*>* blocks;
  QString out;
  QString spoken;

  void built(const std::optional<BuiltElement>& b, const QString& fallback, const QString& said) {
    if (!b) {
      out += fallback;
      spoken += said;
    } else if (b->block) {
      if (blocks) {
        blocks->push_back(b->block);
        out += kBlockMarker;
        spoken += kBlockMarker;
      }
    } else {
      out += b->html;
      spoken += said;
    }
  }

  void write(const std::vector<Node>& nodes) {
    for (const Node& n : nodes) write(n);
  }

  /// `n`'s children inside `tag`, or inside a span with `css` and the style's own.
  void wrapped(const Node& n, const QString& tag, const QString& css, const TextStyle& style) {
    const QString extra = spanStyle(style);
    out += extra.isEmpty() ? QStringLiteral("<%1>").arg(tag) : QStringLiteral("<span style=\"%1%2\">").arg(css, extra);
    write(n.children);
    out += extra.isEmpty() ? QStringLiteral("</%1>").arg(tag) : QStringLiteral("</span>");
  }

  void write(const Node& n) {
    switch (n.kind) {
      case Kind::Text:
      case Kind::Html:
        out += esc(n.text);
        spoken += n.text;
        break;
      case Kind::SoftBreak:
        out += u' ';
        spoken += u' ';
        break;
      case Kind::HardBreak:
        out += QStringLiteral("<br/>");
        spoken += u'\n';
        break;
      // Tags where no style of the sheet's goes with them: the text's parser reads each
      // style attribute with its style sheet parser, a good part of setting a paragraph.
      case Kind::Emphasis:
        wrapped(n, QStringLiteral("i"), QStringLiteral("font-style: italic; "), options.style.emphasis);
        break;
      case Kind::Strong:
        wrapped(n, QStringLiteral("b"), QStringLiteral("font-weight: 700; "), options.style.strong);
        break;
      case Kind::Strike:
        out += QStringLiteral("<s><span style=\"%1\">").arg(spanStyle(options.style.strike));
        write(n.children);
        out += QStringLiteral("</span></s>");
        break;
      case Kind::Code: {
        const QString plain =
            QStringLiteral("<span style=\"%1\">%2</span>")
                .arg(spanStyle(options.style.inlineCode), esc(n.text).replace(u' ', QStringLiteral("&nbsp;")));
        const auto b = options.builders.value(QStringLiteral("code"));
        built(b ? b(n) : std::nullopt, plain, n.text);
        break;
      }
      case Kind::Link:
        // Coloured by a rule of the text's style sheet (see makeTextLabel).
        out += QStringLiteral("<a href=\"%1\">").arg(hrefAttr(n.href));
        write(n.children);
        out += QStringLiteral("</a>");
        break;
      case Kind::Image:
        built(options.imageBuilder ? options.imageBuilder(n) : std::nullopt, esc(n.plainText()), n.plainText());
        break;
      case Kind::Element: {
        const auto b = options.builders.value(n.tag);
        // A formula reads as its source as typed ("$x^2$"), kept in "src" when there is one.
        built(b ? b(n) : std::nullopt, esc(n.text), n.attrs.value(QStringLiteral("src"), n.text));
        break;
      }
      default:
        // A block inside inlines cannot come from the parser; show its text.
        out += esc(n.plainText());
        spoken += n.plainText();
        break;
    }
  }
};

/// What a screen reader reads of a text: its words with runs of blanks as one space.
QString spokenText(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) line = line.simplified();
  lines.removeAll(QString());
  return lines.join(u'\n');
}

QWidget* column(QWidget* parent, int spacing, ColumnLayout** layoutOut, QMargins margins = {}) {
  auto* w = new ColumnBox(parent);
  auto* l = new ColumnLayout(w);
  l->setContentsMargins(margins);
  l->setSpacing(spacing);
  *layoutOut = l;
  return w;
}

QString plainOf(const std::vector<Node>& nodes) {
  QString out;
  for (const Node& c : nodes)
    out += c.kind == Kind::SoftBreak || c.kind == Kind::HardBreak ? QStringLiteral("\n") : c.plainText();
  return out;
}

/// A paragraph-like block: its inlines as one label, or split around the block widgets that
/// builders answered.
QWidget* textBlock(const std::vector<Node>& inlines, const TextStyle& style, double lineHeight,
                   const MarkdownOptions& options, QWidget* parent) {
  if (textSize(inlines, kMaxBlockChars) > kMaxBlockChars) return makePlainTextBlock(plainOf(inlines), options, parent);
  std::vector<QWidget*> blocks;
  InlineWriter writer{options, &blocks, {}, {}};
  writer.write(inlines);
  const QString& html = writer.out;
  const QString open = QStringLiteral("<div style=\"%1 line-height: %2%;\">")
                           .arg(spanStyle(style))
                           .arg(richTextLineHeightPercent(style, lineHeight));
  auto label = [&](const QString& part, const QString& said, QWidget* in) {
    PaintedText* made = makeTextLabel(open + part + QStringLiteral("</div>"), options, in);
    made->setAccessibleName(spokenText(said));
    return made;
  };
  if (blocks.empty()) return label(html, writer.spoken, parent);
  // A block alone in its paragraph (a display formula on its own lines) needs no column.
  if (blocks.size() == 1 && QStringView(html).trimmed() == QStringView(&kBlockMarker, 1)) {
    blocks.front()->setParent(parent);
    return blocks.front();
  }
  ColumnLayout* l = nullptr;
  QWidget* col = column(parent, options.style.blockSpacing / 2, &l);
  const QStringList parts = html.split(kBlockMarker);
  const QStringList said = writer.spoken.split(kBlockMarker);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (!parts[i].trimmed().isEmpty()) l->addWidget(label(parts[i], said.value(i), col));
    if (i < qsizetype(blocks.size())) {
      blocks[size_t(i)]->setParent(col);
      l->addWidget(blocks[size_t(i)]);
    }
  }
  return col;
}

QWidget* childColumn(const Node& node, const MarkdownOptions& options, QWidget* parent, QMargins margins = {}) {
  ColumnLayout* l = nullptr;
  QWidget* col = column(parent, options.style.blockSpacing, &l, margins);
  const size_t shown = std::min(node.children.size(), size_t(kMaxInnerBlocks));
  for (size_t i = 0; i < shown; ++i) l->addWidget(MarkdownView::renderBlock(node.children[i], options, col));
  if (shown < node.children.size()) {
    QStringList rest;
    for (size_t i = shown; i < node.children.size(); ++i) rest << node.children[i].plainText();
    l->addWidget(makePlainTextBlock(rest.join(QStringLiteral("\n\n")), options, col));
  }
  return col;
}

QString alignCss(Align a) {
  switch (a) {
    case Align::Center:
      return QStringLiteral("center");
    case Align::Right:
      return QStringLiteral("right");
    default:
      return QStringLiteral("left");
  }
}

QWidget* table(const Node& node, const MarkdownOptions& options, QWidget* parent) {
  // Past the bounds the parser gave the table as its text already.
  if (node.tag == QLatin1String("text")) return makePlainTextBlock(node.plainText(), options, parent);
  if (std::optional<QString> text = tableTextPastBounds(node)) return makePlainTextBlock(*text, options, parent);
  const auto& st = options.style;
  QString html = QStringLiteral(
                     "<table cellspacing=\"0\" cellpadding=\"0\" border=\"1\" style=\"border-collapse: collapse; "
                     "border-style: solid; border-color: %1;\">")
                     .arg(rgba(st.tableBorder));
  QStringList spokenRows;
  for (const Node& section : node.children) {
    for (const Node& row : section.children) {
      html += QStringLiteral("<tr>");
      QStringList cells;
      for (const Node& cell : row.children) {
        // The cells' look comes from the text's style sheet (see below), not a style each.
        html += QStringLiteral("<td class=\"%1\" align=\"%2\">")
                    .arg(cell.header ? QStringLiteral("h") : QStringLiteral("b"),
                         cell.header ? QStringLiteral("left") : alignCss(cell.align));
        InlineWriter writer{options, nullptr, {}, {}};
        writer.write(cell.children);
        html += writer.out;
        html += QStringLiteral("</td>");
        cells << spokenText(writer.spoken).replace(u'\n', u' ');
      }
      html += QStringLiteral("</tr>");
      spokenRows << cells.join(QStringLiteral(", "));
    }
  }
  html += QStringLiteral("</table>");
  // One rule per kind of cell: a style attribute on each cell was parsed cell by cell, more
  // than half the time of setting a table.
  const QString sheet = QStringLiteral("td { padding: %1px %2px; border-color: %3; } td.h { %4} td.b { %5}")
                            .arg(st.cellPaddingV)
                            .arg(st.cellPaddingH)
                            .arg(rgba(st.tableBorder), spanStyle(st.tableHead), spanStyle(st.tableBody));
  PaintedText* label = makeTextLabel(html, options, parent, sheet);
  label->setWordWrap(false);
  // Read row by row, a line each, the header row first; not as one run of cells.
  label->setAccessibleName(spokenRows.size() == 1 ? QObject::tr("Table, 1 row")
                                                  : QObject::tr("Table, %1 rows").arg(spokenRows.size()));
  label->setAccessibleDescription(spokenRows.join(u'\n'));
  return label;
}

/// The first painted text of a block: the block itself, or the first among its children.
PaintedText* firstTextOf(QWidget* block) {
  if (auto* text = qobject_cast<PaintedText*>(block)) return text;
  return block->findChild<PaintedText*>();
}

/// How wide a list marker is in `font` (measured with `metrics`, which is of that font):
/// remembered, since a long answer's lists measure the same few markers over and over and
/// each measure shapes the text.
qreal markerAdvance(const QFontMetricsF& metrics, const QFont& font, const QString& marker) {
  static QHash<std::pair<QFont, QString>, qreal> known;
  const std::pair<QFont, QString> key{font, marker};
  if (const auto it = known.constFind(key); it != known.cend()) return *it;
  if (known.size() > 512) known.clear();
  return *known.insert(key, metrics.horizontalAdvance(marker));
}

/// A list: its items' blocks in a column, their markers (bullets, numbers, task boxes)
/// painted by the list itself in the margin, each on the baseline of its item's first line.
/// A label per marker was a widget and a text document each for one character, and an
/// answer holds thousands of items.
class ListBox : public QWidget {
 public:
  ListBox(const MarkdownOptions& options, QWidget* parent)
      : QWidget(parent), style_(options.style.bullet), indent_(options.style.listIndent) {}

  [[nodiscard]] QSize sizeHint() const override { return layoutHint(this); }

  /// Lays the items out (each block with its marker): a marker column as wide as the widest
  /// marker, then `gap`; `rest` (may be null) under them.
  void setItems(std::vector<std::pair<QWidget*, QString>> items, QWidget* rest, int gap, int spacing) {
    markerWidth_ = 0;
    const QFont font = markerFont();
    const QFontMetricsF metrics(font);
    auto* l = new ColumnLayout(this);
    l->setSpacing(spacing);
    items_.clear();
    items_.reserve(items.size());
    for (auto& [content, marker] : items) {
      markerWidth_ = std::max(markerWidth_, int(std::ceil(markerAdvance(metrics, font, marker))));
      l->addWidget(content);
      items_.push_back({content, std::move(marker), firstTextOf(content)});
    }
    l->setContentsMargins(indent_ + markerWidth_ + gap, 0, 0, 0);
    if (rest) l->addWidget(rest);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (items_.empty()) return;
    QPainter p(this);
    const QFont font = markerFont();
    p.setFont(font);
    p.setPen(style_.color.value_or(palette().color(QPalette::WindowText)));
    const QFontMetricsF metrics(font);
    const qreal right = indent_ + markerWidth_;
    for (const Item& item : items_) {
      if (item.content->isHidden()) continue;
      const qreal baseline = firstBaseline(item, metrics);
      if (baseline - metrics.ascent() > event->rect().bottom() || baseline + metrics.descent() < event->rect().top())
        continue;
      p.drawText(QPointF(right - markerAdvance(metrics, font, item.marker), baseline), item.marker);
    }
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) update();
    QWidget::changeEvent(event);
  }

 private:
  [[nodiscard]] QFont markerFont() const { return style_.font(font()); }

  /// The baseline of an item's first line of text, in list coordinates: that of its first
  /// text when the item starts with one, else the item's top plus the marker's ascent (an
  /// item that starts with code or a list).
  struct Item {
    QWidget* content;
    QString marker;
    QPointer<PaintedText> text;  ///< its first text, if any (found once)
  };

  [[nodiscard]] qreal firstBaseline(const Item& item, const QFontMetricsF& metrics) const {
    const int top = item.content->y();
    PaintedText* text = item.text.data();
    if (text && text->isVisibleTo(this)) {
      const int at = text->mapTo(this, QPoint(0, 0)).y();
      if (at - top < metrics.height()) {
        const QTextBlock block = text->document()->firstBlock();
        if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
          const QTextLine line = layout->lineAt(0);
          const QRectF box = text->document()->documentLayout()->blockBoundingRect(block);
          return at + text->textOrigin().y() + box.top() + line.y() + line.ascent();
        }
      }
    }
    return top + metrics.ascent();
  }

  TextStyle style_;
  int indent_ = 0;
  int markerWidth_ = 0;
  std::vector<Item> items_;
};

QWidget* list(const Node& node, const MarkdownOptions& options, QWidget* parent) {
  auto* w = new ListBox(options, parent);
  // What a selection across the blocks needs to copy the list as text.
  w->setProperty("hvTightList", node.tight);
  int number = node.level;
  const size_t shown = std::min(node.children.size(), size_t(kMaxInnerBlocks));
  std::vector<std::pair<QWidget*, QString>> items;
  items.reserve(shown);
  for (size_t index = 0; index < shown; ++index) {
    const Node& item = node.children[index];
    QString marker;
    if (item.level == 1)
      marker = QStringLiteral("\u2610");
    else if (item.level == 2)
      marker = QStringLiteral("\u2611");
    else if (node.kind == Kind::OrderedList)
      marker = QStringLiteral("%1.").arg(number++);
    else
      marker = QStringLiteral("\u2022");
    // An item of one block is that block (most items are a line of text); more take a
    // column.
    QWidget* content = item.children.size() == 1 ? MarkdownView::renderBlock(item.children.front(), options, w)
                                                 : childColumn(item, options, w);
    content->setProperty("hvListMarker", marker);
    // A task's state is read with its text.
    if (item.level == 1 || item.level == 2) {
      if (PaintedText* said = firstTextOf(content))
        said->setAccessibleDescription(item.level == 2 ? QObject::tr("done") : QObject::tr("open"));
    }
    items.emplace_back(content, marker);
  }
  QWidget* rest = nullptr;
  if (shown < node.children.size()) {
    // The items past the bound as plain text under the list (see kMaxInnerBlocks).
    QStringList texts;
    for (size_t i = shown; i < node.children.size(); ++i) texts << node.children[i].plainText();
    rest = makePlainTextBlock(texts.join(u'\n'), options, w);
  }
  w->setItems(std::move(items), rest, options.style.bulletGap, node.tight ? 2 : options.style.blockSpacing);
  return w;
}

}  // namespace

QString inlineHtml(const std::vector<Node>& inlines, const MarkdownOptions& options, std::vector<QWidget*>* blocks) {
  InlineWriter w{options, blocks, {}, {}};
  w.write(inlines);
  return w.out;
}

PaintedText* makeTextLabel(const QString& html, const MarkdownOptions& options, QWidget* parent,
                           const QString& styleSheet) {
  auto* label = new PaintedText(html, parent);
  // Links take their look from one rule of the text's style sheet instead of a style each;
  // a text without links goes without the rule (matching a sheet costs more than a link's
  // style).
  const bool links = html.contains(QLatin1String("<a href="));
  QString sheet = styleSheet;
  if (links) sheet += QStringLiteral(" a { color: %1; text-decoration: none; }").arg(rgba(options.style.link));
  if (!sheet.isEmpty()) label->setDefaultStyleSheet(sheet);
  // A text without links never reports one (its text is set once); a connection each cost
  // a long answer's thousands of texts more than their links.
  if (!links) return label;
  const auto tap = options.onLinkTap;
  QObject::connect(label, &PaintedText::linkActivated, label, [label, tap](const QString& href) {
    if (tap) tap(href);
    // The view announces it too; find it among the ancestors.
    for (QObject* p = label->parent(); p; p = p->parent()) {
      if (auto* view = qobject_cast<MarkdownView*>(p)) {
        emit view->linkTapped(href);
        break;
      }
    }
  });
  return label;
}

QWidget* makePlainTextBlock(const QString& text, const MarkdownOptions& options, QWidget* parent,
                            const TextStyle* style) {
  // Its parts stack in a column that lays each out for the column's width alone.
  auto* box = new ColumnBox(parent);
  auto* l = new ColumnLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(options.style.blockSpacing);
  auto* more = new QPushButton(box);
  more->setFlat(true);
  // Its label asks no width of the column: deep in nested quotes a narrow panel has less
  // room than the label is long, and a column narrower than its least width draws nothing.
  more->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  more->setCursor(Qt::PointingHandCursor);
  more->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 2px 0; color: %1; }")
                          .arg(rgba(options.style.link)));
  const QString open = QStringLiteral("<div style=\"%1 white-space: pre-wrap;\">")
                           .arg(spanStyle(style ? *style : options.style.paragraph));
  auto shown = std::make_shared<qsizetype>(0);
  const auto showPart = [box, l, more, text, open, shown, options] {
    qsizetype end = std::min(text.size(), *shown + kPlainTextPart);
    // Fewer characters where they make many lines or runs.
    qsizetype lines = 0;
    qsizetype tabs = 0;
    for (qsizetype i = *shown; i < end; ++i) {
      if ((text[i] == u'\n' && ++lines == kPlainTextPartLines) || (text[i] == u'\t' && ++tabs == kPlainTextPartTabs)) {
        end = i + 1;
        break;
      }
    }
    // End a part at a line or word break where there is one near.
    if (end < text.size()) {
      const qsizetype br = text.lastIndexOf(u'\n', end);
      const qsizetype sp = text.lastIndexOf(u' ', end);
      const qsizetype at = std::max(br, sp);
      if (at > *shown + kPlainTextPart / 2) end = at + 1;
    }
    QString part = text.mid(*shown, end - *shown);
    // A run without spaces would widen the column to its length: give it places to wrap.
    qsizetype run = 0;
    QString broken;
    broken.reserve(part.size() + part.size() / 80);
    for (const QChar c : part) {
      run = c.isSpace() ? 0 : run + 1;
      broken += c;
      if (run >= 80) {
        broken += QChar(0x200B);
        run = 0;
      }
    }
    PaintedText* label = makeTextLabel(open + broken.toHtmlEscaped() + QStringLiteral("</div>"), options, box);
    label->setAddedBreaks(true);
    l->insertWidget(l->count() - 1, label);
    *shown = end;
    const qsizetype left = text.size() - end;
    more->setVisible(left > 0);
    more->setText(QObject::tr("Show more (%1 left)").arg(QLocale().toString(left)));
    more->setAccessibleName(QObject::tr("Show more, %1 characters left").arg(QLocale().toString(left)));
  };
  l->addWidget(more);
  QObject::connect(more, &QPushButton::clicked, box, showPart);
  showPart();
  box->setProperty("hvPlainText", true);
  return box;
}

QWidget* MarkdownView::renderBlock(const Node& node, const MarkdownOptions& options, QWidget* parent) {
  const auto& st = options.style;
  switch (node.kind) {
    case Kind::Paragraph:
      if (node.tag == QLatin1String("plain")) return makePlainTextBlock(node.text, options, parent);
      return textBlock(node.children, st.paragraph, st.paragraphLineHeight, options, parent);
    case Kind::Heading: {
      const int i = std::clamp(node.level, 1, 6) - 1;
      QWidget* w = textBlock(node.children, st.headings[size_t(i)], st.headingLineHeights[size_t(i)], options, parent);
      w->setContentsMargins(0, st.headingSpaceAbove[size_t(i)], 0, st.headingSpaceBelow[size_t(i)]);
      w->setAccessibleDescription(QObject::tr("Heading %1").arg(i + 1));
      return w;
    }
    case Kind::Quote: {
      MarkdownOptions inner = options;
      inner.style.paragraph = st.paragraph.merged(st.quote);
      if (st.quoteLineHeight > 0) inner.style.paragraphLineHeight = st.quoteLineHeight;
      auto* box = new DecoratedBox(
          {.fill = st.quoteFill, .border = st.quoteBorder, .borderWidth = st.quoteBorderWidth, .leftBorderOnly = true},
          parent);
      auto* l = new ColumnLayout(box);
      l->setContentsMargins(st.quotePadding + QMargins(st.quoteBorderWidth, 0, 0, 0));
      // One block needs no column of its own.
      l->addWidget(node.children.size() == 1 ? MarkdownView::renderBlock(node.children.front(), inner, box)
                                             : childColumn(node, inner, box));
      return box;
    }
    case Kind::BulletList:
    case Kind::OrderedList:
      return list(node, options, parent);
    case Kind::CodeBlock:
    case Kind::HtmlBlock: {
      if (node.text.size() > kMaxCodeChars) return makePlainTextBlock(node.text, options, parent, &st.codeBlock);
      if (node.kind == Kind::CodeBlock) {
        if (const auto b = options.builders.value(QStringLiteral("pre"))) {
          if (auto built = b(node); built && built->block) {
            built->block->setParent(parent);
            return built->block;
          }
        }
      }
      auto* box = new DecoratedBox(
          {.fill = st.codeBlockFill, .border = st.codeBlockBorder, .borderWidth = 1, .radius = st.codeBlockRadius},
          parent);
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(st.codeBlockPadding, st.codeBlockPadding, st.codeBlockPadding, st.codeBlockPadding);
      PaintedText* code = makeTextLabel(
          QStringLiteral("<pre style=\"%1 margin: 0;\">%2</pre>").arg(spanStyle(st.codeBlock), esc(node.text)), options,
          box);
      code->setWordWrap(false);
      l->addWidget(code);
      return box;
    }
    case Kind::Rule: {
      auto* box = new DecoratedBox({.border = st.rule, .borderWidth = 1, .topBorderOnly = true}, parent);
      box->setFixedHeight(9);
      box->setContentsMargins(0, 8, 0, 0);
      return box;
    }
    case Kind::Table:
      return table(node, options, parent);
    default:
      if (node.isBlock()) return childColumn(node, options, parent);
      return textBlock({node}, st.paragraph, st.paragraphLineHeight, options, parent);
  }
}

MarkdownView::MarkdownView(MarkdownOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The column draws nothing of its own and its blocks stay where they are when it grows at
  // the end: a streamed step then repaints the blocks it changed, not every block in view.
  // (Without this, every resize of the column repainted all of it that shows.)
  setAttribute(Qt::WA_StaticContents);
}

QList<QWidget*> MarkdownView::blockWidgets() {
  buildAll();
  QList<QWidget*> out;
  for (const Block& b : blocks_) out.append(b.widget.data());
  return out;
}

std::vector<Node> MarkdownView::blocks() {
  settle();
  std::vector<Node> out;
  for (const Block& b : blocks_) out.push_back(b.node);
  return out;
}

namespace {

/// Whether the fenced code block at the start of `source` still waits for its closing
/// fence: a line of at least as many of the same fence characters, indented by at most three
/// spaces, with nothing after them.
bool fenceOpen(const char* source, qsizetype size) {
  const auto lineEnd = [&](qsizetype from) {
    const void* nl = std::memchr(source + from, '\n', size_t(size - from));
    return nl ? static_cast<const char*>(nl) - source : size;
  };
  const auto fenceRun = [&](qsizetype from, qsizetype end, char* fenceChar) -> qsizetype {
    qsizetype i = from;
    while (i < end && i - from < 3 && source[i] == ' ') ++i;
    if (i >= end || (source[i] != '`' && source[i] != '~')) return 0;
    if (*fenceChar == 0) *fenceChar = source[i];
    if (source[i] != *fenceChar) return 0;
    qsizetype n = 0;
    while (i + n < end && source[i + n] == *fenceChar) ++n;
    return n;
  };
  char fence = 0;
  const qsizetype first = lineEnd(0);
  const qsizetype opening = fenceRun(0, first, &fence);
  if (opening < 3) return false;  // an indented code block ends with its text
  for (qsizetype pos = first + 1; pos < size;) {
    const qsizetype end = lineEnd(pos);
    qsizetype i = pos;
    while (i < end && i - pos < 3 && source[i] == ' ') ++i;
    const qsizetype run = fenceRun(i, end, &fence);
    if (run >= opening) {
      qsizetype j = i + run;
      while (j < end && (source[j] == ' ' || source[j] == '\t' || source[j] == '\r')) ++j;
      if (j == end) return false;
    }
    pos = end + 1;
  }
  return true;
}

/// Pictures past the bounds shown as their source: images as links, elements as the text
/// they were made from. `images` and `elements` count those of the blocks before.
void capPictures(Node& node, int& images, QHash<QString, int>& elements) {
  for (Node& c : node.children) {
    if (c.kind == Kind::Image) {
      if (++images <= kMaxImages) continue;
      c.kind = Kind::Link;
      if (c.children.empty()) c.children.push_back(Node{.kind = Kind::Text, .text = c.href});
    } else if (c.kind == Kind::Element) {
      if (++elements[c.tag] <= kMaxElementsPerTag) continue;
      c = Node{.kind = Kind::Text, .text = c.attrs.value(QStringLiteral("src"), c.text)};
    } else {
      capPictures(c, images, elements);
    }
  }
}

bool holdsElement(const Node& n, const QString& tag, const std::function<bool(const Node&)>& which) {
  if (n.kind == Kind::Element && n.tag == tag && (!which || which(n))) return true;
  for (const Node& c : n.children)
    if (holdsElement(c, tag, which)) return true;
  return false;
}
}  // namespace

void MarkdownView::rebuildBlocksWithElement(const QString& tag, const std::function<bool(const Node&)>& which) {
  // Blocks not built yet are built from their nodes when their turn comes.
  for (size_t i = 0; i < built_; ++i)
    if (blocks_[i].widget && holdsElement(blocks_[i].node, tag, which)) rebuildDue_.insert(blocks_[i].widget.data());
  rebuildSome();
}

void MarkdownView::rebuildSome() {
  QList<QWidget*> built;
  std::vector<size_t> pages;  ///< the pages of the blocks built again, in order
  size_t first = built_;
  QElapsedTimer turn;
  turn.start();
  const qint64 budget = std::min(kBuildTurnNs, turnNsLeft());
  // In turns of kBuildTurnNs: formulas landing in hundreds of blocks at once held the UI
  // thread for half a second. A block replaced meanwhile is built from its node anyway.
  for (size_t i = 0; i < built_ && !rebuildDue_.isEmpty(); ++i) {
    Block& b = blocks_[i];
    if (!b.widget || !rebuildDue_.remove(b.widget.data())) continue;
    QWidget* fresh = renderBlock(b.node, options_, pageFor(i));
    delete b.widget.data();
    b.widget = fresh;
    first = std::min(first, i);
    built << fresh;
    if (pages.empty() || pages.back() != i / kBlocksPerPage) pages.push_back(i / kBlocksPerPage);
    measureAt(fresh, placedWidth_);
    if (turn.nsecsElapsed() > budget) break;
  }
  // What is left names widgets that went with their blocks.
  if (built.isEmpty()) rebuildDue_.clear();
  if (!rebuildDue_.isEmpty() && !rebuildQueued_) {
    // The next turn is a piece of the app's turns: the event loop turns (input, paints)
    // between two, and one turn's time is shared with the other results landing.
    rebuildQueued_ = true;
    inTurns(this, [this] {
      rebuildQueued_ = false;
      rebuildSome();
    });
  }
  if (built.isEmpty()) return;
  if (placedWidth_ < 0 || !testAttribute(Qt::WA_Resized)) {
    placeBlocks(first);
  } else {
    // Only the pages of the blocks built again are placed again; the rest move with them.
    heights_.clear();
    for (const size_t page : pages) placeInPage(page, page * kBlocksPerPage);
    stackPages();
    updateGeometry();
  }
  // Before the column has a width they wait: shown unplaced, a block sizes itself to its
  // hint (its text laid out for a readable line) and then again when placed.
  if (testAttribute(Qt::WA_Resized))
    for (QWidget* w : built) w->show();
  MemoryTrimmer::instance().poke();
  emit blocksBuilt(built);
}

namespace {

/// New text up to this size (UTF-8 bytes) is parsed on the UI thread when it is set; a
/// longer stretch goes to the worker. Parsing runs at some tens of megabytes a second, so
/// this is a few milliseconds; a streamed update, which parses its last blocks only, stays
/// below it.
constexpr qsizetype kParseAtOnceBytes = 48 * 1024;
/// Of a longer stretch, about this much is parsed at once, up to a blank line, so that the
/// start of a long answer shows without waiting for the worker.
constexpr qsizetype kFirstPartBytes = 12 * 1024;

/// Parsing runs on threads of its own: a parse waited for (settle) must not sit behind
/// unrelated work.
QThreadPool* parsePool() {
  static QThreadPool* pool = newOwnPool(2);
  return pool;
}

/// The blocks of `utf8` from byte `offset` on: top-level block `from` and later. Past the
/// block bound (`plainTail`: block `from` already is the plain rest) the rest is one block
/// of plain text. Runs on the worker as well as on the UI thread.
std::vector<TopBlock> parseTail(const QByteArray& utf8, qsizetype offset, size_t from, bool plainTail,
                                const std::vector<InlineSyntax>& syntaxes, bool lastFenceOpen) {
  std::vector<TopBlock> parsed;
  if (plainTail) {
    // Past the block bound: the rest stays plain text, without parsing it again.
    parsed.push_back({Node{.kind = Kind::Paragraph, .tag = QStringLiteral("plain")}, 0});
  } else {
    // Blocks past the bound are not parsed at all (200,000 short paragraphs took seconds).
    const qsizetype wanted = size_t(kMaxBlocks) > from ? qsizetype(size_t(kMaxBlocks) - from) : 0;
    parsed = parseBlocks(QString::fromUtf8(utf8.constData() + offset, utf8.size() - offset), syntaxes, wanted);
  }
  // Past the block bound the rest of the text is one block of plain text.
  if (from + parsed.size() > size_t(kMaxBlocks)) {
    size_t cut = size_t(kMaxBlocks) > from ? size_t(kMaxBlocks) - from : 0;
    while (cut < parsed.size() && parsed[cut].start < 0) ++cut;
    if (cut < parsed.size()) {
      const qsizetype at = parsed[cut].start;
      parsed.resize(cut);
      parsed.push_back({Node{.kind = Kind::Paragraph, .tag = QStringLiteral("plain")}, at});
    }
  }
  if (!parsed.empty() && parsed.back().node.tag == QLatin1String("plain"))
    parsed.back().node.text =
        QString::fromUtf8(utf8.constData() + offset + parsed.back().start, utf8.size() - offset - parsed.back().start);
  // A fence still streaming shows its code plain: highlighting and diagrams wait for the
  // closing fence instead of starting over on every chunk.
  if (!parsed.empty() && parsed.back().node.kind == Kind::CodeBlock && parsed.back().start >= 0) {
    const qsizetype at = offset + parsed.back().start;
    parsed.back().node.open = lastFenceOpen || (at < utf8.size() && fenceOpen(utf8.constData() + at, utf8.size() - at));
  }
  return parsed;
}

}  // namespace

void MarkdownView::setMarkdown(const QString& text, bool lastFenceOpen) {
  if (pending_) {
    // The running parse is of text_; a later text waits for it (the newest one only).
    if (text == text_ && lastFenceOpen == lastFenceOpen_)
      queued_.reset();
    else
      queued_ = std::make_pair(text, lastFenceOpen);
    return;
  }
  if (text == text_ && lastFenceOpen == lastFenceOpen_ && !blocks_.empty()) return;
  QByteArray utf8 = text.toUtf8();
  // The first block that may have changed: the last one whose start is known and whose
  // source before it is unchanged. Blocks before it are closed and keep their widgets.
  size_t from = 0;
  qsizetype offset = 0;
  for (size_t i = blocks_.size(); i-- > 0;) {
    const qsizetype s = blocks_[i].start;
    if (s < 0) continue;
    if (s <= utf8.size() && s <= utf8_.size() && std::memcmp(utf8.constData(), utf8_.constData(), size_t(s)) == 0) {
      from = i;
      offset = s;
    }
    break;
  }
  const bool plainTail = from < blocks_.size() && blocks_[from].node.tag == QLatin1String("plain");
  text_ = text;
  utf8_ = utf8;
  lastFenceOpen_ = lastFenceOpen;
  if (plainTail || utf8.size() - offset <= kParseAtOnceBytes) {
    applyParsed(parseTail(utf8, offset, from, plainTail, options_.syntaxes, lastFenceOpen), from, offset);
    return;
  }
  // A long stretch: its first part now (up to a blank line), the whole on the worker. The
  // whole's blocks replace the first part's; those that came out the same keep their widgets.
  const qsizetype blank = utf8.lastIndexOf("\n\n", offset + kFirstPartBytes);
  if (blank > offset) {
    applyParsed(parseTail(utf8.left(blank + 1), offset, from, false, options_.syntaxes, false), from, offset);
  }
  const quint64 id = ++parseId_;
  auto promise = std::make_shared<QPromise<std::shared_ptr<std::vector<TopBlock>>>>();
  PendingParse job{id, from, offset, promise->future()};
  promise->start();
  parsePool()->start([promise, utf8, offset, from, syntaxes = options_.syntaxes, lastFenceOpen] {
    promise->addResult(
        std::make_shared<std::vector<TopBlock>>(parseTail(utf8, offset, from, false, syntaxes, lastFenceOpen)));
    promise->finish();
  });
  auto* watcher = new QFutureWatcher<std::shared_ptr<std::vector<TopBlock>>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
    watcher->deleteLater();
    finishParse(id);
  });
  watcher->setFuture(job.future);
  pending_ = std::move(job);
}

void MarkdownView::finishParse(quint64 id) {
  if (!pending_ || pending_->id != id) return;  // taken in by settle() already
  PendingParse job = std::move(*pending_);
  pending_.reset();
  job.future.waitForFinished();
  std::shared_ptr<std::vector<TopBlock>> parsed = job.future.resultCount() > 0 ? job.future.result() : nullptr;
  if (parsed) applyParsed(std::move(*parsed), job.from, job.offset);
  if (queued_) {
    const auto [text, open] = std::move(*queued_);
    queued_.reset();
    setMarkdown(text, open);
  }
}

void MarkdownView::settle() {
  while (pending_) finishParse(pending_->id);
}

void MarkdownView::applyParsed(std::vector<TopBlock> parsed, size_t from, qsizetype offset) {
  lastParsed_ = int(parsed.size());
  from = std::min(from, blocks_.size());
  std::vector<Block> next;
  next.reserve(from + parsed.size());
  for (size_t i = 0; i < from; ++i) next.push_back(std::move(blocks_[i]));
  int images = from > 0 ? next[from - 1].imagesThrough : 0;
  QHash<QString, int> elements = from > 0 ? next[from - 1].elementsThrough : QHash<QString, int>();
  for (size_t j = 0; j < parsed.size(); ++j) {
    capPictures(parsed[j].node, images, elements);
    Block b{std::move(parsed[j].node), parsed[j].start < 0 ? -1 : parsed[j].start + offset, nullptr, images, elements};
    const size_t oldIndex = from + j;
    if (oldIndex < blocks_.size() && blocks_[oldIndex].node == b.node && blocks_[oldIndex].widget) {
      b.widget = blocks_[oldIndex].widget;
      blocks_[oldIndex].widget = nullptr;
    }
    next.push_back(std::move(b));
  }
  for (size_t i = from; i < blocks_.size(); ++i) {
    if (blocks_[i].widget) delete blocks_[i].widget.data();
  }
  // Widgets are kept for a leading run of blocks only (the rest wait to be built in order):
  // a kept widget after a block that has none is built again when its turn comes.
  size_t firstMissing = 0;
  while (firstMissing < next.size() && next[firstMissing].widget) ++firstMissing;
  for (size_t i = firstMissing; i < next.size(); ++i) {
    if (next[i].widget) delete next[i].widget.data();
    next[i].widget = nullptr;
  }
  blocks_ = std::move(next);
  built_ = firstMissing;
  placeBlocks(from);
  for (size_t i = from; i < firstMissing; ++i) blocks_[i].widget->show();
  buildMore(kEagerBlocks);
  fillWindow();
}

void MarkdownView::scheduleBuild() {
  if (built_ >= blocks_.size() && unplaced_ >= built_) {
    buildQueued_ = false;
    return;
  }
  if (buildQueued_) return;
  // A piece of the app's turns, as rebuilding is.
  buildQueued_ = true;
  inTurns(this, [this] {
    if (!buildQueued_) return;  // built meanwhile
    buildQueued_ = false;
    if (built_ < blocks_.size())
      buildMore(kBlocksPerTurn);
    else if (unplaced_ < built_)
      placeBlocks(unplaced_);
  });
}

void MarkdownView::fillWindow() {
  if (placedWidth_ < 0 || !testAttribute(Qt::WA_Resized)) return;
  const int target = window()->height();
  while (built_ < blocks_.size() && placedHeight_ < target) buildMore(4, /*timed=*/false);
}

void MarkdownView::buildMore(size_t count, bool timed) {
  QList<QWidget*> built;
  QElapsedTimer turn;
  turn.start();
  // What is left of the app's turn when this is a piece of it (see inTurns).
  const qint64 budget = std::min(kBuildTurnNs, turnNsLeft());
  const size_t first = built_;
  const int width = testAttribute(Qt::WA_Resized) ? this->width() : 0;
  // The texts of the blocks are built and laid out on the workers: those that do not wrap
  // as each block is built, the others a few blocks at a time, for the widths the blocks'
  // columns give them (which may ask the first); then the blocks are laid out, taking what
  // the workers made. A turn's time counts the layout too. A few blocks (a streamed
  // update's last ones) are built here: handing them over would cost more than it saves.
  const bool prepare = std::min(count, blocks_.size() - built_) > kBuiltOnTheSpot;
  // A turn past the first blocks places what the turn before built, then builds more and
  // hands their texts to the workers, to be placed by the next turn: the texts are laid out
  // between two turns instead of waited for.
  if (timed && prepare && built_ >= kEagerBlocks && width > 0) {
    if (unplaced_ < built_) placeBlocks(unplaced_);
    for (; built_ < blocks_.size() && size_t(built.size()) < count; ++built_) {
      if (!built.isEmpty() && turn.nsecsElapsed() > budget) break;
      Block& b = blocks_[built_];
      b.widget = renderBlock(b.node, options_, pageFor(built_));
      // Hidden until placed: its page, shown meanwhile, would show it at no size and lay
      // its texts out there.
      b.widget->hide();
      prepareUnwrapped(b.widget);
      prepareWrapped(b.widget, width);
      built << b.widget.data();
    }
    unplaced_ = first;
    scheduleBuild();
    if (built.isEmpty()) return;
    MemoryTrimmer::instance().poke();
    emit blocksBuilt(built);
    return;
  }
  qsizetype measured = 0;
  const auto measure = [&] {
    if (prepare)
      for (qsizetype i = measured; i < built.size(); ++i) prepareWrapped(built[i], width);
    if (timed)
      for (; measured < built.size(); ++measured) measureAt(built[measured], placedWidth_);
    measured = built.size();
  };
  for (; built_ < blocks_.size() && size_t(built.size()) < count; ++built_) {
    // The first blocks are built whole (what shows first); later turns stop on time too.
    if (timed && built_ >= kEagerBlocks && !built.isEmpty() && turn.nsecsElapsed() > budget) break;
    Block& b = blocks_[built_];
    b.widget = renderBlock(b.node, options_, pageFor(built_));
    if (prepare) prepareUnwrapped(b.widget);
    built << b.widget.data();
    // A turn keeps to its time block by block (the texts of one block, a list's items, are
    // still laid out side by side); building everything at once goes a few blocks at a time.
    const bool turnBound = timed && built_ >= kEagerBlocks;
    if (built.size() - measured >= (turnBound ? 1 : kLaidOutTogether)) measure();
  }
  if (prepare)
    for (qsizetype i = measured; i < built.size(); ++i) prepareWrapped(built[i], width);
  // Placed before they show: a child shown unplaced would ask the column for a layout.
  placeBlocks(first);
  // Before the column has a width they wait: shown unplaced, a block sizes itself to its
  // hint (its text laid out for a readable line) and then again when placed.
  if (testAttribute(Qt::WA_Resized))
    for (QWidget* w : built) w->show();
  scheduleBuild();
  if (built.isEmpty()) return;
  MemoryTrimmer::instance().poke();
  emit blocksBuilt(built);
}

namespace {

/// A block's height at `width`, as a box layout would give it: its height for the width
/// where it has one, else its size hint, within its minimum and maximum. (A layout item
/// would take a block not shown yet for an empty one.)
int blockHeight(const QWidget* w, int width) {
  const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
  return std::min(std::max(h, w->minimumHeight()), w->maximumHeight());
}

/// The narrowest a block can be: its minimum size hint where its policy lets it shrink, an
/// explicit minimum first.
int blockMinimumWidth(const QWidget* w) {
  if (w->minimumWidth() > 0) return w->minimumWidth();
  const QSizePolicy::Policy p = w->sizePolicy().horizontalPolicy();
  if (p == QSizePolicy::Ignored) return 0;
  return (p & QSizePolicy::ShrinkFlag) ? w->minimumSizeHint().width() : w->sizeHint().width();
}

}  // namespace

void MarkdownView::placeBlocks(size_t from) {
  heights_.clear();
  // The blocks the last turn built wait hidden; placed like any other, they show (as a
  // block built before the first width does).
  const size_t waiting = std::min(unplaced_, built_);
  unplaced_ = built_;
  for (size_t i = waiting; i < built_; ++i)
    if (QWidget* w = blocks_[i].widget; w && w->isHidden()) w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
  from = std::min(from, waiting);
  if (!testAttribute(Qt::WA_Resized)) {
    // No width given yet (a new answer before its row is laid out): laying the blocks out
    // at the default width would shape their text for a narrow column, all again once the
    // real width comes. The first resize places them; until then the parent asks heights
    // for its widths.
    placedWidth_ = -1;
    updateGeometry();
    return;
  }
  const int width = this->width();
  if (placedWidth_ != width) from = 0;  // every block wraps anew
  placedWidth_ = width;
  from = std::min(from, built_);
  // Pages past the blocks of the text go (an update dropped blocks).
  const size_t wanted = (blocks_.size() + kBlocksPerPage - 1) / kBlocksPerPage;
  while (pages_.size() > wanted) {
    delete pages_.back().widget;
    pages_.pop_back();
  }
  for (size_t p = from / kBlocksPerPage; p < pages_.size(); ++p) {
    if (p * kBlocksPerPage < built_)
      placeInPage(p, std::max(from, p * kBlocksPerPage));
    else
      pages_[p].height = -1;  // its blocks are not built (again) yet
  }
  stackPages();
  updateGeometry();
}

QWidget* MarkdownView::pageFor(size_t index) {
  const size_t page = index / kBlocksPerPage;
  while (pages_.size() <= page) {
    const size_t n = pages_.size();
    pages_.push_back({new BlockPage(this, [this, n] { pageChanged(n); })});
  }
  return pages_[page].widget;
}

void MarkdownView::placeInPage(size_t page, size_t from) {
  Page& pg = pages_[page];
  const size_t first = page * kBlocksPerPage;
  const size_t end = std::min(first + kBlocksPerPage, built_);
  const int width = placedWidth_;
  const int spacing = options_.style.blockSpacing;
  // Where block `from` starts: below the last shown block before it in the page.
  int y = 0;
  bool any = false;
  for (size_t i = from; i-- > first;) {
    if (blocks_[i].widget && !blocks_[i].widget->isHidden()) {
      y = blocks_[i].widget->geometry().bottom() + 1 + spacing;
      any = true;
      break;
    }
  }
  for (size_t i = from; i < end; ++i) {
    Block& b = blocks_[i];
    QWidget* w = b.widget;
    b.hintWidth = b.minimumWidth = b.hintHeight = 0;
    if (!w || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))) continue;
    b.minimumWidth = blockMinimumWidth(w);
    const int bw = blockWidth(w, width, b.minimumWidth);
    const int h = blockHeight(w, bw);
    // The hint after the height: a text laid out for the column answers it from that
    // layout instead of shaping itself again at another width.
    const QSize hint = w->sizeHint();
    b.hintWidth = std::min(hint.width(), w->maximumWidth());
    b.hintHeight = std::min(std::max(hint.height(), w->minimumHeight()), w->maximumHeight());
    w->setGeometry(0, y, bw, h);
    if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();  // built before the first width
    y += h + spacing;
    any = true;
  }
  pg.height = any ? y - spacing : -1;
}

void MarkdownView::stackPages() {
  const int spacing = options_.style.blockSpacing;
  int y = 0;
  bool any = false;
  for (Page& pg : pages_) {
    // A page of hidden blocks takes no room and no spacing.
    if (pg.height >= 0 && any) y += spacing;
    const int h = std::max(0, pg.height);
    pg.widget->setGeometry(0, y, std::max(0, placedWidth_), h);
    if (!pg.widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) pg.widget->show();
    y += h;
    any = any || pg.height >= 0;
  }
  placedHeight_ = y;
  hintWidth_ = minimumWidth_ = hintHeight_ = 0;
  int shown = 0;
  for (size_t i = 0; i < built_; ++i) {
    if (blocks_[i].hintHeight > 0) {
      hintHeight_ += blocks_[i].hintHeight;
      ++shown;
    }
    hintWidth_ = std::max(hintWidth_, blocks_[i].hintWidth);
    minimumWidth_ = std::max(minimumWidth_, blocks_[i].minimumWidth);
  }
  hintHeight_ += std::max(0, shown - 1) * spacing;
}

void MarkdownView::pageChanged(size_t page) {
  if (placedWidth_ < 0 || page >= pages_.size()) return;  // placed whole when the width comes
  const std::array<int, 4> before{placedHeight_, hintWidth_, minimumWidth_, hintHeight_};
  heights_.clear();
  placeInPage(page, page * kBlocksPerPage);
  stackPages();
  // The parent lays itself out again only when the column's size or hints changed.
  if (before != std::array<int, 4>{placedHeight_, hintWidth_, minimumWidth_, hintHeight_}) updateGeometry();
}

int MarkdownView::heightForWidth(int width) const {
  // A hidden column hears nothing of its blocks' changes (they report to a visible parent
  // only): it measures them each time.
  if (!isVisible())
    heights_.clear();
  else if (width == placedWidth_)
    return placedHeight_;  // the column as placed
  for (const auto& [w, h] : heights_)
    if (w == width) return h;
  const int spacing = options_.style.blockSpacing;
  int total = 0;
  bool any = false;
  for (size_t i = 0; i < built_; ++i) {
    QWidget* w = blocks_[i].widget;
    if (!w || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))) continue;
    total += blockHeight(w, blockWidth(w, width, blockMinimumWidth(w))) + (any ? spacing : 0);
    any = true;
  }
  if (heights_.size() >= 4) heights_.erase(heights_.begin());
  heights_.push_back({width, total});
  return total;
}

QSize MarkdownView::sizeHint() const {
  // Each block at its own size hint, as a box layout adds them up: asking the column's
  // height at another width would lay every block out at that width as well.
  return {hintWidth_, hintHeight_};
}

QSize MarkdownView::minimumSizeHint() const { return {minimumWidth_, 0}; }

void MarkdownView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != placedWidth_) {
    placeBlocks(0);
    fillWindow();
  }
}

bool MarkdownView::event(QEvent* event) {
  // A page was shown: stack the pages again (a block that changes its size tells its page).
  if (event->type() == QEvent::LayoutRequest) {
    if (placedWidth_ >= 0) {
      const int height = placedHeight_;
      stackPages();
      if (height != placedHeight_) updateGeometry();
    }
    return true;
  }
  // Shown again: blocks may have changed size while it was hidden (a hidden page hears
  // nothing of its blocks).
  if (event->type() == QEvent::Show) {
    placedWidth_ = -1;
    placeBlocks(0);
  }
  return QWidget::event(event);
}

void MarkdownView::buildAll() {
  settle();
  buildMore(blocks_.size(), /*timed=*/false);
}

}  // namespace hv::md
