// The answer view: which children each kind of answer gets, with the gaps between them;
// what stays when the answer grows chunk by chunk; where sends from a UI block and from a
// plan card go.
#include "answer/llm_response_widget.h"
#include "answer/markdown_body.h"
#include "answer/plan_confirm_card.h"
#include "answer/web_search_card.h"
#include "hv_ui_kit/hv_ui_renderer.h"
#include "hv_ui_kit/hv_ui_renderer_state.h"
#include "shared/markdown/painted_text.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include "answer_metatypes.h"
#include "test_main.h"

using namespace hv;
using Kind = AnswerDecision::Kind;

namespace {

const QString kLlmResponseWidgetSep = QStringLiteral("<<<CONTENT_SEPARATOR>>>");
const QString kUi =
    QStringLiteral("{\"__type\":\"hv_ui\",\"widget\":\"button\",\"label\":\"Go\",\"action\":\"send:go\"}");
const QString kPlan =
    QStringLiteral("{\"__type\":\"plan_execution_proposal\",\"title\":\"Ship\",\"projectId\":\"p\",\"planId\":\"9\"}");
const QString kWeb = QStringLiteral(
    "{\"__type\":\"web_search\",\"summary\":\"Sum\",\"sources\":[{\"title\":\"A\",\"url\":\"https://a.example\"}]}");

QString textOf(const _MarkdownBody* body) { return body ? body->text() : QStringLiteral("<none>"); }

/// The text labels under `root` that do not show every line of their text: shorter than
/// their text needs at their width, or reaching out of a parent (up to `root`) that cuts
/// them off at the top or the bottom.
/// A run of text under a root: a painted text or a label, with what it shows.
struct ShownText {
  QWidget* widget = nullptr;
  QString text;
  bool wrap = false;
};

QList<ShownText> shownTexts(QWidget* root) {
  QList<ShownText> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* p = qobject_cast<md::PaintedText*>(w))
      out << ShownText{p, p->text(), p->wordWrap()};
    else if (auto* l = qobject_cast<QLabel*>(w))
      out << ShownText{l, l->text(), l->wordWrap()};
  }
  return out;
}

QStringList slicedLabels(QWidget* root) {
  QStringList out;
  for (const ShownText& unit : shownTexts(root)) {
    QWidget* label = unit.widget;
    if (!label->isVisibleTo(root) || unit.text.isEmpty()) continue;
    const int needed = unit.wrap ? label->heightForWidth(label->width()) : label->sizeHint().height();
    const QString name = QString(unit.text).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).left(40);
    if (label->height() < needed)
      out << QStringLiteral("%1: %2 of %3 px at %4").arg(name).arg(label->height()).arg(needed).arg(label->width());
    QRect r = label->rect();
    for (QWidget* w = label; w != root && w->parentWidget(); w = w->parentWidget()) {
      r.translate(w->pos());
      const QRect parent = w->parentWidget()->rect();
      if (r.top() < parent.top() || r.bottom() > parent.bottom()) {
        out << QStringLiteral("%1: cut by a %2")
                   .arg(name, QString::fromLatin1(w->parentWidget()->metaObject()->className()));
        break;
      }
    }
  }
  return out;
}

/// Short answers with what a long line wraps around: a quote, a table, a list, code.
QString answerWith(const QString& piece) {
  const QString prose = QStringLiteral(
      "Parsing the header twice costs a second pass over every file, which on long inputs is most of the run. "
      "Reading it once halves the time.");
  return prose + QStringLiteral("\n\n") + piece + QStringLiteral("\n\n") + prose;
}

}  // namespace

class TestLlmResponseWidget : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::light()); }

  // Laid out at one width, then shown at another: every block wraps to the new width and
  // every line of every block shows whole.
  void everyLineIsWholeAfterAResize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const QList<std::pair<const char*, QString>> answers{
        {"quote",
         answerWith(QStringLiteral("> A quoted remark that is long enough to wrap on a narrow column of the chat "
                                   "panel, and then wrap again.\n> Its second line."))},
        {"table", answerWith(QStringLiteral("| Key | Value | Notes |\n|:--|--:|:--|\n| retries | 3 | per request |\n"
                                            "| timeout | 30 s | wall clock, measured from the first byte |"))},
        {"list", answerWith(QStringLiteral("- a first point that runs on long enough to wrap in a narrow panel\n"
                                           "- a second point\n\n  with a paragraph of its own"))},
        {"code", answerWith(QStringLiteral("```python\nprint('a line of code')\n```"))},
        {"heading and rule", answerWith(QStringLiteral("## A heading long enough to wrap in a narrow panel\n\n---"))},
        // Far longer than the 80 characters a line a label's size hint is measured at.
        {"long paragraph",
         answerWith(QStringLiteral("A sentence of a long paragraph that keeps going for a while. ").repeated(60))},
    };
    for (const auto& [name, text] : answers)
      for (const int from : {300, 600, 900})
        for (const int to : {300, 600, 900})
          if (from != to) QTest::addRow("%s, %d to %d px", name, from, to) << text << from << to;
  }
  void everyLineIsWholeAfterAResize() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QWidget host;
    auto* view = new LLMResponseWidget(text, std::nullopt, &host);
    const auto place = [&](int width) {
      host.resize(width, 2000);
      view->setGeometry(0, 0, width, view->heightForWidth(width));
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      view->setGeometry(0, 0, width, view->heightForWidth(width));
      QCoreApplication::processEvents();
    };
    host.show();
    place(from);
    place(to);
    const QStringList sliced = slicedLabels(view);
    QVERIFY2(sliced.isEmpty(), qPrintable(sliced.join(QStringLiteral("; "))));
    // The closing sentence is there, and the labels span the width they were given.
    bool closing = false;
    for (const ShownText& unit : shownTexts(view)) {
      QWidget* label = unit.widget;
      if (!label->isVisibleTo(view) || !unit.wrap) continue;
      if (unit.text.contains(QLatin1String("Reading it once halves the time."))) {
        closing = true;
        QCOMPARE(label->width(), to);  // the prose takes the whole width it is given
      }
      QVERIFY2(label->width() <= to, qPrintable(QString::number(label->width())));
    }
    QVERIFY(closing);
  }

  // A new answer lays each text out once, for the width its row gets: not first for a
  // readable line to size a hint, nor for the default width of a widget not laid out yet.
  void aNewAnswerLaysEachTextOutOnceForItsWidth_data() {
    QTest::addColumn<int>("width");
    for (const int width : {300, 600, 900}) QTest::addRow("%d px", width) << width;
  }
  void aNewAnswerLaysEachTextOutOnceForItsWidth() {
    QFETCH(int, width);
    const QString text =
        answerWith(QStringLiteral("A paragraph that runs on for a while. ").repeated(8) +
                   QStringLiteral("\n\n> A quoted remark.\n>\n> And its second paragraph.\n\n"
                                  "- a first point\n- a second point\n\n  with a paragraph of its own\n\n"
                                  "## A heading\n\n| Key | Value |\n|--|--|\n| a | 1 |"));
    QWidget host;
    auto* view = new LLMResponseWidget(text, std::nullopt, &host);
    host.resize(width, 3000);
    view->setGeometry(0, 0, width, view->heightForWidth(width));
    host.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QList<md::PaintedText*> texts = view->findChildren<md::PaintedText*>();
    QVERIFY(texts.size() >= 8);
    for (md::PaintedText* t : texts)
      QVERIFY2(t->layoutCount() == 1,
               qPrintable(
                   QStringLiteral("%1 layouts: %2").arg(t->layoutCount()).arg(t->document()->toPlainText().left(40))));
    // A new width lays each wrapped text out once more.
    view->setGeometry(0, 0, width + 100, view->heightForWidth(width + 100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (md::PaintedText* t : texts)
      if (t->wordWrap()) QCOMPARE(t->layoutCount(), 2);
  }

  // A streamed step that grows the answer at its end draws what it changed: the blocks
  // above keep their pixels, whether the new text shows in the window or falls below it.
  void aStreamedStepRepaintsOnlyWhatItChanged_data() {
    QTest::addColumn<int>("windowHeight");
    QTest::addRow("new text in the window") << 2000;
    QTest::addRow("new text below the window") << 120;
  }
  void aStreamedStepRepaintsOnlyWhatItChanged() {
    QFETCH(int, windowHeight);
    const QString first = QStringLiteral("The first paragraph, which stays as it is.");
    QString text = first + QStringLiteral("\n\n") + answerWith(QStringLiteral("- a point\n- another point"));
    QWidget host;
    host.resize(600, windowHeight);
    auto* view = new LLMResponseWidget(text, std::nullopt, &host);
    const auto place = [&] {
      view->setGeometry(0, 0, 600, view->heightForWidth(600));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    };
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    place();
    struct PaintCounter : QObject {
      QHash<QString, int> painted;  // by the text's start
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
          if (auto* t = qobject_cast<md::PaintedText*>(o)) ++painted[t->document()->toPlainText().left(20)];
        return false;
      }
    } counter;
    qApp->installEventFilter(&counter);
    for (int step = 0; step < 3; ++step) {
      text += QStringLiteral("\n\nStep %1 adds a paragraph.").arg(step);
      view->setText(text);
      place();
    }
    qApp->removeEventFilter(&counter);
    QCOMPARE(counter.painted.value(first.left(20)), 0);
    if (windowHeight > view->height()) QVERIFY(counter.painted.value(QStringLiteral("Step 2 adds a paragr")) > 0);
  }

  void presentation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("before");  // "<none>" without a body
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("gapBefore");
    QTest::addColumn<int>("gapAfter");
    QTest::newRow("the whole text a UI object") << kUi << Kind::Ui << "<none>"
                                                << "<none>" << 0 << 0;
    QTest::newRow("prose, fenced UI, prose") << "Intro\n```json\n" + kUi + "\n```\nOutro" << Kind::Ui << "Intro"
                                             << "Outro" << 10 << 10;
    QTest::newRow("prose before a UI block only") << "Intro " + kUi << Kind::Ui << "Intro"
                                                  << "<none>" << 10 << 0;
    QTest::newRow("a plan alone, prose after the separator is dropped")
        << kPlan + "\n" + kLlmResponseWidgetSep + "\nMore" << Kind::Plan << "<none>"
        << "<none>" << 0 << 0;
    QTest::newRow("prose and a plan") << "Here: " + kPlan << Kind::Plan << "Here:"
                                      << "<none>" << 10 << 0;
    QTest::newRow("web search and prose")
        << kWeb + "\n" + kLlmResponseWidgetSep + "\nAnswer." << Kind::WebSearch << "<none>"
        << "Answer." << 0 << 12;
    QTest::newRow("web search without prose") << kWeb << Kind::WebSearch << "<none>"
                                              << "<none>" << 0 << 0;
  }
  void presentation() {
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, gapBefore);
    QFETCH(int, gapAfter);
    LLMResponseWidget view(text, std::nullopt);
    QCOMPARE(view.decision().kind, kind);
    QCOMPARE(view.uiRenderer() != nullptr, kind == Kind::Ui);
    QCOMPARE(view.planCard() != nullptr, kind == Kind::Plan);
    QCOMPARE(view.webCard() != nullptr, kind == Kind::WebSearch);
    QVERIFY(!view.body());
    QCOMPARE(textOf(view.beforeBody()), before);
    QCOMPARE(textOf(view.afterBody()), after);
    QCOMPARE(view.gapBefore(), gapBefore);
    QCOMPARE(view.gapAfter(), gapAfter);
  }

  void markdownGetsTheWholeUntrimmedText() {
    const QString text = QStringLiteral("  # Title\n\nA {\"__type\":\"other\"} object.\n\n");
    LLMResponseWidget view(text, std::nullopt);
    QCOMPARE(view.decision().kind, Kind::Markdown);
    QVERIFY(view.body());
    QCOMPARE(view.body()->text(), text);
    QVERIFY(!view.beforeBody() && !view.afterBody() && !view.uiRenderer());
  }

  void aGrowingAnswerKeepsItsBlock() {
    // The answer streams: prose, then a UI block, then more prose. The block appears once
    // it decodes and stays the same widget (with its form values) while prose follows it.
    const QString full = "Intro\n```json\n" + kUi + "\n```\nThe rest of the answer, word by word.";
    LLMResponseWidget view(QString(), std::nullopt);
    HvUiRenderer* renderer = nullptr;
    std::shared_ptr<HvUiRendererState> state;
    int blocks = 0;
    for (qsizetype n = 1; n <= full.size(); ++n) {
      view.setText(full.left(n));
      QCOMPARE(view.decision(), answer_payloads::decideAnswer(full.left(n)));
      if (view.uiRenderer() && view.uiRenderer() != renderer) {
        renderer = view.uiRenderer();
        state = renderer->state();
        ++blocks;
      }
    }
    QCOMPARE(blocks, 1);
    QCOMPARE(view.uiRenderer()->state(), state);
    QCOMPARE(textOf(view.afterBody()), QStringLiteral("The rest of the answer, word by word."));
    // Back to markdown when the text is replaced by one without a block.
    view.setText(QStringLiteral("Something else"));
    QVERIFY(!view.uiRenderer());
    QCOMPARE(textOf(view.body()), QStringLiteral("Something else"));
  }

  void uiSendsGoToTheChat() {
    QStringList sent;
    LLMResponseWidget view(kUi, std::nullopt);
    view.setOnSend([&](const QString& text) { sent << text; });
    emit view.uiRenderer()->sendRequested(QStringLiteral("go"));
    emit view.uiRenderer()->sendRequested(QString());  // an empty text sends nothing
    QTRY_COMPARE(sent, QStringList{QStringLiteral("go")});
    QTest::qWait(10);
    QCOMPARE(sent.size(), 1);
  }

  void uiSendsWithoutAChatAreDropped() {
    LLMResponseWidget view(kUi, std::nullopt);
    emit view.uiRenderer()->sendRequested(QStringLiteral("go"));
    QTest::qWait(10);  // nothing to crash into
    view.setOnSend([](const QString&) { throw std::runtime_error("offline"); });
    emit view.uiRenderer()->sendRequested(QStringLiteral("go"));
    QTest::qWait(10);
  }

  void thePlanCardSendsThroughTheView() {
    QStringList sent;
    LLMResponseWidget view(kPlan, std::nullopt);
    view.setOnSend([&](const QString& text) { sent << text; });
    view.show();
    QTest::mouseClick(view.planCard()->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(sent, QStringList{QStringLiteral("Execute the plan titled \"Ship\" (plan ID: 9).")});
    QCOMPARE(view.planCard()->runState(), _RunState::success);

    LLMResponseWidget alone(kPlan, std::nullopt);
    alone.planCard()->_send();
    QCOMPARE(alone.planCard()->runState(), _RunState::error);
  }

  // The chat's send drops the row (card included) as the transcript changes, and a row
  // built again for the same answer remembers that its plan was sent.
  void thePlanIsSentOnceAcrossRebuilds() {
    _RunState kept = _RunState::idle;
    int sends = 0;
    QPointer<LLMResponseWidget> first = new LLMResponseWidget(QString(), std::nullopt);
    const auto build = [&](LLMResponseWidget* view) {
      view->setPlanRunSlot([&kept]() -> _RunState& { return kept; });
      view->setOnSend([&](const QString&) {
        ++sends;
        delete first;  // the transcript drops the row while the send runs
      });
      view->setText(kPlan);
      view->show();
    };
    build(first);
    QTest::mouseClick(first->planCard()->sendButton(), Qt::LeftButton);
    QTest::mouseClick(first->planCard()->sendButton(), Qt::LeftButton);
    QTRY_VERIFY(!first);
    QCOMPARE(sends, 1);
    QCOMPARE(kept, _RunState::success);

    LLMResponseWidget again(QString(), std::nullopt);
    build(&again);
    QCOMPARE(again.planCard()->runState(), _RunState::success);
    QVERIFY(!again.planCard()->sendButton()->isVisible());
    again.planCard()->_send();
    QCoreApplication::processEvents();
    QCOMPARE(sends, 1);
  }

  void followsTheTheme() {
    // Built in a light theme; the app turns dark while the answer is on screen (with a
    // markdown body, which rebuilds for the other brightness).
    LLMResponseWidget view(kWeb + "\n" + kLlmResponseWidgetSep + "\nAnswer with `code`.", std::nullopt);
    view.show();
    QVERIFY(!view.isDark());
    AppTheme::apply(AppTheme::dark());
    QTRY_VERIFY(view.isDark());
    LLMResponseWidget inDark(QStringLiteral("text"), std::nullopt);
    QVERIFY(inDark.isDark());
    AppTheme::apply(AppTheme::light());
    QTRY_VERIFY(!view.isDark());
    view.setDark(true);
    QVERIFY(view.isDark());
  }
};

HV_TEST_MAIN(TestLlmResponseWidget)
#include "test_llm_response_widget.moc"
