// The engine's bounds on hostile text: nesting shown flat past a depth, blocks past a count
// and oversized blocks shown as plain text a part at a time, pictures past a count shown as
// their source; each class of hostile answer at a size that once crashed or blocked the app.
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/md_limits.h"
#include "shared/markdown/md_parser.h"
#include "shared/markdown/painted_text.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "hostile_answers.h"
#include "test_main.h"

using namespace hv;
using namespace hv::md;

namespace {

struct Depths {
  int blocks = 0;
  int spans = 0;
};

/// The deepest nesting of block containers and of spans below `n`.
Depths depthsBelow(const Node& n) {
  Depths most;
  for (const Node& c : n.children) {
    Depths d = depthsBelow(c);
    if (c.kind == Kind::Quote || c.kind == Kind::BulletList || c.kind == Kind::OrderedList || c.kind == Kind::ListItem)
      ++d.blocks;
    if (c.kind == Kind::Emphasis || c.kind == Kind::Strong || c.kind == Kind::Strike || c.kind == Kind::Link ||
        c.kind == Kind::Image)
      ++d.spans;
    most.blocks = std::max(most.blocks, d.blocks);
    most.spans = std::max(most.spans, d.spans);
  }
  return most;
}

QString hostile(const char* name, qsizetype n) {
  const test::HostileAnswerClass* c = test::hostileAnswerClass(QString::fromLatin1(name));
  return c ? c->make(n) : QString();
}

/// The text the view shows, its labels' text in order (rich text stripped).
QString shownText(const QWidget* root) {
  QString out;
  QList<QWidget*> units = root->findChildren<QWidget*>();
  units.prepend(const_cast<QWidget*>(root));
  for (const QWidget* unit : units) {
    QString html;
    if (const auto* label = qobject_cast<const QLabel*>(unit))
      html = label->text();
    else if (const auto* painted = qobject_cast<const PaintedText*>(unit))
      html = painted->text();
    else
      continue;
    QTextDocument doc;
    doc.setHtml(html);
    out += doc.toPlainText() + u'\n';
  }
  return out;
}

/// An element syntax like the answer's formulas: "$…$" becomes an element of tag "pic".
InlineSyntax pictureSyntax() {
  return {QRegularExpression(QStringLiteral("\\$([^$]+)\\$")), [](const QRegularExpressionMatch& m) {
            Node n{.kind = Kind::Element, .text = m.captured(1), .tag = QStringLiteral("pic")};
            n.attrs.insert(QStringLiteral("src"), m.captured(0));
            return std::optional<std::vector<Node>>(std::vector<Node>{n});
          }};
}

}  // namespace

class TestMarkdownLimits : public QObject {
  Q_OBJECT
 private slots:
  void nestingIsShownFlatPastTheBound_data();
  void nestingIsShownFlatPastTheBound();
  void blocksPastTheBoundArePlainText();
  void streamingPastTheBoundDoesNotParseAgain();
  void theParseStopsPastTheBlocksWanted_data();
  void theParseStopsPastTheBlocksWanted();
  void oversizedBlocksArePlainText_data();
  void oversizedBlocksArePlainText();
  void showMoreLaysOutOnePartAtATime();
  void aCopyOfPlainTextLeavesOutTheAddedBreaks();
  void picturesPastTheBoundShowTheirSource();
  void linksPastTheBoundShowTheirSource();
  void tablesPastTheBoundComeAsTheirText_data();
  void tablesPastTheBoundComeAsTheirText();
  void aLongTextBuildsItsStartFirst();
  void aLongTextIsParsedOnTheWorker();
  void innerBlocksPastTheBoundArePlainText_data();
  void innerBlocksPastTheBoundArePlainText();
  void anOversizedParagraphIsNotExpandedBySyntaxes();
};

void TestMarkdownLimits::nestingIsShownFlatPastTheBound_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("deepest");
  QTest::addColumn<QString>("shown");  // what the view shows of it
  // The sizes that overflowed the stack.
  QTest::newRow("100,000 nested list items") << hostile("nested-lists", 100000) << "deep"
                                             << "deep";
  QTest::newRow("100,000 nested quotes") << hostile("nested-quotes", 100000) << "deep"
                                         << "deep";
  // 600,000 characters in one paragraph: shown as plain text from its start.
  QTest::newRow("50,000 nested emphasis runs") << hostile("emphasis-runs", 50000) << " c d"
                                               << "a b a b";
  QTest::newRow("nested quote lines") << hostile("nested-quote-lines", 300) << "level 300"
                                      << "level 300";
  QTest::newRow("ordered lists in quotes")
      << QString(test::repeated(QStringLiteral("> 1. "), 400) + QStringLiteral("deep")) << "deep"
      << "deep";
}

void TestMarkdownLimits::nestingIsShownFlatPastTheBound() {
  QFETCH(QString, text);
  QFETCH(QString, deepest);
  QFETCH(QString, shown);
  const Node doc = parse(text);
  const Depths d = depthsBelow(doc);
  QVERIFY2(d.blocks <= kMaxBlockNesting, qPrintable(QString::number(d.blocks)));
  QVERIFY2(d.spans <= kMaxSpanNesting, qPrintable(QString::number(d.spans)));
  // Nothing is lost: the innermost text is still there.
  QVERIFY(doc.plainText().contains(deepest));

  // And the view renders it.
  MarkdownView view({});
  view.setMarkdown(text);
  view.settle();  // a long text is parsed on the worker
  QVERIFY(shownText(&view).remove(QChar(0x200B)).contains(shown));
}

void TestMarkdownLimits::blocksPastTheBoundArePlainText() {
  const QString text = hostile("paragraphs", kMaxBlocks + 500) + QStringLiteral("**last**");
  MarkdownView view({});
  view.setMarkdown(text);
  const QList<QWidget*> widgets = view.blockWidgets();
  QCOMPARE(widgets.size(), kMaxBlocks + 1);
  QVERIFY(widgets.back()->property("hvPlainText").toBool());
  // The rest is there as written, markup and all (its later lines behind "Show more").
  auto* more = widgets.back()->findChild<QPushButton*>();
  for (int i = 0; i < 10 && !more->isHidden(); ++i) more->click();
  QVERIFY(shownText(widgets.back()).contains(QStringLiteral("**last**")));
  QCOMPARE(view.blocks().back().tag, QStringLiteral("plain"));
}

void TestMarkdownLimits::streamingPastTheBoundDoesNotParseAgain() {
  QString text = hostile("paragraphs", kMaxBlocks + 10);
  MarkdownView view({});
  view.setMarkdown(text);
  QWidget* first = view.blockWidgets().front();
  text += QStringLiteral("more\n\n# heading\n\n");
  view.setMarkdown(text);
  QCOMPARE(view.lastParsedBlocks(), 1);
  QCOMPARE(view.blockWidgets().size(), kMaxBlocks + 1);
  QCOMPARE(view.blockWidgets().front(), first);
  QVERIFY(shownText(view.blockWidgets().back()).contains(QStringLiteral("# heading")));
}

void TestMarkdownLimits::theParseStopsPastTheBlocksWanted_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("wanted");
  QTest::addColumn<int>("blocks");
  QTest::addColumn<int>("lastStart");  // byte offset of the last block given
  QTest::newRow("paragraphs") << "a\n\nb\n\nc\n\nd" << 2 << 3 << 6;
  QTest::newRow("a rule has no known start: the next block ends it") << "a\n\nb\n\n---\n\nc\n\nd" << 2 << 4 << 11;
  QTest::newRow("fewer blocks than wanted") << "a\n\nb" << 5 << 2 << 3;
  QTest::newRow("none wanted") << "a\n\nb" << 0 << 1 << 0;
  QTest::newRow("no bound") << "a\n\nb\n\nc" << -1 << 3 << 6;
}

void TestMarkdownLimits::theParseStopsPastTheBlocksWanted() {
  QFETCH(QString, text);
  QFETCH(int, wanted);
  QFETCH(int, blocks);
  QFETCH(int, lastStart);
  const std::vector<TopBlock> parsed = parseBlocks(text, {}, wanted);
  QCOMPARE(int(parsed.size()), blocks);
  QCOMPARE(int(parsed.back().start), lastStart);
}

void TestMarkdownLimits::oversizedBlocksArePlainText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("a 1 MB line") << hostile("long-line", 1'000'000) << "word word";
  QTest::newRow("a table of 2,000 rows") << hostile("table-rows", 2000) << "cell\tmore";
  QTest::newRow("a table of 100 columns") << hostile("table-columns", 100) << "h\th\th";
  QTest::newRow("a table of 5,000 columns") << hostile("table-columns", 5000) << "h\th\th";
  QTest::newRow("a 300 KB code block") << hostile("open-fence", 300000) << "x = x + 1\nx = x + 1";
  QTest::newRow("200,000 NUL characters") << hostile("nul-characters", 200000) << QString(QChar(0xFFFD)).repeated(3);
}

void TestMarkdownLimits::oversizedBlocksArePlainText() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  MarkdownView view({});
  view.setMarkdown(text);
  const QList<QWidget*> widgets = view.blockWidgets();
  QCOMPARE(widgets.size(), 1);
  QVERIFY2(widgets.front()->property("hvPlainText").toBool(),
           qPrintable(kindName(view.blocks().front().kind) + QString::number(view.blocks().front().children.size())));
  const QString s = shownText(widgets.front()).remove(QChar(0x200B));
  QVERIFY2(s.contains(shown), qPrintable(s.left(200)));
  // One part laid out, the rest behind the button.
  QVERIFY(s.size() <= kPlainTextPart + 10);
}

void TestMarkdownLimits::showMoreLaysOutOnePartAtATime() {
  const QString text = hostile("long-line", qsizetype(kPlainTextPart) * 5 / 2);
  MarkdownView view({});
  view.setMarkdown(text + QStringLiteral(" END"));
  QWidget* block = view.blockWidgets().front();
  auto* more = block->findChild<QPushButton*>();
  QVERIFY(more);
  QVERIFY(!more->isHidden());
  QCOMPARE(block->findChildren<PaintedText*>().size(), 1);
  QVERIFY(more->accessibleName().startsWith(QStringLiteral("Show more")));
  more->click();
  QCOMPARE(block->findChildren<PaintedText*>().size(), 2);
  QVERIFY(!shownText(block).contains(QStringLiteral("END")));
  more->click();
  QVERIFY(more->isHidden());
  QVERIFY(shownText(block).remove(QChar(0x200B)).contains(QStringLiteral("word  END")));

  // Short lines: a part ends at its line bound, well before its character bound.
  QString lines;
  for (int i = 0; i < kPlainTextPartLines * 3; ++i) lines += QStringLiteral("l%1\n").arg(i);
  QVERIFY(lines.size() < kPlainTextPart);
  std::unique_ptr<QWidget> plain(makePlainTextBlock(lines, {}, nullptr));
  const QString first = shownText(plain.get());
  QVERIFY(first.contains(QStringLiteral("l%1\n").arg(kPlainTextPartLines - 1)));
  QVERIFY(!first.contains(QStringLiteral("l%1\n").arg(kPlainTextPartLines + 1)));
  QVERIFY(!plain->findChild<QPushButton*>()->isHidden());

  // Tabs: a part ends at its tab bound.
  const QString cells = QStringLiteral("c\t").repeated(kPlainTextPartTabs * 2);
  std::unique_ptr<QWidget> tabbed(makePlainTextBlock(cells, {}, nullptr));
  QCOMPARE(shownText(tabbed.get()).count(u'\t'), kPlainTextPartTabs);
  QVERIFY(!tabbed->findChild<QPushButton*>()->isHidden());
}

void TestMarkdownLimits::aCopyOfPlainTextLeavesOutTheAddedBreaks() {
  // A long run gets zero-width break points so that it wraps; they are not the text's, and
  // a copy (of a key, a hash, a blob) must come out as it was written.
  const QString text =
      QStringLiteral("key: ") + QStringLiteral("0123456789abcdef").repeated(40) + QStringLiteral(" end");
  std::unique_ptr<QWidget> plain(makePlainTextBlock(text, {}, nullptr));
  auto* shown = plain->findChild<PaintedText*>();
  QVERIFY(shown);
  QVERIFY(shown->text().contains(QChar(0x200B)));
  shown->setSelection(0, shown->lastPosition());
  QCOMPARE(shown->selectedText(), text);
  QCOMPARE(shown->textBetween(5, 5 + 16), QStringLiteral("0123456789abcdef"));
}

void TestMarkdownLimits::picturesPastTheBoundShowTheirSource() {
  QString text;
  for (int i = 0; i < kMaxImages + 3; ++i) text += QStringLiteral("![a%1](http://127.0.0.1:9/%1.png) ").arg(i);
  text += QStringLiteral("\n\n");
  for (int i = 0; i < kMaxElementsPerTag + 2; ++i) text += QStringLiteral("$x%1$ ").arg(i);
  MarkdownOptions options;
  options.syntaxes.push_back(pictureSyntax());
  MarkdownView view(options);
  view.setMarkdown(text);
  const std::vector<Node> blocks = view.blocks();
  QCOMPARE(blocks.size(), size_t(2));
  int images = 0;
  int links = 0;
  for (const Node& n : blocks[0].children) {
    images += n.kind == Kind::Image;
    links += n.kind == Kind::Link;
  }
  QCOMPARE(images, kMaxImages);
  QCOMPARE(links, 3);
  QCOMPARE(blocks[0].children.back().href, QStringLiteral("http://127.0.0.1:9/%1.png").arg(kMaxImages + 2));
  int elements = 0;
  for (const Node& n : blocks[1].children) elements += n.kind == Kind::Element;
  QCOMPARE(elements, kMaxElementsPerTag);
  QVERIFY(blocks[1].plainText().contains(QStringLiteral("$x%1$").arg(kMaxElementsPerTag + 1)));

  // The count goes on across streamed updates: a formula in a later block is past it too.
  view.setMarkdown(text + QStringLiteral("$late$"));
  QVERIFY(view.blocks().back().plainText().contains(QStringLiteral("$late$")));
}

void TestMarkdownLimits::linksPastTheBoundShowTheirSource() {
  // Links and images together, in a quote's paragraphs: the count is the top-level block's.
  QString text = QStringLiteral("> ");
  for (int i = 0; i < kMaxLinksPerBlock - 1; ++i) text += QStringLiteral("[l%1](http://a.test/%1) ").arg(i);
  text += QStringLiteral("![last](http://a.test/last.png)\n>\n> [over](http://a.test/over) ![pic *x*](p.png)\n\n");
  text += QStringLiteral("[next](http://a.test/next)\n");
  const std::vector<TopBlock> blocks = parseBlocks(text, {});
  QCOMPARE(blocks.size(), size_t(2));
  int kept = 0;
  std::function<void(const Node&)> count = [&](const Node& n) {
    kept += n.kind == Kind::Link || n.kind == Kind::Image;
    for (const Node& c : n.children) count(c);
  };
  count(blocks[0].node);
  QCOMPARE(kept, kMaxLinksPerBlock);
  const Node& over = blocks[0].node.children.back();
  QCOMPARE(over.kind, Kind::Paragraph);
  QCOMPARE(over.plainText(), QStringLiteral("[over](http://a.test/over) ![pic x](p.png)"));
  // The next block counts anew.
  QCOMPARE(blocks[1].node.children.front().kind, Kind::Link);
}

void TestMarkdownLimits::tablesPastTheBoundComeAsTheirText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");  ///< the table's text; empty: kept as a table
  const auto rows = [](int n) {
    QString t = QStringLiteral("| a | b |\n|---|:-:|\n");
    QString e = QStringLiteral("a\tb\n");
    for (int i = 0; i < n; ++i) {
      t += QStringLiteral("| *r%1* | `c` |\n").arg(i);
      e += QStringLiteral("r%1\tc\n").arg(i);
    }
    return std::make_pair(t, e);
  };
  const auto columns = [](int n) {
    QString t = QStringLiteral("|h").repeated(n) + QStringLiteral("|\n") + QStringLiteral("|---").repeated(n) +
                QStringLiteral("|\n") + QStringLiteral("|c").repeated(n) + QStringLiteral("|\n");
    QStringList h(n, QStringLiteral("h"));
    QStringList c(n, QStringLiteral("c"));
    return std::make_pair(t, h.join(u'\t') + u'\n' + c.join(u'\t') + u'\n');
  };
  const auto over = rows(kMaxTableRows);  // and the header row: one past the bound
  QTest::newRow("rows past the bound") << over.first << over.second;
  QTest::newRow("rows within it") << rows(kMaxTableRows - 1).first << QString();
  QTest::newRow("columns past the bound")
      << columns(kMaxTableColumns + 1).first << columns(kMaxTableColumns + 1).second;
  QTest::newRow("columns within it") << columns(kMaxTableColumns).first << QString();
  const QString wide = QStringLiteral("w").repeated(kMaxBlockChars);
  QTest::newRow("characters past the bound")
      << QStringLiteral("| a |\n|---|\n| %1 |\n| b |\n").arg(wide) << QStringLiteral("a\n%1\nb\n").arg(wide);
  QTest::newRow("in a quote") << QStringLiteral("> ") + over.first.split(u'\n').join(QStringLiteral("\n> "))
                              << over.second;
}

void TestMarkdownLimits::tablesPastTheBoundComeAsTheirText() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  const std::vector<TopBlock> blocks = parseBlocks(text, {});
  QCOMPARE(blocks.size(), size_t(1));
  const Node& table = blocks[0].node.kind == Kind::Quote ? blocks[0].node.children.front() : blocks[0].node;
  QCOMPARE(table.kind, Kind::Table);
  if (expected.isEmpty()) {
    QVERIFY(table.tag.isEmpty());
    QCOMPARE(table.children.front().kind, Kind::TableHead);
    return;
  }
  QCOMPARE(table.tag, QStringLiteral("text"));
  QCOMPARE(table.children.size(), size_t(1));
  QCOMPARE(table.plainText(), expected);
  // Shown as that text, a part at a time.
  std::unique_ptr<QWidget> shown(MarkdownView::renderBlock(table, {}, nullptr));
  QVERIFY(shown->property("hvPlainText").toBool());
  QVERIFY(expected.startsWith(shownText(shown.get()).remove(QChar(0x200B)).chopped(1).left(100)));
}

void TestMarkdownLimits::aLongTextBuildsItsStartFirst() {
  QString text;
  for (int i = 0; i < 300; ++i) text += QStringLiteral("paragraph %1\n\n").arg(i);
  MarkdownView view({});
  QList<QWidget*> announced;
  connect(&view, &MarkdownView::blocksBuilt, this, [&announced](const QList<QWidget*>& w) { announced += w; });
  view.setMarkdown(text);
  // The start at once, the rest in turns.
  QVERIFY(!view.isComplete());
  const int atOnce = int(announced.size());
  QVERIFY(atOnce > 0 && atOnce < 100);
  QCOMPARE(shownText(&view).count(QStringLiteral("paragraph")), atOnce);

  // A streamed update meanwhile: the order holds and nothing is built twice.
  text += QStringLiteral("the end");
  view.setMarkdown(text);
  QTRY_VERIFY(view.isComplete());
  QCOMPARE(int(announced.size()), 301);
  const QList<QWidget*> widgets = view.blockWidgets();
  QCOMPARE(widgets.size(), 301);
  for (int i = 0; i < widgets.size(); ++i) {
    QCOMPARE(widgets[i], announced[i]);
    QVERIFY(
        shownText(widgets[i]).contains(i < 300 ? QStringLiteral("paragraph %1").arg(i) : QStringLiteral("the end")));
  }
}

void TestMarkdownLimits::aLongTextIsParsedOnTheWorker() {
  // 2,000 paragraphs (about 50 KB), a heading first: more than is parsed at once.
  QString text = QStringLiteral("# Title\n\n");
  for (int i = 0; i < 2000; ++i) text += QStringLiteral("paragraph number %1 of many\n\n").arg(i);
  MarkdownView view({});
  view.setMarkdown(text);
  // The start shows at once; the rest is still parsing.
  QVERIFY(!view.isComplete());
  QVERIFY(shownText(&view).contains(QStringLiteral("Title")));
  QVERIFY(!shownText(&view).contains(QStringLiteral("paragraph number 1999 ")));
  const QList<PaintedText*> early = view.findChildren<PaintedText*>();
  QVERIFY(!early.isEmpty());
  QPointer<PaintedText> heading = early.front();

  // Texts set meanwhile wait; only the newest is parsed after the running one.
  view.setMarkdown(text + QStringLiteral("first extra"));
  view.setMarkdown(text + QStringLiteral("second extra"));
  QCOMPARE(view.markdown(), text);  // still the one being parsed
  QTRY_VERIFY_WITH_TIMEOUT(view.isComplete(), 20000);
  QCOMPARE(view.markdown(), text + QStringLiteral("second extra"));
  const std::vector<Node> blocks = view.blocks();
  QCOMPARE(blocks.size(), size_t(2002));
  QCOMPARE(blocks.back().plainText(), QStringLiteral("second extra"));
  // The heading parsed first came out the same in the whole parse: its widget was kept.
  QVERIFY(heading);
  QCOMPARE(view.blockWidgets().front(), static_cast<QWidget*>(heading.data()));

  // The blocks stand one under the other at the view's width, none overlapping, and the
  // column is as tall as they are; a narrower view places them all again.
  for (const int width : {500, 260}) {
    view.resize(width, 100);
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QWidget*> widgets = view.blockWidgets();
    // Where a block stands in the view (blocks sit in pages of the view).
    const auto in = [&view](const QWidget* w) { return QRect(w->mapTo(&view, QPoint(0, 0)), w->size()); };
    for (qsizetype i = 1; i < widgets.size(); ++i) {
      QVERIFY(in(widgets[i]).top() > in(widgets[i - 1]).bottom());
      QCOMPARE(widgets[i]->width(), width);
      QCOMPARE(widgets[i]->height(), widgets[i]->heightForWidth(width));
    }
    QCOMPARE(view.heightForWidth(width), in(widgets.back()).bottom() + 1);
  }

  // settle() takes a running parse in at once.
  MarkdownView other({});
  other.setMarkdown(text);
  other.settle();
  QCOMPARE(other.blocks().size(), size_t(2001));
  QCOMPARE(other.blockWidgets().size(), 2001);
}

void TestMarkdownLimits::innerBlocksPastTheBoundArePlainText_data() {
  QTest::addColumn<QString>("text");
  const int n = kMaxInnerBlocks + 50;
  QString quote;
  QString list;
  for (int i = 0; i < n; ++i) {
    quote += QStringLiteral("> line %1\n>\n").arg(i);
    list += QStringLiteral("- line %1\n").arg(i);
  }
  QTest::newRow("a quote") << quote;
  QTest::newRow("a list") << list;
  QTest::newRow("quote lines ever deeper") << hostile("nested-quote-lines", n);
}

void TestMarkdownLimits::innerBlocksPastTheBoundArePlainText() {
  QFETCH(QString, text);
  MarkdownView view({});
  view.setMarkdown(text);
  const QList<QWidget*> widgets = view.blockWidgets();
  QCOMPARE(widgets.size(), 1);
  // Formatted up to the bound, then one plain block with the rest, nothing lost.
  const QList<PaintedText*> texts = widgets.front()->findChildren<PaintedText*>();
  // (the levels kept nested each hold a paragraph of their own)
  QVERIFY2(texts.size() <= kMaxInnerBlocks + kMaxBlockNesting + 2, qPrintable(QString::number(texts.size())));
  QList<QWidget*> plain;
  for (QWidget* w : widgets.front()->findChildren<QWidget*>())
    if (w->property("hvPlainText").toBool()) plain << w;
  QCOMPARE(plain.size(), 1);
  QVERIFY(shownText(plain.front()).contains(QString::number(kMaxInnerBlocks + 49)));
  // Its "Show more" asks no width: eight quotes deep in a narrow panel, a column narrower
  // than its least width drew nothing at all.
  QVERIFY2(widgets.front()->minimumSizeHint().width() <= 240,
           qPrintable(QString::number(widgets.front()->minimumSizeHint().width())));
  // Narrower than that, the block keeps its least width and runs past the edge, laid out.
  view.resize(150, 100);
  view.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCOMPARE(widgets.front()->width(), std::max(150, widgets.front()->minimumSizeHint().width()));
  QCOMPARE(plain.front()->isVisible(), true);
  QVERIFY(plain.front()->width() > 0);
}

void TestMarkdownLimits::anOversizedParagraphIsNotExpandedBySyntaxes() {
  // 20,000 emoji names in one paragraph: shown as plain text, so the syntax makes no nodes.
  InlineSyntax smile{QRegularExpression(QStringLiteral(":smile:")), [](const QRegularExpressionMatch&) {
                       return std::optional<std::vector<Node>>(
                           std::vector<Node>{Node{.kind = Kind::Text, .text = QStringLiteral("S")}});
                     }};
  const QString big = test::repeated(QStringLiteral(":smile: "), 20000);
  const std::vector<TopBlock> parsed = parseBlocks(big + QStringLiteral("\n\nsmall :smile:"), {smile});
  QCOMPARE(parsed.size(), size_t(2));
  QCOMPARE(parsed[0].node.children.size(), size_t(1));
  QVERIFY(parsed[0].node.plainText().startsWith(QStringLiteral(":smile: :smile:")));
  // A paragraph of ordinary size still gets it.
  QCOMPARE(parsed[1].node.plainText(), QStringLiteral("small S"));
  // Formulas protected before the parse come back in either (their placeholders never show).
  InlineSyntax formula = pictureSyntax();
  formula.beforeParse = true;
  const std::vector<TopBlock> withMath = parseBlocks(big + QStringLiteral("$x$"), {smile, formula});
  QCOMPARE(withMath[0].node.children.back().tag, QStringLiteral("pic"));
  QVERIFY(!withMath[0].node.plainText().contains(QChar(0xE000)));
}

HV_TEST_MAIN(TestMarkdownLimits)
#include "test_markdown_limits.moc"
