// The development service answers the session, MCP, agent and user-agent operations from
// memory, through the real client.
#include "agents/agents_cubit.h"
#include "api/vi_ro_zedi_mcp.h"
#include "api/vi_ro_zedi_sessions.h"
#include "api/vi_ro_zedi_stream.h"
#include "api/vi_ro_zedi_user_agents.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "models/message.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class DevSessionsTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void sessionRoad() {
    const QString id = test::await(ViRoZedi::createNewChatSession("chat-agent"));
    QVERIFY(!id.isEmpty());
    const auto routing = test::await(ViRoZedi::registerMcpToolsMulti(
        id, {{"bridge", "http://127.0.0.1:9/sse", std::nullopt, std::nullopt},
             {"Mine", "http://127.0.0.1:8/sse", QStringLiteral("user_provided"), std::nullopt}}));
    QCOMPARE(routing.servers.size(), 2);
    QVERIFY(routing.servers[0].isRouted());
    QVERIFY(!routing.servers[1].isRouted());
    QVERIFY(routing.servers[1].lowConfidenceReason);

    ChatStreamRequest request;
    request.message = "Hello from the test";
    request.sessionId = id;
    request.token = "dev-token";
    bool done = false;
    auto call = ViRoZedi::sendMessageStream(request, {.onDone = [&](const AgentResponse&) { done = true; }});
    test::await(std::move(call.finished));
    QVERIFY(done);

    const auto page = test::await(ViRoZedi::getChatSessions(0));
    const ChatSession* session = page.find(id);
    QVERIFY(session);
    QCOMPARE(session->title, QStringLiteral("Hello from the test"));
    const Json messages = test::await(ViRoZedi::getSessionMessages(id));
    QCOMPARE(messages["content"].size(), 2u);
    QCOMPARE(Message::fromJson(messages["content"][0]).content, QStringLiteral("Hello from the test"));

    test::await(ViRoZedi::setPreferredAgent(id, "code-agent"));
    test::await(ViRoZedi::deregisterMcpTools(id));
    test::await(ViRoZedi::abortStream("dev-stream", "dev-token"));
    QVERIFY(test::await(ViRoZedi::deleteChatSession(id)));
    QVERIFY(!test::await(ViRoZedi::deleteChatSession(id)));
    QVERIFY(test::await(ViRoZedi::deleteManyChatSessions({"a", "b"})));
  }

  void userAgentRoad() {
    QVERIFY(!test::await(ViRoZedi::getAvailableTools()).isEmpty());
    const AgentDraftRecord draft = test::await(ViRoZedi::generateAgentDraft("Reviews pull requests"));
    QVERIFY(!draft.instruction.isEmpty());
    const Json created = test::await(ViRoZedi::createUserAgent(
        {.displayName = "Code Reviewer", .description = draft.description, .instruction = draft.instruction}));
    const QString name = QString::fromStdString(created["agentName"].get<std::string>());
    QCOMPARE(test::await(ViRoZedi::getUserAgentDetail(name)).instruction, draft.instruction);
    (void)test::await(ViRoZedi::updateUserAgent(name, {.instruction = "Be strict."}));
    QCOMPARE(test::await(ViRoZedi::getUserAgentDetail(name)).instruction, QStringLiteral("Be strict."));

    AgentsCubit agents([]() -> QCoro::Task<QString> { co_return QStringLiteral("dev-token"); });
    const Json clone = test::await(agents.cloneAgent(name, "proj-1"));
    const QString cloneName = QString::fromStdString(clone["agentName"].get<std::string>());
    const auto* loaded = std::get_if<AgentsLoaded>(&agents.state());
    QVERIFY(loaded);
    QStringList names;
    for (const auto& a : loaded->agents) names << a.agentName;
    QCOMPARE(names.first(), QStringLiteral("code-agent"));  // the service lists chat-agent itself
    QVERIFY(names.contains(name) && names.contains(cloneName));

    test::await(agents.deleteAgent(cloneName));
    loaded = std::get_if<AgentsLoaded>(&agents.state());
    QVERIFY(loaded);
    for (const auto& a : loaded->agents) QVERIFY(a.agentName != cloneName);
  }
};

HV_TEST_GUILESS_MAIN(DevSessionsTest)
#include "test_dev_sessions.moc"
