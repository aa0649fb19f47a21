// The floating chat input: its geometry as pure-function tables, the last user message
// and previous-messages chip, the prefill, input blocked before the stream id, the
// collapsed button, dragging by the handle, and renders open and collapsed.
#include "chat/focus_nav.h"
#include "chat/last_user_message.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/floating_card_parts.h"
#include "chat/ui/floating_chat_input.h"
#include "chat/ui/floating_geometry.h"
#include "chat/ui/floating_input_switch.h"
#include "chat_test_fixture.h"
#include "gallery.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using floating::Anchors;

Q_DECLARE_METATYPE(Anchors)
Q_DECLARE_METATYPE(std::optional<QPointF>)

namespace {

Message message(const QString& id, const QString& sender, const QString& content) {
  Message m;
  m.id = id;
  m.senderId = sender;
  m.content = content;
  return m;
}

void putMessages(ChatCubit& chat, const QList<Message>& messages) {
  ChatRepository record = chat.getStateRepo();
  for (const Message& m : messages) record = record.withMessage(m);
  chat.replaceRecord(record);
}

void setStreamId(ChatCubit& chat, const QString& id) {
  ChatRepository record = chat.getStateRepo();
  record.activeStreamId = id;
  chat.replaceRecord(record);
}

}  // namespace

class FloatingChatInputTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  // ---- Geometry ---------------------------------------------------------------------
  void dropAnchors_data() {
    QTest::addColumn<QPointF>("topLeft");
    QTest::addColumn<Anchors>("anchors");
    // Area 1000 × 800, card 200 × 100: the middle lines are x = 500 and y = 400.
    QTest::newRow("upper left") << QPointF(40, 30) << Anchors{.left = 40, .top = 30};
    QTest::newRow("lower right") << QPointF(700, 600) << Anchors{.right = 100, .bottom = 100};
    QTest::newRow("centre exactly in the middle goes right and down")
        << QPointF(400, 350) << Anchors{.right = 400, .bottom = 350};
    QTest::newRow("just before the middle stays left and up")
        << QPointF(399.5, 349.5) << Anchors{.left = 399.5, .top = 349.5};
    QTest::newRow("past the edges clamps to zero") << QPointF(850, 750) << Anchors{.right = 0, .bottom = 0};
  }
  void dropAnchors() {
    QFETCH(QPointF, topLeft);
    QFETCH(Anchors, anchors);
    QCOMPARE(floating::dropAt({1000, 800}, {200, 100}, topLeft), anchors);
  }

  void dragging_data() {
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QSizeF>("card");
    QTest::addColumn<std::optional<QPointF>>("from");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QPointF>("to");
    const std::optional<QPointF> resting;
    QTest::newRow("from the resting corner")
        << QSizeF(1000, 800) << QSizeF(200, 100) << resting << QPointF(10, -20) << QPointF(26, 664);
    QTest::newRow("from the drag position")
        << QSizeF(1000, 800) << QSizeF(200, 100) << std::optional<QPointF>(QPointF(300, 300)) << QPointF(-50, 25)
        << QPointF(250, 325);
    QTest::newRow("stops at the far edges")
        << QSizeF(1000, 800) << QSizeF(200, 100) << std::optional<QPointF>(QPointF(700, 600)) << QPointF(500, 500)
        << QPointF(800, 700);
    QTest::newRow("stops at the near edges")
        << QSizeF(1000, 800) << QSizeF(200, 100) << std::optional<QPointF>(QPointF(50, 50)) << QPointF(-500, -500)
        << QPointF(0, 0);
    QTest::newRow("a card larger than the area stays at 0")
        << QSizeF(300, 200) << QSizeF(400, 260) << std::optional<QPointF>(QPointF(0, 0)) << QPointF(80, 90)
        << QPointF(0, 0);
  }
  void dragging() {
    QFETCH(QSizeF, area);
    QFETCH(QSizeF, card);
    QFETCH(std::optional<QPointF>, from);
    QFETCH(QPointF, delta);
    QFETCH(QPointF, to);
    QCOMPARE(floating::dragTo(area, card, {}, from, delta), to);
  }

  void restingPlace_data() {
    QTest::addColumn<Anchors>("anchors");
    QTest::addColumn<QPointF>("topLeft");
    QTest::newRow("no anchors: 16 from left and bottom") << Anchors{} << QPointF(16, 684);
    QTest::newRow("left and top") << Anchors{.left = 30, .top = 40} << QPointF(30, 40);
    QTest::newRow("right and bottom") << Anchors{.right = 10, .bottom = 20} << QPointF(790, 680);
    QTest::newRow("only a right anchor") << Anchors{.right = 0} << QPointF(800, 684);
  }
  void restingPlace() {
    QFETCH(Anchors, anchors);
    QFETCH(QPointF, topLeft);
    QCOMPARE(floating::place({1000, 800}, {200, 100}, anchors, std::nullopt).topLeft(), topLeft);
  }

  void keepsItsDistanceWhenTheAreaResizes() {
    const Anchors anchors = floating::dropAt({1000, 800}, {200, 100}, {760, 650});
    QCOMPARE(floating::place({1400, 900}, {200, 100}, anchors, std::nullopt).topLeft(), QPointF(1160, 750));
  }

  void maximumHeight_data() {
    QTest::addColumn<double>("areaHeight");
    QTest::addColumn<Anchors>("anchors");
    QTest::addColumn<std::optional<QPointF>>("drag");
    QTest::addColumn<double>("max");
    const std::optional<QPointF> none;
    QTest::newRow("default margins") << 800.0 << Anchors{} << none << 768.0;
    QTest::newRow("top anchor") << 800.0 << Anchors{.top = 100} << none << 684.0;
    QTest::newRow("bottom anchor") << 800.0 << Anchors{.bottom = 40} << none << 744.0;
    QTest::newRow("while dragging") << 800.0 << Anchors{.top = 100} << std::optional<QPointF>(QPointF(0, 500)) << 284.0;
    QTest::newRow("very low window keeps 220") << 150.0 << Anchors{} << none << 220.0;
    QTest::newRow("dragged low keeps 220") << 800.0 << Anchors{} << std::optional<QPointF>(QPointF(0, 700)) << 220.0;
  }
  void maximumHeight() {
    QFETCH(double, areaHeight);
    QFETCH(Anchors, anchors);
    QFETCH(std::optional<QPointF>, drag);
    QFETCH(double, max);
    QCOMPARE(floating::maxHeight(areaHeight, anchors, drag), max);
  }

  void cardWidth_data() {
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("width");
    QTest::newRow("narrow") << 500.0 << 320.0;
    QTest::newRow("half") << 900.0 << 450.0;
    QTest::newRow("wide") << 1600.0 << 560.0;
  }
  void cardWidth() {
    QFETCH(double, window);
    QFETCH(double, width);
    QCOMPARE(floating::cardWidth(window), width);
  }

  // ---- Transcript summary ------------------------------------------------------------
  void lastUserMessage() {
    MessageMap map;
    QCOMPARE(lastUserAndPrevCount(map, QStringLiteral("u1")), LastUserMessage{});
    map.put(message("1", "u1", "first"));
    map.put(message("2", "agent", "answer"));
    map.put(message("3", "u1", "second"));
    map.put(message("4", "agent", "answer 2"));
    const LastUserMessage last = lastUserAndPrevCount(map, QStringLiteral("u1"));
    QCOMPARE(last.content.value_or(""), QStringLiteral("second"));
    QCOMPARE(last.previousCount, 2);
    QCOMPARE(lastUserAndPrevCount(map, QString()), LastUserMessage{});
  }

  void previousTooltips_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("one") << 1 << false << "Show 1 previous message";
    QTest::newRow("several") << 3 << false << "Show 3 previous messages";
    QTest::newRow("shown") << 3 << true << "Hide previous messages";
  }
  void previousTooltips() {
    QFETCH(int, count);
    QFETCH(bool, shown);
    QFETCH(QString, tooltip);
    QCOMPARE(previousMessagesTooltip(count, shown), tooltip);
  }

  // ---- The widget ---------------------------------------------------------------------
  void lastMessageBarAndPreviousChip() {
    ChatFixture fx;
    FocusNav nav;
    QWidget area;
    area.resize(1000, 700);
    FloatingChatInput input({.chat = fx.chat.get(), .userId = [] { return QStringLiteral("u1"); }, .focusNav = &nav},
                            &area);
    area.show();
    QVERIFY(!input.lastMessageBar()->isVisible());
    QVERIFY(!input.previousChip()->isVisible());
    putMessages(*fx.chat, {message("1", "agent", "welcome"), message("2", "u1", "How do I ship?")});
    QVERIFY(input.lastMessageBar()->isVisible());
    QCOMPARE(input.lastMessageBar()->text(), QStringLiteral("How do I ship?"));
    QVERIFY(input.previousChip()->isVisible());
    QCOMPARE(input.previousChip()->label(), QStringLiteral("Show 1 previous message"));
    QCOMPARE(input.previousChip()->badge().value_or(""), QStringLiteral("1"));
    QTest::mouseClick(input.previousChip(), Qt::LeftButton);
    QVERIFY(fx.chat->showPreviousMessages.value());
    QCOMPARE(input.previousChip()->label(), QStringLiteral("Hide previous messages"));
    QVERIFY(!input.previousChip()->badge());

    // The copy button.
    input.lastMessageBar()->copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("How do I ship?"));
    QCOMPARE(input.lastMessageBar()->copyButton()->toolTip(), QStringLiteral("Copied"));

    // The switchboard chips follow their values and ask for panes.
    QStringList targets;
    nav.onNav().listen(this, [&targets](const QString& t) { targets << t; });
    QTest::mouseClick(input.historyChip(), Qt::LeftButton);
    QCOMPARE(targets, QStringList{"history"});
    nav.historyPaneActive.set(true);
    QVERIFY(input.historyChip()->isActive());
    QVERIFY(!input.agentChip()->isActive());
    QTest::mouseClick(input.agentChip(), Qt::LeftButton);
    QCOMPARE(nav.agentPickerRequest.value(), std::optional<bool>(true));
  }

  void prefillWhileCollapsedOpensTheCard() {
    ChatFixture fx;
    QWidget area;
    area.resize(1000, 700);
    FloatingChatInput input({.chat = fx.chat.get()}, &area);
    area.show();
    QSignalSpy sends(input.composer(), &ChatInputField::sendRequested);
    input.collapseButton()->click();
    QVERIFY(input.isCollapsed());
    QVERIFY(input.fab()->isVisible());
    fx.chat->composerPrefill.set(QStringLiteral("Summarise the plan"));
    QVERIFY(!input.isCollapsed());
    QVERIFY(input.card()->isVisible());
    QCOMPARE(input.composer()->textBox()->toPlainText(), QStringLiteral("Summarise the plan"));
    QCOMPARE(input.composer()->textBox()->textCursor().position(), 18);
    QVERIFY(!fx.chat->composerPrefill.value());
    QCOMPARE(sends.size(), 0);
    QCOMPARE(fx.requestsTo(QStringLiteral("/chat/stream")), 0);
  }

  void inputBlockedUntilTheStreamIdIsKnown() {
    ChatFixture fx;
    QWidget area;
    area.resize(1000, 700);
    FloatingChatInput input({.chat = fx.chat.get()}, &area);
    area.show();
    QVERIFY(!input.isInputBlocked());
    QVERIFY(!input.pulseDot()->isVisibleTo(input.fab()));
    fx.chat->toggleDisplayIndicator(true);
    QVERIFY(input.isInputBlocked());
    // A click on the text box lands on the blocker; the button beside it (Stop, once
    // bound to the chat) stays within reach.
    QSignalSpy sends(input.composer(), &ChatInputField::sendRequested);
    input.composer()->textBox()->setPlainText(QStringLiteral("again"));
    QWidget* box = input.composer()->textBox();
    const QPoint inBox = box->mapTo(&area, box->rect().center());
    QWidget* hit = area.childAt(inBox);
    QVERIFY(hit != box && !box->isAncestorOf(hit));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&area, inBox));
    QCOMPARE(sends.size(), 0);
    const QPoint at = input.composer()->sendButton()->mapTo(&area, input.composer()->sendButton()->rect().center());
    QCOMPARE(area.childAt(at), input.composer()->sendButton());
    QVERIFY(input.pulseDot()->isVisibleTo(input.fab()));
    setStreamId(*fx.chat, QStringLiteral("st-1"));
    QVERIFY(!input.isInputBlocked());
    hit = area.childAt(inBox);
    QVERIFY(hit == box || box->isAncestorOf(hit));
    QCOMPARE(area.childAt(at), input.composer()->sendButton());
  }

  void draggingByTheHandleSnapsToTheNearerEdges() {
    ChatFixture fx;
    QWidget area;
    area.resize(1000, 700);
    FloatingChatInput input({.chat = fx.chat.get()}, &area);
    area.show();
    QCoreApplication::processEvents();
    const QRect start = input.geometry();
    QCOMPARE(start.left(), 16);
    QCOMPARE(start.bottom() + 1, 700 - 16);
    QCOMPARE(start.width(), 500);

    QWidget* handle = input.handle();
    const QPoint grab = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, grab, handle->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &press);
    const QPoint far = grab + QPoint(900, -900);
    QMouseEvent move(QEvent::MouseMove, far, handle->mapToGlobal(grab) + QPoint(900, -900), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QVERIFY(input.dragTopLeft());
    QCOMPARE(input.geometry().topLeft(), QPoint(500, 0));  // held at the edges
    QMouseEvent release(QEvent::MouseButtonRelease, far, handle->mapToGlobal(far), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(handle, &release);
    QVERIFY(!input.dragTopLeft());
    QCOMPARE(input.anchors(), (Anchors{.right = 0, .top = 0}));

    // Resizing the area keeps it at the right edge.
    area.resize(1200, 700);
    QCOMPARE(input.geometry().right() + 1, 1200);
    QCOMPARE(input.geometry().top(), 0);
  }

  void collapsedButton() {
    ChatFixture fx;
    QWidget area;
    area.resize(1000, 700);
    FloatingChatInput input({.chat = fx.chat.get()}, &area);
    area.show();
    input.collapseButton()->click();
    QCOMPARE(input.size(), QSize(56, 56));
    QCOMPARE(input.fab()->toolTip(), QStringLiteral("Open composer"));
    QCOMPARE(input.geometry().topLeft(), QPoint(16, 700 - 16 - 56));
    setStreamId(*fx.chat, QStringLiteral("st-2"));
    QVERIFY(input.pulseDot()->isVisible());
    QVERIFY(input.pulseDot()->isPulsing());
    input.fab()->click();
    QVERIFY(!input.isCollapsed());
    QVERIFY(input.card()->isVisible());
  }

  void sendsWithoutABinding() {
    ChatFixture fx;
    fx.answerWith({QStringLiteral("data: [DONE]")});
    QWidget area;
    area.resize(1000, 700);
    FloatingChatInput input({.chat = fx.chat.get()}, &area);
    int bound = 0;
    QWidget other;
    other.resize(1000, 700);
    FloatingChatInput withBinding({.chat = fx.chat.get(), .bindComposer = [&bound](ChatInputField&) { ++bound; }},
                                  &other);
    QCOMPARE(bound, 1);
    input.composer()->textBox()->setPlainText(QStringLiteral("hi there"));
    input.composer()->sendMessage();
    QTRY_COMPARE(fx.requestsTo(QStringLiteral("/chat/stream")), 1);
  }

  void theSettingSwitchesBetweenDockedAndFloating() {
    ChatFixture fx;
    QWidget window;
    auto* area = new QWidget(&window);
    auto* docked = new QWidget(&window);
    window.resize(1000, 700);
    area->resize(700, 700);
    window.show();
    FloatingInputSwitch mode(*fx.settings, area, docked, {.chat = fx.chat.get()});
    QVERIFY(mode.floatingInput() == nullptr);
    QVERIFY(docked->isVisible());
    fx.settings->toggleFloatingInputMode();
    QVERIFY(mode.floatingInput() != nullptr);
    QCOMPARE(mode.floatingInput()->parentWidget(), area);
    QVERIFY(!docked->isVisible());
    fx.settings->toggleFloatingInputMode();
    QVERIFY(mode.floatingInput() == nullptr);
    QVERIFY(area->findChild<FloatingChatInput*>() == nullptr);
    QVERIFY(docked->isVisible());
  }

  void renders_data() {
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("dark");
    QTest::newRow("open-light") << false << false;
    QTest::newRow("open-dark") << false << true;
    QTest::newRow("collapsed-light") << true << false;
    QTest::newRow("collapsed-dark") << true << true;
  }
  void renders() {
    QFETCH(bool, collapsed);
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ChatFixture fx;
    FocusNav nav;
    QWidget area;
    area.setAutoFillBackground(true);
    area.resize(960, 620);
    FloatingChatInput input({.chat = fx.chat.get(), .userId = [] { return QStringLiteral("u1"); }, .focusNav = &nav},
                            &area);
    putMessages(*fx.chat, {message("1", "u1", "Plan the importer"), message("2", "agent", "Here is a plan."),
                           message("3", "u1",
                                   "Why does the importer drop the last row of every CSV file when the "
                                   "file ends without a line break? It used to keep it before the rewrite.")});
    nav.historyPaneActive.set(true);
    if (collapsed) {
      input.collapseButton()->click();
      setStreamId(*fx.chat, QStringLiteral("st"));
    }
    area.show();
    QCoreApplication::processEvents();
    QVERIFY(
        saveRender(&area, QStringLiteral("composer-gallery"),
                   QStringLiteral("floating-%1-%2").arg(collapsed ? "collapsed" : "open", dark ? "dark" : "light")));
    if (!collapsed) QCOMPARE(input.lastMessageBar()->shownText().endsWith(QStringLiteral("…")), true);
  }
};

HV_TEST_MAIN(FloatingChatInputTest)
#include "test_floating_chat_input.moc"
