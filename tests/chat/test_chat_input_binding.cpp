// The composer bound to the chat: it shows the chat's and the agents list's state as it
// changes, sends with Enter through the whole send road, stops a running answer, carries
// drafts, references, mode, thinking and unpinning to the chat, keeps the text box from
// the pointer while the answer's stream id is awaited (Stop stays within reach), and
// takes over a prefill.
#include "agents/agents_cubit.h"
#include "chat/ui/chat_input_binding.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/pinned_path_bar.h"
#include "chat_test_fixture.h"
#include "projects/home_cubit.h"
#include "theme/app_fonts.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

void pressEnter(QWidget* target) {
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(target, &down);
}

void pressEscape(QWidget* target) {
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(target, &down);
}

/// Lets one frame of streamed text reach the chat's state, then reads the newest answer.
QString afterFrame(ChatFixture& f) {
  f.clock.advance(ChatCubit::kStreamFrameMs);
  const Message* answer = f.answer();
  return answer ? answer->content : QString();
}

/// A stream that stays open until the test writes to it; one writer per request.
void holdStreams(ChatFixture& f, QList<std::shared_ptr<StreamWriter>>& writers) {
  f.server.route("POST", "/api/v1/chat/stream", [&writers](const FakeRequest&) {
    return FakeResponse::manual(
        200, [&writers](std::shared_ptr<StreamWriter> w) { writers << w; }, "text/event-stream");
  });
}

void typeAndSend(ChatInputField& field, const QString& text) {
  field.textBox()->setPlainText(text);
  pressEnter(field.textBox());
}

struct Bound {
  ChatFixture f;
  AgentsCubit agents{&token};
  ChatInputField field;
  Bound() { new ChatInputBinding(field, *f.chat, agents); }
};

}  // namespace

class ChatInputBindingTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void showsTheChatAsItChanges() {
    Bound b;
    QCOMPARE(b.field.chat().planMode, false);
    b.f.chat->setMode("plan");
    QCOMPARE(b.field.chat().planMode, true);
    b.f.chat->toggleThinking();
    QCOMPARE(b.field.chat().thinkingEnabled, false);
    b.f.chat->switchAgent("data-analyst");
    QCOMPARE(b.field.textBox()->placeholderText(), QStringLiteral("Chat with Data Analyst…"));
    b.f.chat->setPinnedHostPath(QStringLiteral("/home/u/work"));
    QCOMPARE(b.field.chat().pinnedHostPath, std::optional<QString>("/home/u/work"));
    QVERIFY(!b.field.pinnedPathBar()->isHidden());
  }

  void theAgentsListSelectionGivesTheHint() {
    Bound b;
    HomeCubit home(std::make_shared<HomeRepository>());
    AgentInfo coder;
    coder.agentName = "code-agent";
    b.agents.selectAgent(coder, home);
    QCOMPARE(b.field.chat().agentsSelectedName, std::optional<QString>("code-agent"));
    QCOMPARE(b.field.textBox()->placeholderText(), QStringLiteral("Ask the Code Agent…"));
  }

  void intentsReachTheChat() {
    Bound b;
    const AttachmentDraft draft{"notes.txt", "text/plain", "hi", "text", false, std::nullopt};
    emit b.field.attachmentAdded(draft);
    QCOMPARE(b.f.chat->getStateRepo().attachments.size(), 1);
    emit b.field.contextRefAdded(ProjectContextRef{"plan", "p1", "Launch plan"});
    QCOMPARE(b.f.chat->getStateRepo().contextRefs.size(), 1);
    QCOMPARE(b.field.chat().contextRefs.size(), 1);
    emit b.field.removeAttachmentRequested(0);
    emit b.field.removeContextRefRequested(0);
    QVERIFY(b.f.chat->getStateRepo().attachments.isEmpty());
    QVERIFY(b.f.chat->getStateRepo().contextRefs.isEmpty());
    emit b.field.modeSelected("learn");
    QVERIFY(b.f.chat->getStateRepo().learnMode);
    emit b.field.thinkingToggleRequested();
    QVERIFY(!b.f.chat->getStateRepo().thinkingEnabled);
    b.f.chat->setPinnedHostPath(QStringLiteral("/tmp/x"));
    emit b.field.unpinRequested();
    QVERIFY(!b.f.chat->pinnedHostPath());
  }

  void enterSendsThroughTheWholeRoadAndTheAnswerGrows() {
    Bound b;
    std::shared_ptr<StreamWriter> writer;
    b.f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> w) { writer = w; }, "text/event-stream");
    });
    b.f.server.canned("POST", "/api/v1/chat/stream/{id}/abort", FakeResponse::json(200, Json::object()));
    b.field.textBox()->setPlainText("  hello there  ");
    pressEnter(b.field.textBox());
    QVERIFY(b.field.textBox()->toPlainText().isEmpty());
    QTRY_VERIFY(writer);
    QCOMPARE(json::parse(b.f.server.requestsTo("/api/v1/chat/stream").first().body)["message"].get<std::string>(),
             std::string("hello there"));

    // Until the stream announces its id the text box ignores the pointer; Stop is offered
    // from the start.
    QVERIFY(b.field.textBox()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!b.field.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(b.field.isStreaming());
    QCOMPARE(b.field.sendButton()->toolTip(), QStringLiteral("Stop"));
    writer->write("[STREAM_ID]st-7\nHel\n");
    QTRY_COMPARE(b.f.chat->getStateRepo().activeStreamId.value_or(""), QStringLiteral("st-7"));
    QVERIFY(!b.field.textBox()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(b.field.sendButton()->toolTip(), QStringLiteral("Stop"));
    writer->write("lo\n");
    QTRY_COMPARE(afterFrame(b.f), QStringLiteral("Hello"));

    // Stop asks the service to end the answer.
    b.field.sendButton()->click();
    QTRY_COMPARE(b.f.server.requestsTo("/api/v1/chat/stream/st-7/abort").size(), 1);
    writer->write("[ABORTED]\n");
    writer->finish();
    QTRY_VERIFY(!b.f.chat->getStateRepo().displayIndicator);
    QCOMPARE(b.field.sendButton()->toolTip(), QStringLiteral("Send"));
  }

  void stopBeforeTheStreamId_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Escape in the text box") << true;
  }
  void stopBeforeTheStreamId() {
    QFETCH(bool, escape);
    Bound b;
    QList<std::shared_ptr<StreamWriter>> writers;
    holdStreams(b.f, writers);
    typeAndSend(b.field, "stalls");
    QTRY_COMPARE(writers.size(), 1);
    QVERIFY(b.f.chat->getStateRepo().displayIndicator);
    QVERIFY(!b.f.chat->getStateRepo().activeStreamId);
    if (escape)
      pressEscape(b.field.textBox());
    else
      QTest::mouseClick(b.field.sendButton(), Qt::LeftButton);
    QTRY_VERIFY(!b.f.chat->getStateRepo().displayIndicator);
    QCOMPARE(b.f.requestsTo("/abort"), 0);  // nothing to ask the service: dropped here
    QCOMPARE(b.field.sendButton()->toolTip(), QStringLiteral("Send"));
    QVERIFY(!b.field.textBox()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Escape with nothing running is left to whoever else handles it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QSignalSpy stops(&b.field, &ChatInputField::stopRequested);
    QApplication::sendEvent(b.field.textBox(), &esc);
    QCOMPARE(stops.size(), 0);
  }

  void overlappingSendsKeepTheirOwnAnswers() {
    Bound b;
    QList<std::shared_ptr<StreamWriter>> writers;
    holdStreams(b.f, writers);
    typeAndSend(b.field, "first");
    QTRY_COMPARE(writers.size(), 1);
    writers[0]->write("[STREAM_ID]st-1\nOne\n");
    QTRY_COMPARE(b.f.chat->getStateRepo().activeStreamId.value_or(""), QStringLiteral("st-1"));
    typeAndSend(b.field, "second");  // Enter while the first answer streams sends again
    QTRY_COMPARE(writers.size(), 2);
    writers[1]->write("[STREAM_ID]st-2\nTwo\n");
    QTRY_COMPARE(b.f.chat->getStateRepo().activeStreamId.value_or(""), QStringLiteral("st-2"));

    // Four distinct messages, each answer under its own question.
    const auto& messages = b.f.chat->getStateRepo().messages;
    QCOMPARE(messages->size(), 4);
    const QStringList keys = messages->keys();
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 4);
    const QString firstId = messages->values().at(0).id;
    const QString secondId = messages->values().at(2).id;
    QCOMPARE(messages->values().at(1).id, firstId + "_llm");
    QCOMPARE(messages->values().at(3).id, secondId + "_llm");

    // The first ends: the second keeps its indicator, its stream id and its Stop.
    writers[0]->write("[DONE]{\"sessionId\":\"s1\"}\n");
    writers[0]->finish();
    QTRY_COMPARE(b.f.chat->getStateRepo().messages->find(firstId + "_llm")->content, QStringLiteral("One"));
    QVERIFY(b.f.chat->getStateRepo().displayIndicator);
    QCOMPARE(b.f.chat->getStateRepo().activeStreamId.value_or(""), QStringLiteral("st-2"));
    QCOMPARE(b.field.sendButton()->toolTip(), QStringLiteral("Stop"));
    // Its silent reload would drop the running second answer: it is not made.
    QCOMPARE(b.f.requestsTo("/messages"), 0);

    writers[1]->write("more\n");
    QTRY_COMPARE(afterFrame(b.f), QStringLiteral("Twomore"));
    b.f.server.canned("POST", "/api/v1/chat/stream/{id}/abort", FakeResponse::json(200, Json::object()));
    QTest::mouseClick(b.field.sendButton(), Qt::LeftButton);
    QTRY_COMPARE(b.f.server.requestsTo("/api/v1/chat/stream/st-2/abort").size(), 1);
    QCOMPARE(b.f.server.requestsTo("/api/v1/chat/stream/st-1/abort").size(), 0);
    writers[1]->write("[ABORTED]\n[DONE]{\"sessionId\":\"s1\"}\n");
    writers[1]->finish();
    QTRY_VERIFY(!b.f.chat->getStateRepo().displayIndicator);
    QCOMPARE(b.f.chat->getStateRepo().messages->find(firstId + "_llm")->content, QStringLiteral("One"));
    QCOMPARE(b.field.sendButton()->toolTip(), QStringLiteral("Send"));
  }

  void takesOverAPrefill() {
    ChatFixture f;
    AgentsCubit agents(&token);
    ChatInputField field;
    new ChatInputBinding(field, *f.chat, agents, {.takesPrefill = true});
    f.chat->askTovrin(QStringLiteral("Explain the diagram"));
    QCOMPARE(field.textBox()->toPlainText(), QStringLiteral("Explain the diagram"));
    QCOMPARE(field.textBox()->textCursor().position(), QStringLiteral("Explain the diagram").size());
    QVERIFY(!f.chat->composerPrefill.value());

    // Without the flag the prefill stays for the composer that shows it.
    ChatInputField other;
    new ChatInputBinding(other, *f.chat, agents);
    f.chat->composerPrefill.set(QStringLiteral("later"));
    QVERIFY(other.textBox()->toPlainText().isEmpty());
  }

  void theChatClosingFirstLeavesTheComposerSafe() {
    auto f = std::make_unique<ChatFixture>();
    AgentsCubit agents(&token);
    ChatInputField field;
    new ChatInputBinding(field, *f->chat, agents);
    f.reset();
    emit field.modeSelected("plan");
    emit field.sendRequested("x", "");
    HomeCubit home(std::make_shared<HomeRepository>());
    agents.selectAgent(AgentInfo{}, home);
    QVERIFY(!field.chat().planMode);
  }
};

HV_TEST_MAIN(ChatInputBindingTest)
#include "test_chat_input_binding.moc"
