#include "chat_test_fixture.h"
#include "log_capture.h"
#include "notes/note_change_notifier.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {
const QString kSep = QStringLiteral("\n<<<CONTENT_SEPARATOR>>>\n");
const QString kSearchLine = QStringLiteral(
    "{\"summary\":\"S\",\"sources\":[{\"title\":\"T\",\"url\":\"https://x.test/a\",\"snippet\":\"sn\"}]}");
const QString kSearchRecord = QStringLiteral(
    "{\"__type\":\"web_search\",\"summary\":\"S\",\"sources\":[{\"title\":\"T\",\"url\":\"https://x.test/"
    "a\",\"snippet\":\"sn\"}]}");
const QString kUi = QStringLiteral("{\"__type\":\"hv_ui\",\"root\":{\"type\":\"text\"}}");
}  // namespace

class ChatSendTest : public QObject {
  Q_OBJECT
 private slots:
  void streamedAnswer_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("canvas");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("reloads");
    const QString done = QStringLiteral("[DONE]{\"sessionId\":\"s1\"}");
    QTest::newRow("plain text") << QStringList{"Hello ", "world", done} << true << "Hello world"
                                << "agent" << 1;
    QTest::newRow("search then chunk replaces the placeholder, keeps the prefix")
        << QStringList{kSearchLine, "Answer", done} << true << kSearchRecord + kSep + "Answer"
        << "agent" << 1;
    QTest::newRow("search placeholder without text")
        << QStringList{kSearchLine, done} << true
        << kSearchRecord + kSep + "### Search Results\n\n**1. [T](https://x.test/a)**\nsn"
        << "agent" << 1;
    QTest::newRow("rescue delegation restarts the answer")
        << QStringList{"first try", "[RESCUE_DELEGATION]", "second", done} << true << "second"
        << "agent" << 1;
    QTest::newRow("ui payload ignored when canvas off") << QStringList{"Intro", kUi, done} << false << "Intro"
                                                        << "agent" << 1;
    QTest::newRow("ui payload replaces content, no reload")
        << QStringList{"Intro", kUi, done} << true << "Intro\n" + kUi << "agent" << 0;
    QTest::newRow("error then end: error text, no reload")
        << QStringList{"[ERROR]quota exceeded", done} << true << QString::fromUtf8("⚠️ quota exceeded") << "error"
        << 0;
    QTest::newRow("provider not configured")
        << QStringList{"[ERROR]LLM_PROVIDER_NOT_CONFIGURED x", done} << true
        << QString::fromUtf8(
               "🔑 No AI provider is set up yet.\n\nThis app runs on your own LLM provider — nothing is sent through "
               "anyone else's account. Add one (OpenAI, OpenRouter, Groq, Ollama, or any OpenAI-compatible endpoint) "
               "with your API key, then send your message again.")
        << "error" << 0;
  }
  void streamedAnswer() {
    QFETCH(QStringList, lines);
    QFETCH(bool, canvas);
    QFETCH(QString, content);
    QFETCH(QString, type);
    QFETCH(int, reloads);
    ChatFixture f;
    if (f.settings->state().uiCanvasEnabled != canvas) f.settings->toggleUiCanvas();
    f.answerWith(lines);
    await(f.chat->sendMessageToCloud("  hi there  "));
    QVERIFY(f.answer());
    QCOMPARE(f.answer()->content, content);
    QCOMPARE(f.answer()->messageType, type);
    QTRY_COMPARE(f.requestsTo("/messages"), reloads);
    const auto& repo = f.chat->getStateRepo();
    QVERIFY(!repo.displayIndicator);
    QCOMPARE(repo.sessionId.value_or(""), QStringLiteral("s1"));
    QCOMPARE(repo.messages->values().front().content, QStringLiteral("hi there"));
    QCOMPARE(repo.messages->values().front().messageType, QStringLiteral("user"));
    QCOMPARE(f.agentRefreshes, 1);
  }

  void requestCarriesTokenMessageAndContext() {
    ChatFixture f;
    f.answerWith({"ok", "[DONE]{}"});
    f.prefs.setString("selected_model", "m-1");
    f.chat->setMode("plan");
    await(f.chat->sendMessageToCloud("Plan it"));
    const auto reqs = f.server.requestsTo("/api/v1/chat/stream");
    QCOMPARE(reqs.size(), 1);
    QCOMPARE(reqs[0].header("Authorization"), QByteArray("Bearer tok"));
    const Json body = reqs[0].json();
    QCOMPARE(body["message"].get<std::string>(), std::string("Plan it"));
    QCOMPARE(body["modelName"].get<std::string>(), std::string("m-1"));
    QVERIFY(body["clientContext"].is_object());
    QCOMPARE(body["clientContext"]["planMode"].get<std::string>(), std::string("true"));
    // The default servers are enabled: a session was created first and carried.
    QCOMPARE(body["sessionId"].get<std::string>(), std::string("s-new"));
    QCOMPARE(f.requestsTo("/session/new"), 1);
  }

  void whitespaceOnlySendsNothing() {
    ChatFixture f;
    QSignalSpy spy(f.chat.get(), &CubitBase::changed);
    await(f.chat->sendMessageToCloud("   \n "));
    QCOMPARE(spy.count(), 0);
    QVERIFY(f.server.requests().isEmpty());
  }

  void titles_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("title");
    QTest::newRow("50 stays whole") << 50 << QString(50, 'a');
    QTest::newRow("51 is cut") << 51 << QString(50, 'a') + "...";
  }
  void titles() {
    QFETCH(int, length);
    QFETCH(QString, title);
    ChatFixture f;
    f.answerWith({"ok", "[DONE]{\"sessionId\":\"s1\"}"});
    await(f.chat->sendMessageToCloud(QString(length, 'a')));
    QCOMPARE(f.chat->getStateRepo().title.value_or(""), title);
  }

  void abortClearsIndicatorAndReloadsAfter800ms() {
    ChatFixture f;
    f.answerWith({"[STREAM_ID]st-1", "partial", "[ABORTED]", "[DONE]{\"sessionId\":\"s1\"}"});
    await(f.chat->sendMessageToCloud("go"));
    QVERIFY(!f.chat->getStateRepo().displayIndicator);
    QVERIFY(!f.chat->getStateRepo().activeStreamId);
    QCOMPARE(f.requestsTo("/messages"), 0);
    f.clock.advance(799);
    QCOMPARE(f.requestsTo("/messages"), 0);
    f.clock.advance(1);
    QTRY_COMPARE(f.requestsTo("/messages"), 1);
  }

  void stopBeforeStreamIdAbortsLocally() {
    ChatFixture f;
    std::shared_ptr<StreamWriter> writer;
    f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200, [&](std::shared_ptr<StreamWriter> w) { writer = w; }, "text/event-stream");
    });
    bool finished = false;
    auto send = [](ChatCubit* c, bool* done) -> QCoro::Task<void> {
      co_await c->sendMessageToCloud("stalls");
      *done = true;
    }(f.chat.get(), &finished);
    QTRY_VERIFY(writer);
    QVERIFY(f.chat->getStateRepo().displayIndicator);
    await(f.chat->stopCurrentStream());
    QTRY_VERIFY(finished);
    QVERIFY(!f.chat->getStateRepo().displayIndicator);
    QCOMPARE(f.requestsTo("/abort"), 0);
  }

  void stopWithStreamIdAsksTheService() {
    ChatFixture f;
    std::shared_ptr<StreamWriter> writer;
    f.server.route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      return FakeResponse::manual(
          200,
          [&](std::shared_ptr<StreamWriter> w) {
            writer = w;
            w->write("[STREAM_ID]st-9\n");
          },
          "text/event-stream");
    });
    f.server.canned("POST", "/api/v1/chat/stream/{id}/abort", FakeResponse::json(200, Json::object()));
    auto send = f.chat->sendMessageToCloud("long");
    QTRY_COMPARE(f.chat->getStateRepo().activeStreamId.value_or(""), QStringLiteral("st-9"));
    await(f.chat->stopCurrentStream());
    QCOMPARE(f.server.requestsTo("/api/v1/chat/stream/st-9/abort").size(), 1);
    writer->write("[ABORTED]\n");
    writer->finish();
    await(std::move(send));
    QVERIFY(!f.chat->getStateRepo().displayIndicator);
  }

  void friendlyErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("400")
        << "ApiException: Stream failed (Status: 400)"
        << "⚠️ The server couldn't process this request (400). Please check your input and try again.";
    QTest::newRow("401") << "ApiException: Token expired (Status: 401)"
                         << "⚠️ Authentication error. Please sign in again.";
    QTest::newRow("403") << "x 403"
                         << "⚠️ Authentication error. Please sign in again.";
    QTest::newRow("404") << "ApiException: Stream failed (Status: 404)"
                         << "⚠️ Agent or session not found (404). Please start a new chat.";
    QTest::newRow("502") << "ApiException: PROVIDER_ERROR_AUTHORED (Status: 502)"
                         << "⚠️ Server error. Please try again in a moment.";
    QTest::newRow("500") << "ApiException: Stream failed (Status: 500)"
                         << "⚠️ Server error. Please try again in a moment.";
    QTest::newRow("503") << "ApiException: Stream failed (Status: 503)"
                         << "⚠️ Server error. Please try again in a moment.";
    QTest::newRow("refused") << "Connection refused"
                             << "⚠️ Connection failed. Please check that the service is running.";
    QTest::newRow("socket") << "SocketException: OS Error: Broken pipe"
                            << "⚠️ Connection failed. Please check that the service is running.";
    QTest::newRow("host lookup") << "Failed host lookup: 'api.example.com'"
                                 << "⚠️ Connection failed. Please check that the service is running.";
    QTest::newRow("transport, no status") << "ApiException: Network error (Status: 0)"
                                          << "⚠️ Something went wrong. Please try again.\n\nDetails: ApiException: "
                                             "Network error (Status: 0)";
    QTest::newRow("timeout") << "TimeoutException after 0:00:30"
                             << "⚠️ The request timed out. Please try again.";
    QTest::newRow("other") << "boom"
                           << "⚠️ Something went wrong. Please try again.\n\nDetails: boom";
  }
  void friendlyErrors() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ChatCubit::_friendlyErrorMessage(text), shown);
  }

  void closingRecordEffects_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("effects");
    QTest::newRow("context figures")
        << QStringList{"ok", R"([DONE]{"sessionId":"s1","contextUsed":1200,"contextWindow":128000,"warnLevel":"warn"})"}
        << "context 1200/128000 warn; session s1";
    QTest::newRow("a project-write status fires the project notice")
        << QStringList{"[STATUS]📋 Creating project Atlas", "ok", R"([DONE]{"sessionId":"s1"})"}
        << "project changed x1; session s1";
    QTest::newRow("another status does not")
        << QStringList{"[STATUS]🔎 Searching the web", "ok", R"([DONE]{"sessionId":"s1"})"} << "session s1";
    QTest::newRow("open project moves to its new session")
        << QStringList{"ok",
                       R"([DONE]{"sessionId":"s1","newSessionId":"s2","openProjectId":"p1","openProjectName":"Atlas"})"}
        << "opened p1; home p1:Atlas; session s2";
    QTest::newRow("open project needs the new session")
        << QStringList{"ok", R"([DONE]{"sessionId":"s1","openProjectId":"p1"})"} << "session s1";
    QTest::newRow("planner: switch agent (a new chat) and notice")
        << QStringList{"ok", R"([DONE]{"sessionId":"s1","openProjectPlanner":true})"}
        << "session -; planner x1 agent project-planner; messages 0";
    QTest::newRow("canvas pushed and appended")
        << QStringList{"Intro", R"([DONE]{"sessionId":"s1","canvasPayload":{"k":1}})"}
        << "session s1; canvas {\"k\":1}; answer Intro\n{\"k\":1}";
  }
  void closingRecordEffects() {
    QFETCH(QStringList, lines);
    QFETCH(QString, effects);
    ChatFixture f;
    f.answerWith(lines);
    await(f.chat->sendMessageToCloud("go"));
    f.clock.advance(ChatCubit::kAbortReloadDelayMs + 1);  // no late change hides behind a timer
    QCoreApplication::processEvents();
    const auto& r = f.chat->getStateRepo();
    QStringList out;
    if (r.contextUsed || r.contextWindow || r.warnLevel)
      out << QStringLiteral("context %1/%2 %3")
                 .arg(r.contextUsed.value_or(-1))
                 .arg(r.contextWindow.value_or(-1))
                 .arg(r.warnLevel.value_or("-"));
    if (f.projectChanges) out << QStringLiteral("project changed x%1").arg(f.projectChanges);
    if (!f.openedProjects.isEmpty()) out << "opened " + f.openedProjects.join(",");
    if (const auto& home = f.home.repository(); home.activeProjectId)
      out << "home " + *home.activeProjectId + ":" + home.activeProjectName.value_or("-");
    out << "session " + r.sessionId.value_or("-");
    if (f.plannerRequests)
      out << QStringLiteral("planner x%1 agent %2 ")
                 .arg(f.plannerRequests)
                 .arg(r.selectedAgentName.value_or("-"))
                 .trimmed()
          << QStringLiteral("messages %1").arg(r.messages->size());
    if (!f.canvas.state().entries.empty()) {
      out << "canvas " + QString::fromStdString(f.canvas.state().entries.front().payload->dump());
      out << "answer " + f.answer()->content;
    }
    QCOMPARE(out.join("; "), effects);
  }

  void userMessageLabelsAndFailedPreCreation() {
    ChatFixture f;
    f.server.canned("POST", "/api/v1/chat/session/new", FakeResponse::json(500, Json{{"message", "down"}}));
    f.answerWith({"ok", R"([DONE]{"sessionId":"s9"})"});
    f.chat->setPinnedHostPath(QStringLiteral("/home/u/work"));
    f.chat->addAttachment(AttachmentDraft{"notes.txt", "text/plain", "x", "text", false, {}});
    f.chat->addAttachment(
        AttachmentDraft{"big.png", "image/png", "", "base64", true, QString("5 MB — over 4 MB limit")});
    await(f.chat->sendMessageToCloud("look"));
    const Message& user = f.chat->getStateRepo().messages->values().front();
    QCOMPARE(user.attachmentLabels, QStringList({QString::fromUtf8("📁 work"), QString::fromUtf8("📎 notes.txt")}));
    QVERIFY(f.chat->getStateRepo().attachments.isEmpty());
    // The session could not be made first: the message still goes, without one.
    QCOMPARE(f.requestsTo("/session/new"), 1);
    const Json body = f.server.requestsTo("/api/v1/chat/stream").first().json();
    QVERIFY(!body.contains("sessionId") || body["sessionId"].is_null());
    QCOMPARE(body["attachments"].size(), size_t(1));
    QCOMPARE(f.answer()->content, QStringLiteral("ok"));
    QCOMPARE(f.chat->getStateRepo().sessionId.value_or(""), QStringLiteral("s9"));
  }

  void pinMessage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("saved") << 200 << "pinned.md";
    QTest::newRow("refused") << 500 << "failed";
  }
  void pinMessage() {
    QFETCH(int, status);
    QFETCH(QString, outcome);
    ChatFixture f;
    f.home.setActiveProject(QStringLiteral("p1"), QStringLiteral("Atlas"));
    f.server.canned("POST", "/api/v1/note",
                    FakeResponse::json(status, Json{{"note", Json{{"noteId", "n1"},
                                                                  {"userId", "u1"},
                                                                  {"title", "T"},
                                                                  {"filename", "pinned.md"},
                                                                  {"tags", Json::array()}}}}));
    QSignalSpy notices(&NoteChangeNotifier::instance(), &NoteChangeNotifier::onChanged);
    QString got;
    try {
      got = await(f.chat->pinMessage(QStringLiteral("An answer worth keeping"))).filename;
    } catch (const std::exception&) {
      got = QStringLiteral("failed");
    }
    QCOMPARE(got, outcome);
    const Json body = f.server.requestsTo("/api/v1/note").first().json();
    QCOMPARE(body["content"].get<std::string>(), std::string("An answer worth keeping"));
    QCOMPARE(body["projectId"].get<std::string>(), std::string("p1"));
    if (status == 200)
      QTRY_COMPARE(notices.count(), 1);
    else
      QCOMPARE(notices.count(), 0);
  }

  void reloadOfReplacedRecordPublishesNothing() {
    // No tool server is on: registering and deregistering the session's tools would publish
    // on their own schedule, whatever the reload does.
    ChatFixture f(QStringLiteral(R"([{"id":"__builtin_file_tools__","name":"File System","url":"","enabled":false,)"
                                 R"("isBuiltIn":true,"serverType":"builtIn"}])"));
    std::shared_ptr<DeferredReply> pending;
    f.server.route("GET", "/api/v1/chat/session/{id}/messages", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { pending = r; });
    });
    f.answerWith({"ok", "[DONE]{\"sessionId\":\"s1\"}"});
    test::LogCapture logs;
    await(f.chat->sendMessageToCloud("hello"));
    QTRY_VERIFY(pending);
    // The answer's session registers the desktop tools, which publishes when it lands: let it
    // land first (a slow machine had it land after the new chat).
    QTRY_VERIFY(logs.contains(QStringLiteral("MCP registered for session s1")));
    f.chat->newChat();
    // So does their deregistration, which the new chat starts.
    QTRY_VERIFY(logs.contains(QStringLiteral("MCP deregistered for session s1")));
    QSignalSpy spy(f.chat.get(), &CubitBase::changed);
    pending->send(FakeResponse::json(
        200, Json{{"content", Json::array({Json{{"id", "m1"}, {"content", "stored"}, {"timestamp", 1}}})}}));
    QTest::qWait(0);
    QTRY_COMPARE(f.server.requestsTo("/api/v1/chat/session/s1/messages").size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    QVERIFY(f.chat->getStateRepo().messages->isEmpty());
  }

  void silentReloadReplacesTranscriptSorted() {
    ChatFixture f;
    f.server.canned(
        "GET", "/api/v1/chat/session/{id}/messages",
        FakeResponse::json(
            200, Json{{"content", Json::array({Json{{"id", "b"}, {"content", "answer"}, {"timestamp", "2000"}},
                                               Json{{"id", "a"}, {"content", "question"}, {"timestamp", 1000}}})}}));
    f.answerWith({"ok", "[DONE]{\"sessionId\":\"s1\"}"});
    await(f.chat->sendMessageToCloud("question"));
    QTRY_COMPARE(f.chat->getStateRepo().messages->keys(), QStringList({"a", "b"}));
    QVERIFY(!f.chat->getStateRepo().displayIndicator);
  }

  // The stored answer comes back without the web search it ran: the reload keeps the
  // search records in front of its text, so the sources card stays.
  void reloadKeepsTheAnswersSearch_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString done = QStringLiteral("[DONE]{\"sessionId\":\"s1\"}");
    QTest::newRow("stored without its search")
        << QStringList{kSearchLine, "Answer", done} << "Answer [1]" << kSearchRecord + kSep + "Answer [1]";
    QTest::newRow("stored with its search") << QStringList{kSearchLine, "Answer", done}
                                            << kSearchRecord + kSep + "Answer" << kSearchRecord + kSep + "Answer";
    QTest::newRow("no search") << QStringList{"Answer", done} << "Answer"
                               << "Answer";
  }
  void reloadKeepsTheAnswersSearch() {
    QFETCH(QStringList, lines);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ChatFixture f;
    f.server.canned(
        "GET", "/api/v1/chat/session/{id}/messages",
        FakeResponse::json(
            200, Json{{"content",
                       Json::array({Json{{"id", "q"}, {"senderId", "u1"}, {"content", "find it"}, {"timestamp", 1000}},
                                    Json{{"id", "a"},
                                         {"senderId", "search-agent"},
                                         {"content", stored.toStdString()},
                                         {"timestamp", 2000}}})}}));
    f.answerWith(lines);
    await(f.chat->sendMessageToCloud("find it"));
    QTRY_COMPARE(f.chat->getStateRepo().messages->keys(), QStringList({"q", "a"}));
    const auto& messages = f.chat->getStateRepo().messages->values();
    QCOMPARE(messages.front().content, QStringLiteral("find it"));
    QCOMPARE(messages.back().content, shown);
  }

  void overlappingLoadsKeepTheLastOne() {
    ChatFixture f;
    std::shared_ptr<DeferredReply> slowA;
    f.server.route("GET", "/api/v1/chat/session/{id}/messages", [&](const FakeRequest& r) {
      if (r.params.value("id") == "A")
        return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> d) { slowA = d; });
      return FakeResponse::json(200, Json{{"content", Json::array({Json{{"id", "b1"}, {"content", "from B"}}})}});
    });
    auto loadA = f.chat->loadChatSession("A", std::nullopt, "Title A");
    QTRY_VERIFY(slowA);
    await(f.chat->loadChatSession("B", std::nullopt, "Title B"));
    slowA->send(FakeResponse::json(200, Json{{"content", Json::array({Json{{"id", "a1"}, {"content", "from A"}}})}}));
    await(std::move(loadA));
    const auto& repo = f.chat->getStateRepo();
    QCOMPARE(repo.sessionId.value_or(""), QStringLiteral("B"));
    QCOMPARE(repo.messages->keys(), QStringList({"b1"}));
    QCOMPARE(repo.title.value_or(""), QStringLiteral("Title B"));
  }

  void limits() {
    ChatFixture f;
    for (int i = 0; i < 3; ++i)
      f.chat->addAttachment(AttachmentDraft{QString("f%1").arg(i), "text/plain", "x", "text", false, {}});
    f.chat->addAttachment(
        AttachmentDraft{"big.png", "image/png", "", "base64", true, QString("5 MB — over 4 MB limit")});
    QVERIFY(!f.chat->addAttachment(AttachmentDraft{"fifth", "text/plain", "x", "text", false, {}}));
    QCOMPARE(f.chat->getStateRepo().attachments.size(), 4);
    // The course agent's attachments report the refusal to the lesson that asked.
    QVERIFY(!f.chat->addTovrinContext(AttachmentDraft{"lesson.md", "text/markdown", "x", "text", false, {}}));
    QCOMPARE(f.chat->getStateRepo().attachments.size(), 4);
    f.chat->removeAttachment(0);
    QVERIFY(f.chat->addTovrinContext(AttachmentDraft{"lesson.md", "text/markdown", "x", "text", false, {}}));
    QCOMPARE(f.chat->getStateRepo().attachments.last().fileName, QStringLiteral("lesson.md"));

    f.chat->addContextRef({"TASK", "t1", "One"});
    f.chat->addContextRef({"TASK", "t1", "Other title"});
    QCOMPARE(f.chat->getStateRepo().contextRefs.size(), 1);
    for (int i = 2; i <= 5; ++i) f.chat->addContextRef({"TASK", QString("t%1").arg(i), "x"});
    f.chat->addContextRef({"TASK", "t6", "sixth"});
    QCOMPARE(f.chat->getStateRepo().contextRefs.size(), 5);

    QSignalSpy spy(f.chat.get(), &CubitBase::changed);
    f.chat->removeAttachment(-1);
    f.chat->removeAttachment(4);
    f.chat->removeContextRef(5);
    QCOMPARE(spy.count(), 0);
    f.chat->removeAttachment(0);
    QCOMPARE(f.chat->getStateRepo().attachments.size(), 3);
  }

  void modes() {
    ChatFixture f;
    f.chat->setMode("plan");
    QVERIFY(f.chat->getStateRepo().planMode);
    f.chat->setMode("learn");
    QVERIFY(!f.chat->getStateRepo().planMode && f.chat->getStateRepo().learnMode);
    f.chat->setMode("chat");
    QVERIFY(!f.chat->getStateRepo().planMode && !f.chat->getStateRepo().learnMode);
  }

  void switchAgentKeepsOrStartsConversation() {
    ChatFixture f;
    f.chat->switchAgent("writer");  // empty chat: only the agent changes
    auto before = f.chat->state().repo;
    QCOMPARE(f.chat->getStateRepo().selectedAgentName.value_or(""), QStringLiteral("writer"));
    f.answerWith({"ok", "[DONE]{}"});
    await(f.chat->sendMessageToCloud("hi"));
    const auto kept = f.chat->state().repo;
    f.chat->switchAgent("writer");
    QCOMPARE(f.chat->state().repo, kept);
    f.chat->askTovrin("What is a monad?");
    QVERIFY(f.chat->state().repo != before);
    QVERIFY(f.chat->getStateRepo().messages->isEmpty());
    QCOMPARE(f.chat->getStateRepo().selectedAgentName.value_or(""), QStringLiteral("tovrin"));
    QCOMPARE(f.chat->composerPrefill.value().value_or(""), QStringLiteral("What is a monad?"));
  }

  void timestampRule() {
    const Json asInt = 1700000000000;
    const Json asText = "1700000000000";
    QCOMPARE(ChatCubit::_parseTimestamp(&asInt), ChatCubit::_parseTimestamp(&asText));
    const Json iso = "2024-01-02T03:04:05Z";
    QCOMPARE(ChatCubit::_parseTimestamp(&iso).toUTC(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const Json boolean = true;
    try {
      (void)ChatCubit::_parseTimestamp(&boolean);
      QFAIL("expected failure");
    } catch (const JsonFormatError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid timestamp format"));
    }
  }
};

HV_TEST_MAIN(ChatSendTest)
#include "test_chat_send.moc"
