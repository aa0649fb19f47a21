// TeX in markdown: which text is a formula, how it is typeset through the script worker,
// and what shows when the typesetter rejects it.
#include "shared/markdown/markdown_view.h"
#include "shared/markdown/math.h"
#include "shared/markdown/md_parser.h"
#include "shared/markdown/painted_text.h"
#include "shared/markdown/shared_markdown_view.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include "gallery.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "test_main.h"

using namespace hv;
using namespace hv::md;

namespace {

/// The inline pictures a text shows: images in its laid-out document, each loaded at the
/// size its format gives.
int shownPictures(PaintedText* text) {
  QTextDocument* doc = text->document();
  int n = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      const QTextImageFormat image = f.toImageFormat();
      const QVariant loaded = doc->resource(QTextDocument::ImageResource, QUrl(image.name()));
      const QImage picture = loaded.value<QImage>();
      if (picture.isNull() || qRound(picture.width() / picture.devicePixelRatio()) != qRound(image.width())) continue;
      ++n;
    }
  }
  return n;
}

void collect(const Node& n, QStringList& out) {
  if (n.kind == Kind::Element && n.tag == u"hvmath")
    out << QStringLiteral("%1:%2").arg(n.attrs.value(QStringLiteral("display")) == u"true" ? "D" : "I", n.text);
  for (const Node& c : n.children) collect(c, out);
}

QStringList formulas(const QString& markdown) {
  QStringList out;
  collect(parse(markdown, {MathInlineSyntax()}), out);
  return out;
}

TypesetMath mathWait(QFuture<TypesetMath> f) {
  f.waitForFinished();
  return f.result();
}

MarkdownOptions mathOptions(MarkdownView** view, bool dark = false) {
  MarkdownOptions o;
  o.style = SharedMarkdownView::styleSheet(dark);
  o.syntaxes = {MathInlineSyntax()};
  o.builders[QStringLiteral("hvmath")] = MathElementBuilder(o.style.paragraph, [view](const QString&) {
    if (*view) (*view)->rebuildBlocksWithElement(QStringLiteral("hvmath"));
  });
  return o;
}

/// Batches kept for the test to answer, as a browser page would.
struct FakeBatches final : MathBatchBackend {
  bool isAvailable = true;
  std::vector<std::vector<Formula>> batches;
  std::vector<Done> done;

  [[nodiscard]] bool available() const override { return isAvailable; }
  void typeset(std::vector<Formula> formulas, Done finish) override {
    batches.push_back(std::move(formulas));
    done.push_back(std::move(finish));
  }
  /// Answers batch `i` with a picture naming each formula.
  void answer(size_t i) {
    QStringList answers;
    for (const Formula& f : batches[i])
      answers << QStringLiteral("{\"svg\":\"<svg id='%1%2'/>\"}").arg(f.display ? "D" : "I", f.tex);
    done[i](answers);
  }
  void fail(size_t i) { done[i](std::nullopt); }
};

QStringList texts(const std::vector<MathBatchBackend::Formula>& formulas) {
  QStringList out;
  for (const auto& f : formulas) out << f.tex;
  return out;
}

bool allFinished(const QList<QFuture<TypesetMath>>& futures) {
  return std::all_of(futures.begin(), futures.end(), [](const auto& f) { return f.isFinished(); });
}

}  // namespace

class TestMath : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void recognises_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("inline dollars") << "so $x^2$ is" << QStringList{"I:x^2"};
    QTest::newRow("two prices") << "It costs $5 and $6 today." << QStringList{};
    QTest::newRow("closing dollar before a digit") << "$a$5 and $b$ x" << QStringList{"I:b"};
    QTest::newRow("escaped dollar inside") << "$a \\$ b$" << QStringList{"I:a \\$ b"};
    QTest::newRow("no line break in single dollars") << "$a\nb$" << QStringList{};
    QTest::newRow("line break in double dollars") << "$$a\n\nb$$" << QStringList{"D:a\n\nb"};
    QTest::newRow("blank double dollars stay") << "x $$ $$ y" << QStringList{};
    QTest::newRow("brackets and parentheses")
        << "\\[ \\int_0^1 f \\] and \\( \\alpha \\)" << QStringList{"D:\\int_0^1 f", "I:\\alpha"};
    QTest::newRow("not in code") << "`$x$` and\n\n```\n$$y$$\n```" << QStringList{};
    QTest::newRow("underscores stay TeX, not emphasis") << "$a_1 + b_2$" << QStringList{"I:a_1 + b_2"};
  }
  void recognises() {
    QFETCH(QString, markdown);
    QFETCH(QStringList, found);
    QCOMPARE(formulas(markdown), found);
  }

  void blockStartsSurviveFormulas() {
    const QString source = QStringLiteral("$$\n\\frac{a}{b}\n$$\n\nNext paragraph");
    const auto blocks = parseBlocks(source, {MathInlineSyntax()});
    QCOMPARE(blocks.size(), size_t(2));
    QCOMPARE(blocks[1].start, source.toUtf8().indexOf("Next"));
  }

  void texForRender_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("out");
    QTest::newRow("bare percent") << "50%"
                                  << "50\\%";
    QTest::newRow("already escaped stays once") << "50\\%"
                                                << "50\\%";
    QTest::newRow("two") << "a%b%"
                         << "a\\%b\\%";
  }
  void texForRender() {
    QFETCH(QString, tex);
    QFETCH(QString, out);
    QCOMPARE(hv::texForRender(tex), out);
  }

  void typesetsAndCaches() {
    MathTypesetter typesetter(ScriptWorker::instance());
    const TypesetMath first = mathWait(typesetter.typeset(QStringLiteral("\\frac{1}{2}"), false));
    QVERIFY2(first.ok(), qPrintable(first.error));
    QVERIFY(first.svg.startsWith("<svg"));
    auto again = typesetter.typeset(QStringLiteral("\\frac{1}{2}"), false);
    QVERIFY(again.isFinished());
    QCOMPARE(again.result().svg, first.svg);
    const TypesetMath bad = mathWait(typesetter.typeset(QStringLiteral("\\nosuchcommand{x}"), false));
    QVERIFY(!bad.ok());
    QVERIFY(bad.error.contains(QStringLiteral("nosuchcommand")));
  }

  void formulasOfOneUpdateGoAsOneBatch() {
    MathTypesetter typesetter(ScriptWorker::instance());
    auto fake = std::make_shared<FakeBatches>();
    typesetter.setBatchBackend(fake);
    const QList<QFuture<TypesetMath>> futures = {typesetter.typeset(QStringLiteral("a"), false),
                                                 typesetter.typeset(QStringLiteral("b"), true),
                                                 typesetter.typeset(QStringLiteral("a"), false)};
    QTRY_COMPARE(fake->batches.size(), size_t(1));
    // The same formula asked twice is typeset once.
    QCOMPARE(texts(fake->batches[0]), QStringList({"a", "b"}));
    QVERIFY(fake->batches[0][1].display);
    QVERIFY(!futures[0].isFinished());
    fake->answer(0);
    QTRY_VERIFY(allFinished(futures));  // kept in turns of the event loop
    QCOMPARE(futures[0].result().svg, QByteArray("<svg id='Ia'/>"));
    QCOMPARE(futures[2].result().svg, QByteArray("<svg id='Ia'/>"));
    QCOMPARE(futures[1].result().svg, QByteArray("<svg id='Db'/>"));
    // Kept: asked again, it is there at once and no batch goes.
    QVERIFY(typesetter.cached(QStringLiteral("b"), true));
    QVERIFY(typesetter.typeset(QStringLiteral("b"), true).isFinished());
    QCoreApplication::processEvents();
    QCOMPARE(fake->batches.size(), size_t(1));
    QCOMPARE(typesetter.batchedFormulas(), 0);
  }

  void aLongAnswerGoesInBatchesOneAtATime() {
    MathTypesetter typesetter(ScriptWorker::instance());
    auto fake = std::make_shared<FakeBatches>();
    typesetter.setBatchBackend(fake);
    QList<QFuture<TypesetMath>> futures;
    for (int i = 0; i < MathTypesetter::kBatchMax + 5; ++i)
      futures << typesetter.typeset(QStringLiteral("x_%1").arg(i), false);
    QTRY_COMPARE(fake->batches.size(), size_t(1));
    QCOMPARE(int(fake->batches[0].size()), MathTypesetter::kBatchMax);
    QTest::qWait(20);
    QCOMPARE(fake->batches.size(), size_t(1));  // the next waits for this one
    fake->answer(0);
    QTRY_COMPARE(fake->batches.size(), size_t(2));
    QCOMPARE(texts(fake->batches[1]).first(), QStringLiteral("x_%1").arg(MathTypesetter::kBatchMax));
    QCOMPARE(int(fake->batches[1].size()), 5);
    fake->answer(1);
    QTRY_VERIFY(allFinished(futures));  // kept in turns of the event loop
    QCOMPARE(futures.last().result().svg, QByteArray("<svg id='Ix_100'/>"));
  }

  void theWorkerTakesWhatBatchesCannot_data() {
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("batchFails");
    QTest::addColumn<int>("batches");
    // The session's first formulas wait for the backend to start: the worker would load a
    // second typesetter for them.
    QTest::newRow("a few formulas: one batch") << true << 2 << false << 1;
    QTest::newRow("no browser here: the worker") << false << 20 << false << 0;
    QTest::newRow("a batch that failed: the worker") << true << 3 << true << 1;
  }
  void theWorkerTakesWhatBatchesCannot() {
    QFETCH(bool, available);
    QFETCH(int, count);
    QFETCH(bool, batchFails);
    QFETCH(int, batches);
    MathTypesetter typesetter(ScriptWorker::instance());
    auto fake = std::make_shared<FakeBatches>();
    fake->isAvailable = available;
    typesetter.setBatchBackend(fake);
    QList<QFuture<TypesetMath>> futures;
    for (int i = 0; i < count; ++i) futures << typesetter.typeset(QStringLiteral("\\frac{%1}{2}").arg(i), i % 2 == 0);
    QTest::qWait(10);
    QCOMPARE(int(fake->batches.size()), batches);
    if (batches > 0) {
      if (!batchFails) return;  // answered by the backend: the test above
      fake->fail(0);
    }
    // The worker's own pictures.
    QTRY_VERIFY_WITH_TIMEOUT(allFinished(futures), 20000);
    for (const auto& f : futures) {
      QVERIFY2(f.result().ok(), qPrintable(f.result().error));
      QVERIFY(f.result().svg.startsWith("<svg"));
    }
  }

  void afterThreeFailedBatchesInARowTheWorkerTakesEveryFormula() {
    MathTypesetter typesetter(ScriptWorker::instance());
    auto fake = std::make_shared<FakeBatches>();
    typesetter.setBatchBackend(fake);
    for (int i = 0; i < 3; ++i) {
      auto f = typesetter.typeset(QStringLiteral("y^{%1}").arg(i), false);
      QTRY_COMPARE(int(fake->batches.size()), i + 1);
      fake->fail(size_t(i));
      QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 20000);
      QVERIFY(f.result().ok());
    }
    auto f = typesetter.typeset(QStringLiteral("y^{3}"), false);
    QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 20000);
    QVERIFY(f.result().ok());
    QCOMPARE(fake->batches.size(), size_t(3));
  }

  void unknownCommandShowsItsSource() {
    MarkdownView* view = nullptr;
    MarkdownView v(mathOptions(&view));
    view = &v;
    mathWait(MathTypesetter::instance().typeset(QStringLiteral("\\nosuch x"), false));
    v.setMarkdown(QStringLiteral("before $\\nosuch x$ after"));
    auto* label = v.findChild<PaintedText*>();
    QVERIFY(label);
    QVERIFY(label->text().contains(QStringLiteral("$\\nosuch x$")));
  }

  void inlineFormulaArrivesInPlace() {
    MarkdownView* view = nullptr;
    MarkdownView v(mathOptions(&view));
    view = &v;
    v.setMarkdown(QStringLiteral("area $\\pi r^{2}_{q}$ here"));
    QVERIFY(v.findChild<PaintedText*>()->text().contains(QStringLiteral("$\\pi r^{2}_{q}$")));
    QTRY_VERIFY_WITH_TIMEOUT(v.findChild<PaintedText*>() && shownPictures(v.findChild<PaintedText*>()) == 1, 10000);
    // The picture stands in the text at the size it was drawn for, and a copy gives the TeX.
    auto* text = v.findChild<PaintedText*>();
    QTextDocument* doc = text->document();
    QVERIFY(doc->toPlainText().startsWith(QStringLiteral("area ")));
    QCOMPARE(text->textBetween(0, text->lastPosition()), QStringLiteral("area $\\pi r^{2}_{q}$ here"));
  }

  // A display formula shows its source while it is typeset; its picture, drawn off the UI
  // thread, then takes its place, and the column places the row at the picture's height.
  void displayFormulaArrivesInPlace() {
    MarkdownView* view = nullptr;
    MarkdownView v(mathOptions(&view));
    view = &v;
    v.setMarkdown(QStringLiteral("$$\\int_0^{7} t\\,dt + \\sqrt{q_{7}}$$"));
    v.resize(300, 200);
    v.show();
    QWidget* row = nullptr;
    for (QWidget* w : v.findChildren<QWidget*>())
      if (w->property("hvMath").isValid()) row = w;
    QVERIFY(row);
    QCOMPARE(row->property("hvMath").toString(), QStringLiteral("waiting"));
    const int waiting = row->height();
    QTRY_COMPARE_WITH_TIMEOUT(row->property("hvMath").toString(), QStringLiteral("typeset"), 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(row->height() != waiting);
    QCOMPARE(v.heightForWidth(300), row->height());
  }

  void wideDisplayFormulaScrollsSideways() {
    QString wide;
    for (int i = 0; i < 40; ++i) wide += QStringLiteral("x_{%1} + ").arg(i);
    mathWait(MathTypesetter::instance().typeset(wide + u'y', true));
    MarkdownView* view = nullptr;
    MarkdownView v(mathOptions(&view));
    view = &v;
    v.setMarkdown(QStringLiteral("$$") + wide + QStringLiteral("y$$"));
    v.resize(300, 200);
    v.show();
    QScrollBar* bar = nullptr;
    QTRY_VERIFY((bar = v.findChild<QScrollBar*>()) && bar->maximum() > 0);
    QWidget* row = bar->parentWidget();
    QVERIFY(row->width() <= 300);
    QCOMPARE(row->accessibleName(), wide + u'y');
    // The bar sits under the formula, inside the row's height.
    QVERIFY(bar->isVisibleTo(&v));
    QCOMPARE(bar->geometry().bottom(), row->height() - 1);
    // The keyboard scrolls it; an upright wheel is left to the view around it.
    row->setFocus();
    QTest::keyClick(row, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(row, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QWheelEvent upright(QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(row, &upright);
    QVERIFY(!upright.isAccepted());
    QCOMPARE(bar->value(), 0);
    QWheelEvent sideways(QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(row, &sideways);
    QVERIFY(sideways.isAccepted());
    QVERIFY(bar->value() > 0);
  }

  void narrowDisplayFormulaHasNoScrollBar() {
    mathWait(MathTypesetter::instance().typeset(QStringLiteral("a+b"), true));
    MarkdownView* view = nullptr;
    MarkdownView v(mathOptions(&view));
    view = &v;
    v.setMarkdown(QStringLiteral("$$a+b$$"));
    v.resize(300, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const QScrollBar* bar = v.findChild<QScrollBar*>();
    QVERIFY(!bar || !bar->isVisibleTo(&v));
    // One widget for the formula, none for scrolling it.
    QCOMPARE(v.findChildren<QAbstractScrollArea*>().size(), 0);
  }

  void displayFormulaSourceIsPlainText() {
    // Shown as typed while it waits (or when it fails): never read as markup, so an
    // image tag in it loads nothing.
    MarkdownView* view = nullptr;
    MarkdownView v(mathOptions(&view));
    view = &v;
    const QString tex = QStringLiteral("\\nosuch <img src=\"/etc/hostname\"> x");
    v.setMarkdown(QStringLiteral("$$") + tex + QStringLiteral("$$"));
    v.resize(400, 200);
    QCOMPARE(v.findChildren<QLabel*>().size(), 0);
    QWidget* row = nullptr;
    for (QWidget* w : v.findChildren<QWidget*>())
      if (w->accessibleName() == tex) row = w;
    QVERIFY(row);
    QVERIFY(row->height() > 0);
  }

  void gallery_data() { test::addLightAndDarkRows(); }
  void gallery() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString doc = QStringLiteral(
        "Fractions $\\frac{a+b}{c}$, scripts $x_i^2$, roots $\\sqrt[3]{x}$ and Greek $\\alpha\\beta\\gamma\\Omega$.\n\n"
        "$$\\sum_{k=1}^{n} k^2 = \\frac{n(n+1)(2n+1)}{6}$$\n\n"
        "$$\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}^{-1} = \\frac{1}{ad-bc}\\begin{pmatrix} d & -b \\\\ -c & a "
        "\\end{pmatrix}$$\n\nA broken one stays as typed: $\\nosuch{x}$; 50% is $50\\%$ here.");
    // Typeset ahead so that the grab shows every formula drawn.
    QStringList found = formulas(doc);
    for (const QString& f : found)
      mathWait(MathTypesetter::instance().typeset(hv::texForRender(f.mid(2)), f.startsWith(u'D')));
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, AppTheme::bg(dark));
    page.setPalette(pal);
    auto* layout = new QVBoxLayout(&page);
    MarkdownView* view = nullptr;
    auto* v = new MarkdownView(mathOptions(&view, dark));
    view = v;
    layout->addWidget(v);
    layout->addStretch();
    v->setMarkdown(doc);
    page.resize(560, 420);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(shownPictures(v->findChildren<PaintedText*>().first()) >= 4, 15000);
    QTest::qWait(50);
    QVERIFY(test::saveRender(&page, QStringLiteral("markdown-gallery"),
                             QStringLiteral("math-%1").arg(dark ? "dark" : "light")));
  }
};

HV_TEST_MAIN(TestMath)
#include "test_math.moc"
