// Text blocks painted from a layout kept per width: every line whole at 300, 600 and 900 px
// (a long word included), the block as tall as its lines, the colours of spans as laid
// out, the layout kept across a streamed update, selection and links with the mouse, and
// what a screen reader reads.
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/painted_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::md;

namespace {

/// A style with colours to find again in the layout.
MarkdownOptions colouredOptions() {
  MarkdownOptions o;
  o.style.paragraph.color = QColor(0x20, 0x30, 0x40);
  o.style.link = QColor(0x11, 0x66, 0xcc);
  o.style.inlineCode.color = QColor(0xaa, 0x22, 0x33);
  o.style.inlineCode.backgroundColor = QColor(0xee, 0xee, 0xdd);
  return o;
}

/// Each line of a laid-out document: where it starts and ends in the text and how wide it is.
struct LineInfo {
  int start = 0;
  int end = 0;
  qreal width = 0;
  qreal top = 0;
  qreal bottom = 0;
};

QList<LineInfo> linesOf(QTextDocument* doc) {
  QList<LineInfo> out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QPointF at = doc->documentLayout()->blockBoundingRect(b).topLeft();
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      out << LineInfo{b.position() + line.textStart(), b.position() + line.textStart() + line.textLength(),
                      line.naturalTextWidth(), at.y() + line.y(), at.y() + line.y() + line.height()};
    }
  }
  return out;
}

/// A page holding one view at a width, laid out and shown.
struct Page {
  QWidget top;
  QVBoxLayout* column = new QVBoxLayout(&top);
  MarkdownView* view;

  Page(const QString& markdown, int width, MarkdownOptions options = {}) : view(new MarkdownView(std::move(options))) {
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    column->addStretch(1);
    view->setMarkdown(markdown);
    view->buildAll();
    top.resize(width, 4000);
    top.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
};

const QString kProse = QStringLiteral(
    "Text shaped once per width is painted from the same lines it was measured with, so a "
    "paragraph never shows fewer lines than its height was made for. Reading it once halves the time.");

}  // namespace

class TestPaintedText : public QObject {
  Q_OBJECT
 private slots:
  void everyLineIsWholeAtEachWidth_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("last");   // the text the last block ends with
    QTest::addColumn<int>("laidOutAt");  // the width the page had before; 0: none
    const QList<QPair<const char*, QString>> answers{
        {"prose", kProse},
        {"after a quote", QStringLiteral("> A quoted line that runs on for a while to wrap.\n\n") + kProse},
        {"after a table", QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n") + kProse},
        {"in a list", QStringLiteral("- short\n- ") + kProse},
        {"a quote of two paragraphs", QStringLiteral("> ") + kProse + QStringLiteral("\n>\n> ") + kProse},
        {"a loose list item", QStringLiteral("- ") + kProse + QStringLiteral("\n\n  ") + kProse},
        {"a quote in a list", QStringLiteral("- first\n\n  > ") + kProse + QStringLiteral("\n  >\n  > ") + kProse},
        {"a long word", QStringLiteral("https://example.org/") + QString(300, u'x') + QStringLiteral(" the time.")},
    };
    for (const auto& [name, text] : answers) {
      for (const int width : {300, 600, 900})
        QTest::addRow("%s at %d", name, width) << text << width << QStringLiteral("the time.") << 0;
      // The panel widened or narrowed after the answer was laid out.
      QTest::addRow("%s widened from 300 to 900", name) << text << 900 << QStringLiteral("the time.") << 300;
      QTest::addRow("%s narrowed from 900 to 300", name) << text << 300 << QStringLiteral("the time.") << 900;
    }
  }
  void everyLineIsWholeAtEachWidth() {
    QFETCH(QString, markdown);
    QFETCH(int, width);
    QFETCH(QString, last);
    QFETCH(int, laidOutAt);
    Page page(markdown, laidOutAt > 0 ? laidOutAt : width);
    if (laidOutAt > 0) {
      page.top.resize(width, 4000);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
    const QList<PaintedText*> texts = page.view->findChildren<PaintedText*>();
    QVERIFY(!texts.isEmpty());
    bool sawLast = false;
    int widest = 0;
    for (PaintedText* text : texts) {
      if (!text->wordWrap()) continue;
      QTextDocument* doc = text->document();
      const QList<LineInfo> lines = linesOf(doc);
      QCOMPARE(lines.size(), text->lineCount());
      // The lines follow each other through the whole text and each fits the width.
      QCOMPARE(lines.first().start, 0);
      for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].start != lines[i - 1].end) QCOMPARE(lines[i].start, lines[i - 1].end + 1);  // a block break
      QCOMPARE(lines.last().end, text->lastPosition());
      for (const LineInfo& line : lines)
        QVERIFY2(line.width <= text->contentsRect().width() + 0.5, qPrintable(QString::number(line.width)));
      // The widget is as tall as its lines: none cut off at the bottom.
      QVERIFY2(lines.last().bottom <= text->contentsRect().height() + 0.5,
               qPrintable(QStringLiteral("%1 of %2").arg(lines.last().bottom).arg(text->contentsRect().height())));
      QVERIFY(text->width() <= width);
      // Inside its box, and clear of the blocks beside it.
      QVERIFY(text->parentWidget()->rect().contains(text->geometry()));
      for (auto* other : text->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != text && other->isVisible())
          QVERIFY2(!other->geometry().intersects(text->geometry()), qPrintable(doc->toPlainText().left(40)));
      widest = std::max(widest, text->width());
      if (doc->toPlainText().endsWith(last)) sawLast = true;
    }
    QVERIFY(sawLast);
    // Widened, the text takes the new room.
    if (laidOutAt > 0 && laidOutAt < width) QVERIFY2(widest > laidOutAt, qPrintable(QString::number(widest)));
  }

  void narrowerMeansMoreLines() {
    int previous = 0;
    for (const int width : {900, 600, 300}) {
      Page page(kProse + u' ' + kProse + u' ' + kProse, width);
      auto* text = page.view->findChild<PaintedText*>();
      QVERIFY(text);
      QVERIFY2(text->lineCount() > previous, qPrintable(QString::number(text->lineCount())));
      previous = text->lineCount();
      QCOMPARE(text->height(), text->heightForWidth(text->width()));
    }
  }

  // A column lays its texts out for its width before asking their size hints, which then
  // come from that layout: the same as a text measured on its own where the lines break
  // the same, and never wider than a readable line.
  void aHintAfterTheHeightMatchesOneBefore_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("exact");
    const QString two = QStringLiteral("A short line.<br>And a second one, a little longer.");
    const QString longer = kProse + u' ' + kProse;
    for (const int width : {300, 600, 1200}) {
      QTest::addRow("a short line at %d", width) << QStringLiteral("A short line.") << width << true;
      QTest::addRow("two short lines at %d", width) << two << width << true;
      QTest::addRow("a long paragraph at %d", width) << longer << width << false;
    }
  }
  void aHintAfterTheHeightMatchesOneBefore() {
    QFETCH(QString, html);
    QFETCH(int, width);
    QFETCH(bool, exact);
    const PaintedText before(html);
    const QSize expected = before.sizeHint();
    const PaintedText after(html);
    const int height = after.heightForWidth(width);
    const QSize hint = after.sizeHint();
    if (exact) {
      QCOMPARE(hint, expected);
      if (width >= expected.width()) QCOMPARE(height, expected.height());
    } else {
      QVERIFY2(hint.width() >= expected.width() && hint.width() <= expected.width() + after.fontMetrics().height() * 8,
               qPrintable(QStringLiteral("%1 against %2").arg(hint.width()).arg(expected.width())));
      QVERIFY(hint.height() > 0);
    }
  }

  // A picture named by a registered scheme comes from its source once and stays with the
  // text when the document is made again (another font), even after the source let it go.
  void aPictureComesFromItsSchemeAndStaysWithTheText() {
    static int asked = 0;
    static bool gone = false;
    PaintedText::registerPictureScheme(QStringLiteral("hvtestpic"), [](const QUrl& url) {
      ++asked;
      if (gone || url.path() != u"red") return QImage();
      QImage image(24, 12, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::red);
      return image;
    });
    PaintedText text(
        QStringLiteral("a <img src=\"hvtestpic:red\" width=\"24\" height=\"12\"/> b "
                       "<img src=\"hvtestpic:blue\"/> c <img src=\"elsewhere:red\"/>"));
    text.resize(300, text.heightForWidth(300));
    const auto redShown = [&text] {
      QImage frame(text.size(), QImage::Format_ARGB32_Premultiplied);
      frame.fill(Qt::white);
      text.render(&frame);
      for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
          if (frame.pixelColor(x, y) == QColor(Qt::red)) return true;
      return false;
    };
    QVERIFY(redShown());
    const int askedOnce = asked;
    QVERIFY(askedOnce >= 2);  // red and blue; the unregistered scheme never reaches a source
    gone = true;
    QFont bigger = text.font();
    bigger.setPointSizeF(bigger.pointSizeF() + 2);
    text.setFont(bigger);
    text.resize(300, text.heightForWidth(300));
    QVERIFY(redShown());
  }

  // A text built and laid out on a worker ahead of its first use is the text built on the
  // spot: the same lines at the same places, the same height and hint, its spans' colours
  // and links; laid out for the width it then gets, it is not laid out again.
  void aTextPreparedOnAWorkerIsTheTextBuiltOnTheSpot_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("preparedAt");  // the width given to prepare; 0: none
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("waited");  // the worker done before the first use
    const QString prose = QStringLiteral("<div style=\"color: #203040;\">") + kProse +
                          QStringLiteral(" <b>Bold</b> and <a href=\"https://example.org/\">a link</a>.</div>");
    const QString table = QStringLiteral(
        "<table border=\"1\"><tr><td class=\"h\">Name</td><td class=\"h\">Value</td></tr>"
        "<tr><td class=\"b\">alpha</td><td class=\"b\">1</td></tr></table>");
    const QString tableCss = QStringLiteral("td { padding: 4px 8px; } td.h { font-weight: 600; color: #aa2233; }");
    const QString code = QStringLiteral("<pre style=\"margin: 0;\">fn main() {\n    println!(\"hi\");\n}</pre>");
    const QString links = QStringLiteral(" a { color: #1166cc; text-decoration: none; }");
    for (const bool waited : {true, false}) {
      const char* when = waited ? "built" : "maybe not started";
      for (const int width : {300, 600, 900}) {
        QTest::addRow("prose at %d, %s", width, when) << prose << links << true << width << width << waited;
        QTest::addRow("prose prepared at %d, given 450, %s", width, when)
            << prose << links << true << width << 450 << waited;
      }
      QTest::addRow("prose prepared without a width, %s", when) << prose << links << true << 0 << 600 << waited;
      QTest::addRow("a table, %s", when) << table << tableCss << false << 0 << 600 << waited;
      QTest::addRow("code, %s", when) << code << QString() << false << 0 << 600 << waited;
      // Pictures (formulas in a paragraph) with their sizes given, and one without.
      const QString pictured = QStringLiteral("<div>") + kProse.left(120) +
                               QStringLiteral(" <img src=\"hvtestpic:a\" width=\"40\" height=\"18\"/> ") +
                               kProse.left(90) +
                               QStringLiteral(" <img src=\"hvtestpic:b\" width=\"24\" height=\"30\"/>.</div>");
      for (const int width : {300, 600})
        QTest::addRow("pictures at %d, %s", width, when) << pictured << QString() << true << width << width << waited;
      QTest::addRow("a picture without its size, %s", when)
          << QStringLiteral("<div>Before <img src=\"hvtestpic:c\"/> after.</div>") << QString() << true << 600 << 600
          << waited;
    }
  }
  void aTextPreparedOnAWorkerIsTheTextBuiltOnTheSpot() {
    // Pictures are asked for on the UI thread only, whoever builds the text.
    static QSet<QThread*> askedOn;
    askedOn.clear();
    PaintedText::registerPictureScheme(QStringLiteral("hvtestpic"), [](const QUrl& url) {
      askedOn.insert(QThread::currentThread());
      QImage image(url.path() == u"b" ? QSize(24, 30) : QSize(40, 18), QImage::Format_ARGB32_Premultiplied);
      image.fill(url.path() == u"a" ? Qt::red : Qt::blue);
      return image;
    });
    QFETCH(QString, html);
    QFETCH(QString, css);
    QFETCH(bool, wrap);
    QFETCH(int, preparedAt);
    QFETCH(int, width);
    QFETCH(bool, waited);
    QWidget top;
    const auto make = [&] {
      auto* text = new PaintedText(html, &top);
      if (!css.isEmpty()) text->setDefaultStyleSheet(css);
      text->setWordWrap(wrap);
      return text;
    };
    PaintedText* here = make();
    PaintedText* prepared = make();
    prepared->prepare(preparedAt);
    if (waited) PaintedText::waitForPreparing();
    // Whatever the worker is at, the first use takes its document.
    for (PaintedText* text : {prepared, here}) {
      const int h = text->hasHeightForWidth() ? text->heightForWidth(width) : text->sizeHint().height();
      text->setGeometry(0, 0, wrap ? width : text->sizeHint().width(), h);
    }
    QCOMPARE(prepared->sizeHint(), here->sizeHint());
    QCOMPARE(prepared->height(), here->height());
    const QList<LineInfo> want = linesOf(here->document());
    const QList<LineInfo> got = linesOf(prepared->document());
    QCOMPARE(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
      QCOMPARE(got[i].start, want[i].start);
      QCOMPARE(got[i].end, want[i].end);
      QCOMPARE(got[i].width, want[i].width);
      QCOMPARE(got[i].top, want[i].top);
    }
    // Its spans keep their looks, its links their addresses.
    QTextDocument* a = here->document();
    QTextDocument* b = prepared->document();
    QCOMPARE(b->toPlainText(), a->toPlainText());
    for (int pos = 0; pos < a->characterCount() - 1; ++pos) {
      QTextCursor ca(a);
      ca.setPosition(pos + 1);
      QTextCursor cb(b);
      cb.setPosition(pos + 1);
      QCOMPARE(cb.charFormat().foreground().color(), ca.charFormat().foreground().color());
      QCOMPARE(cb.charFormat().font().bold(), ca.charFormat().font().bold());
      QCOMPARE(cb.charFormat().anchorHref(), ca.charFormat().anchorHref());
    }
    QCOMPARE(b->parent(), prepared);
    QCOMPARE(b->thread(), QThread::currentThread());
    // Laid out on the worker for the width it got: not laid out again here.
    if (wrap && preparedAt == width) QCOMPARE(prepared->layoutCount(), 1);
    // It paints as the other does.
    QImage frameA(here->size(), QImage::Format_ARGB32_Premultiplied);
    QImage frameB(prepared->size(), QImage::Format_ARGB32_Premultiplied);
    frameA.fill(Qt::white);
    frameB.fill(Qt::white);
    here->render(&frameA);
    prepared->render(&frameB);
    QCOMPARE(frameB, frameA);
    QVERIFY(!askedOn.contains(nullptr));
    for (QThread* thread : askedOn) QCOMPARE(thread, QThread::currentThread());
    if (html.contains(QLatin1String("<img"))) QVERIFY(!askedOn.isEmpty());  // the pictures were drawn
  }

  // A view that has its width when a long text comes hands the texts of the blocks it
  // builds to the workers, each laid out for the width its column then gives it: every
  // text, at the top, in a list, a quote, a quote in a list or a table, is laid out once.
  void aLongTextsTextsAreLaidOutOnceForTheirColumns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("inTurns");  // built as the app does; else all at once
    for (const int width : {300, 600, 900}) {
      QTest::addRow("%d px, at once", width) << width << false;
      QTest::addRow("%d px, in turns", width) << width << true;
    }
  }
  void aLongTextsTextsAreLaidOutOnceForTheirColumns() {
    QFETCH(int, width);
    QFETCH(bool, inTurns);
    QWidget top;
    auto* column = new QVBoxLayout(&top);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new MarkdownView(colouredOptions());
    column->addWidget(view);
    column->addStretch(1);
    top.resize(width, 900);
    top.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QString markdown;
    for (int i = 0; i < 12; ++i) {
      markdown += QStringLiteral("## Part %1\n\n").arg(i) + kProse +
                  QStringLiteral(" **bold** [a link](https://example.org)\n\n");
      markdown += QStringLiteral("- ") + kProse + QStringLiteral("\n- short\n  1. ") + kProse + QStringLiteral("\n\n");
      markdown += QStringLiteral("> ") + kProse + QStringLiteral("\n>\n> ") + kProse + QStringLiteral("\n\n");
      markdown += QStringLiteral("- first\n\n  > ") + kProse + QStringLiteral("\n\n");
      markdown += QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n```\ncode %1\n```\n\n").arg(i);
    }
    view->setMarkdown(markdown);
    if (inTurns) {
      // A turn places the blocks the one before built (their texts laid out in between).
      QVERIFY(!view->isComplete());
      QTRY_VERIFY(view->isComplete());
    } else {
      view->buildAll();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // Every block placed, in order, one under the other, each shown.
    const QList<QWidget*> blocks = view->blockWidgets();
    int bottom = -1;
    for (QWidget* block : blocks) {
      QVERIFY(block->isVisible());
      const QRect at(block->mapTo(view, QPoint(0, 0)), block->size());
      QVERIFY2(at.top() > bottom, qPrintable(QStringLiteral("%1 after %2").arg(at.top()).arg(bottom)));
      QVERIFY(at.height() > 0);
      bottom = at.bottom();
    }
    QVERIFY(view->heightForWidth(view->width()) > bottom);
    const QList<PaintedText*> texts = view->findChildren<PaintedText*>();
    QVERIFY(texts.size() > 100);
    for (PaintedText* text : texts) {
      QVERIFY2(
          text->layoutCount() == 1,
          qPrintable(
              QStringLiteral("%1 times: %2").arg(text->layoutCount()).arg(text->document()->toPlainText().left(40))));
      if (text->wordWrap()) QCOMPARE(text->height(), text->heightForWidth(text->width()));
    }
  }

  // What changes after a text was handed to a worker wins: new text, a new style sheet, no
  // wrapping, another font; a text gone before its worker got to it, or while it works, is
  // simply gone.
  void aChangeAfterPreparingWins_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << "text";
    QTest::newRow("style sheet") << "css";
    QTest::newRow("wrapping") << "wrap";
    QTest::newRow("font") << "font";
  }
  void aChangeAfterPreparingWins() {
    QFETCH(QString, change);
    QWidget top;
    auto* text = new PaintedText(QStringLiteral("<div>before</div>"), &top);
    text->prepare(400);
    QFont bigger = text->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    if (change == u"text") text->setText(QStringLiteral("<div>after</div>"));
    if (change == u"css") text->setDefaultStyleSheet(QStringLiteral("div { color: #aa2233; }"));
    if (change == u"wrap") text->setWordWrap(false);
    if (change == u"font") text->setFont(bigger);
    text->resize(400, text->hasHeightForWidth() ? text->heightForWidth(400) : text->sizeHint().height());
    QTextDocument* doc = text->document();
    QCOMPARE(doc->toPlainText(), change == u"text" ? QStringLiteral("after") : QStringLiteral("before"));
    QTextCursor at(doc);
    at.setPosition(1);
    if (change == u"css") QCOMPARE(at.charFormat().foreground().color(), QColor(0xaa, 0x22, 0x33));
    if (change == u"wrap") QCOMPARE(doc->defaultTextOption().wrapMode(), QTextOption::NoWrap);
    if (change == u"font") QCOMPARE(doc->defaultFont(), bigger);
    QCOMPARE(doc->thread(), QThread::currentThread());

    // Many texts handed to the workers and deleted at once, before or while they are built.
    for (int i = 0; i < 200; ++i) {
      auto* gone = new PaintedText(QStringLiteral("<div>%1 %2</div>").arg(kProse).arg(i), &top);
      gone->prepare(300 + i);
      if (i % 3 == 0) QThread::yieldCurrentThread();
      delete gone;
    }
  }

  void linesAreTheirLineHeightTimesTheSizeApart_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("multiple");
    QTest::newRow("15 px at 1.62") << 15.0 << 1.62;
    QTest::newRow("14 px at 1.5") << 14.0 << 1.5;
    QTest::newRow("20 px at 1.2") << 20.0 << 1.2;
  }
  void linesAreTheirLineHeightTimesTheSizeApart() {
    // A line height is a multiple of the font size, as everywhere else; not of the
    // font's own line height, which is a fifth taller.
    QFETCH(double, size);
    QFETCH(double, multiple);
    MarkdownOptions options;
    options.style.paragraph.size = size;
    options.style.paragraphLineHeight = multiple;
    Page page(kProse + u' ' + kProse, 300, options);
    auto* text = page.view->findChild<PaintedText*>();
    QVERIFY(text);
    const QList<LineInfo> lines = linesOf(text->document());
    QVERIFY(lines.size() >= 3);
    const qreal pitch = lines[2].top - lines[1].top;
    QVERIFY2(qAbs(pitch - size * multiple) <= 1.0,
             qPrintable(QStringLiteral("%1 px apart, %2 asked").arg(pitch).arg(size * multiple)));
  }

  void spansCarryTheirColours_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");  // invalid: none
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    const MarkdownOptions o = colouredOptions();
    const QColor text = *o.style.paragraph.color;
    QTest::newRow("plain") << "plain" << text << QColor() << false << false;
    QTest::newRow("link") << "linked" << o.style.link << QColor() << false << false;
    QTest::newRow("strong") << "strong" << text << QColor() << true << false;
    QTest::newRow("emphasis") << "leaning" << text << QColor() << false << true;
    QTest::newRow("inline code") << "coded" << *o.style.inlineCode.color << *o.style.inlineCode.backgroundColor << false
                                 << false;
  }
  void spansCarryTheirColours() {
    QFETCH(QString, word);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    Page page(QStringLiteral("Some plain words, a [linked](https://example.org) one, **strong** and *leaning* "
                             "ones and `coded` text."),
              600, colouredOptions());
    auto* text = page.view->findChild<PaintedText*>();
    QVERIFY(text);
    QTextDocument* doc = text->document();
    const int at = doc->toPlainText().indexOf(word);
    QVERIFY(at >= 0);
    QTextCursor cursor(doc);
    cursor.setPosition(at + 1);
    const QTextCharFormat format = cursor.charFormat();
    QCOMPARE(format.foreground().color().rgb(), foreground.rgb());
    QCOMPARE(format.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
    QVERIFY(!format.fontUnderline());  // links too: coloured, not underlined
    if (background.isValid())
      QCOMPARE(format.background().color().rgb(), background.rgb());
    else
      QCOMPARE(format.background().style(), Qt::NoBrush);
    // Drawn where the layout says: the word's line lies inside the widget.
    const QTextBlock block = doc->findBlock(at);
    const QTextLine line = block.layout()->lineForTextPosition(at - block.position());
    QVERIFY(line.isValid());
    const qreal x = line.cursorToX(at - block.position());
    QVERIFY(x >= 0 && x < text->width());
  }

  // A table's cells take their look from the text's style sheet: the header's and the
  // body's colours and weights, the cell padding, and each column's alignment.
  void aTableCellHasItsKindsLookAndItsColumnsAlignment() {
    MarkdownOptions o = colouredOptions();
    o.style.tableHead.color = QColor(0x70, 0x10, 0x10);
    o.style.tableHead.weight = 700;
    o.style.tableBody.color = QColor(0x10, 0x50, 0x10);
    o.style.cellPaddingH = 11;
    o.style.cellPaddingV = 5;
    Page page(QStringLiteral("| Head | Count |\n|:--|--:|\n| [row](https://example.org) | 42 |"), 600, o);
    auto* text = page.view->findChild<PaintedText*>();
    QVERIFY(text);
    QTextDocument* doc = text->document();
    const auto formatAt = [doc](const QString& word) {
      QTextCursor cursor(doc);
      cursor.setPosition(doc->toPlainText().indexOf(word) + 1);
      return cursor;
    };
    QTextCursor head = formatAt(QStringLiteral("Head"));
    QCOMPARE(head.charFormat().foreground().color().rgb(), o.style.tableHead.color->rgb());
    QVERIFY(head.charFormat().fontWeight() >= QFont::Bold);
    QTextCursor count = formatAt(QStringLiteral("42"));
    QCOMPARE(count.charFormat().foreground().color().rgb(), o.style.tableBody.color->rgb());
    QVERIFY(count.blockFormat().alignment() & Qt::AlignRight);
    QTextCursor link = formatAt(QStringLiteral("row"));
    QCOMPARE(link.charFormat().foreground().color().rgb(), o.style.link.rgb());
    QTextTable* table = count.currentTable();
    QVERIFY(table);
    const QTextTableCellFormat cell = table->cellAt(count).format().toTableCellFormat();
    QCOMPARE(cell.leftPadding(), 11.0);
    QCOMPARE(cell.topPadding(), 5.0);
  }

  void aStreamedUpdateKeepsTheLayoutOfUnchangedBlocks() {
    Page page(kProse + QStringLiteral("\n\nSecond"), 600);
    const QList<PaintedText*> before = page.view->findChildren<PaintedText*>();
    QCOMPARE(before.size(), 2);
    PaintedText* first = qobject_cast<PaintedText*>(page.view->blockWidgets().first());
    QVERIFY(first);
    QTextDocument* doc = first->document();
    QSignalSpy relaid(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
    QSignalSpy updated(doc->documentLayout(), &QAbstractTextDocumentLayout::update);
    for (const QString& more : {QStringLiteral(" grows"), QStringLiteral(" and grows"), QStringLiteral(".\n\n- a")}) {
      page.view->setMarkdown(page.view->markdown() + more);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      page.top.repaint();
    }
    QCOMPARE(qobject_cast<PaintedText*>(page.view->blockWidgets().first()), first);
    QCOMPARE(first->document(), doc);
    QCOMPARE(relaid.count(), 0);
    QCOMPARE(updated.count(), 0);
  }

  void aDragSelectsAndCopies() {
    QWidget top;
    auto* text = new PaintedText(QStringLiteral("<div>alpha beta gamma delta</div>"), &top);
    text->setGeometry(0, 0, 400, text->heightForWidth(400));
    top.resize(400, 100);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    const auto pointOf = [&](int pos) {
      QTextDocument* doc = text->document();
      const QTextLine line = doc->begin().layout()->lineForTextPosition(pos);
      return QPoint(int(line.cursorToX(pos)) + 1, int(line.y() + line.height() / 2));
    };
    QTest::mousePress(text, Qt::LeftButton, {}, pointOf(6));
    QTest::mouseMove(text, pointOf(16));
    QTest::mouseRelease(text, Qt::LeftButton, {}, pointOf(16));
    QVERIFY(text->hasSelectedText());
    QCOMPARE(text->selectedText().trimmed(), QStringLiteral("beta gamma"));
    QApplication::clipboard()->clear();
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().trimmed(), QStringLiteral("beta gamma"));
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(text->selectedText(), QStringLiteral("alpha beta gamma delta"));
    QTest::mouseDClick(text, Qt::LeftButton, {}, pointOf(13));
    QCOMPARE(text->selectedText(), QStringLiteral("gamma"));
  }

  void theKeyboardMovesACaretAndShiftSelects_data() {
    QTest::addColumn<QString>("keys");  // key sequences, split at blanks
    QTest::addColumn<QString>("selected");
    QTest::newRow("characters") << "Shift+Right Shift+Right Shift+Right Shift+Right"
                                << "Text";
    QTest::newRow("words") << "Ctrl+Shift+Right Ctrl+Shift+Right"
                           << "Text shaped ";
    QTest::newRow("a step without Shift collapses") << "Shift+Right Shift+Right Right Shift+Right"
                                                    << "x";
    QTest::newRow("backwards from the end") << "Ctrl+End Shift+Left Shift+Left Shift+Left Shift+Left Shift+Left"
                                            << "time.";
  }
  void theKeyboardMovesACaretAndShiftSelects() {
    QFETCH(QString, keys);
    QFETCH(QString, selected);
    Page page(kProse + u' ' + kProse, 300);
    auto* text = page.view->findChild<PaintedText*>();
    QVERIFY(text);
    text->setFocus(Qt::TabFocusReason);
    for (const QString& key : keys.split(u' ')) QTest::keySequence(text, QKeySequence(key));
    QCOMPARE(text->selectedText(), selected);
  }

  void aLineStepSelectsToTheNextLineAndTheEdgeLetsTheKeyGo() {
    Page page(kProse + u' ' + kProse, 300);
    auto* text = page.view->findChild<PaintedText*>();
    QVERIFY(text);
    text->setFocus(Qt::TabFocusReason);
    const QList<LineInfo> lines = linesOf(text->document());
    QVERIFY(lines.size() >= 3);
    QTest::keySequence(text, QKeySequence(QStringLiteral("Shift+Down")));
    QVERIFY(text->hasSelectedText());
    const int end = text->selectionStart() + int(text->selectedText().size());
    QVERIFY2(end >= lines[1].start && end <= lines[1].end, qPrintable(QString::number(end)));
    // At the start of the text Left has nowhere to go: the key is not taken, so the list
    // around the answer can have it.
    QTest::keySequence(text, QKeySequence(QStringLiteral("Ctrl+Home")));
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(text, &left);
    QVERIFY(!left.isAccepted());
  }

  void aClickOnALinkActivatesIt_data() {
    QTest::addColumn<bool>("releaseOnLink");
    QTest::newRow("released on the link") << true;
    QTest::newRow("released off it") << false;
  }
  void aClickOnALinkActivatesIt() {
    QFETCH(bool, releaseOnLink);
    QWidget top;
    auto* text =
        new PaintedText(QStringLiteral("<div><a href=\"https://example.org/x\">here</a> and more words</div>"), &top);
    text->setGeometry(0, 0, 400, text->heightForWidth(400));
    top.resize(400, 100);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QSignalSpy activated(text, &PaintedText::linkActivated);
    const QTextLine line = text->document()->begin().layout()->lineAt(0);
    const QPoint onLink(int(line.cursorToX(2)), int(line.y() + line.height() / 2));
    const QPoint offLink(int(line.cursorToX(12)), onLink.y());
    QCOMPARE(text->anchorAt(onLink), QStringLiteral("https://example.org/x"));
    QTest::mousePress(text, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(text, Qt::LeftButton, {}, releaseOnLink ? onLink : offLink);
    QCOMPARE(activated.count(), releaseOnLink ? 1 : 0);
    if (releaseOnLink) QCOMPARE(activated.first().first().toString(), QStringLiteral("https://example.org/x"));
  }

  void tabStepsThroughTheLinksAndEnterFollowsOne_data() {
    QTest::addColumn<int>("tabs");          // Tab presses after the text took the focus
    QTest::addColumn<QString>("followed");  // what Return follows; "" when nothing
    QTest::addColumn<bool>("focusInText");
    QTest::newRow("the text itself") << 0 << "" << true;
    QTest::newRow("the first link") << 1 << "https://example.org/a" << true;
    QTest::newRow("the second link") << 2 << "https://example.org/b" << true;
    QTest::newRow("past the links") << 3 << "" << false;
  }
  void tabStepsThroughTheLinksAndEnterFollowsOne() {
    QFETCH(int, tabs);
    QFETCH(QString, followed);
    QFETCH(bool, focusInText);
    QWidget top;
    auto* column = new QVBoxLayout(&top);
    auto* text =
        new PaintedText(QStringLiteral("<div>See <a href=\"https://example.org/a\">one <b>bold</b> link</a> and "
                                       "<a href=\"https://example.org/b\">another</a>.</div>"),
                        &top);
    auto* after = new PaintedText(QStringLiteral("<div>Next block</div>"), &top);
    column->addWidget(text);
    column->addWidget(after);
    top.resize(400, 200);
    top.show();
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    text->setFocus(Qt::TabFocusReason);
    QSignalSpy activated(text, &PaintedText::linkActivated);
    for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget() == text, focusInText);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(activated.count(), followed.isEmpty() ? 0 : 1);
    if (!followed.isEmpty()) QCOMPARE(activated.first().first().toString(), followed);
  }

  void aScreenReaderReadsTheText_data() {
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("read");
    QTest::newRow("its words") << QString() << "Some words here";
    QTest::newRow("the name it was given") << "Heading: Some words"
                                           << "Heading: Some words";
  }
  void aScreenReaderReadsTheText() {
    QFETCH(QString, accessibleName);
    QFETCH(QString, read);
    QWidget top;
    auto* text = new PaintedText(QStringLiteral("<div>Some <b>words</b> here</div>"), &top);
    if (!accessibleName.isEmpty()) text->setAccessibleName(accessibleName);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(text);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(a->text(QAccessible::Name), read);
    QVERIFY(text->focusPolicy() & Qt::TabFocus);
  }
};

HV_TEST_MAIN(TestPaintedText)
#include "test_painted_text.moc"
