// The chat window's rules as tables: reasoning and answer segments, mermaid fences, the
// agent's header name, which messages become rows, how the last message is drawn, the
// snack bar after saving a note and the greeting's name.
#include "chat_window/chat_lists.h"
#include "chat_window/chat_pieces.h"
#include "chat_window/chat_segments.h"
#include "chat_window/chat_widget.h"
#include "chat_window/message_row.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(QList<hv::Segment>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

Segment answer(const char* text) { return {QString::fromUtf8(text), false}; }
Segment thinking(const char* text) { return {QString::fromUtf8(text), true}; }

Message msg(const QString& id, const QString& sender, const QString& content = QStringLiteral("x"),
            const QString& type = QStringLiteral("text")) {
  Message m;
  m.id = id;
  m.senderId = sender;
  m.content = content;
  m.messageType = type;
  return m;
}

/// Messages from a pattern: "u" is the user's, "a" an agent's.
QList<Message> pattern(const QString& who) {
  QList<Message> out;
  for (int i = 0; i < who.size(); ++i)
    out << msg(QString::number(i), who[i] == u'u' ? QStringLiteral("me") : QStringLiteral("agent"));
  return out;
}

}  // namespace

class ChatSegmentsTest : public QObject {
  Q_OBJECT

 private slots:
  void splitsSegments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Segment>>("segments");
    QTest::newRow("plain answer") << "Hello" << QList<Segment>{answer("Hello")};
    QTest::newRow("reasoning then answer")
        << "<think>Weigh it</think>\n\nThe answer." << QList<Segment>{thinking("Weigh it"), answer("The answer.")};
    QTest::newRow("long tag spelling") << "<thinking>a</thinking>b" << QList<Segment>{thinking("a"), answer("b")};
    QTest::newRow("still streaming") << "Intro <think>half a thou"
                                     << QList<Segment>{answer("Intro"), thinking("half a thou")};
    QTest::newRow("empty pair") << "<think>  </think>Answer" << QList<Segment>{answer("Answer")};
    QTest::newRow("stray closing tag") << "</think>Answer" << QList<Segment>{answer("Answer")};
    QTest::newRow("capitals open nothing") << "<THINK>x</THINK> y" << QList<Segment>{answer("x y")};
    QTest::newRow("channel header with message marker")
        << "<|channel|>analysis<|message|>The answer" << QList<Segment>{answer("The answer")};
    QTest::newRow("channel header without bar, end marker")
        << "<|channel>thought Ok<channel|>" << QList<Segment>{answer("Ok")};
    QTest::newRow("reasoning keeps channel headers")
        << "<think><|channel|>analysis x</think>" << QList<Segment>{thinking("<|channel|>analysis x")};
    QTest::newRow("only white space") << " \n\t " << QList<Segment>{};
    QTest::newRow("two reasoning blocks") << "<think>a</think>b<think>c</think>d"
                                          << QList<Segment>{thinking("a"), answer("b"), thinking("c"), answer("d")};
    QTest::newRow("earliest opening tag wins")
        << "<thinking>x</thinking><think>y</think>" << QList<Segment>{thinking("x"), thinking("y")};
  }
  void splitsSegments() {
    QFETCH(QString, text);
    QFETCH(QList<Segment>, segments);
    QCOMPARE(splitSegments(text), segments);
    // As a stream sees it: whatever earlier text was found free of markers, a marker
    // completed by the next chunk (or straddling the cut) is still found.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
      if (mayHoldReasoning(text.left(cut))) break;
      QVERIFY2(splitSegments(text, cut) == segments, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
  }

  void extractsMermaidBlocks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QStringList>("diagrams");
    QTest::newRow("none") << "Just text"
                          << "Just text" << QStringList{};
    QTest::newRow("one between paragraphs") << "Before\n\n```mermaid\ngraph LR\n  A-->B\n```\n\nAfter"
                                            << "Before\n\n\n\nAfter" << QStringList{"graph LR\n  A-->B"};
    QTest::newRow("case and blanks") << "```  MerMaid \r\ngraph TD\n```"
                                     << "" << QStringList{"graph TD"};
    QTest::newRow("empty fence left out") << "```mermaid\n   \n```x"
                                          << "x" << QStringList{};
    QTest::newRow("two fences only") << "```mermaid\na\n```\n```mermaid\nb\n```"
                                     << "" << QStringList{"a", "b"};
    QTest::newRow("other languages stay") << "```python\nx\n```"
                                          << "```python\nx\n```" << QStringList{};
  }
  void extractsMermaidBlocks() {
    QFETCH(QString, text);
    QFETCH(QString, rest);
    QFETCH(QStringList, diagrams);
    const auto [gotRest, gotDiagrams] = extractMermaidBlocks(text);
    QCOMPARE(gotRest, rest);
    QCOMPARE(gotDiagrams, diagrams);
  }

  void namesTheAgent_data() {
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("header");
    QTest::newRow("none") << ""
                          << "Halvenor AI";
    QTest::newRow("general") << "chat-agent"
                             << "Halvenor AI";
    QTest::newRow("code") << "code-agent"
                          << "Halvenor Code Assistant";
    QTest::newRow("planner") << "project-planner"
                             << "Project Planner";
    QTest::newRow("software") << "software-expert"
                              << "Software Expert";
    QTest::newRow("search") << "search-specialist"
                            << "Search Specialist";
    QTest::newRow("notes") << "note-agent"
                           << "Note Agent";
    QTest::newRow("three words") << "data-pipeline-doctor"
                                 << "Data Pipeline Doctor";
    QTest::newRow("rest unchanged") << "qa-BOT"
                                    << "Qa BOT";
  }
  void namesTheAgent() {
    QFETCH(QString, agent);
    QFETCH(QString, header);
    QCOMPARE(agentHeaderName(agent), header);
  }

  void choosesRows_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("showPrevious");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QString>("toggleText");
    QTest::newRow("no user message") << "aaa" << false << false << QList<int>{0, 1, 2} << false << "";
    QTest::newRow("user message first") << "uaa" << false << false << QList<int>{0, 1, 2} << false << "";
    QTest::newRow("one earlier, collapsed")
        << "aua" << false << false << QList<int>{1, 2} << true << "Show 1 previous message";
    QTest::newRow("three earlier, collapsed")
        << "uaaua" << false << false << QList<int>{3, 4} << true << "Show 3 previous messages";
    QTest::newRow("three earlier, expanded")
        << "uaaua" << false << true << QList<int>{0, 1, 2, 3, 4} << true << "Hide previous messages";
    QTest::newRow("floating, no user message") << "aa" << true << false << QList<int>{0, 1} << false << "";
    QTest::newRow("floating, history hidden") << "auaua" << true << false << QList<int>{4} << false << "";
    QTest::newRow("floating, history shown") << "auaua" << true << true << QList<int>{0, 1, 2, 4} << false << "";
  }
  void choosesRows() {
    QFETCH(QString, who);
    QFETCH(bool, floating);
    QFETCH(bool, showPrevious);
    QFETCH(QList<int>, indices);
    QFETCH(bool, toggle);
    QFETCH(QString, toggleText);
    const RowChoice choice = chooseRows(pattern(who), QStringLiteral("me"), floating, showPrevious);
    QCOMPARE(choice.indices, indices);
    QCOMPARE(choice.toggle, toggle);
    if (toggle) QCOMPARE(PreviousToggle::label(choice.lastUser, showPrevious), toggleText);
  }

  void signedOutUserOwnsEmptySenders() {
    QList<Message> messages{msg("1", ""), msg("2", "agent")};
    QCOMPARE(chooseRows(messages, QString(), false, false).lastUser, 0);
  }

  void drawsTheLastMessage_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("last");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<int>("kind");
    QTest::newRow("waiting, empty") << ""
                                    << "agent" << true << true << int(AgentBubbleKind::WaitingEmpty);
    QTest::newRow("waiting, with content") << "Hi"
                                           << "agent" << true << true << int(AgentBubbleKind::Streaming);
    QTest::newRow("an error while waiting") << "Boom"
                                            << "error" << true << true << int(AgentBubbleKind::Error);
    QTest::newRow("finished") << "Hi"
                              << "agent" << true << false << int(AgentBubbleKind::Finished);
    QTest::newRow("earlier message while waiting") << ""
                                                   << "text" << false << true << int(AgentBubbleKind::Finished);
  }
  void drawsTheLastMessage() {
    QFETCH(QString, content);
    QFETCH(QString, type);
    QFETCH(bool, last);
    QFETCH(bool, waiting);
    QFETCH(int, kind);
    QCOMPARE(int(agentBubbleKind(msg("m", "agent", content, type), last, waiting)), kind);
  }

  void pinSnacks_data() {
    QTest::addColumn<std::optional<bool>>("summarised");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("duration");
    QTest::newRow("summarised") << std::optional<bool>(true) << ""
                                << "Header notes"
                                << "📌 Saved as Header notes" << 3000;
    QTest::newRow("untitled uses the file name") << std::optional<bool>(true) << ""
                                                 << ""
                                                 << "📌 Saved as note-1.md" << 3000;
    QTest::newRow("unsummarised with a reason")
        << std::optional<bool>(false) << "timeout."
        << "T"
        << "⚠️ Saved without a summary: timeout. Use Summarise on the note to try again." << 8000;
    QTest::newRow("unsummarised without a reason")
        << std::optional<bool>(false) << ""
        << "T"
        << "⚠️ Saved without a summary: the note agent failed. Use Summarise on the note to try again." << 8000;
  }
  void pinSnacks() {
    QFETCH(std::optional<bool>, summarised);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, duration);
    NoteRecord note;
    note.title = title;
    note.filename = QStringLiteral("note-1.md");
    note.summarised = summarised;
    if (!error.isEmpty()) note.summaryError = error;
    QCOMPARE(pinSnackFor(note), (PinSnack{text, duration, false}));
  }
  void pinFailureNamesTheError() {
    QCOMPARE(pinFailureSnack(QStringLiteral("the server did not save the note")),
             (PinSnack{QStringLiteral("Failed to save note: the server did not save the note"), 3000, true}));
  }

  void greets_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("title");
    QTest::newRow("first word") << true << "Ada Lovelace"
                                << "ada@example.com"
                                << "Hi, Ada 👋";
    QTest::newRow("no display name") << true << ""
                                     << "grace@example.com"
                                     << "Hi, grace 👋";
    QTest::newRow("nothing known") << true << ""
                                   << ""
                                   << "Hi there 👋";
    QTest::newRow("signed out") << false << ""
                                << ""
                                << "Hi there 👋";
  }
  void greets() {
    QFETCH(bool, signedIn);
    QFETCH(QString, displayName);
    QFETCH(QString, email);
    QFETCH(QString, title);
    std::optional<ChatUserNames> user;
    if (signedIn) user = ChatUserNames{displayName, email};
    QCOMPARE(greetingTitle(greetingName(user)), title);
  }
};

HV_TEST_MAIN(ChatSegmentsTest)
#include "test_chat_segments.moc"
