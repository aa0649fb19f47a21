// The prose of an answer: code elements (diagram, block with header and copy button,
// chip), copying with its check mark on the drivable clock, glossary links and their
// sheet, where links go, emoji, the layout with gallery and file cards, and streamed
// updates that keep the widgets (and a selection) of unchanged blocks. Renders an answer
// with every construct in light and dark to build/answer-markdown/*.png.
#include "answer/answer_markdown.h"
#include "answer/code_block_builder.h"
#include "answer/glossary_sheet.h"
#include "answer/image_gallery.h"
#include "answer/markdown_body.h"
#include "answer/sandbox_file_card.h"
#include "answer_fixtures.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "shared/markdown/highlighter.h"
#include "shared/markdown/md_limits.h"
#include "shared/markdown/painted_text.h"
#include "shared/ui/network_image_loader.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

SandboxLinks localLinks() {
  return SandboxLinks{.mode = QStringLiteral("local"), .backendHost = QStringLiteral("api.halvenor.test")};
}

SandboxLinks cloudLinks() {
  return SandboxLinks{.mode = QStringLiteral("cloud"),
                      .sign = [](const QString& u) { return u + QStringLiteral("?t=TICKET"); },
                      .backendHost = QStringLiteral("api.halvenor.test")};
}

/// A diagram source that draws a plain picture at once.
MermaidPngSource fakeMermaid() {
  return [](QString, QString, QString, QString) -> QCoro::Task<QByteArray> {
    co_return answerPng(QColor(0x8b, 0x5c, 0xf6), {420, 300});
  };
}

QStringList headerTexts(QWidget* root) {
  QStringList out;
  for (auto* block : root->findChildren<QWidget*>(QStringLiteral("codeBlock")))
    out << block->property("hvCodeHeader").toString();
  return out;
}

/// The rich text a run of text shows: a painted text's or a label's (code keeps labels).
QString htmlOf(const QWidget* w) {
  if (const auto* p = qobject_cast<const md::PaintedText*>(w)) return p->text();
  if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return {};
}

/// The painted texts and labels under `root`.
QList<QWidget*> textUnits(QWidget* root) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (qobject_cast<md::PaintedText*>(w) || qobject_cast<QLabel*>(w)) out << w;
  return out;
}

/// The rich text of every painted text and label under `root`, joined.
QString allHtml(QWidget* root) {
  QString out;
  for (QWidget* w : textUnits(root)) out += htmlOf(w) + u'\n';
  return out;
}

/// The labels' HTML without attribute values that never show as text (a formula picture
/// carries its source as a tool tip).
QString shownHtml(QWidget* root) {
  static const QRegularExpression title(QStringLiteral(" title=\"[^\"]*\""));
  return allHtml(root).remove(title);
}

QString longAnswer(int paragraphs) {
  QString s;
  for (int i = 0; i < paragraphs; ++i)
    s += QStringLiteral("Paragraph %1 talks about streaming answers and what they keep.\n\n").arg(i);
  return s;
}

}  // namespace

class TestMarkdownBody : public QObject {
  Q_OBJECT

  FakeHttpServer server_;
  std::unique_ptr<NetworkImageLoader> loader_;
  ManualClock clock_;

  _MarkdownBody::Options options(SandboxLinks links = localLinks()) {
    return {.sandboxPort = int(server_.port()),
            .sandboxLinks = std::move(links),
            .imageLoader = loader_.get(),
            .clock = &clock_,
            .mermaid = fakeMermaid()};
  }

 private slots:
  void initTestCase() {
    AppFonts::load();
    Env::overrideForTesting(QStringLiteral("baseUrl"), QStringLiteral("https://api.halvenor.test"));
    QVERIFY(server_.listen());
    server_.route("GET", "/img/{n}", [](const FakeRequest& r) {
      const int n = r.params.value("n").section('.', 0, 0).toInt();
      return FakeResponse::text(200, answerPng(n % 2 ? QColor(0x22, 0xc5, 0x5e) : QColor(0x3b, 0x82, 0xf6)),
                                "image/png");
    });
    loader_ = std::make_unique<NetworkImageLoader>();
  }

  void codeElements_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("kind");  // mermaid, block, chip, inline
    QTest::addColumn<QString>("header");
    QTest::newRow("mermaid in any case") << "```MerMaid\ngraph TD; A-->B\n```\n"
                                         << "mermaid"
                                         << "";
    QTest::newRow("a language tag") << "```python\nprint(1)\n```\n"
                                    << "block"
                                    << "python";
    QTest::newRow("a tag with more words") << "```rust title=main.rs\nfn main() {}\n```\n"
                                           << "block"
                                           << "rust";
    QTest::newRow("inline code over 80 characters") << "Run `" + QString(90, u'x') + "` now."
                                                    << "block"
                                                    << "code";
    QTest::newRow("untagged fence of 3 lines") << "```\nalpha\nbeta\ngamma\n```\n"
                                               << "block"
                                               << "code";
    QTest::newRow("untagged fence of one short line") << "```\nls -la\n```\n"
                                                      << "chip"
                                                      << "";
    QTest::newRow("short inline code") << "Run `ls -la` now."
                                       << "inline"
                                       << "";
  }
  void codeElements() {
    QFETCH(QString, markdown);
    QFETCH(QString, kind);
    QFETCH(QString, header);
    _MarkdownBody body(markdown, false, std::nullopt, options());
    const auto diagrams = body.findChildren<MermaidRenderer*>();
    const auto blocks = body.findChildren<QWidget*>(QStringLiteral("codeBlock"));
    const auto chips = body.findChildren<QWidget*>(QStringLiteral("codeChip"));
    QCOMPARE(diagrams.size(), kind == u"mermaid" ? 1 : 0);
    QCOMPARE(blocks.size(), kind == u"block" ? 1 : 0);
    QCOMPARE(chips.size(), kind == u"chip" ? 1 : 0);
    if (kind == u"mermaid") QCOMPARE(diagrams[0]->sizeHint().height(), 360);
    if (kind == u"block") {
      QCOMPARE(headerTexts(&body), QStringList{header});
      QCOMPARE(body.findChildren<_CopyIconButton*>().size(), 1);
    }
    if (kind == u"inline") QVERIFY(allHtml(&body).contains(QStringLiteral("ls&nbsp;-la")));
  }

  // While its fence is open the code shows plain (even with colours at hand) and a diagram
  // shows as its source; the closing fence brings the colours and the diagram.
  void anOpenFenceWaitsForItsClosingFence() {
    const QString text = QStringLiteral("Intro\n\n```python\nprint(1)\n");
    QString shown;
    {
      _MarkdownBody first(text, false, std::nullopt, options());
      QVERIFY(first.findChild<_CodeBlockBody*>());
      shown = first.findChild<_CodeBlockBody*>()->shownCode();
    }
    // The colours of the code as shown are at hand; an open fence still shows it plain.
    QVERIFY(Highlighter::instance().highlight(shown, QStringLiteral("python")).result().ok);
    QVERIFY(Highlighter::instance().highlight(QStringLiteral("print(1)"), QStringLiteral("python")).result().ok);
    _MarkdownBody body(text, false, std::nullopt, options());
    auto* code = body.findChild<_CodeBlockBody*>();
    QVERIFY(code);
    QCOMPARE(code->shownCode(), shown);
    QVERIFY(!code->isHighlighted());
    body.setText(text + "```\n");
    code = body.findChild<_CodeBlockBody*>();
    QVERIFY(code);
    QCOMPARE(code->shownCode(), QStringLiteral("print(1)"));
    QVERIFY(code->isHighlighted());  // from the cache, at once

    const QString diagram = QStringLiteral("Intro\n\n```mermaid\ngraph TD; A-->B\n");
    body.setText(diagram);
    QCOMPARE(body.findChildren<MermaidRenderer*>().size(), 0);
    QCOMPARE(body.findChildren<_CodeBlockBody*>().size(), 1);
    body.setText(diagram + "```");
    QCOMPARE(body.findChildren<MermaidRenderer*>().size(), 1);
    QCOMPARE(body.findChildren<_CodeBlockBody*>().size(), 0);
  }

  void copyTakesTheTextBeforeTabExpansionAndChecksFor2s() {
    const QString code = QStringLiteral("func main() {\n\tfmt.Println(1)\t// one\n}");
    _MarkdownBody body("```go\n" + code + "\n```\n", false, std::nullopt, options());
    auto* view = body.findChild<_CodeBlockBody*>();
    QVERIFY(view);
    QCOMPARE(view->shownCode(), QStringLiteral("func main() {\n        fmt.Println(1)        // one\n}"));
    auto* copy = body.findChild<_CopyIconButton*>();
    QVERIFY(copy);
    QGuiApplication::clipboard()->clear();
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    QVERIFY(copy->copied());
    clock_.advance(1000);
    QTest::keyClick(copy, Qt::Key_Return);  // a second tap: the check still clears 2 s after the first
    clock_.advance(999);
    QVERIFY(copy->copied());
    clock_.advance(1);
    QVERIFY(!copy->copied());
    clock_.advance(5000);
    QVERIFY(!copy->copied());
  }

  void wideCodeScrollsSidewaysNarrowCodeDoesNot() {
    const QString longLine = QStringLiteral("x = [") + QStringLiteral("1234567, ").repeated(40) + u']';
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* body = new _MarkdownBody("```python\n" + longLine + "\n```\n\n```python\nprint(1)\nprint(2)\n```\n", false,
                                   std::nullopt, options());
    layout->addWidget(body);
    window.resize(360, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<_CodeBlockBody*> blocks = body->findChildren<_CodeBlockBody*>();
    QCOMPARE(blocks.size(), 2);
    // No scroll areas: the text is the block's child, and a bar comes only for wide code.
    QCOMPARE(body->findChildren<QAbstractScrollArea*>().size(), 0);
    const QScrollBar* narrowBar = blocks[1]->findChild<QScrollBar*>();
    QVERIFY(!narrowBar || !narrowBar->isVisibleTo(&window));
    QCOMPARE(blocks[1]->height(), blocks[1]->label()->height());
    _CodeBlockBody* wide = blocks[0];
    auto* bar = wide->findChild<QScrollBar*>();
    QVERIFY(bar && bar->isVisibleTo(&window));
    QVERIFY(bar->maximum() > 0);
    // The bar sits under the text, inside the block.
    QCOMPARE(bar->y(), wide->label()->height());
    QCOMPARE(wide->height(), wide->label()->height() + bar->height());
    // The keyboard scrolls it from the text; the text moves left by as much.
    wide->label()->setFocus();
    QTest::keyClick(wide->label(), Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(wide->label()->x(), -bar->maximum());
    QTest::keyClick(wide->label(), Qt::Key_Home);
    QCOMPARE(wide->label()->x(), 0);
    // An upright wheel is left to the view around it; a sideways one scrolls.
    QWheelEvent upright(QPointF(5, 5), wide->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(wide, &upright);
    QVERIFY(!upright.isAccepted());
    QWheelEvent sideways(QPointF(5, 5), wide->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(wide, &sideways);
    QVERIFY(sideways.isAccepted());
    QVERIFY(bar->value() > 0);
    // Wider than the code, the bar goes.
    window.resize(3000, 500);
    QTRY_VERIFY(!bar->isVisibleTo(&window));
    QCOMPARE(wide->label()->x(), 0);
  }

  void highlightedAsTaggedPlainWhenUnknown_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("python") << "python" << true;
    QTest::newRow("unknown language") << "nosuchlanguage" << false;
  }
  void highlightedAsTaggedPlainWhenUnknown() {
    QFETCH(QString, lang);
    QFETCH(bool, highlighted);
    const QString code = QStringLiteral("def f(x):\n    return x  # %1\n").arg(lang);
    _MarkdownBody body("```" + lang + "\n" + code + "```\n", true, std::nullopt, options());
    auto* view = body.findChild<_CodeBlockBody*>();
    QVERIFY(view);
    // Wait for the highlighter's answer for the shown code, then for its delivery.
    const Highlighted h = Highlighter::instance().highlight(view->shownCode(), lang).result();
    QCOMPARE(h.ok, highlighted);
    QTRY_COMPARE_WITH_TIMEOUT(view->isHighlighted(), highlighted, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(view->isHighlighted(), highlighted);
    QVERIFY(view->label()->text().contains(QStringLiteral("return")));
    // What is drawn: the code as written, and the keyword "def" in the theme's keyword
    // colour when highlighted (one colour throughout when not).
    QTextDocument* doc = view->label()->document();
    QCOMPARE(doc->toPlainText(), view->shownCode());
    QSet<QRgb> colours;
    QColor defColour;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        colours.insert(f.charFormat().foreground().color().rgb());
        if (f.text().startsWith(QStringLiteral("def"))) defColour = f.charFormat().foreground().color();
      }
    if (highlighted) {
      const auto keyword =
          _CodeBlockBuilder::highlightTheme(/*isDark=*/true).classes.value(QStringLiteral("keyword")).color;
      QVERIFY(keyword);
      QCOMPARE(defColour.rgb(), keyword->rgb());
      QVERIFY(colours.size() >= 2);
    } else {
      QCOMPARE(colours.size(), qsizetype(1));
    }
  }

  void highlightThemeRootIsTheCodeBackground_data() { addLightAndDarkRows(); }
  void highlightThemeRootIsTheCodeBackground() {
    QFETCH(bool, dark);
    const CodeTheme theme = _CodeBlockBuilder::highlightTheme(dark);
    const CodeTheme& base = dark ? CodeTheme::atomOneDark() : CodeTheme::github();
    QCOMPARE(theme.rootBackground().value_or(Qt::transparent).rgba(), AppTheme::codeBg(dark).rgba());
    QVERIFY(theme.rootColor() && theme.rootColor() == base.rootColor());
    QVERIFY(theme.classes.value(QStringLiteral("keyword")) == base.classes.value(QStringLiteral("keyword")));
  }

  void glossaryTermsLinkOutsideCode() {
    const auto glossary =
        AnswerGlossary::build({{"RAG (Retrieval-augmented generation)", "Answers grounded in fetched documents."}});
    _MarkdownBody body(QStringLiteral("We use rag and RAG (Retrieval-augmented generation), not `RAG` in code nor "
                                      "[RAG in a link](https://example.org/rag)."),
                       false, glossary, options());
    const QString html = allHtml(&body);
    QCOMPARE(html.count(QStringLiteral("href=\"hvgloss:")), 2);
    QVERIFY(html.contains(QStringLiteral("href=\"hvgloss:rag\"")));
    QVERIFY(html.contains(QStringLiteral("href=\"hvgloss:RAG%20%28Retrieval-augmented%20generation%29\"")));
  }

  void tappingAGlossaryLinkOpensTheSheet() {
    const auto glossary = AnswerGlossary::build({{"Vector store", "A database of embeddings."}});
    QWidget window;
    window.resize(640, 480);
    auto* body = new _MarkdownBody(QStringLiteral("Keep them in a vector store."), false, glossary,
                                   {.sandboxPort = 9090, .sandboxLinks = localLinks()}, &window);
    window.show();
    md::PaintedText* label = nullptr;
    for (auto* l : body->findChildren<md::PaintedText*>())
      if (l->text().contains(QStringLiteral("hvgloss:"))) label = l;
    QVERIFY(label);
    emit label->linkActivated(QStringLiteral("hvgloss:vector%20store"));
    auto* sheet = window.findChild<_GlossarySheet*>();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->term(), QStringLiteral("vector store"));
    QCOMPARE(sheet->definition(), QStringLiteral("A database of embeddings."));
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(!window.findChild<_GlossarySheet*>());
  }

  void linksGoWhereTheyMay_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("withGlossary");
    QTest::addColumn<bool>("cloud");
    QTest::addColumn<QString>("opened");      // "" when nothing opens
    QTest::addColumn<QString>("glossaryOf");  // the term shown, "" when none
    QTest::newRow("hvgloss with a glossary") << "hvgloss:Prompt" << true << false << ""
                                             << "Prompt";
    QTest::newRow("hvgloss without a glossary") << "hvgloss:Prompt" << false << false << ""
                                                << "";
    QTest::newRow("sandbox path, local") << "/files/out/a.csv" << false << false
                                         << "http://localhost:%1/files/out/a.csv"
                                         << "";
    QTest::newRow("sandbox path, cloud") << "/files/out/a.csv" << false << true
                                         << "https://api.halvenor.test/api/v1/chat/files/out/a.csv?t=TICKET"
                                         << "";
    QTest::newRow("https") << "https://example.org/x" << false << false << "https://example.org/x"
                           << "";
    QTest::newRow("mailto") << "mailto:a@example.org" << false << false << "mailto:a@example.org"
                            << "";
    QTest::newRow("file") << "file:///etc/passwd" << false << false << ""
                          << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false << ""
                                << "";
  }
  void linksGoWhereTheyMay() {
    QFETCH(QString, href);
    QFETCH(bool, withGlossary);
    QFETCH(bool, cloud);
    QFETCH(QString, opened);
    QFETCH(QString, glossaryOf);
    QStringList urls;
    QStringList terms;
    auto o = options(cloud ? cloudLinks() : localLinks());
    o.openUrl = [&urls](const QUrl& u) { urls << u.toString(); };
    o.showGlossary = [&terms](const QString& term, const QString&) { terms << term; };
    const auto glossary = withGlossary ? AnswerGlossary::build({{"Prompt", "What the model is asked."}}) : std::nullopt;
    _MarkdownBody body(QStringLiteral("[link](%1)").arg(href), false, glossary, o);
    auto* label = body.findChild<md::PaintedText*>();
    QVERIFY(label);
    emit label->linkActivated(href);
    if (opened.contains(QLatin1String("%1"))) opened = opened.arg(server_.port());
    QCOMPARE(urls, opened.isEmpty() ? QStringList{} : QStringList{opened});
    QCOMPARE(terms, glossaryOf.isEmpty() ? QStringList{} : QStringList{glossaryOf});
  }

  void emoji_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text");
    QTest::newRow("known names") << ":tada: shipped :+1:" << QStringLiteral("🎉 shipped 👍");
    QTest::newRow("unknown name stays") << "a :not_an_emoji_name: b"
                                        << ":not_an_emoji_name: b";
    QTest::newRow("upper case is not a name") << ":TADA:"
                                              << ":TADA:";
    QTest::newRow("inside code stays") << "`:tada:`"
                                       << ":tada:";
  }
  void emoji() {
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    _MarkdownBody body(markdown, false, std::nullopt, options());
    QVERIFY(body.markdownView());
    const auto blocks = body.markdownView()->blocks();
    QCOMPARE(blocks.size(), size_t(1));
    QVERIFY2(blocks[0].plainText().endsWith(text), qPrintable(blocks[0].plainText()));
  }

  void layoutOfImagesAndFiles_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<bool>("hasView");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("cards");
    const QString img = QStringLiteral("![%1](%2/img/%1.png)\n");
    const QString a = img.arg(0).arg(server_.baseUrl());
    const QString b = img.arg(1).arg(server_.baseUrl());
    QTest::newRow("only two stand-alone images") << a + b << false << 2 << 0;
    QTest::newRow("text and two images") << "Look:\n\n" + a + b << true << 2 << 0;
    QTest::newRow("a sandbox file") << "Saved to /files/out/report.csv for you." << true << 0 << 1;
    QTest::newRow("plain text") << "Just text." << true << 0 << 0;
    // Past the bound on pictures the rest are links in the text.
    QString many;
    for (int i = 0; i < md::kMaxImages + 3; ++i) many += img.arg(i).arg(server_.baseUrl());
    QTest::newRow("more images than are shown") << many << true << md::kMaxImages << 0;
  }
  void layoutOfImagesAndFiles() {
    QFETCH(QString, markdown);
    QFETCH(bool, hasView);
    QFETCH(int, tiles);
    QFETCH(int, cards);
    _MarkdownBody body(markdown, false, std::nullopt, options());
    QCOMPARE(body.markdownView() != nullptr, hasView);
    QCOMPARE(body.gallery() ? int(body.gallery()->tiles().size()) : 0, tiles);
    QCOMPARE(int(body.fileCards().size()), cards);
    if (!hasView) QVERIFY(body.findChildren<md::MarkdownView*>().isEmpty());
    if (tiles == md::kMaxImages) {
      const std::vector<md::Node> blocks = body.markdownView()->blocks();
      QCOMPARE(int(blocks.size()), 3);
      QCOMPARE(blocks.back().children.front().kind, md::Kind::Link);
      QCOMPARE(blocks.back().plainText(), QStringLiteral("Image %1").arg(md::kMaxImages + 3));
    }
  }

  void appendingKeepsUnchangedBlocksAndASelection() {
    const QString start = longAnswer(60);
    _MarkdownBody body(start, false, std::nullopt, options());
    body.resize(600, 4000);
    body.show();
    const QList<QWidget*> before = body.markdownView()->blockWidgets();
    QCOMPARE(before.size(), 60);
    auto* first = qobject_cast<md::PaintedText*>(before[3]);
    QVERIFY(first);
    first->setSelection(0, 9);
    QCOMPARE(first->selectedText(), QStringLiteral("Paragraph"));

    QString text = start;
    for (const QString& chunk : {QStringLiteral("A new"), QStringLiteral(" paragraph grows"),
                                 QStringLiteral(".\n\n- a"), QStringLiteral(" list\n")}) {
      text += chunk;
      body.setText(text);
      QVERIFY(body.markdownView()->lastParsedBlocks() <= 2);
    }
    const QList<QWidget*> after = body.markdownView()->blockWidgets();
    QCOMPARE(after.size(), 62);
    for (int i = 0; i < 59; ++i) QCOMPARE(after[i], before[i]);
    QCOMPARE(first->selectedText(), QStringLiteral("Paragraph"));
    QCOMPARE(body.text(), text);
  }

  void aLongTextGoesThroughTheChainOnAWorker_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("firstPartAtOnce");
    // Citations, a sandbox link and a stand-alone image far into the text: what the chain
    // rewrites must come out as it does on the UI thread.
    QString prose = longAnswer(1200);
    prose.insert(prose.size() / 2, QStringLiteral("See [1] and sandbox:/results/report.csv.\n\n"
                                                  "![chart](http://localhost/chart.png)\n\n"));
    prose += QStringLiteral("Sources:\n1. https://example.test/a\n");
    QTest::newRow("paragraphs: the first part shows at once") << prose << true;
    QTest::newRow("one long line: nothing to cut, the whole comes later") << QString(200000, QLatin1Char('w')) << false;
  }
  void aLongTextGoesThroughTheChainOnAWorker() {
    QFETCH(QString, text);
    QFETCH(bool, firstPartAtOnce);
    StreamedAnswerText chain(int(server_.port()), localLinks());
    const PreparedAnswer want = chain.update(text);
    QVERIFY(text.size() > _MarkdownBody::kChainAtOnceChars);
    _MarkdownBody body(text, false, std::nullopt, options());
    QVERIFY(body.isPreparing());
    QCOMPARE(!body.prepared().markdown.isEmpty(), firstPartAtOnce);
    if (firstPartAtOnce) QVERIFY(body.prepared().markdown.size() < _MarkdownBody::kChainAtOnceChars);
    QTRY_VERIFY(!body.isPreparing());
    QCOMPARE(body.prepared().markdown, want.markdown);
    QCOMPARE(body.prepared().gallery.size(), want.gallery.size());
    QCOMPARE(body.prepared().fileCards.size(), want.fileCards.size());
  }

  void textsSetWhileTheWorkerRunsWaitForIt() {
    const QString text = longAnswer(1500);
    _MarkdownBody body(text, false, std::nullopt, options());
    QVERIFY(body.isPreparing());
    // Two more texts and the other brightness meanwhile: the newest text lands, in it.
    body.setText(text + QStringLiteral("One more.\n\n"));
    body.setText(text + QStringLiteral("One more.\n\nAnd the last.\n"));
    const QPointer<md::MarkdownView> light = body.findChild<md::MarkdownView*>();
    QVERIFY(light);  // the first part's
    body.setDark(true);
    QVERIFY(light.isNull());
    QTRY_VERIFY(!body.isPreparing());
    QVERIFY(body.prepared().markdown.endsWith(QStringLiteral("And the last.\n")));
    md::MarkdownView* view = body.markdownView();
    QVERIFY(view);
    QTRY_COMPARE(view->markdown(), body.prepared().markdown);  // the view parses it on its own worker
    QVERIFY(body.isDark());
    // settle() takes a running worker's text in at once.
    body.setText(longAnswer(3000));
    QVERIFY(body.isPreparing());
    QVERIFY(body.markdownView()->markdown().startsWith(QStringLiteral("Paragraph 0 ")));
    QVERIFY(!body.isPreparing());
    QCOMPARE(body.prepared().markdown.count(QStringLiteral("Paragraph ")), 3000);
  }

  void switchingBrightnessRebuildsInTheNewColours() {
    _MarkdownBody body(QStringLiteral("Text\n\n```js\nlet a = 1;\nlet b = 2;\n```\n"), false, std::nullopt, options());
    const QPointer<md::MarkdownView> light = body.markdownView();
    body.setDark(true);
    QVERIFY(body.isDark());
    QVERIFY(light.isNull());
    QVERIFY(body.markdownView());
    QCOMPARE(headerTexts(&body), QStringList{"js"});
  }

  // Screen readers read the text of each piece: a paragraph with its formula as typed (not
  // the picture's replacement character), a table row by row, a code block's code.
  void screenReadersReadTheText() {
    _MarkdownBody body(QStringLiteral("Euler: $e^{i\\pi} + 1 = 0$ holds.\n\n"
                                      "| Setting | Value |\n|:--|--:|\n| retries | 3 |\n| timeout | 10 s |\n\n"
                                      "```python\nprint(1)\n```\n"),
                       false, std::nullopt, options());
    body.resize(600, 600);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    // The formula is a picture in the text once the typesetter answers.
    QTRY_VERIFY_WITH_TIMEOUT(!shownHtml(&body).contains(QStringLiteral("e^{i")), 15000);
    auto read = [](QWidget* w, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(w)->text(t); };
    QWidget* paragraph = nullptr;
    QWidget* table = nullptr;
    QWidget* code = nullptr;
    for (QWidget* l : textUnits(&body)) {
      if (htmlOf(l).contains(QStringLiteral("<table")))
        table = l;
      else if (htmlOf(l).contains(QStringLiteral("Euler")))
        paragraph = l;
      else if (htmlOf(l).contains(QStringLiteral("print")))
        code = l;
    }
    QVERIFY(paragraph && table && code);
    QVERIFY(htmlOf(paragraph).contains(QStringLiteral("<img")));
    const QString said = read(paragraph, QAccessible::Name);
    QVERIFY2(said.startsWith(QStringLiteral("Euler: ")) && said.contains(QStringLiteral("e^{i\\pi} + 1 = 0")) &&
                 said.endsWith(QStringLiteral(" holds.")) && !said.contains(QChar(0xFFFC)),
             qPrintable(said));
    QCOMPARE(read(table, QAccessible::Name), QStringLiteral("Table, 3 rows"));
    QCOMPARE(read(table, QAccessible::Description), QStringLiteral("Setting, Value\nretries, 3\ntimeout, 10 s"));
    QCOMPARE(read(code, QAccessible::Name), QStringLiteral("print(1)"));
    QCOMPARE(read(code, QAccessible::Description), QStringLiteral("Code, python"));
  }

  void everyConstruct_data() { addLightAndDarkRows(); }
  void everyConstruct() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString answer = QStringLiteral(
                               "# Heading one\n## Heading two\n### Heading three\n#### Heading four\n"
                               "##### Heading five\n###### Heading six\n\n"
                               "A paragraph with **strong**, *emphasis*, ~~struck~~ text, `inline code`, a "
                               "[link](https://example.org) :rocket: and the RAG (Retrieval-augmented generation) "
                               "idea. Inline math $e^{i\\pi} + 1 = 0$ sits in the line.\n\n"
                               "$$\\int_0^1 x^2\\,dx = \\frac{1}{3}$$\n\n"
                               "> A quote that says something worth repeating, in italics.\n\n"
                               "- first point\n- second point\n  1. nested one\n  2. nested two\n"
                               "- [x] a finished task\n- [ ] an open task\n\n"
                               "| Setting | Value |\n|:--|--:|\n| retries | 3 |\n| timeout | 10 s |\n\n---\n\n"
                               "```python\ndef greet(name):\n\treturn f\"hello {name}\"\n```\n\n"
                               "```mermaid\ngraph TD; A-->B\n```\n\n"
                               "The report is at /files/out/report.csv for download.\n\n"
                               "![one](%1/img/0.png)\n![two](%1/img/1.png)\n")
                               .arg(server_.baseUrl());
    const auto glossary = AnswerGlossary::build({{"RAG (Retrieval-augmented generation)", "Grounded answers."}});
    QWidget window;
    auto* scroll = new QScrollArea(&window);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, AppTheme::bg(dark));
    page->setPalette(pal);
    auto* body = new _MarkdownBody(answer, dark, glossary, options(), page);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(20, 16, 20, 20);
    l->addWidget(body);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    window.resize(760, 900);
    scroll->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(body->gallery());
    QCOMPARE(body->fileCards().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(body->findChild<_CodeBlockBody*>()->isHighlighted(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(body->findChild<MermaidRenderer*>()->phase(), MermaidRenderer::Phase::Showing, 10000);
    // The formulas arrive from the typesetter and their blocks are built again.
    QTRY_VERIFY_WITH_TIMEOUT(!shownHtml(body).contains(QStringLiteral("e^{i")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!shownHtml(body).contains(QStringLiteral("\\int")), 15000);
    QTest::qWait(200);  // let the gallery's images arrive from the local server for the picture
    page->resize(740, page->heightForWidth(740) > 0 ? page->heightForWidth(740) : page->sizeHint().height());
    QVERIFY(saveRender(page, QStringLiteral("answer-markdown"),
                       QStringLiteral("every-construct-%1").arg(dark ? "dark" : "light")));
    // Every control Tab reaches has a name, in reading order: the copy button before the
    // gallery and the file card.
    const QList<QWidget*> order = tabOrder(body);
    QVERIFY(!order.isEmpty());
    for (QWidget* w : order)
      QVERIFY2(!accessibleName(w).isEmpty(),
               qPrintable(describe(w) + " in " + (w->parentWidget() ? describe(w->parentWidget()) : QString())));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(TestMarkdownBody)
#include "test_markdown_body.moc"
