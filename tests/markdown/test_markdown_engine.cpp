// The markdown engine: every block and inline kind, custom inline syntaxes, element
// builders, and the view that updates in place.
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/md_parser.h"
#include "shared/markdown/painted_text.h"

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QTest>
#include <cmath>

#include "test_main.h"

using namespace hv;
using namespace hv::md;

namespace {

/// A compact outline of a tree: kinds with their key fields, children in brackets.
QString outline(const Node& n) {
  QString s = kindName(n.kind);
  switch (n.kind) {
    case Kind::Heading:
      s += QString::number(n.level);
      break;
    case Kind::OrderedList:
      s += QStringLiteral("@%1").arg(n.level);
      break;
    case Kind::ListItem:
      if (n.level) s += n.level == 2 ? QStringLiteral("[x]") : QStringLiteral("[ ]");
      break;
    case Kind::TableCell:
      if (n.header) s += QStringLiteral("!");
      if (n.align == Align::Right) s += QStringLiteral(">");
      if (n.align == Align::Center) s += QStringLiteral("=");
      break;
    case Kind::Link:
    case Kind::Image:
      s += QStringLiteral("<%1>").arg(n.href);
      break;
    case Kind::CodeBlock:
      s += QStringLiteral("(%1)").arg(n.info);
      [[fallthrough]];
    case Kind::Text:
    case Kind::Code:
    case Kind::Html:
    case Kind::HtmlBlock:
      s += QStringLiteral("\"%1\"").arg(QString(n.text).replace(u'\n', u'|'));
      break;
    case Kind::Element:
      s += QStringLiteral(":%1\"%2\"").arg(n.tag, n.text);
      break;
    default:
      break;
  }
  if (!n.children.empty()) {
    QStringList parts;
    for (const Node& c : n.children) parts << outline(c);
    s += u'[' + parts.join(u' ') + u']';
  }
  return s;
}

QString outline(const QString& markdown, const std::vector<InlineSyntax>& syntaxes = {}) {
  const Node doc = parse(markdown, syntaxes);
  QStringList parts;
  for (const Node& c : doc.children) parts << outline(c);
  return parts.join(QStringLiteral(" / "));
}

Node element(const QString& tag, const QString& text) { return Node{.kind = Kind::Element, .text = text, .tag = tag}; }

/// :name: becomes an element; a name starting with "no" is declined.
InlineSyntax shortcodes() {
  return {QRegularExpression(QStringLiteral(":([a-z_]+):")),
          [](const QRegularExpressionMatch& m) -> std::optional<std::vector<Node>> {
            if (m.captured(1).startsWith(QStringLiteral("no"))) return std::nullopt;
            return std::vector<Node>{element(QStringLiteral("emoji"), m.captured(1))};
          }};
}

InlineSyntax terms() {
  return {QRegularExpression(QStringLiteral("\\bAPI\\b")),
          [](const QRegularExpressionMatch& m) -> std::optional<std::vector<Node>> {
            return std::vector<Node>{element(QStringLiteral("term"), m.captured(0))};
          }};
}

}  // namespace

class TestMarkdownEngine : public QObject {
  Q_OBJECT
 private slots:
  void parsesEveryKind_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("tree");
    QTest::newRow("paragraph with soft and hard breaks")
        << "one\ntwo  \nthree"
        << R"~(paragraph[text"one" soft-break text"two" hard-break text"three"])~";
    QTest::newRow("atx and setext headings") << "# One\n\nTwo\n---\n\n###### Six"
                                             << R"~(heading1[text"One"] / heading2[text"Two"] / heading6[text"Six"])~";
    QTest::newRow("emphasis, strong, strike, code")
        << "*a* **b** ~~c~~ `d e`"
        << R"~(paragraph[emphasis[text"a"] text" " strong[text"b"] text" " strike[text"c"] text" " code"d e"])~";
    QTest::newRow("link, autolink and image")
        << "[t](http://x.org \"T\") www.example.com ![alt *x*](i.png)"
        << R"~(paragraph[link<http://x.org>[text"t"] text" " link<http://www.example.com>[text"www.example.com"] text" " image<i.png>[text"alt " emphasis[text"x"]]])~";
    QTest::newRow("quote with a nested list")
        << "> said\n> - a\n"
        << R"~(quote[paragraph[text"said"] bullet-list[list-item[paragraph[text"a"]]]])~";
    QTest::newRow("ordered list start and task list")
        << "3. c\n4. d\n\n- [ ] open\n- [x] done"
        << R"~(ordered-list@3[list-item[paragraph[text"c"]] list-item[paragraph[text"d"]]] / bullet-list[list-item[ ][paragraph[text"open"]] list-item[x][paragraph[text"done"]]])~";
    QTest::newRow("fenced and indented code") << "```py\nx = 1\n\ny\n```\n\n    z\n"
                                              << R"~(code-block(py)"x = 1||y" / code-block()"z")~";
    QTest::newRow("tabs of fenced code kept") << "```make\nall:\n\tcc -o a a.c\n\t\techo \t done\n  x\n```"
                                              << "code-block(make)\"all:|\tcc -o a a.c|\t\techo \t done|  x\"";
    QTest::newRow("tabs of code in a list item kept")
        << "- item\n\n  ```\n  \tgo()\n  ```"
        << "bullet-list[list-item[paragraph[text\"item\"] code-block()\"\tgo()\"]]";
    QTest::newRow("rule") << "a\n\n***\n\nb"
                          << R"~(paragraph[text"a"] / rule / paragraph[text"b"])~";
    QTest::newRow("table with alignment")
        << "| a | b |\n|:---|---:|\n| 1 | *2* |"
        << R"~(table[table-head[table-row[table-cell![text"a"] table-cell!>[text"b"]]] table-body[table-row[table-cell[text"1"] table-cell>[emphasis[text"2"]]]]])~";
    QTest::newRow("raw html stays text")
        << "<div onclick=x>hi</div>\n\nsay <b>bold</b>"
        << R"~(paragraph[text"<div onclick=x>hi</div>"] / paragraph[text"say <b>bold</b>"])~";
    QTest::newRow("entities decoded, in code kept") << "&amp; &#x41; &copy; &bogus; `&amp;`"
                                                    << R"~(paragraph[text"& A © &bogus; " code"&amp;"])~";
  }
  void parsesEveryKind() {
    QFETCH(QString, markdown);
    QFETCH(QString, tree);
    QCOMPARE(outline(markdown), tree);
  }

  void inlineSyntaxes_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("tree");
    QTest::newRow("consumes") << "hi :wave: there"
                              << R"~(paragraph[text"hi " element:emoji"wave" text" there"])~";
    QTest::newRow("declines and the text stays") << "a :nope: b :ok:"
                                                 << R"~(paragraph[text"a :nope: b " element:emoji"ok"])~";
    QTest::newRow("a declined match does not hide a later one that overlaps it")
        << ":no:ok:"
        << R"~(paragraph[text":no" element:emoji"ok"])~";
    QTest::newRow("never inside inline code or code blocks")
        << "`:wave: API`\n\n```\n:wave: API\n```"
        << R"~(paragraph[code":wave: API"] / code-block()":wave: API")~";
    QTest::newRow("inside emphasis, links and table cells")
        << "*:a:* [API](u)\n\n| :b: |\n|---|\n| x |"
        << R"~(paragraph[emphasis[element:emoji"a"] text" " link<u>[element:term"API"]] / table[table-head[table-row[table-cell![element:emoji"b"]]] table-body[table-row[table-cell[text"x"]]]])~";
    QTest::newRow("earliest match first, then the earlier syntax")
        << "API :x:"
        << R"~(paragraph[element:term"API" text" " element:emoji"x"])~";
  }
  void inlineSyntaxes() {
    QFETCH(QString, markdown);
    QFETCH(QString, tree);
    QCOMPARE(outline(markdown, {shortcodes(), terms()}), tree);
  }

  void blockStartsPointAtTheirFirstLine() {
    const QString source = QStringLiteral("# T\n\npara\ngraph\n\n```c\nx\n```\n\n- a\n- b\n\n> q\n");
    const auto blocks = parseBlocks(source);
    QCOMPARE(blocks.size(), size_t(5));
    const QByteArray utf8 = source.toUtf8();
    QCOMPARE(blocks[0].start, 0);
    QCOMPARE(blocks[1].start, utf8.indexOf("para"));
    QCOMPARE(blocks[2].start, utf8.indexOf("```c"));
    QCOMPARE(blocks[3].start, utf8.indexOf("- a"));
    QCOMPARE(blocks[4].start, utf8.indexOf("> q"));
  }

  void blockElementSplitsItsParagraph() {
    MarkdownOptions options;
    options.syntaxes = {shortcodes()};
    options.builders[QStringLiteral("emoji")] = [](const Node& n) -> std::optional<BuiltElement> {
      if (n.text == u"big") {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("big-block"));
        return BuiltElement{.block = w};
      }
      return BuiltElement{.html = QStringLiteral("<b>E</b>")};
    };
    MarkdownView view(options);
    view.setMarkdown(QStringLiteral("before :small: mid :big: after"));
    const auto blocks = view.blockWidgets();
    QCOMPARE(blocks.size(), 1);
    const auto labels = blocks[0]->findChildren<PaintedText*>();
    QCOMPARE(labels.size(), 2);
    QVERIFY(labels[0]->text().contains(QStringLiteral("before")));
    QVERIFY(labels[0]->text().contains(QStringLiteral("<b>E</b>")));
    QVERIFY(labels[1]->text().contains(QStringLiteral("after")));
    QVERIFY(blocks[0]->findChild<QWidget*>(QStringLiteral("big-block")) != nullptr);
  }

  void rawHtmlIsEscapedInTheLabels() {
    MarkdownView view(MarkdownOptions{});
    view.setMarkdown(QStringLiteral("<img src=x onerror=alert(1)> & <b>b</b>"));
    const QString html = view.blockWidgets()[0]->findChild<PaintedText*>()
                             ? view.blockWidgets()[0]->findChild<PaintedText*>()->text()
                             : qobject_cast<PaintedText*>(view.blockWidgets()[0])->text();
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;b&lt;/b&gt;")));
  }

  void listMarkersSitOnTheFirstLineOfTheirItems_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("items");
    QTest::newRow("bullets") << "- one\n- two words\n- three" << 3;
    QTest::newRow("numbers, loose") << "1. first\n\n2. second item\n\n   with a second paragraph\n\n10. tenth" << 3;
    QTest::newRow("tasks") << "- [ ] open task\n- [x] done task" << 2;
    QTest::newRow("an item that wraps") << QStringLiteral("- ") + QStringLiteral("long words ").repeated(30) + "\n- b"
                                        << 2;
  }
  void listMarkersSitOnTheFirstLineOfTheirItems() {
    QFETCH(QString, markdown);
    QFETCH(int, items);
    MarkdownOptions options;
    options.style.bullet.color = QColor(Qt::red);
    options.style.paragraph.color = QColor(Qt::black);
    MarkdownView view(options);
    view.setMarkdown(markdown);
    view.resize(260, view.heightForWidth(260));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The markers are painted by the list, not labels of their own.
    QCOMPARE(view.findChildren<QLabel*>().size(), 0);
    QList<QWidget*> contents;
    for (QWidget* w : view.findChildren<QWidget*>())
      if (w->property("hvListMarker").isValid()) contents << w;
    QCOMPARE(contents.size(), items);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image);
    // Red ink (a marker) only left of each item, and only beside its first line.
    const auto redRows = [&](int x0, int x1) {
      QList<int> rows;
      for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.red() > 150 && c.green() < 120 && c.blue() < 120) {
            rows << y;
            break;
          }
        }
      return rows;
    };
    for (QWidget* content : contents) {
      auto* text = qobject_cast<PaintedText*>(content) ? qobject_cast<PaintedText*>(content)
                                                       : content->findChild<PaintedText*>();
      QVERIFY(text);
      const QPoint at = text->mapTo(&view, QPoint(0, 0));
      const QTextLine first = text->document()->firstBlock().layout()->lineAt(0);
      const int top = at.y() + int(text->textOrigin().y() + first.y());
      const int bottom = top + int(std::ceil(first.height()));
      const QList<int> beside = redRows(0, at.x());
      const auto inItem = [&](int y) { return y >= at.y() && y < at.y() + text->height(); };
      QList<int> ours;
      for (int y : beside)
        if (inItem(y)) ours << y;
      QVERIFY2(!ours.isEmpty(), qPrintable(content->property("hvListMarker").toString()));
      QVERIFY2(ours.first() >= top && ours.last() < bottom,
               qPrintable(QStringLiteral("marker rows %1-%2, first line %3-%4")
                              .arg(ours.first())
                              .arg(ours.last())
                              .arg(top)
                              .arg(bottom)));
      // None on the text's side.
      QVERIFY(redRows(at.x(), image.width()).isEmpty());
    }
  }

  void linkTapReachesTheCallback() {
    QString tapped;
    MarkdownOptions options;
    options.onLinkTap = [&tapped](const QString& href) { tapped = href; };
    MarkdownView view(options);
    view.setMarkdown(QStringLiteral("see [here](https://example.org/a?b=1&c=2)"));
    auto* label = qobject_cast<PaintedText*>(view.blockWidgets()[0]);
    QVERIFY(label);
    QVERIFY(label->text().contains(QStringLiteral("href=\"https://example.org/a?b=1&amp;c=2\"")));
    emit label->linkActivated(QStringLiteral("https://example.org/a?b=1&c=2"));
    QCOMPARE(tapped, QStringLiteral("https://example.org/a?b=1&c=2"));
  }

  void appendingKeepsUnchangedBlocks_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<int>("kept");  // leading block widgets that must be the same objects
    QTest::newRow("paragraph grows") << "# T\n\nOne.\n\nTwo"
                                     << " more words" << 2;
    QTest::newRow("new block after a blank line") << "# T\n\nOne."
                                                  << "\n\n- a\n- b" << 2;
    QTest::newRow("open fence grows") << "Intro\n\n```c\nint a;"
                                      << "\nint b;\n```\n\nAfter" << 1;
    QTest::newRow("paragraph turns into a setext heading") << "A\n\nB"
                                                           << "\n---" << 1;
    QTest::newRow("list grows") << "P\n\n- a"
                                << "\n- b\n\n  more" << 1;
    QTest::newRow("paragraph turns into a table") << "P\n\n| a |"
                                                  << "\n|---|\n| 1 |" << 1;
  }
  void appendingKeepsUnchangedBlocks() {
    QFETCH(QString, first);
    QFETCH(QString, appended);
    QFETCH(int, kept);
    MarkdownView view(MarkdownOptions{});
    view.setMarkdown(first);
    const auto before = view.blockWidgets();
    view.setMarkdown(first + appended);
    const auto after = view.blockWidgets();
    for (int i = 0; i < kept; ++i) QCOMPARE(after[i], before[i]);
    // The incremental result is the whole-text parse.
    MarkdownView fresh(MarkdownOptions{});
    fresh.setMarkdown(first + appended);
    QCOMPARE(view.blocks(), fresh.blocks());
    QVERIFY(view.lastParsedBlocks() < int(fresh.blocks().size()));
  }

  // A code block whose closing fence has not arrived (a text still streaming) is marked
  // open; any closing fence of the same kind and at least the same length closes it.
  void aFenceStaysOpenUntilItsClosingFence_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("open");
    QTest::newRow("no closing fence") << "```python\nprint(1)\n" << true;
    QTest::newRow("closed, at the very end") << "```python\nprint(1)\n```" << false;
    QTest::newRow("closed, with a line break") << "```python\nprint(1)\n```\n" << false;
    QTest::newRow("tildes") << "~~~\nx\n~~~" << false;
    QTest::newRow("backticks do not close tildes") << "~~~\nx\n```\n" << true;
    QTest::newRow("a shorter fence does not close") << "````\nx\n```\n" << true;
    QTest::newRow("a longer fence closes") << "````\nx\n`````\n" << false;
    QTest::newRow("indented closing fence, spaces after") << "```\nx\n   ```  \n" << false;
    QTest::newRow("text after the fence characters") << "```\nx\n``` no\n" << true;
    QTest::newRow("after a paragraph") << "Text\n\n```js\nlet a\n" << true;
    QTest::newRow("an indented code block") << "    indented code\n" << false;
    QTest::newRow("a paragraph after the fence") << "```js\nlet a\n```\n\nAfter" << false;
  }
  void aFenceStaysOpenUntilItsClosingFence() {
    QFETCH(QString, text);
    QFETCH(bool, open);
    MarkdownView view(MarkdownOptions{});
    view.setMarkdown(text);
    int opened = 0;
    for (const Node& block : view.blocks())
      if (block.kind == Kind::CodeBlock && block.open) ++opened;
    QCOMPARE(opened, open ? 1 : 0);
    // Streamed in two pieces, the result is the same.
    MarkdownView streamed(MarkdownOptions{});
    streamed.setMarkdown(text.left(text.size() / 2));
    streamed.setMarkdown(text);
    QCOMPARE(streamed.blocks(), view.blocks());
  }

  void selectionSurvivesAnAppend() {
    MarkdownView view(MarkdownOptions{});
    view.setMarkdown(QStringLiteral("First paragraph to select.\n\nSecond"));
    auto* label = qobject_cast<PaintedText*>(view.blockWidgets()[0]);
    QVERIFY(label);
    label->setSelection(6, 9);
    QCOMPARE(label->selectedText(), QStringLiteral("paragraph"));
    view.setMarkdown(QStringLiteral("First paragraph to select.\n\nSecond and third"));
    QCOMPARE(qobject_cast<PaintedText*>(view.blockWidgets()[0]), label);
    QCOMPARE(label->selectedText(), QStringLiteral("paragraph"));
  }

  void anEditEarlierReparsesEverything() {
    MarkdownView view(MarkdownOptions{});
    view.setMarkdown(QStringLiteral("A\n\nB\n\nC"));
    view.setMarkdown(QStringLiteral("X\n\nB\n\nC"));
    QCOMPARE(view.lastParsedBlocks(), 3);
    QCOMPARE(view.blocks()[0].plainText(), QStringLiteral("X"));
  }

  void appendingParsesOnlyTheTail() {
    // Work per update follows the change: a long document fed a token at a time parses
    // only its last block each time.
    MarkdownView view(MarkdownOptions{});
    QString text;
    for (int i = 0; i < 200; ++i) text += QStringLiteral("Paragraph %1 with some words.\n\n").arg(i);
    view.setMarkdown(text);
    for (const QString& token : {QStringLiteral("Tail"), QStringLiteral(" grows"), QStringLiteral(" on")}) {
      text += token;
      view.setMarkdown(text);
      QVERIFY(view.lastParsedBlocks() <= 2);
    }
    QCOMPARE(view.blocks().size(), size_t(201));
  }

  // Building the blocks of a long text in a visible view lays the column out once per
  // turn, not once per block: each layout pass sets every block's geometry again, so a
  // pass per block made a long answer cost the square of its length.
  void buildingBlocksLaysTheColumnOutOncePerTurn() {
    MarkdownView view(MarkdownOptions{});
    view.resize(600, 20'000);  // room to spare: every pass stretches the blocks anew
    view.show();
    QString text;
    for (int i = 0; i < 300; ++i) text += QStringLiteral("Paragraph %1.\n\n").arg(i);
    view.setMarkdown(QStringLiteral("First.\n\n"));
    QWidget* first = view.blockWidgets().value(0);
    QVERIFY(first);
    struct Counter : QObject {
      int resizes = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) ++resizes;
        return false;
      }
    } counter;
    first->installEventFilter(&counter);
    view.setMarkdown(QStringLiteral("First.\n\n") + text);
    view.buildAll();
    QCOMPARE(view.blockWidgets().size(), 301);
    QVERIFY2(counter.resizes <= 3, qPrintable(QString::number(counter.resizes)));
  }

  // The blocks built at once fill the window, however short they are; the rest come in
  // turns. The width may come before the text or after it.
  void theFirstBlocksFillTheWindow_data() {
    QTest::addColumn<bool>("widthFirst");
    QTest::newRow("width, then text") << true;
    QTest::newRow("text, then width") << false;
  }
  void theFirstBlocksFillTheWindow() {
    QFETCH(bool, widthFirst);
    QWidget window;
    window.resize(500, 900);
    auto* view = new MarkdownView(MarkdownOptions{}, &window);
    QString text;
    for (int i = 0; i < 300; ++i) text += QStringLiteral("line %1\n\n").arg(i);
    if (widthFirst) view->resize(500, 100);
    view->setMarkdown(text);
    if (!widthFirst) view->resize(500, 100);
    window.show();  // a hidden view hears of its width when shown
    QVERIFY(!view->isComplete());
    const int built = view->heightForWidth(500);
    QVERIFY2(built >= 900, qPrintable(QString::number(built)));
    QVERIFY(built < 2000);
  }

  // A block that grows (a picture landed, a part was shown) moves the blocks below it by as
  // much; the blocks above stay where they were, and the column grows with it. Blocks are
  // built again by index: a grown block far down a long answer, and one near its top.
  void aBlockThatGrowsMovesOnlyTheBlocksBelowIt_data() {
    QTest::addColumn<int>("grown");
    QTest::newRow("near the top") << 3;
    QTest::newRow("in the middle") << 70;
    QTest::newRow("the last") << 149;
  }
  void aBlockThatGrowsMovesOnlyTheBlocksBelowIt() {
    QFETCH(int, grown);
    MarkdownView view(MarkdownOptions{});
    QString text;
    for (int i = 0; i < 150; ++i) text += QStringLiteral("Paragraph %1.\n\n").arg(i);
    view.setMarkdown(text);
    view.resize(400, 100);
    view.show();
    const QList<QWidget*> blocks = view.blockWidgets();
    QCOMPARE(blocks.size(), 150);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto top = [&view](const QWidget* w) { return w->mapTo(&view, QPoint(0, 0)).y(); };
    QList<int> before;
    for (QWidget* w : blocks) before << top(w);
    const int height = view.heightForWidth(400);

    auto* label = qobject_cast<PaintedText*>(blocks[grown]);
    QVERIFY(label);
    const int was = label->height();
    label->setText(QStringLiteral("A paragraph grown to many lines. ").repeated(40));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int grew = label->heightForWidth(400) - was;
    QVERIFY(grew > 100);
    QCOMPARE(label->height(), was + grew);
    for (int i = 0; i < blocks.size(); ++i) QCOMPARE(top(blocks[i]), before[i] + (i > grown ? grew : 0));
    QCOMPARE(view.heightForWidth(400), height + grew);
    QCOMPARE(view.heightForWidth(400), top(blocks.back()) + blocks.back()->height());
  }
};

HV_TEST_MAIN(TestMarkdownEngine)
#include "test_markdown_engine.moc"
