// The view's own reader of its rich text: a document read by it is the document Qt's HTML
// reader makes of the same text (formats of blocks and characters, pictures, the layout),
// for every text of a generated long answer in both themes and for a table of edge cases;
// text of any other form is left to Qt's reader, with the document untouched.
#include "answer/llm_response_widget.h"
#include "answer/markdown_body.h"
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/painted_text.h"
#include "shared/markdown/rich_text_reader.h"
#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include "answer_corpus.h"
#include "test_main.h"

using namespace hv;
using namespace hv::md;

namespace {

QString describeFormat(const QTextFormat& format) {
  QString out;
  QMap<int, QVariant> props = format.properties();
  // Object numbers are the document's own: a table's cells name their table's, which the
  // two readers number differently; Qt's reader also numbers a picture's object 0, which
  // nothing reads for a picture (its handler goes by the object's type).
  props.remove(QTextFormat::ObjectIndex);
  for (auto it = props.cbegin(); it != props.cend(); ++it)
    out += QStringLiteral("%1=%2 ").arg(it.key(), 0, 16).arg(QDebug::toString(it.value()));
  return out;
}

/// Everything a document holds that shows: its frame, and per block its text and formats,
/// the characters' formats in runs (runs of equal formats joined), and its size at two widths.
QString describe(QTextDocument* doc) {
  QString out = QStringLiteral("frame: ") + describeFormat(doc->rootFrame()->frameFormat()) + u'\n';
  // Tables. (Qt's reader also makes a frame object for a text with a picture, which holds
  // no text and is not laid out.)
  for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    out += QStringLiteral("table: ") + describeFormat(table->format()) + u'\n';
    for (int r = 0; r < table->rows(); ++r)
      for (int c = 0; c < table->columns(); ++c)
        out += QStringLiteral("  cell %1,%2: %3\n").arg(r).arg(c).arg(describeFormat(table->cellAt(r, c).format()));
  }
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QString text = b.text();
    text.replace(QChar(0xa0), u'~')
        .replace(QChar::LineSeparator, u'|')
        .replace(QChar::ObjectReplacementCharacter, u'#');
    out += QStringLiteral("block \"%1\"\n  format: %2\n  chars: %3\n")
               .arg(text, describeFormat(b.blockFormat()), describeFormat(b.charFormat()));
    QString last;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QString format = describeFormat(it.fragment().charFormat());
      if (format == last) {
        out += QStringLiteral("    ... %1 more\n").arg(it.fragment().length());
        continue;
      }
      last = format;
      out += QStringLiteral("    at %1: %2\n").arg(it.fragment().position()).arg(format);
    }
  }
  for (const qreal width : {120.0, 700.0}) {
    doc->setTextWidth(width);
    out += QStringLiteral("size at %1: %2 x %3\n")
               .arg(width)
               .arg(doc->documentLayout()->documentSize().width())
               .arg(doc->documentLayout()->documentSize().height());
  }
  return out;
}

/// A runs of equal formats as one: fragments split differently are the same text.
QString joined(QString described) {
  static const QRegularExpression more(QStringLiteral("    \\.\\.\\. \\d+ more\\n"));
  return described.remove(more);
}

std::unique_ptr<QTextDocument> newDocument() {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  doc->setDocumentMargin(0);
  doc->setDefaultFont(QFont(QStringLiteral("Source Serif 4"), 11));
  return doc;
}

/// Reads `html` both ways; false when the view's reader left it to Qt's.
bool compareReaders(const QString& html, const QString& sheet) {
  auto own = newDocument();
  if (!readOwnRichText(own.get(), html, sheet)) {
    // Untouched: one empty block with no formats.
    [&] {
      QCOMPARE(own->blockCount(), 1);
      QCOMPARE(own->characterCount(), 1);
      QCOMPARE(describeFormat(own->begin().blockFormat()), QString());
    }();
    return false;
  }
  auto qt = newDocument();
  if (!sheet.isEmpty()) qt->setDefaultStyleSheet(sheet);
  qt->setHtml(html);
  const QString ours = joined(describe(own.get()));
  const QString theirs = joined(describe(qt.get()));
  if (ours != theirs) {
    // The lines that differ, in full (a comparison of the whole shows only their start).
    const QStringList a = ours.split(u'\n');
    const QStringList b = theirs.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
      if (a.value(i) != b.value(i))
        qWarning().noquote() << "line" << i << "\n  ours:  " << a.value(i) << "\n  Qt's:  " << b.value(i);
  }
  [&] { QCOMPARE(ours, theirs); }();
  // And they draw the same.
  const auto drawn = [](QTextDocument* doc) {
    doc->setTextWidth(700);
    QImage image(700, int(std::ceil(doc->size().height())) + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc->drawContents(&painter);
    return image;
  };
  [&] { QVERIFY(drawn(own.get()) == drawn(qt.get())); }();
  return true;
}

const QString kLinkSheet = QStringLiteral(" a { color: rgba(17, 102, 204, 255); text-decoration: none; }");
const QString kDiv = QStringLiteral(
    "<div style=\"font-family: 'Source Serif 4'; font-size: 11.25pt; color: "
    "rgba(32, 48, 64, 255); line-height: 116%;\">");

}  // namespace

class TestRichTextReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::light()); }
  void cleanupTestCase() { AppTheme::apply(AppTheme::light()); }

  void readsAsQtDoes_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("ownReader");
    const auto row = [](const char* name, const QString& html, const QString& sheet, bool own) {
      QTest::newRow(name) << html << sheet << own;
    };
    const QString end = QStringLiteral("</div>");
    row("words", kDiv + "Some words." + end, {}, true);
    row("white space collapses", kDiv + "  lead \n\t in  <span style=\"font-weight: 700;\"> x </span>  trail  " + end,
        {}, true);
    row("line breaks", kDiv + "a<br/> b <br> c<br/>" + end, {}, true);
    row("entities", kDiv + "&lt;b&gt; &amp; &quot;q&quot; &#39;s&#39; &#x41;&#66; a&nbsp;&nbsp;b" + end, {}, true);
    row("bold and italic", kDiv + "a <b>b <i>bi</i></b> <i>c</i>" + end, {}, true);
    row("styles",
        kDiv +
            "<span style=\"font-family: 'JetBrains Mono'; font-size: 9.38pt; color: rgba(183, 189, 255, 255); "
            "background-color: rgba(31, 34, 64, 255);background-color: rgba(31,34,64,1.000); \">code</span> "
            "<span style=\"font-style: italic; font-style: normal; font-weight: 400;\">n</span>" +
            end,
        {}, true);
    row("alphas",
        kDiv +
            "<span style=\"color: rgba(1, 2, 3, 0.5);\">a</span><span style=\"color: rgba(1,2,3,0.2);\">b</span>"
            "<span style=\"color: rgba(1,2,3,0.333);\">c</span><span style=\"color: rgba(1,2,3,0.8);\">d</span>"
            "<span style=\"color: rgba(1,2,3,0.6);\">e</span><span style=\"color: rgba(1,2,3,128);\">f</span>"
            "<span style=\"color: rgb(9,8,7);\">g</span><font color=\"#c678dd\">h</font>" +
            end,
        {}, true);
    row("div background", QStringLiteral("<div style=\"background-color: rgba(1,2,3,0.4); font-weight: 600;\">x</div>"),
        {}, true);
    // A block's background is its own text's only up to its first child; a span's is
    // inherited.
    row("div background around children",
        QStringLiteral("<div style=\"background-color: rgba(30,34,64,1.000);\">a <i>x</i> b<br/> c <img src=\"data:x\" "
                       "width=\"4\" height=\"5\"/> d</div>"),
        {}, true);
    row("span background around children",
        kDiv + "a <span style=\"background-color: #102030;\">e <b>f</b> g</span> h" + end, {}, true);
    row("unknown characters", kDiv + "The \uFFFD\uFFFD7 x" + end, {}, true);
    row("picture with an empty style", kDiv + "a <img src=\"data:x\" width=\"4\" height=\"5\" style=\"\"/> b" + end, {},
        true);
    row("div without a style", QStringLiteral("<div>x <i>y</i></div>"), {}, true);
    row("no-break spaces", kDiv + "a\u00a0\u00a0b &nbsp;c" + end, {}, true);
    row("empty", kDiv + end, {}, true);
    row("link",
        kDiv + "see <a href=\"https://a.test/?q=1&amp;r=2\">the <span style=\"color: #ff0000;\">notes</span></a>." +
            end,
        kLinkSheet, true);
    row("formula",
        kDiv +
            "x <span title=\"$a &lt; \\frac{1}{2}$ &amp; &quot;b&quot;\"><img src=\"hvmath:15/2/ff/eF97\" "
            "width=\"80\" height=\"20\" style=\"vertical-align: middle;\"/></span> y" +
            end,
        {}, true);
    row("picture without style", kDiv + "<img src=\"data:x\" width=\"4\" height=\"5\"/>" + end, {}, true);
    row("code",
        QStringLiteral("<div style=\"font-family: 'JetBrains Mono'; font-size: 9.38pt; color: "
                       "rgba(171,178,191,1.000); line-height: 108%; white-space: pre;\"><font "
                       "color=\"#c678dd\">def</font><font color=\"#abb2bf\">&nbsp;f(x):</font><br/><font "
                       "color=\"#abb2bf\">&nbsp;&nbsp;  x</font><font color=\"#5c6370\"><i>#&nbsp;c</i></font>"
                       "<br/>  </div>"),
        {}, true);
    // Left to Qt's reader.
    row("no div", QStringLiteral("plain <b>x</b>"), {}, false);
    row("after the div", kDiv + "x" + end + " ", {}, false);
    row("unclosed", kDiv + "x", {}, false);
    row("mismatched", kDiv + "<b>x</i>" + end, {}, false);
    row("link without its rule", kDiv + "<a href=\"x\">l</a>" + end, {}, false);
    row("other sheet", kDiv + "x" + end, QStringLiteral("p { color: #ffffff; }"), false);
    row("cell rules beside a paragraph", kDiv + "x" + end, QStringLiteral("td { padding: 2px; }"), true);
    const QString table = QStringLiteral(
        "<table cellspacing=\"0\" cellpadding=\"0\" border=\"1\" style=\"border-collapse: collapse; border-style: "
        "solid; border-color: rgba(46,48,55,1.000);\">");
    const QString cells = QStringLiteral(
        "td { padding: 4px 10px; border-color: rgba(46,48,55,1.000); } td.h { font-family: 'Source Serif 4'; "
        "font-size: 10.50pt; font-weight: 600; color: rgba(236, 237, 241, 255); background-color: "
        "rgba(40,42,48,1.000); } td.b { font-family: 'Source Serif 4'; font-size: 10.50pt; color: rgba(236, 237, "
        "241, 255); }");
    row("table",
        table +
            "<tr><td class=\"h\" align=\"left\">Key</td><td class=\"h\" align=\"left\">Value</td><td "
            "class=\"h\" align=\"left\"> </td></tr><tr><td class=\"b\" align=\"center\"> a  <b>b</b> "
            "</td><td class=\"b\" align=\"right\">12&nbsp;s</td><td class=\"b\" align=\"left\">see <a "
            "href=\"https://a.test\">this</a></td></tr></table>",
        cells + kLinkSheet, true);
    row("header cell around children",
        table + "<tr><td class=\"h\" align=\"left\">a <b>b</b> c <a href=\"x\">l</a> d</td></tr></table>",
        cells + kLinkSheet, true);
    row("empty cell last in its row",
        table +
            "<tr><td class=\"b\" align=\"right\">1</td><td class=\"b\" align=\"left\"></td></tr><tr><td "
            "class=\"b\" align=\"center\">2</td><td class=\"b\" align=\"right\">3</td></tr></table>",
        cells + kLinkSheet, true);
    row("table without its look", QStringLiteral("<table><tr><td>x</td><td>y</td></tr></table>"), {}, false);
    row("cell without its alignment", table + "<tr><td class=\"b\">a</td></tr></table>", cells, false);
    row("ragged table",
        table + "<tr><td class=\"b\">a</td></tr><tr><td class=\"b\">a</td><td class=\"b\">b</td></tr></table>", cells,
        false);
    row("table style with one property twice",
        QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" border=\"1\" style=\"border-collapse: collapse; "
                       "border-collapse: collapse; border-color: #2e3037;\"><tr><td class=\"b\" "
                       "align=\"left\">a</td></tr></table>"),
        cells, false);
    row("empty cell before another",
        table + "<tr><td class=\"h\" align=\"left\"></td><td class=\"h\" align=\"right\">1</td></tr></table>", cells,
        false);
    row("blank cell before another",
        table + "<tr><td class=\"b\" align=\"left\"> </td><td class=\"b\" align=\"right\">1</td></tr></table>", cells,
        false);
    row("cell of an unknown class", table + "<tr><td class=\"x\">a</td></tr></table>", cells, false);
    row("header cell", table + "<tr><th>a</th></tr></table>", cells, false);
    row("text between cells", table + "<tr><td class=\"b\">a</td> <td class=\"b\">b</td></tr></table>", cells, false);
    row("cell rule of its own", table + "<tr><td class=\"b\">a</td></tr></table>",
        QStringLiteral("td.b { text-align: right; }"), false);
    row("empty title", kDiv + "The <span title=\"\">x</span> holds" + end, {}, false);
    row("other white space", kDiv + "a\u3000\u3000b \u2003c" + end, {}, false);
    row("white space entity", kDiv + "a&#x3000;b" + end, {}, false);
    row("colour with white space", kDiv + "<font color=\"#c678dd   \">def</font>" + end, {}, false);
    row("alpha of 1 without a point", QStringLiteral("<div style=\"background-color: rgba(31,4,64,01);\">b</div>"), {},
        false);
    row("unknown tag", kDiv + "<u>x</u>" + end, {}, false);
    row("unknown property", kDiv + "<span style=\"text-decoration: underline;\">x</span>" + end, {}, false);
    row("pixel size", kDiv + "<span style=\"font-size: 12px;\">x</span>" + end, {}, false);
    row("named colour", kDiv + "<span style=\"color: red;\">x</span>" + end, {}, false);
    row("unknown entity", kDiv + "&copy;" + end, {}, false);
    row("signed number entity", kDiv + "&#+65;" + end, {}, false);
    row("object character entity", kDiv + "a&#65532;b" + end, {}, false);
    row("frame character entity", kDiv + "a&#xFDD0;b" + end, {}, false);
    row("bare ampersand", kDiv + "a & b" + end, {}, false);
    row("picture without size", kDiv + "<img src=\"data:x\" width=\"4\"/>" + end, {}, false);
    row("line break in pre text", QStringLiteral("<div style=\"white-space: pre;\">a\nb</div>"), {}, false);
    row("single quotes", QStringLiteral("<div style='color: #ffffff;'>x</div>"), {}, false);
    row("family list", QStringLiteral("<div style=\"font-family: 'A', 'B';\">x</div>"), {}, false);
    row("another tag starting div", QStringLiteral("<divx style=\"color: #ffffff;\">x</div>"), {}, false);
    row("huge size", QStringLiteral("<div style=\"font-size: 117777777777777777.25pt;\">x</div>"), {}, false);
    row("size with an exponent", QStringLiteral("<div style=\"font-size: 1e1pt;\">x</div>"), {}, false);
    row("control character in a family",
        QStringLiteral("<div style=\"font-family: 'A\x10"
                       "B';\">x</div>"),
        {}, false);
    row("object character", kDiv + QChar(QChar::ObjectReplacementCharacter) + end, {}, false);
    row("signed colour", QStringLiteral("<div style=\"color: rgb(+1, 2, 3);\">x</div>"), {}, false);
    row("prefixed hex", QStringLiteral("<div><font color=\"#0x1234\">x</font></div>"), {}, false);
    row("emoji", kDiv + QStringLiteral("ok \U0001F44D done") + end, {}, true);
    row("title with a line break", kDiv + "<span title=\"a\nb\">x</span>" + end, {}, false);
  }

  void readsAsQtDoes() {
    QFETCH(QString, html);
    QFETCH(QString, sheet);
    QFETCH(bool, ownReader);
    QCOMPARE(compareReaders(html, sheet), ownReader);
  }

  /// Every text of a long generated answer (prose, lists, quotes, code, tables, formulas) in
  /// both themes: those the view's reader takes come out as Qt's reader makes them, and it
  /// takes every text but the tables'.
  void readsAnAnswersTextsAsQtDoes() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QWidget host;
      host.resize(760, 900);
      auto* view = new LLMResponseWidget(test::generatedAnswer(24 * 1024, 7), std::nullopt, &host);
      for (auto* body : view->findChildren<_MarkdownBody*>()) body->settle();
      for (auto* markdown : view->findChildren<MarkdownView*>()) markdown->buildAll();
      view->resize(760, view->heightForWidth(760));
      int own = 0;
      int tables = 0;
      for (auto* text : view->findChildren<PaintedText*>()) {
        const bool table = text->text().contains(QLatin1String("<table"));
        const bool read = compareReaders(text->text(), text->defaultStyleSheet());
        if (QTest::currentTestFailed()) {
          qWarning().noquote() << "text:" << text->text() << "sheet:" << text->defaultStyleSheet();
          return;
        }
        if (!read) QFAIL(qPrintable(QStringLiteral("left to Qt's reader: ") + text->text()));
        ++own;
        tables += table ? 1 : 0;
      }
      QVERIFY2(own > 100, qPrintable(QString::number(own)));
      QVERIFY(tables > 0);
    }
  }
};

HV_TEST_MAIN(TestRichTextReader)
#include "test_rich_text_reader.moc"
