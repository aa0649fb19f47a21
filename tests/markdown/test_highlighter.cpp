// The script worker's highlighter: off the UI thread, cached, plain for unknown ids; and
// the code view taking the colours when they arrive.
#include "shared/markdown/highlighter.h"
#include "shared/markdown/line_numbered_code_view.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "test_main.h"

using namespace hv;

namespace {

Highlighted wait(QFuture<Highlighted> f) {
  // The answer comes from the worker thread; the UI thread only waits here.
  f.waitForFinished();
  return f.result();
}

QStringList scopes(const std::vector<HighlightNode>& nodes) {
  QStringList out;
  for (const HighlightNode& n : nodes) {
    if (!n.scope.isEmpty()) out << n.scope;
    out << scopes(n.children);
  }
  return out;
}

}  // namespace

class TestHighlighter : public QObject {
  Q_OBJECT
 private slots:
  void highlightsOffTheUiThreadAndCaches() {
    Highlighter h(ScriptWorker::instance());
    const QString code = QStringLiteral("/* note\n   more */\nint main() { return 0; }\n");
    QVERIFY(!h.cached(code, QStringLiteral("cpp")));
    const Highlighted first = wait(h.highlight(code, QStringLiteral("cpp")));
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.language, QStringLiteral("cpp"));
    QVERIFY(first.thread != nullptr);
    QVERIFY(first.thread != QThread::currentThread());
    QVERIFY(!first.fromCache);
    QVERIFY(scopes(first.tree).contains(QStringLiteral("comment")));
    QVERIFY(scopes(first.tree).contains(QStringLiteral("keyword")));

    auto again = h.highlight(code, QStringLiteral("cpp"));
    QVERIFY(again.isFinished());  // ready at once, no trip to the worker
    QVERIFY(again.result().fromCache);
    QCOMPARE(again.result().tree, first.tree);
  }

  void languages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ok");
    for (const char* id : {"dart", "java",  "kotlin", "python", "javascript", "typescript", "rust", "go",   "ruby",
                           "php",  "swift", "c",      "cpp",    "csharp",     "json",       "yaml", "xml",  "html",
                           "css",  "scss",  "bash",   "sql",    "markdown",   "groovy",     "ini",  "scala"})
      QTest::newRow(id) << QString::fromLatin1(id) << true;
    QTest::newRow("unknown id") << "klingon" << false;
  }
  void languages() {
    QFETCH(QString, language);
    QFETCH(bool, ok);
    const Highlighted h = wait(Highlighter::instance().highlight(QStringLiteral("x = \"a\" // b\n"), language));
    QCOMPARE(h.ok, ok);
    if (!ok) QVERIFY(h.error.contains(language));
  }

  void detectsWithoutALanguage() {
    const Highlighted h =
        wait(Highlighter::instance().highlight(QStringLiteral("{\"a\": [1, 2, true], \"b\": null}"), QString()));
    QVERIFY(h.ok);
    QCOMPARE(h.language, QStringLiteral("json"));
  }

  void codeViewTakesColoursWhenTheyArrive() {
    const QString code = QStringLiteral("/* a\n   b */\nint x;\n");
    LineNumberedCodeView view(code, QStringLiteral("c"), true);
    view.resize(400, 200);
    QCOMPARE(view.lineCount(), 4);  // the trailing break gives a numbered empty line
    if (!view.isHighlighted()) {
      QSignalSpy spy(&view, &LineNumberedCodeView::highlightedChanged);
      QVERIFY(spy.wait(10000));
    }
    QVERIFY(view.isHighlighted());
    const QColor comment = *CodeTheme::atomOneDark().styleFor(QStringLiteral("comment"))->color;
    // The block comment has its colour on both of its lines.
    for (int i : {0, 1}) {
      const QTextBlock b = view.document()->findBlockByNumber(i);
      QCOMPARE(b.begin().fragment().charFormat().foreground().color(), comment);
    }
    QCOMPARE(view.document()->findBlockByNumber(3).text(), QStringLiteral(" "));  // blank line keeps its height
    QCOMPARE(view.document()->blockCount(), 4);
  }

  void unknownLanguageShowsPlainNumberedLines() {
    LineNumberedCodeView view(QStringLiteral("a\nb\nc"), QStringLiteral("klingon"), false);
    QSignalSpy spy(&view, &LineNumberedCodeView::highlightedChanged);
    QVERIFY(!spy.wait(500));
    QVERIFY(!view.isHighlighted());
    QCOMPARE(view.document()->blockCount(), 3);
    QCOMPARE(view.document()->toPlainText(), QStringLiteral("a\nb\nc"));
    QCOMPARE(view.gutterWidth(), 32);
  }

  void sameInputsKeepTheLines() {
    LineNumberedCodeView view(QStringLiteral("x"), std::nullopt, false);
    QTextDocument* doc = view.document();
    const int revision = doc->revision();
    view.setCode(QStringLiteral("x"), std::nullopt, false);
    QCOMPARE(view.document(), doc);
    QCOMPARE(doc->revision(), revision);
  }
};

HV_TEST_MAIN(TestHighlighter)
#include "test_highlighter.moc"
