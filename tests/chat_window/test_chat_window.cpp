// The chat window over a real chat container and a fake service: the greeting, the
// bubbles of an answer in progress, reasoning blocks, the diagram split, following a
// stream to the bottom, the history toggle, rows that scroll away and back, selection and
// copying, where a long chat ends, prefills; and renders for people to look at
// (build/chat-window-gallery/).
#include "../chat/chat_test_fixture.h"
#include "agents/agents_cubit.h"
#include "answer/llm_response_widget.h"
#include "answer/markdown_body.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat_window/chat_lists.h"
#include "chat_window/chat_pieces.h"
#include "chat_window/chat_widget.h"
#include "chat_window/message_row.h"
#include "chat_window/segments_view.h"
#include "chat_window/selectable_text_view.h"
#include "chat_window/thinking_block.h"
#include "diagrams/mermaid_renderer.h"
#include "hv_ui_kit/hv_ui_renderer.h"
#include "hv_ui_kit/hv_ui_renderer_state.h"
#include "shared/markdown/block_selection.h"
#include "shared/markdown/painted_text.h"
#include "shared/ui/resize_divider.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

QCoro::Task<QByteArray> noPicture(QString, QString, QString, QString) { co_return QByteArray(); }

Message message(const QString& id, const QString& sender, const QString& content,
                const QString& type = QStringLiteral("text")) {
  Message m;
  m.id = id;
  m.senderId = sender;
  m.content = content;
  m.messageType = type;
  return m;
}

QString paragraph(int words, const QString& word = QStringLiteral("word")) {
  QStringList out;
  for (int i = 0; i < words; ++i) out << word;
  return out.join(QLatin1Char(' '));
}

/// A chat window (docked unless asked) over a fixture's chat, with the user "u1".
struct Window {
  ChatFixture f;
  AgentsCubit agents{&token};
  std::unique_ptr<ChatWidget> widget;

  explicit Window(bool floating = false, QSize size = {520, 640}, AnswerViewFactory answerView = {}) {
    widget = std::make_unique<ChatWidget>(
        ChatWidgetContainers{.chat = *f.chat,
                             .agents = agents,
                             .settings = nullptr,
                             .userId = [] { return QStringLiteral("u1"); },
                             .userNames =
                                 [] {
                                   return std::optional<ChatUserNames>({"Ada Lovelace", "ada@x.org"});
                                 }},
        floating, ChatViewDeps{.clock = &f.clock, .answerView = std::move(answerView), .mermaidSource = &noPicture});
    widget->resize(size);
    widget->show();
    QCoreApplication::processEvents();
  }

  /// Publishes a chat of these messages (as a loaded session would).
  void show(const QList<Message>& messages, bool waiting = false, const QString& status = {}) {
    ChatRepository record(EditorStateConfig::HOME);
    auto map = std::make_shared<MessageMap>();
    for (const Message& m : messages) map->put(m);
    record.messages = map;
    record.displayIndicator = waiting;
    if (!status.isEmpty()) record.statusText = status;
    f.chat->replaceRecord(record);
    QCoreApplication::processEvents();
  }

  /// Publishes the chat with `m` stored again (in place, or appended), as a stream does.
  void update(const Message& m) {
    f.chat->replaceRecord(f.chat->getStateRepo().withMessage(m));
    QCoreApplication::processEvents();
  }

  /// Lets the stream and the frames run until `done` holds (at most two seconds of clock).
  bool settle(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      QCoreApplication::processEvents();
      if (done()) return true;
      f.clock.advance(ChatCubit::kStreamFrameMs);
      QTest::qWait(1);
    }
    return done();
  }

  [[nodiscard]] ChatLists* list() const { return widget->list(); }
  [[nodiscard]] QScrollBar* bar() const { return list()->verticalScrollBar(); }

  void send(const QString& text) {
    widget->composer()->textBox()->setPlainText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget->composer()->textBox(), &enter);
  }
  /// One frame of streamed text reaches the chat, then one follow tick runs.
  void tick() {
    f.clock.advance(ChatCubit::kStreamFrameMs);
    QCoreApplication::processEvents();
  }
};

template <typename T>
T* in(QWidget* row) {
  return row ? row->findChild<T*>() : nullptr;
}

/// The text labels under `root` that do not show every line of their text: shorter than
/// their text needs at their width, or reaching out of a parent (up to `root`) that cuts
/// them off at the top or the bottom.
/// A run of text under a root: a painted text or a label, with what it shows.
struct TextUnit {
  QWidget* widget = nullptr;
  QString text;
  bool wrap = false;
};

QList<TextUnit> textUnits(QWidget* root) {
  QList<TextUnit> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* p = qobject_cast<md::PaintedText*>(w))
      out << TextUnit{p, p->text(), p->wordWrap()};
    else if (auto* l = qobject_cast<QLabel*>(w))
      out << TextUnit{l, l->text(), l->wordWrap()};
  }
  return out;
}

QStringList slicedLabels(QWidget* root) {
  QStringList out;
  for (const TextUnit& unit : textUnits(root)) {
    QWidget* label = unit.widget;
    if (!label->isVisibleTo(root) || unit.text.isEmpty()) continue;
    // A panel that scrolls its text (a long reasoning) shows part of it on purpose.
    if (qobject_cast<QScrollArea*>(label->parentWidget() ? label->parentWidget()->parentWidget() : nullptr) &&
        unit.wrap)
      continue;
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

}  // namespace

class ChatWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }

  // The error bubble's text: in the on-error-container colour at line height 1.5, shown as
  // written (markup included), in both brightnesses.
  void errorBubbleText_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void errorBubbleText() {
    QFETCH(bool, dark);
    AppTheme::apply(AppTheme::build(dark));
    const QString text = QStringLiteral("⚠️ Server <b>error</b>.\nTry again & wait.");
    ErrorBubble bubble(text);
    QCOMPARE(bubble.text(), text);
    QLabel* label = bubble.textLabel();
    QCOMPARE(label->palette().color(QPalette::WindowText), AppTheme::current().colorScheme.onErrorContainer);
    QTextDocument shown;
    shown.setHtml(label->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("⚠️ Server <b>error</b>.\nTry again & wait."));
    QCOMPARE(shown.firstBlock().blockFormat().lineHeight(), 150.0);
    QCOMPARE(shown.firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    AppTheme::apply(AppTheme::build(false));
  }

  // While a note is being saved the pin's ring turns with the clock; saved, it stops.
  void savingPinTurns() {
    ManualClock clock;
    PinButton pin(clock);
    pin.resize(pin.sizeHint());
    QCOMPARE(pin.spinAngle(), 0.0);
    pin.setLook(true, false);
    const QImage first = pin.grab().toImage();
    clock.advance(PinButton::kSpinPeriodMs / 4);
    QCOMPARE(pin.spinAngle(), 90.0);
    QVERIFY(pin.grab().toImage() != first);
    clock.advance(PinButton::kSpinPeriodMs / 2);
    QCOMPARE(pin.spinAngle(), 270.0);
    pin.setLook(false, true);
    QCOMPARE(pin.spinAngle(), 0.0);
    const QImage saved = pin.grab().toImage();
    clock.advance(PinButton::kSpinPeriodMs / 4);
    QVERIFY(pin.grab().toImage() == saved);
  }

  // A user message reads as what the user wrote, said to be their message.
  void userMessageReadsAsItsText() {
    UserMessageBubble bubble(QStringLiteral("Plan the <b>launch</b>"), {});
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bubble.textLabel());
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Plan the <b>launch</b>"));
    QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Your message"));
    bubble.setContent(QStringLiteral("And the pricing"), {});
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("And the pricing"));
  }

  void anEmptyChatGreetsByFirstName() {
    Window w;
    QCOMPARE(w.widget->shownPage(), QStringLiteral("intro"));
    QCOMPARE(w.widget->intro()->title(), QStringLiteral("Hi, Ada 👋"));
    w.show({message("1", "u1", "Hello")});
    QCOMPARE(w.widget->shownPage(), QStringLiteral("list"));
    w.f.chat->newChat();
    QCOMPARE(w.widget->shownPage(), QStringLiteral("intro"));
  }

  void theLastMessageWhileWaiting_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("thinkingLabel");
    QTest::addColumn<bool>("chip");
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("error");
    QTest::newRow("empty, no status") << ""
                                      << "agent"
                                      << "" << true << false << 0 << false;
    QTest::newRow("empty, with a status") << ""
                                          << "agent"
                                          << "🔎 Searching" << false << true << 0 << false;
    QTest::newRow("with content and a status") << "Half an"
                                               << "agent"
                                               << "📝 Writing" << false << true << 1 << false;
    QTest::newRow("an error while waiting") << "Boom"
                                            << "error"
                                            << "x" << false << false << 0 << true;
  }
  void theLastMessageWhileWaiting() {
    QFETCH(QString, content);
    QFETCH(QString, type);
    QFETCH(QString, status);
    QFETCH(bool, thinkingLabel);
    QFETCH(bool, chip);
    QFETCH(int, segments);
    QFETCH(bool, error);
    Window w;
    w.show({message("q", "u1", "Question"), message("a", "agent", content, type)}, true, status);
    MessageRow* row = w.list()->messageRow(QStringLiteral("a"));
    QVERIFY(row);
    QCOMPARE(row->thinkingLabel() != nullptr, thinkingLabel);
    QCOMPARE(row->statusChip() != nullptr, chip);
    if (chip) QCOMPARE(row->statusChip()->text(), status);
    QCOMPARE(row->errorBubble() != nullptr, error);
    if (!error) {
      QVERIFY(qobject_cast<AnimatedHalvenorHeader*>(row->header()));
      QCOMPARE(row->segments()->segmentCount(), segments);
      QVERIFY(!row->pinButton());
    }
  }

  // Stop ends the highlighting and typesetting of the answer being written, and only of
  // it: a finished answer keeps its work.
  void stopEndsTheScriptWorkOfTheAnswerBeingWritten_data() {
    QTest::addColumn<bool>("writing");
    QTest::newRow("being written") << true;
    QTest::newRow("finished") << false;
  }
  void stopEndsTheScriptWorkOfTheAnswerBeingWritten() {
    QFETCH(bool, writing);
    Window w(false, {520, 640}, &responseAnswerView);
    w.show({message("q", "u1", "Question"),
            message("a", "agent", QStringLiteral("Here:\n\n```cpp\nint x = 1;\n```\n\nand $x^2$."))},
           writing, writing ? QStringLiteral("📝 Writing") : QString());
    MessageRow* row = w.list()->messageRow(QStringLiteral("a"));
    QVERIFY(row);
    QCOMPARE(row->look().kind, writing ? AgentBubbleKind::Streaming : AgentBubbleKind::Finished);
    auto* body = row->findChild<_MarkdownBody*>();
    QVERIFY(body);
    const auto requester = body->scriptRequester();
    (void)w.f.chat->stopCurrentStream();
    QCOMPARE(requester->isCancelled(), writing);
    // Blocks built later for a stopped answer (another brightness) ask again.
    QVERIFY(!body->scriptRequester()->isCancelled());
  }

  void theDotsStepOnTheClock() {
    Window w;
    w.show({message("q", "u1", "Question"), message("a", "agent", "")}, true, QString());
    AnimatedThinkingLabel* label = w.list()->messageRow(QStringLiteral("a"))->thinkingLabel();
    QCOMPARE(label->text(), QStringLiteral("🤔 Thinking."));
    QList<int> dots;
    for (int i = 0; i < 4; ++i) {
      w.f.clock.advance(400);
      dots << label->dots();
    }
    QCOMPARE(dots, QList<int>({2, 3, 1, 2}));
  }

  // The live header fades over 700 ms each way, the status chip over 900 ms.
  void theHeaderAndTheChipPulseOnTheClock_data() {
    QTest::addColumn<qint64>("after");
    QTest::addColumn<double>("header");
    QTest::addColumn<double>("chip");
    QTest::newRow("start") << qint64(0) << 0.5 << 0.5;
    QTest::newRow("350 ms") << qint64(350) << 0.75 << 0.5 + 0.5 * 350 / 900;
    QTest::newRow("700 ms") << qint64(700) << 1.0 << 0.5 + 0.5 * 700 / 900;
    QTest::newRow("900 ms") << qint64(900) << 0.5 + 0.5 * 500 / 700 << 1.0;
    QTest::newRow("1400 ms") << qint64(1400) << 0.5 << 0.5 + 0.5 * 400 / 900;
  }
  void theHeaderAndTheChipPulseOnTheClock() {
    QFETCH(qint64, after);
    QFETCH(double, header);
    QFETCH(double, chip);
    ManualClock clock;
    AnimatedHalvenorHeader h(QStringLiteral("Halvenor AI"), clock);
    StreamingStatusChip c(QStringLiteral("🔎 Searching"), clock);
    clock.advance(after);
    QVERIFY2(qAbs(h.opacity() - header) < 1e-9, qPrintable(QString::number(h.opacity())));
    QVERIFY2(qAbs(c.opacity() - chip) < 1e-9, qPrintable(QString::number(c.opacity())));
  }

  void aFinishedAnswerHasAStillHeaderAndAPin() {
    Window w;
    w.show({message("q", "u1", "Question"), message("a", "agent", "Answer")});
    MessageRow* row = w.list()->messageRow(QStringLiteral("a"));
    QVERIFY(row->pinButton());
    QVERIFY(!row->header()->animated());
    QCOMPARE(row->header()->name(), QStringLiteral("Halvenor AI"));
    // Switching the agent relabels the answers already shown.
    w.f.chat->setSelectedAgent(QStringLiteral("data-pipeline-doctor"));
    QCOMPARE(w.list()->messageRow(QStringLiteral("a"))->header()->name(), QStringLiteral("Data Pipeline Doctor"));
    QCOMPARE(row->pinButton()->toolTip(), QStringLiteral("Save as note"));
  }

  void theMissingProviderErrorOffersTheSettings() {
    Window w;
    QStringList opened;
    w.widget.reset();
    w.widget = std::make_unique<ChatWidget>(
        ChatWidgetContainers{.chat = *w.f.chat, .agents = w.agents, .userId = [] { return QStringLiteral("u1"); }},
        false, ChatViewDeps{.clock = &w.f.clock, .openSettings = [&](const QString& s) { opened << s; }});
    w.widget->resize(500, 500);
    w.widget->show();
    w.show({message("q", "u1", "Hi"),
            message("e", "agent", QStringLiteral("🔑 No AI provider is set up yet. Add one."), "error"),
            message("e2", "agent", QStringLiteral("Timed out"), "error")});
    ErrorBubble* missing = w.list()->messageRow(QStringLiteral("e"))->errorBubble();
    QVERIFY(missing && missing->addProviderButton());
    QCOMPARE(missing->addProviderButton()->text(), QStringLiteral("Add an AI provider"));
    QVERIFY(!w.list()->messageRow(QStringLiteral("e2"))->errorBubble()->addProviderButton());
    missing->addProviderButton()->click();
    QCOMPARE(opened, QStringList({"providers"}));
  }

  // An answer that arrives whole (a chat opened again) lays each of its texts out once, at
  // the width of its row, not first at a new widget's default width.
  void aLoadedAnswerLaysEachTextOutOnce() {
    Window w(false, {520, 640}, &responseAnswerView);
    QString text;
    for (int i = 0; i < 12; ++i)
      text += QStringLiteral("Paragraph %1 runs on for a while, long enough to wrap in a row. ").arg(i).repeated(3) +
              QStringLiteral("\n\n");
    w.show({message("q", "u1", "Question"), message("a", "agent", text)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    SegmentsView* segments = w.list()->messageRow(QStringLiteral("a"))->segments();
    const QList<md::PaintedText*> texts = segments->findChildren<md::PaintedText*>();
    QCOMPARE(texts.size(), 12);
    for (md::PaintedText* t : texts) QCOMPARE(t->layoutCount(), 1);
  }

  void reasoningBlocksDividerAndLiveState() {
    Window w;
    w.show({message("q", "u1", "Question"), message("a", "agent", "<think>a</think>b<think>c</think>d")});
    SegmentsView* segments = w.list()->messageRow(QStringLiteral("a"))->segments();
    QCOMPARE(segments->segmentCount(), 4);
    auto* first = qobject_cast<ThinkingBlock*>(segments->segmentWidget(0));
    auto* second = qobject_cast<ThinkingBlock*>(segments->segmentWidget(2));
    QVERIFY(first && second);
    QVERIFY(!first->separated());
    QVERIFY(second->separated());
    QVERIFY(!first->expanded());
    QVERIFY(first->height() >= first->header()->sizeHint().height());

    // Streaming reasoning opens; the answer moving on closes it; a click flips it.
    w.show({message("q", "u1", "Question"), message("b", "agent", "Intro <think>weighing")}, true);
    auto* live = qobject_cast<ThinkingBlock*>(w.list()->messageRow(QStringLiteral("b"))->segments()->segmentWidget(1));
    QVERIFY(live && live->expanded());
    w.show({message("q", "u1", "Question"), message("b", "agent", "Intro <think>weighing</think> Done")}, true);
    QVERIFY(!live->expanded());
    live->header()->click();
    QVERIFY(live->expanded());
  }

  // A finished answer's "Reasoned" opens to its text: the row grows and the text shows,
  // with the plain view and with the full renderer.
  void openedReasoningShowsItsText_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("plain view") << false;
    QTest::newRow("full renderer") << true;
  }
  void openedReasoningShowsItsText() {
    QFETCH(bool, full);
    Window w(false, {520, 640}, full ? AnswerViewFactory(&responseAnswerView) : AnswerViewFactory());
    w.show({message("q", "u1", "Why is the import slow?"),
            message("a", "agent",
                    "<think>The reader parses every line twice: once to count, once to read.</think>\n\n"
                    "The import reads the file twice.")});
    QVERIFY(w.settle([&] { return w.list()->rowWidget(QStringLiteral("a")) != nullptr; }));
    auto* block = qobject_cast<ThinkingBlock*>(w.list()->messageRow(QStringLiteral("a"))->segments()->segmentWidget(0));
    QVERIFY(block);
    QVERIFY(!block->expanded());
    const int before = w.list()->rowWidget(QStringLiteral("a"))->height();
    block->header()->click();
    QVERIFY(block->expanded());
    QLabel* text = block->textLabel();
    QVERIFY(w.settle([&] {
      return text->isVisible() && text->visibleRegion().boundingRect().height() > 20 &&
             w.list()->rowWidget(QStringLiteral("a"))->height() > before + 20;
    }));
  }

  // The header reads icon, "Reasoned", chevron, left to right; the reasoning shows as
  // written (markup included) at line height 1.6.
  void reasoningHeaderAndText() {
    Window w;
    w.show({message("q", "u1", "Question"), message("b", "agent", "Intro <think>a <b>b</b>\nc</think> Done")});
    auto* block = qobject_cast<ThinkingBlock*>(w.list()->messageRow(QStringLiteral("b"))->segments()->segmentWidget(1));
    QVERIFY(block);
    block->header()->click();
    QVERIFY(block->expanded());
    const QImage shot = block->header()->grab().toImage();
    const auto inkIn = [&](int from, int to) {
      const QColor ground = shot.pixelColor(shot.width() - 1, 0);
      for (int x = from; x < to; ++x)
        for (int y = 0; y < shot.height(); ++y)
          if (shot.pixelColor(x, y) != ground) return true;
      return false;
    };
    const int text = QFontMetrics(block->header()->font()).horizontalAdvance(QStringLiteral("Reasoned"));
    QVERIFY(inkIn(2, 15));                              // the head
    QVERIFY(inkIn(19 + text + 3, 19 + text + 3 + 13));  // the chevron after the text
    QTextDocument shown;
    shown.setHtml(block->textLabel()->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("a <b>b</b>\nc"));
    const QTextBlockFormat format = shown.firstBlock().blockFormat();
    QCOMPARE(format.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(format.lineHeight(), 160.0);
  }

  void diagramsSplitFromSevenHundredTwentyPixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("split");
    QTest::newRow("floating, 719 px") << 719 << true << false;
    QTest::newRow("floating, 720 px") << 720 << true << true;
    QTest::newRow("docked, 900 px") << 900 << false << false;
  }
  void diagramsSplitFromSevenHundredTwentyPixels() {
    QFETCH(int, width);
    QFETCH(bool, floating);
    QFETCH(bool, split);
    Window w(floating, {width, 700});
    w.show({message("q", "u1", "Draw it"), message("a", "agent", "The flow:\n\n```mermaid\ngraph LR\nA-->B\n```")});
    SegmentsView* segments = w.list()->messageRow(QStringLiteral("a"))->segments();
    QCOMPARE(segments->isDiagramSplit(0), split);
    QCOMPARE(segments->segmentWidget(0)->findChild<ResizableSplit*>() != nullptr, split);
    if (split) {
      // 700 × 0.74 is under the floor of 420.
      QCOMPARE(segments->segmentWidget(0)->height(), 518);
      QCOMPARE(segments->segmentWidget(0)->findChildren<MermaidRenderer*>().size(), 1);
    }
  }

  void fencesOnlyShowAListOfDiagrams() {
    Window w(true, {900, 700});
    w.show({message("q", "u1", "Draw"),
            message("a", "agent", "```mermaid\ngraph LR\nA-->B\n```\n```mermaid\ngraph TD\nC\n```")});
    QWidget* pane = w.list()->messageRow(QStringLiteral("a"))->segments()->segmentWidget(0);
    QVERIFY(!pane->findChild<ResizableSplit*>());
    const auto diagrams = pane->findChildren<MermaidRenderer*>();
    QCOMPARE(diagrams.size(), 2);
    for (MermaidRenderer* d : diagrams) QCOMPARE(d->height(), 360);
  }

  // A scripted stream; the user sits 49 or 50 px above the end when more text arrives.
  void followsTheStreamWithinFiftyPixels_data() {
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("follows");
    QTest::newRow("49 px") << 49 << true;
    QTest::newRow("50 px") << 50 << false;
  }
  void followsTheStreamWithinFiftyPixels() {
    QFETCH(int, distance);
    QFETCH(bool, follows);
    Window w;
    std::shared_ptr<StreamWriter> writer;
    w.f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> s) { writer = s; }, "text/event-stream");
    });
    w.send(QStringLiteral("Tell me a lot"));
    QVERIFY(w.settle([&] { return writer != nullptr; }));
    writer->write("[STREAM_ID]st-1\n");
    for (int i = 0; i < 150; ++i)
      writer->write(QStringLiteral("Line %1 of the answer, with a few more words to wrap. \n").arg(i).toUtf8());
    QVERIFY(w.settle([&] { return w.f.answer() && w.f.answer()->content.contains(QLatin1String("Line 149")); }));
    w.f.clock.advance(ChatLists::kFollowIntervalMs);
    QVERIFY(w.bar()->maximum() > 400);
    QCOMPARE(w.bar()->value(), w.bar()->maximum());

    w.bar()->setValue(w.bar()->maximum() - distance);
    QCOMPARE(w.list()->stickToBottom(), follows);
    const int before = w.bar()->value();
    const int maxBefore = w.bar()->maximum();
    writer->write(paragraph(200, QStringLiteral("more")).toUtf8() + "\n");
    QVERIFY(w.settle([&] { return w.f.answer()->content.contains(QLatin1String("more more")); }));
    w.f.clock.advance(ChatLists::kFollowIntervalMs);
    QVERIFY(w.bar()->maximum() > maxBefore);
    if (follows)
      QCOMPARE(w.bar()->value(), w.bar()->maximum());
    else
      QCOMPARE(w.bar()->value(), before);
    writer->finish();
  }

  // The list follows its rows while they change and goes still with them: an idle chat
  // wakes nobody, and the next message starts it again.
  void followingStopsOnceTheListIsStill() {
    Window w;
    w.f.answerWith({"[STREAM_ID]st-9", "Fine.", "[DONE]{\"sessionId\":\"s1\"}"});
    w.show({message("1", "u1", "One"), message("2", "agent", paragraph(120))});
    QVERIFY(w.list()->following());
    for (int i = 0; i <= ChatLists::kQuietTicks && w.list()->following(); ++i)
      w.f.clock.advance(ChatLists::kFollowIntervalMs);
    QVERIFY(!w.list()->following());
    const int end = w.bar()->value();
    w.send(QStringLiteral("Two"));
    QTRY_COMPARE(w.list()->rowKeys().size(), 3);  // the earlier exchange folded away
    QVERIFY(w.list()->following());
    w.f.clock.advance(ChatLists::kFollowIntervalMs);
    QVERIFY(w.bar()->value() >= end);
    QCOMPARE(w.bar()->value(), w.bar()->maximum());
  }

  void historyCollapsesAgainOnANewMessage() {
    Window w;
    w.f.answerWith({"[STREAM_ID]st-9", "Fine.", "[DONE]{\"sessionId\":\"s1\"}"});
    w.show(
        {message("1", "u1", "One"), message("2", "agent", "A"), message("3", "u1", "Two"), message("4", "agent", "B")});
    PreviousToggle* toggle = w.list()->toggle();
    QVERIFY(toggle);
    QCOMPARE(toggle->text(), QStringLiteral("Show 2 previous messages"));
    QCOMPARE(w.list()->rowKeys(), QStringList({"", "3", "4"}));
    toggle->click();
    QCOMPARE(w.list()->rowKeys(), QStringList({"", "1", "2", "3", "4"}));
    QCOMPARE(w.list()->toggle()->text(), QStringLiteral("Hide previous messages"));
    w.send(QStringLiteral("Three"));
    QTRY_COMPARE(w.list()->rowKeys().size(), 3);
    QVERIFY(!w.list()->showPrevious());
    QCOMPARE(w.list()->toggle()->text(), QStringLiteral("Show 4 previous messages"));
  }

  void aRowScrolledAwayAndBackKeepsItsFormValues() {
    Window w;
    const QString form = QStringLiteral(
        R"({"__type":"hv_ui","widget":"card","title":"Pick","children":[{"widget":"chip_group","id":"liked","options":["tokens","cards","forms"]}]})");
    QList<Message> messages{message("q", "u1", "Ask me"), message("f", "agent", "Choose:\n" + form)};
    for (int i = 0; i < 30; ++i) messages << message(QStringLiteral("m%1").arg(i), "agent", paragraph(80));
    w.show(messages);
    w.bar()->setValue(0);
    QCoreApplication::processEvents();
    QPointer<QWidget> first = w.list()->rowWidget(QStringLiteral("f"));
    QVERIFY(first);
    QPushButton* cards = nullptr;
    for (QPushButton* b : first->findChildren<QPushButton*>())
      if (b->accessibleName() == QLatin1String("cards")) cards = b;
    QVERIFY(cards);
    cards->click();

    w.list()->jumpToBottom();
    QCoreApplication::processEvents();
    QVERIFY(!w.list()->liveRows().contains(QStringLiteral("f")));
    QVERIFY(!first);  // its widgets went with it

    w.bar()->setValue(0);
    QCoreApplication::processEvents();
    QWidget* again = w.list()->rowWidget(QStringLiteral("f"));
    QVERIFY(again);
    auto* renderer = again->findChild<HvUiRenderer*>();
    QVERIFY(renderer);
    QCOMPARE(renderer->state()->chipSelection(QStringLiteral("liked")), QStringList({"cards"}));
  }

  void endsExactlyAtTheBottom_data() {
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("words");
    QTest::newRow("a long wrapped message") << 1 << 1200;
    QTest::newRow("a reopened chat") << 60 << 40;
  }
  void endsExactlyAtTheBottom() {
    QFETCH(int, messages);
    QFETCH(int, words);
    Window w;
    QList<Message> list;
    // The user's message first, so the whole chat shows (no history toggle).
    for (int i = 0; i < messages; ++i)
      list << message(QString::number(i), i ? "agent" : "u1", paragraph(words, i % 3 ? "word" : "wider"));
    w.show(list);
    QCoreApplication::processEvents();
    QCOMPARE(w.bar()->value(), w.bar()->maximum());
    QWidget* last = w.list()->rowWidget(list.last().id);
    QVERIFY(last);
    QCOMPARE(last->geometry().bottom() + 1 + 8, w.list()->viewport()->height());
    QCOMPARE(last->height(), last->heightForWidth(last->width()));
  }

  // The plain answer view and the full answer renderer the app uses.
  void textIsSelectedAcrossParagraphsAndCopied_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("plain view") << false;
    QTest::newRow("full renderer") << true;
  }
  void textIsSelectedAcrossParagraphsAndCopied() {
    QFETCH(bool, full);
    Window w(false, {520, 640}, full ? AnswerViewFactory(&responseAnswerView) : AnswerViewFactory());
    w.widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.widget.get()));
    w.show({message("q", "u1", "Explain"), message("a", "agent", "First paragraph.\n\nSecond paragraph.")});
    QWidget* row = w.list()->rowWidget(QStringLiteral("a"));
    auto* plain = in<SelectableTextView>(row);
    auto* answer = in<LLMResponseWidget>(row);
    QCOMPARE(plain != nullptr, !full);
    QCOMPARE(answer != nullptr, full);
    if (plain) QCOMPARE(plain->layout().blockCount(), 2);
    if (answer) QCOMPARE(answer->selection()->units().size(), 2);
    QWidget* view = plain ? static_cast<QWidget*>(plain) : answer;
    // From the top left of the answer to its bottom right, through the window.
    const QPoint from = view->mapTo(w.widget.get(), QPoint(1, 2));
    const QPoint to = view->mapTo(w.widget.get(), QPoint(view->width() - 1, view->height() - 1));
    QWindow* window = w.widget->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    const QString both = QStringLiteral("First paragraph.\n\nSecond paragraph.");
    QCOMPARE(plain ? plain->selectedText() : answer->selection()->selectedText(), both);
    QApplication::clipboard()->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), both);

    // The user's own message is selectable text too.
    auto* mine = w.list()->messageRow(QStringLiteral("q"))->userBubble();
    QVERIFY(mine->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
  }

  void aStreamedChunkRelaysOutOnlyTheLastRow() {
    Window w;
    QList<Message> list;
    for (int i = 0; i < 6; ++i)
      list << message(QStringLiteral("m%1").arg(i), "agent", paragraph(12) + "\n\n" + paragraph(12));
    list << message("a", "agent", "Start");
    w.show(list, true);
    QMap<QString, int> before;
    for (const QString& id : w.list()->liveRows())
      if (auto* v = in<SelectableTextView>(w.list()->rowWidget(id))) before[id] = v->layout().layoutsMade();
    QVERIFY(before.size() >= 3);
    QVERIFY(before.contains(QStringLiteral("a")));
    const int measured = w.list()->measurements();
    Message answer = list.last();
    for (int i = 0; i < 20; ++i) {
      answer.content += QStringLiteral(" more");
      w.update(answer);
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
      if (it.key() == QLatin1String("a")) continue;
      auto* v = in<SelectableTextView>(w.list()->rowWidget(it.key()));
      QVERIFY(v);
      QCOMPARE(v->layout().layoutsMade(), it.value());
    }
    QVERIFY(in<SelectableTextView>(w.list()->rowWidget("a"))->layout().layoutsMade() > before.value("a"));
    // At most one new height per chunk: the streaming row's.
    QVERIFY2(w.list()->measurements() - measured <= 20,
             qPrintable(QString::number(w.list()->measurements() - measured)));
  }

  // Rows are made as they scroll into view, the bottom ones first here; Tab still goes
  // through them from top to bottom.
  void tabFollowsTheRowsOnScreen() {
    Window w(false, {520, 500});
    QList<Message> list{message("q", "u1", "Tell me")};
    for (int i = 0; i < 24; ++i) list << message(QStringLiteral("m%1").arg(i), "agent", paragraph(30));
    w.show(list);
    // Up from the bottom a little at a time: each row is made after the one below it.
    for (int v = w.bar()->maximum(); v > 0; v -= 150) {
      w.bar()->setValue(v);
      QCoreApplication::processEvents();
    }
    w.bar()->setValue(0);
    QCoreApplication::processEvents();
    w.widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.widget.get()));
    w.list()->setFocus(Qt::TabFocusReason);
    QList<int> visited;  // row positions, each once, in the order Tab reached them
    const QStringList keys = w.list()->rowKeys();
    for (int step = 0; step < 60; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      if (!focus || !w.list()->isAncestorOf(focus)) break;
      for (int i = 0; i < keys.size(); ++i) {
        QWidget* row = w.list()->rowWidget(keys[i]);
        if (row && (row == focus || row->isAncestorOf(focus)) && (visited.isEmpty() || visited.last() != i))
          visited << i;
      }
    }
    QVERIFY2(visited.size() >= 3, qPrintable(QString::number(visited.size())));
    QCOMPARE(visited.first(), 0);
    for (int i = 1; i < visited.size(); ++i)
      QVERIFY2(visited[i] > visited[i - 1],
               qPrintable(QStringLiteral("row %1 after row %2").arg(visited[i]).arg(visited[i - 1])));
  }

  // A card far taller than the screen is drawn only around the part being painted; that
  // part looks as it does when the whole card is painted.
  void aTallCardPaintsAnyPartAsTheWhole_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("top");
    QTest::newRow("light, the top corners") << false << 0;
    QTest::newRow("light, the middle") << false << 1500;
    QTest::newRow("dark, the bottom corners") << true << 2900;
  }
  void aTallCardPaintsAnyPartAsTheWhole() {
    QFETCH(bool, dark);
    QFETCH(int, top);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    AgentCard card(false);
    card.resize(400, 3000);
    const QRect part(0, top, 400, 100);
    const QImage whole = card.grab().toImage().copy(part);
    QCOMPARE(card.grab(part).toImage(), whole);
    AppTheme::apply(AppTheme::light());
  }

  void aPrefillLandsWhileShownButNotOneFromBefore() {
    Window early;
    early.widget.reset();
    early.f.chat->composerPrefill.set(QStringLiteral("old question"));
    early.widget = std::make_unique<ChatWidget>(ChatWidgetContainers{.chat = *early.f.chat, .agents = early.agents},
                                                false, ChatViewDeps{.clock = &early.f.clock});
    QCOMPARE(early.widget->composer()->textBox()->toPlainText(), QString());
    QCOMPARE(early.f.chat->composerPrefill.value(), std::optional<QString>(QStringLiteral("old question")));

    Window w;
    w.f.chat->composerPrefill.set(QStringLiteral("What is in chapter 2?"));
    QCOMPARE(w.widget->composer()->textBox()->toPlainText(), QStringLiteral("What is in chapter 2?"));
    QCOMPARE(w.f.chat->composerPrefill.value(), std::nullopt);
    QCOMPARE(w.widget->composer()->textBox()->textCursor().position(), 21);
  }

  // The chat panel laid out at one width, then widened or narrowed: every block of the
  // answers wraps again and every line shows whole, also after a reasoning row, a quote or
  // a table.
  void everyLineIsWholeAfterThePanelIsResized_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    for (const int from : {300, 600, 900})
      for (const int to : {300, 600, 900})
        if (from != to) QTest::addRow("%d to %d px", from, to) << from << to;
  }
  void everyLineIsWholeAfterThePanelIsResized() {
    QFETCH(int, from);
    QFETCH(int, to);
    const QString prose = QStringLiteral(
        "Parsing the header twice costs a second pass over every file, which on long inputs is most of the "
        "run. Reading it once halves the time.");
    Window w(false, {from, 700}, AnswerViewFactory(&responseAnswerView));
    w.show({message("q", "u1", "Why is the import slow?"),
            message("a", "agent",
                    "<think>The user asks about the importer. " + paragraph(20) + "</think>\n\n" + prose +
                        "\n\n> A quoted remark that is long enough to wrap in a narrow panel, twice over.\n\n" + prose +
                        "\n\n| Key | Value |\n|---|---|\n| retries | 3 |\n\n" + prose)});
    QVERIFY(w.settle([&] { return w.list()->rowWidget(QStringLiteral("a")) != nullptr; }));
    w.widget->resize(to, 700);
    QVERIFY(w.settle([&] { return w.list()->rowWidget(QStringLiteral("a"))->width() > 0; }));
    for (int i = 0; i < 5; ++i) w.tick();
    QWidget* row = w.list()->rowWidget(QStringLiteral("a"));
    const QStringList sliced = slicedLabels(row);
    QVERIFY2(sliced.isEmpty(), qPrintable(sliced.join(QStringLiteral("; "))));
    int closing = 0;
    for (const TextUnit& unit : textUnits(row))
      if (unit.widget->isVisibleTo(row) && unit.text.contains(QLatin1String("Reading it once halves the time.")))
        ++closing;
    QCOMPARE(closing, 3);
  }

  // A chat left open on screen draws nothing more once it has settled: no widget asks
  // for its next frame while painting the last one.
  void anIdleChatPaintsNothing_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("focused");
    QTest::newRow("plain view") << false << false;
    QTest::newRow("full renderer") << true << false;
    QTest::newRow("full renderer, own message focused") << true << true;
  }
  void anIdleChatPaintsNothing() {
    QFETCH(bool, full);
    QFETCH(bool, focused);
    Window w(false, {520, 640}, full ? AnswerViewFactory(&responseAnswerView) : AnswerViewFactory());
    w.show({message("q", "u1", "Why does the importer stop early?\nIt reads " + paragraph(30, "many")),
            message("a", "agent",
                    "Because of the header.\n\n> A quote " + paragraph(20) + "\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n" +
                        paragraph(40) + "\n\n```python\nprint(1)\n```"),
            message("q2", "u1", "Thanks!")});
    w.list()->setShowPrevious(true);
    QVERIFY(w.settle([&] { return w.list()->rowWidget(QStringLiteral("a")) != nullptr; }));
    if (focused) w.list()->messageRow(QStringLiteral("q"))->userBubble()->textLabel()->setFocus();
    // Whatever was pending lands first: the layout, the highlighting, the first frames.
    for (int i = 0; i < 50; ++i) {
      w.f.clock.advance(100);
      QCoreApplication::processEvents();
    }
    struct PaintCounter : QObject {
      QWidget* root;
      QStringList painted;
      explicit PaintCounter(QWidget* r) : root(r) {}
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
          auto* widget = qobject_cast<QWidget*>(o);
          if (widget && (widget == root || root->isAncestorOf(widget)))
            painted << QString::fromLatin1(widget->metaObject()->className());
        }
        return false;
      }
    } counter(w.widget.get());
    qApp->installEventFilter(&counter);
    // Thirty seconds of the clock and many rounds of the event loop: nothing is drawn.
    for (int i = 0; i < 300; ++i) {
      w.f.clock.advance(100);
      QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    QVERIFY2(counter.painted.isEmpty(), qPrintable(counter.painted.mid(0, 12).join(QLatin1Char(' '))));
  }

  void renders_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Window w(false, {560, 900});
    w.show(
        {
            message("1", "u1", "How should the importer read the header?"),
            message("2", "agent",
                    "<think>The header ends at the first empty line.</think>\n\nRead it **line by line**:\n\n"
                    "1. Split each line at the first colon.\n2. Stop at the first empty line.\n\n"
                    "```python\nfor line in lines:\n    if not line.strip():\n        break\n```"),
            message("3", "u1", "And if the file is empty?"),
            message("4", "agent", "Then there is no header and"),
        },
        true, QStringLiteral("📝 Writing"));
    w.list()->setShowPrevious(true);
    QCoreApplication::processEvents();
    const QString dir = hv::test::buildDir() + QStringLiteral("/chat-window-gallery");
    QDir().mkpath(dir);
    QVERIFY(w.widget->grab().toImage().save(QStringLiteral("%1/chat-%2.png").arg(dir, dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(ChatWindowTest)
#include "test_chat_window.moc"
