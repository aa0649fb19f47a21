// The answer-text chain fed a growing answer: on every prefix it gives what the chain
// run on the whole text gives, and a new chunk costs the pieces it touched.
#include "transcript/answer_text_stream.h"

#include "config/env.h"
#include "fixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

SandboxLinks links() {
  return SandboxLinks{.mode = QStringLiteral("local"), .backendHost = QStringLiteral("api.halvenor.test")};
}

/// Every prefix, token by token, through one stream and through the whole-text chain. The
/// stream cuts at every safe blank line (no minimum piece size), so that short texts test
/// the cut rule; `minPiece` sets another minimum.
void expectSameOnEveryPrefix(const QString& text, qsizetype minPiece = 0) {
  StreamedAnswerText stream(9090, links(), minPiece);
  QString prefix;
  for (const QString& token : test::streamTokens(text)) {
    prefix += token;
    const PreparedAnswer streamed = stream.update(prefix);
    const PreparedAnswer whole = prepareAnswerText(prefix, 9090, links());
    if (streamed != whole) {
      qWarning().noquote() << "prefix:" << prefix << "\nstreamed:" << streamed.markdown << "\nwhole:" << whole.markdown
                           << "\ncards" << streamed.fileCards.size() << whole.fileCards.size() << "gallery"
                           << streamed.gallery.size() << whole.gallery.size();
      QFAIL("the streamed chain differs from the whole-text chain");
    }
  }
}

}  // namespace

class TestAnswerTextStream : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    Env::overrideForTesting(QStringLiteral("baseUrl"), QStringLiteral("https://api.halvenor.test"));
  }

  void agreesWithTheWholeTextChainOnEveryPrefix_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("paragraphs and code") << "Here is the plan.\n\n## Steps\n\n1. Read the file\n2. Fix **the "
                                            "bug**\n\n```python\nprint(1)\n\nprint(2)\n```"
                                            "\n\nDone with `code`.";
    QTest::newRow("sandbox files and images")
        << "I wrote /files/report.pdf and a chart:\n\n![chart](/files/out/chart.png)\n\nSee "
           "[the data](http://localhost:9090/files/data.csv) and http://sandbox/files/log.txt.\n\n"
           "Also [a web page](https://example.org/files/page.pdf).";
    QTest::newRow("gallery of stand-alone images")
        << "Pictures:\n\n![one](https://img.example/a.png)\n\n\n\n![two](https://img.example/b.jpg)\n\n"
           "https://img.example/c.webp\n\n![one again](https://img.example/a.png)\n\nThe end.";
    QTest::newRow("citations and a source list")
        << "Paris is the capital\u3010Source 1\u3011 and has museums\u3010Source 2\u3011\u3010Source 9\u3011.\n\n"
           "More text\u3010Source 1\u3011.\n\nSources:\n\n1. [Atlas](https://atlas.example/paris)\n\n"
           "2. https://museums.example\n1. https://ignored.example";
    QTest::newRow("brackets across blank lines")
        << "A [link text\n\nthat spans](/files/x.txt) and (an aside\n\nwith /files/y.md inside) and "
           "<img src=\"/files/z.png\"\n\nalt=\"z\"> and [Image: /tmp/a\n\nb.png].";
    QTest::newRow("tool call and leaked tokens")
        << "Before <|im_end|> text.\n\npropose_ui(kind=\"form\",\n\nbody=\"(x)\", inline=true) after\n\n"
           "<tool\n\n|> and [DIR] src [FILE] a.txt\n\nEnd.";
    QTest::newRow("unbalanced at the end") << "Start **bold\n\n```js\nlet a = `x\n\nstill code";
    // "**" in code across the pieces' blank lines: no bold mark, nothing to close.
    QTest::newRow("stars in code") << "Call it:\n\n```python\nf(**kwargs)\n\ng = 2 ** 8\n```\n\n"
                                      "With `**opts` and **bold** text.";
  }
  void agreesWithTheWholeTextChainOnEveryPrefix() {
    QFETCH(QString, answer);
    expectSameOnEveryPrefix(answer);
  }

  // Code with "**" in it leaves no stray "**" at the end of the answer, streamed or whole.
  void starsInCodeCloseNoBold() {
    const QString answer = QStringLiteral("```python\nf(**kwargs)\n\nx = 1\n```\n\nDone.");
    StreamedAnswerText stream(9090, links(), 0);
    QCOMPARE(stream.update(answer).markdown, answer);
  }

  // A long answer given at once (a restored message, a body built late): many pieces are
  // finished in one update, and what was finished first must stay readable.
  void aLongAnswerAtOnceAgreesWithTheWholeTextChain_data() {
    QTest::addColumn<QString>("tail");
    QTest::newRow("text only") << "The end.";
    QTest::newRow("a gallery at the end") << "![a](https://img.example/a.png)\n![b](https://img.example/b.png)";
  }
  void aLongAnswerAtOnceAgreesWithTheWholeTextChain() {
    QFETCH(QString, tail);
    QString text;
    for (int i = 0; i < 80; ++i) text += QStringLiteral("Paragraph %1 with **bold** text.\n\n").arg(i);
    text += tail;
    StreamedAnswerText stream(9090, links(), 0);
    QVERIFY(stream.update(text) == prepareAnswerText(text, 9090, links()));
    text += QStringLiteral("\n\nMore.");
    QVERIFY(stream.update(text) == prepareAnswerText(text, 9090, links()));
  }

  // Random answers put together from the pieces the rewrites react to, each checked on
  // every prefix: the cut rule must hold whatever the order.
  void agreesOnRandomAnswers() {
    const QStringList parts = {"\n\n",
                               "\n",
                               " word",
                               "[",
                               "]",
                               "(",
                               ")",
                               "](",
                               "<",
                               ">",
                               "<|",
                               "|>",
                               "/files/a.png",
                               "/files/b.txt",
                               "http://localhost:9090/files/c.csv",
                               "https://img.example/d.png",
                               "![x](https://img.example/e.png)",
                               "\u3010Source 1\u3011",
                               "\u3010",
                               "Sources:",
                               "1. https://s.example",
                               "```",
                               "**",
                               "`",
                               "<img src='/files/f.png'>",
                               "[Image: g.png]",
                               "propose_ui(",
                               "inline=true)",
                               "[DIR]",
                               "  "};
    QRandomGenerator random(20261215);
    for (int round = 0; round < 60; ++round) {
      QString text;
      const int length = 5 + int(random.bounded(40));
      for (int i = 0; i < length; ++i) text += parts[int(random.bounded(qsizetype(parts.size())))];
      expectSameOnEveryPrefix(text);
      if (QTest::currentTestFailed()) {
        qWarning().noquote() << "round" << round << "text:" << text;
        return;
      }
    }
  }

  // A long answer streamed one token at a time prepares each piece about once: the
  // pieces before the growing one are served from the cache.
  void aChunkCostsThePiecesItTouched() {
    StreamedAnswerText stream(9090, links(), 0);
    QString text;
    int updates = 0;
    for (int t = 1; t <= 2000; ++t) {
      text += t % 50 == 0 ? QStringLiteral("\n\n") : t % 50 == 1 ? QStringLiteral("Word") : QStringLiteral(" word");
      (void)stream.update(text);
      ++updates;
    }
    // One preparation of the growing piece per update, plus each finished piece once.
    QVERIFY2(stream.piecesPrepared() <= updates + 41, qPrintable(QString::number(stream.piecesPrepared())));
    QVERIFY2(stream.piecesFinished() <= updates + 41, qPrintable(QString::number(stream.piecesFinished())));
  }

  // With the app's minimum piece size, many short paragraphs make a few long pieces, and
  // the result is still the whole-text chain's, given at once and streamed.
  void shortParagraphsJoinIntoLongPieces() {
    QString text;
    for (int i = 0; i < 3000; ++i)
      text += i % 97 == 0 ? QStringLiteral("See [the log](/files/log%1.txt).\n\n").arg(i)
                          : QStringLiteral("p%1 **b** `c`\n\n").arg(i);
    StreamedAnswerText stream(9090, links());
    QVERIFY(stream.update(text) == prepareAnswerText(text, 9090, links()));
    const qsizetype pieces = text.size() / StreamedAnswerText::kMinPieceChars + 1;
    QVERIFY2(stream.piecesPrepared() <= pieces + 1, qPrintable(QString::number(stream.piecesPrepared())));
    text += QStringLiteral("The end with **bold");
    QVERIFY(stream.update(text) == prepareAnswerText(text, 9090, links()));

    expectSameOnEveryPrefix(text.left(900), 64);
  }
};

HV_TEST_MAIN(TestAnswerTextStream)
#include "test_answer_text_stream.moc"
