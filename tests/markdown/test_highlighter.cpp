// The script worker's highlighter: off the UI thread, cached, plain for unknown ids; and
// the code view taking the colours when they arrive.
#include "shared/markdown/highlighter.h"
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/markdown/math.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <optional>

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

  // A text asked for again before its answer came back is not queued again: both callers
  // get the one answer. Formulas likewise.
  void aTextAskedForAgainOnItsWayIsWorkedOnce_data() {
    QTest::addColumn<QStringList>("asks");
    QTest::addColumn<int>("calls");
    QTest::newRow("one text twice") << QStringList{"x", "x"} << 1;
    QTest::newRow("one text five times") << QStringList{"x", "x", "x", "x", "x"} << 1;
    QTest::newRow("two texts") << QStringList{"x", "y", "x", "y"} << 2;
  }
  void aTextAskedForAgainOnItsWayIsWorkedOnce() {
    QFETCH(QStringList, asks);
    QFETCH(int, calls);
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("counting.js"));
    QFile file(bundle);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "var calls = 0;\n"
        "function hvHighlight(code, lang) { calls++; return JSON.stringify({language: lang, tree: [code]}); }\n"
        "function hvTex(tex, display) { calls++; return JSON.stringify({svg: '<svg>' + tex + '</svg>'}); }\n"
        "function hvCalls() { return String(calls); }\n");
    file.close();
    for (const bool math : {false, true}) {
      ScriptWorker worker(ScriptWorker::Options{.bundles = {bundle}, .threads = 1});
      Highlighter highlighter(worker);
      MathTypesetter typesetter(worker);
      QList<QFuture<Highlighted>> highlighted;
      QList<QFuture<TypesetMath>> typeset;
      for (const QString& text : asks) {
        if (math)
          typeset << typesetter.typeset(text, true);
        else
          highlighted << highlighter.highlight(text, QStringLiteral("cpp"));
      }
      for (qsizetype i = 0; i < asks.size(); ++i) {
        if (math) {
          const TypesetMath m = typeset[i].result();
          QCOMPARE(m.svg, QByteArray("<svg>" + asks[i].toUtf8() + "</svg>"));
        } else {
          const Highlighted h = wait(highlighted[i]);
          QVERIFY2(h.ok, qPrintable(h.error));
          QCOMPARE(h.tree.size(), size_t(1));
          QCOMPARE(h.tree.front().text, asks[i]);
        }
      }
      auto count = worker.call(QStringLiteral("hvCalls"), {});
      count.waitForFinished();
      QCOMPARE(count.result().text, QString::number(calls));
    }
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

  void aScopeEndsWhereItsTextEnds_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("text");  // the whole text the first span of that scope holds
    QTest::newRow("python parameters") << "python"
                                       << "def f(values):\n    return values\n"
                                       << "params"
                                       << "values";
    QTest::newRow("python keyword after them") << "python"
                                               << "def f(values):\n    return values\n"
                                               << "keyword"
                                               << "def";
    QTest::newRow("javascript parameters") << "javascript"
                                           << "function f(a, b) {\n  return a;\n}\n"
                                           << "params"
                                           << "a, b";
    // A pattern joined from others keeps its slashes.
    QTest::newRow("javascript regular expression") << "javascript"
                                                   << "const r = /ab\\/c/g;\n"
                                                   << "regexp"
                                                   << "/ab\\/c/g";
    QTest::newRow("xml attribute") << "xml"
                                   << "<note a=\"1\">\n  <to>Tove</to>\n</note>\n"
                                   << "attr"
                                   << "a";
    QTest::newRow("xml text after a tag") << "xml"
                                          << "<to>Tove</to>\n"
                                          << "tag"
                                          << "<to>";
  }
  void aScopeEndsWhereItsTextEnds() {
    // A mode whose end the engine never finds runs to the end of the block: the grammar's
    // joined patterns must all compile in the worker's engine.
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, scope);
    QFETCH(QString, text);
    const Highlighted h = wait(Highlighter::instance().highlight(code, language));
    QVERIFY2(h.ok, qPrintable(h.error));
    std::function<std::optional<QString>(const std::vector<HighlightNode>&)> find =
        [&](const std::vector<HighlightNode>& nodes) -> std::optional<QString> {
      for (const HighlightNode& n : nodes) {
        if (n.scope == scope) {
          std::function<QString(const HighlightNode&)> all = [&](const HighlightNode& x) {
            QString out = x.text;
            for (const HighlightNode& c : x.children) out += all(c);
            return out;
          };
          return all(n);
        }
        if (auto inner = find(n.children)) return inner;
      }
      return std::nullopt;
    };
    QCOMPARE(find(h.tree).value_or(QStringLiteral("<none>")), text);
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
