// Selecting an answer's text across its blocks with the mouse and the keyboard: drags from
// one paragraph into the next, a list, a quote and a code block, copied in reading order;
// Shift+click; Ctrl+A and Ctrl+C with a block focused; a press elsewhere or focus leaving
// clears it; links still follow a click; a streamed chunk keeps the selection.
#include "answer/llm_response_widget.h"
#include "answer/markdown_body.h"
#include "keyboard_audit.h"
#include "shared/markdown/block_selection.h"
#include "shared/markdown/painted_text.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

namespace {

const QString kAnswer = QStringLiteral(
    "First paragraph with words.\n\n"
    "Second paragraph.\n\n"
    "- one\n"
    "- two\n\n"
    "> A quote.\n\n"
    "```\n"
    "code line\n"
    "```\n\n"
    "Last.");

/// Reading order of kAnswer's text blocks.
enum Unit { First, Second, One, Two, Quote, Code, Last };

/// The document a unit of the selection draws, laid out at the unit's width.
QTextDocument* unitDocument(QWidget* unit) {
  if (auto* painted = qobject_cast<md::PaintedText*>(unit)) return painted->document();
  return unit->findChild<QTextDocument*>();
}

/// The rich text a unit shows.
QString unitHtml(const QWidget* unit) {
  if (const auto* painted = qobject_cast<const md::PaintedText*>(unit)) return painted->text();
  if (const auto* label = qobject_cast<const QLabel*>(unit)) return label->text();
  return {};
}

/// Whether a unit shows part of a selection.
bool unitHasSelection(const QWidget* unit) {
  if (const auto* painted = qobject_cast<const md::PaintedText*>(unit)) return painted->hasSelectedText();
  if (const auto* label = qobject_cast<const QLabel*>(unit)) return label->hasSelectedText();
  return false;
}

/// Answers side by side in one window, with a line edit to take the focus.
struct Window {
  QWidget top;
  QVBoxLayout* column = new QVBoxLayout(&top);
  QLineEdit* field = new QLineEdit(&top);
  QList<LLMResponseWidget*> answers;

  explicit Window(const QStringList& texts, int height = 900) {
    for (const QString& t : texts) {
      answers << new LLMResponseWidget(t, std::nullopt, &top);
      column->addWidget(answers.last());
    }
    column->addWidget(field);
    column->addStretch(1);
    top.resize(520, height);
    top.show();
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    QCoreApplication::processEvents();
  }

  [[nodiscard]] md::BlockSelection* selection(int answer = 0) const { return answers[answer]->selection(); }
  [[nodiscard]] QWidget* unit(int index, int answer = 0) const {
    const QList<QWidget*> units = selection(answer)->units();
    return index < units.size() ? units[index] : nullptr;
  }

  /// The point (in the window) of a text position of a block; -1: the end of its text.
  [[nodiscard]] QPoint at(int index, int pos, int answer = 0) const {
    QWidget* label = unit(index, answer);
    auto* doc = unitDocument(label);
    if (pos < 0) pos = doc->characterCount() - 1;
    const QTextBlock block = doc->findBlock(pos);
    const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
    const QPointF inBlock(line.cursorToX(pos - block.position()), line.y() + line.height() / 2);
    const QPointF local =
        QPointF(label->contentsRect().topLeft()) + doc->documentLayout()->blockBoundingRect(block).topLeft() + inBlock;
    return label->mapTo(&top, local.toPoint());
  }

  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(top.windowHandle(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(top.windowHandle(), (from + to) / 2);
    QTest::mouseMove(top.windowHandle(), to);
    QTest::mouseRelease(top.windowHandle(), Qt::LeftButton, modifiers, to);
  }
  void click(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, modifiers, at);
  }
};

}  // namespace

class TestAnswerSelection : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppFonts::load();
    AppTheme::apply(AppTheme::light());
  }

  void theBlocksAreTakenInReadingOrder() {
    Window w({kAnswer});
    const QList<QWidget*> units = w.selection()->units();
    QCOMPARE(units.size(), 7);
    QCOMPARE(unitHtml(units[One]).contains(QLatin1String("one")), true);
    QCOMPARE(unitHtml(units[Code]).contains(QLatin1String("code")), true);
    for (QWidget* label : units) QVERIFY2(unitDocument(label), "a unit without its document");
  }

  void dragsCopyInReadingOrder_data() {
    QTest::addColumn<int>("fromUnit");
    QTest::addColumn<int>("fromPos");
    QTest::addColumn<int>("toUnit");
    QTest::addColumn<int>("toPos");
    QTest::addColumn<QString>("copied");
    QTest::newRow("within one paragraph") << int(First) << 6 << int(First) << 15 << "paragraph";
    QTest::newRow("a paragraph into the next")
        << int(First) << 6 << int(Second) << 6 << "paragraph with words.\n\nSecond";
    QTest::newRow("a paragraph into a list")
        << int(Second) << 0 << int(Two) << -1 << "Second paragraph.\n\n• one\n• two";
    QTest::newRow("a list item into the quote") << int(One) << 1 << int(Quote) << 1 << "ne\n• two\n\nA";
    QTest::newRow("upwards, code into the quote") << int(Code) << -1 << int(Quote) << 2 << "quote.\n\ncode line";
    QTest::newRow("code into the last paragraph") << int(Code) << 0 << int(Last) << -1 << "code line\n\nLast.";
  }
  void dragsCopyInReadingOrder() {
    QFETCH(int, fromUnit);
    QFETCH(int, fromPos);
    QFETCH(int, toUnit);
    QFETCH(int, toPos);
    QFETCH(QString, copied);
    Window w({kAnswer});
    w.drag(w.at(fromUnit, fromPos), w.at(toUnit, toPos));
    QCOMPARE(w.selection()->selectedText(), copied);
    // Each block in the range shows its own part, the others none.
    for (int i = 0; i <= int(Last); ++i)
      QCOMPARE(unitHasSelection(w.unit(i)), i >= std::min(fromUnit, toUnit) && i <= std::max(fromUnit, toUnit));
    QApplication::clipboard()->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);
  }

  // A long answer's blocks sit in pages of the view; a drag runs across them as across
  // blocks, and copies every block between its ends in order.
  void aDragRunsAcrossPagesOfBlocks() {
    QStringList lines;
    for (int i = 0; i < 40; ++i) lines << QStringLiteral("Line %1.").arg(i);
    Window w({lines.join(QStringLiteral("\n\n"))}, 1800);
    QCOMPARE(w.selection()->units().size(), 40);
    w.drag(w.at(3, 0), w.at(36, -1));
    QCOMPARE(w.selection()->selectedText(), lines.mid(3, 34).join(QStringLiteral("\n\n")));
    for (int i = 0; i < 40; ++i) QCOMPARE(unitHasSelection(w.unit(i)), i >= 3 && i <= 36);
  }

  void dragsPastTheTextClampToItsEnds() {
    Window w({kAnswer});
    const QRect answer(w.answers[0]->mapTo(&w.top, QPoint(0, 0)), w.answers[0]->size());
    // To beyond the answer's right edge: the end of that line.
    w.drag(w.at(Second, 0), QPoint(answer.right() + 4, w.at(Second, -1).y()));
    QCOMPARE(w.selection()->selectedText(), QStringLiteral("Second paragraph."));
    // From the gap between two paragraphs: the end of the one above.
    const int firstBottom = w.unit(First)->mapTo(&w.top, QPoint(0, w.unit(First)->height())).y();
    const int secondTop = w.unit(Second)->mapTo(&w.top, QPoint(0, 0)).y();
    QVERIFY2(secondTop - firstBottom >= 2, "no gap between the paragraphs");
    w.drag(QPoint(w.at(First, 0).x(), firstBottom + 1), w.at(Second, 6));
    QCOMPARE(w.selection()->selectedText(), QStringLiteral("Second"));
    // To below the answer: everything after the press.
    w.drag(w.at(First, 0), QPoint(answer.center().x(), answer.bottom() + 30));
    QVERIFY(w.selection()->selectedText().startsWith(QLatin1String("First paragraph")));
    QVERIFY(w.selection()->selectedText().endsWith(QLatin1String("Last.")));
  }

  void shiftClickExtendsTheSelection() {
    Window w({kAnswer});
    w.click(w.at(Second, 7));
    QVERIFY(!w.selection()->hasSelection());
    w.click(w.at(Quote, 1), Qt::ShiftModifier);
    QCOMPARE(w.selection()->selectedText(), QStringLiteral("paragraph.\n\n• one\n• two\n\nA"));
    // Extending again moves the same end.
    w.click(w.at(One, -1), Qt::ShiftModifier);
    QCOMPARE(w.selection()->selectedText(), QStringLiteral("paragraph.\n\n• one"));
  }

  void theKeyboardSelectsAndCopiesTheWholeAnswer() {
    Window w({kAnswer, QStringLiteral("Another answer.")});
    // A window-wide Ctrl+A must not take the key from the focused text.
    auto* windowAll = new QAction(&w.top);
    windowAll->setShortcut(QKeySequence::SelectAll);
    w.top.addAction(windowAll);
    QSignalSpy stolen(windowAll, &QAction::triggered);
    w.field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.field, Qt::Key_Tab, Qt::ShiftModifier);  // back into the last answer
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(w.selection(0)->units().contains(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(stolen.count(), 0);
    const QString all = QStringLiteral(
        "First paragraph with words.\n\nSecond paragraph.\n\n• one\n• two\n\nA quote.\n\ncode line\n\nLast.");
    QCOMPARE(w.selection(0)->selectedText(), all);
    QVERIFY(!w.selection(1)->hasSelection());
    // Keys that do not move the caret (paging the list) keep it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QApplication::clipboard()->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), all);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.selection(0)->hasSelection());
  }

  void everyBlockIsReachedAndNamed() {
    Window w({kAnswer});
    QCOMPARE(test::report(test::auditKeyboard(w.answers[0])), QString());
    // Tab reaches the blocks of the answer in reading order (all but the code chip, which
    // only the mouse selects).
    QList<QWidget*> reached;
    for (QWidget* control : test::tabOrder(w.answers[0]))
      if (w.selection()->units().contains(control)) reached << control;
    QList<QWidget*> expected = w.selection()->units();
    expected.removeAt(Code);
    QCOMPARE(reached, expected);
  }

  void aPressElsewhereOrFocusLeavingClears() {
    Window w({kAnswer, QStringLiteral("Another answer.\n\nWith two blocks.")});
    w.drag(w.at(First, 0), w.at(Second, -1));
    QVERIFY(w.selection(0)->hasSelection());
    w.drag(w.at(0, 0, 1), w.at(1, 4, 1));
    QCOMPARE(w.selection(1)->selectedText(), QStringLiteral("Another answer.\n\nWith"));
    QVERIFY(!w.selection(0)->hasSelection());
    QVERIFY(!unitHasSelection(w.unit(First)));
    w.field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(!w.selection(1)->hasSelection());
    QVERIFY(!unitHasSelection(w.unit(0, 1)));
    QVERIFY(!unitHasSelection(w.unit(1, 1)));
  }

  void aFormulaCopiesAsTyped() {
    Window w({QStringLiteral("It grows as $O(n)$ here.\n\nNext.")});
    // Shown as typed until the typesetter's picture arrives and the block is built again.
    QTRY_VERIFY_WITH_TIMEOUT(w.unit(0) && unitHtml(w.unit(0)).contains(QLatin1String("<img")), 30000);
    QCoreApplication::processEvents();
    w.unit(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.unit(0), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.selection()->selectedText(), QStringLiteral("It grows as $O(n)$ here.\n\nNext."));
  }

  void aClickOnALinkStillFollowsIt() {
    Window w({QStringLiteral("See [the notes](hvtest:notes) first.\n\nThen this.")});
    md::MarkdownView* view = w.answers[0]->body()->markdownView();
    QSignalSpy tapped(view, &md::MarkdownView::linkTapped);
    w.click(w.at(0, 6));
    QCOMPARE(tapped.count(), 1);
    QCOMPARE(tapped.first().first().toString(), QStringLiteral("hvtest:notes"));
    QVERIFY(!w.selection()->hasSelection());
  }

  void aStreamedChunkKeepsTheSelection() {
    Window w({QStringLiteral("Kept paragraph.\n\nAnother kept one.\n\nGrowing")});
    w.drag(w.at(0, 5), w.at(1, 7));
    const QString before = w.selection()->selectedText();
    QCOMPARE(before, QStringLiteral("paragraph.\n\nAnother"));
    w.answers[0]->setText(QStringLiteral("Kept paragraph.\n\nAnother kept one.\n\nGrowing text\n\nand more."));
    QCoreApplication::processEvents();
    QCOMPARE(w.selection()->units().size(), 4);
    QCOMPARE(w.selection()->selectedText(), before);
    // The new blocks join: Ctrl+A reaches them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w.selection()->selectedText().endsWith(QLatin1String("Growing text\n\nand more.")));
    // The focused block is replaced by the next chunk while the selection shows.
    w.unit(3)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(w.selection()->hasSelection());
    w.answers[0]->setText(QStringLiteral("Kept paragraph.\n\nAnother kept one.\n\nGrowing text\n\nand more, still."));
    QCoreApplication::processEvents();
    QCOMPARE(w.selection()->units().size(), 4);
    QTest::keyClick(w.unit(0), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w.selection()->selectedText().endsWith(QLatin1String("and more, still.")));
  }

  // Every block in the range paints its part, focused or not; the renders are kept for
  // people to look at (build/answer-selection-gallery/).
  void paintsTheSelectionInEveryBlock_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void paintsTheSelectionInEveryBlock() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Window w({kAnswer});
    const QImage before = w.top.grab().toImage();
    w.drag(w.at(First, 6), w.at(Code, 4));
    const QImage image = w.top.grab().toImage();
    // A few pixels around a place of the block's text: changed when it shows as selected.
    const auto changedAround = [&](int unit, int pos) {
      const QPoint p = w.at(unit, pos);
      for (int dx = 0; dx <= 6; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
          if (image.pixel(p + QPoint(dx, dy)) != before.pixel(p + QPoint(dx, dy))) return true;
      return false;
    };
    for (int unit : {int(First), int(Second), int(One), int(Two), int(Quote), int(Code)})
      QVERIFY2(changedAround(unit, unit == First ? 8 : 1), qPrintable(QStringLiteral("block %1 unchanged").arg(unit)));
    QVERIFY2(!changedAround(First, 1), "the text before the selection changed");
    QVERIFY2(!changedAround(Last, 1), "the block after the selection changed");
    const QString dir = hv::test::buildDir() + QStringLiteral("/answer-selection-gallery");
    QDir().mkpath(dir);
    QVERIFY(image.save(QStringLiteral("%1/selection-%2.png").arg(dir, dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(TestAnswerSelection)
#include "test_answer_selection.moc"
