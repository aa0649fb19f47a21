// The transcript bubble's block-stacked layout: how answer markdown is cut into blocks,
// and that a streamed answer re-lays out only the block that grew.
#include "chat_window/bubble_layout.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "test_main.h"

using hv::BubbleLayout;
using hv::splitTopLevelBlocks;

class TestBubbleLayout : public QObject {
  Q_OBJECT

 private slots:
  void splitsAtTopLevelBlankLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("one paragraph") << "Hello **there**" << QStringList{"Hello **there**"};
    QTest::newRow("two paragraphs") << "First.\n\nSecond." << QStringList{"First.", "Second."};
    QTest::newRow("several blank lines") << "First.\n\n\n\nSecond." << QStringList{"First.", "Second."};
    QTest::newRow("soft break stays") << "One\ntwo\n\nThree" << QStringList{"One\ntwo", "Three"};
    QTest::newRow("heading starts a block") << "Intro\n\n# Title\n\nBody" << QStringList{"Intro", "# Title", "Body"};
    QTest::newRow("blank line inside a fence")
        << "Code:\n\n```\na\n\nb\n```\n\nAfter" << QStringList{"Code:", "```\na\n\nb\n```", "After"};
    QTest::newRow("open fence while streaming")
        << "Code:\n\n```py\nx = 1\n\nNot a block" << QStringList{"Code:", "```py\nx = 1\n\nNot a block"};
    QTest::newRow("loose list stays one block")
        << "- a\n\n- b\n\n1. c\n\n2) d" << QStringList{"- a\n\n- b\n\n1. c\n\n2) d"};
    QTest::newRow("indented continuation")
        << "- item\n\n    more of it\n\nNext" << QStringList{"- item\n\n    more of it", "Next"};
    QTest::newRow("quote and table continue")
        << "> a\n\n> b\n\n| x |\n\n| y |" << QStringList{"> a\n\n> b\n\n| x |\n\n| y |"};
    QTest::newRow("trailing blank lines") << "Only\n\n\n" << QStringList{"Only"};
    QTest::newRow("empty") << "" << QStringList{""};
  }
  void splitsAtTopLevelBlankLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, blocks);
    QStringList got;
    for (QStringView v : splitTopLevelBlocks(text)) got << v.toString();
    QCOMPARE(got, blocks);
  }

  // Fed one token at a time, the layout makes one new block document per update (the
  // block that grew), never one per block of the answer.
  void streamingRelaysOutOnlyTheLastBlock() {
    BubbleLayout layout(QApplication::font(), true);
    QString text;
    int updates = 0;
    for (int t = 1; t <= 600; ++t) {
      // Tokens carry their leading space, except the first one of a paragraph.
      text += t % 40 == 0 ? QStringLiteral("\n\n") : t % 40 == 1 ? QStringLiteral("Word") : QStringLiteral(" word");
      layout.update(text, 400);
      ++updates;
    }
    QCOMPARE(layout.blockCount(), 15);
    QVERIFY2(layout.layoutsMade() <= updates + layout.blockCount(), qPrintable(QString::number(layout.layoutsMade())));
    // A new width lays out every block again.
    const int before = layout.layoutsMade();
    layout.update(text, 300);
    QCOMPARE(layout.layoutsMade() - before, layout.blockCount());
  }

  // The stacked blocks take about the height of the same text in one document, and
  // painting draws text (not an empty bubble).
  void stackedBlocksMeasureAndPaint() {
    const QString text = QStringLiteral(
        "# Title\n\nA paragraph of text that wraps across a line or two at this width.\n\n"
        "- one\n- two\n\n```\ncode\n```");
    BubbleLayout layout(QApplication::font(), true);
    layout.update(text, 240);
    // The list may continue the paragraph above it, so the two stay one block.
    QCOMPARE(layout.blockCount(), 3);
    const QSizeF size = layout.size();
    QVERIFY(size.height() > 6 * QFontMetrics(QApplication::font()).height());
    QVERIFY(layout.idealWidth() <= 240.5);
    QImage image(240, int(size.height()) + 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.draw(&painter, Qt::black);
    painter.end();
    int dark = 0;
    for (int y = int(size.height()) * 3 / 4; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    QVERIFY2(dark > 0, "the last block (the code) is painted below the others");
  }

  void plainTextIsOneBlock() {
    BubbleLayout layout(QApplication::font(), false);
    layout.update(QStringLiteral("a\n\nb\n\nc"), 200);
    QCOMPARE(layout.blockCount(), 1);
  }
};

HV_TEST_MAIN(TestBubbleLayout)
#include "test_bubble_layout.moc"
