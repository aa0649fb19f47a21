#include "chat_test_fixture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {
// Stored server lists: built-in file tools, desktop (read), an IDE and a custom server.
QString list(bool builtIn, bool desktop, bool ide, bool custom, const QString& customUrl = "http://c.test/mcp") {
  Json l = Json::array();
  l.push_back(Json{{"id", "__builtin_file_tools__"},
                   {"name", "File System"},
                   {"url", ""},
                   {"enabled", builtIn},
                   {"isBuiltIn", true},
                   {"serverType", "builtIn"}});
  l.push_back(Json{{"id", "__ide_vscode__"},
                   {"name", "VS Code"},
                   {"url", "http://127.0.0.1:3100/sse"},
                   {"enabled", ide},
                   {"isBuiltIn", false},
                   {"serverType", "ide"}});
  l.push_back(Json{{"id", "__desktop_files__"},
                   {"name", "Desktop"},
                   {"url", ""},
                   {"enabled", desktop},
                   {"isBuiltIn", false},
                   {"serverType", "desktop"},
                   {"enabledCapabilities", desktop ? Json::array({"read"}) : Json::array()}});
  l.push_back(Json{{"id", "c1"},
                   {"name", "Custom"},
                   {"url", customUrl.toStdString()},
                   {"enabled", custom},
                   {"isBuiltIn", false},
                   {"serverType", "custom"}});
  return QString::fromUtf8(json::dump(l));
}

QStringList namesSent(const FakeHttpServer& server) {
  QStringList out;
  for (const auto& r : server.requests()) {
    if (r.method != "POST" || !r.path.endsWith("/tools/mcp")) continue;
    QStringList names;
    const Json body = r.json();
    for (const auto& s : body["mcpServers"]) names << QString::fromStdString(s["name"].get<std::string>());
    out << names.join('+');
  }
  return out;
}
}  // namespace

class ChatMcpTest : public QObject {
  Q_OBJECT
 private slots:
  void serverList_data() {
    QTest::addColumn<QString>("servers");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("expected");  // JSON of the mcpServers sent, or "" for no request
    QTest::newRow("all, direct")
        << list(true, true, true, true) << true << false
        << "[{\"name\":\"File System\",\"url\":\"http://192.168.1.5:4001/sse\"},{\"name\":\"VS "
           "Code\",\"url\":\"http://127.0.0.1:3100/sse\",\"mcpType\":\"ide\"},{\"name\":\"Desktop\",\"url\":\"http://"
           "192.168.1.5:4001/"
           "sse\",\"mcpType\":\"desktop\",\"mcpCapabilities\":\"read\"},{\"name\":\"Custom\",\"url\":\"http://c.test/"
           "mcp\"}]";
    QTest::newRow("reverse mode") << list(true, false, false, false) << true << true
                                  << "[{\"name\":\"File System\",\"url\":\"ws-reverse://u1\"}]";
    QTest::newRow("bridge down leaves out bridge entries")
        << list(true, true, false, true) << false << false << "[{\"name\":\"Custom\",\"url\":\"http://c.test/mcp\"}]";
    QTest::newRow("only bridge entries, bridge down: nothing")
        << list(true, true, false, false) << false << false << "";
    QTest::newRow("custom without url: nothing") << list(false, false, false, true, "") << true << false << "";
  }
  void serverList() {
    QFETCH(QString, servers);
    QFETCH(bool, reachable);
    QFETCH(bool, reverse);
    QFETCH(QString, expected);
    ChatFixture f(servers);
    f.bridge.reachable = reachable;
    f.bridge.reverse = reverse;
    f.home.setActiveProject(QStringLiteral("p1"), QStringLiteral("P"));
    await(f.chat->_registerMcp("s1"));
    QList<FakeRequest> reqs;
    for (const auto& r : f.server.requests())
      if (r.path == "/api/v1/chat/session/s1/tools/mcp") reqs << r;
    if (expected.isEmpty()) {
      QVERIFY(reqs.isEmpty());
      QVERIFY(!f.chat->registeredMcpSessionId());
      return;
    }
    QCOMPARE(reqs.size(), 1);
    const Json body = reqs[0].json();
    QCOMPARE(QString::fromUtf8(json::dump(body["mcpServers"])), expected);
    QCOMPARE(body["baseAgentName"].get<std::string>(), std::string("chat-agent"));
    QCOMPARE(body["projectId"].get<std::string>(), std::string("p1"));
    QCOMPARE(f.bridge.userId, QStringLiteral("u1"));
    QCOMPARE(f.chat->registeredMcpSessionId().value_or(""), QStringLiteral("s1"));
  }

  void routingAnswerWrittenToSettings() {
    ChatFixture f(list(false, false, true, true));
    f.server.canned(
        "POST", "/api/v1/chat/session/{id}/tools/mcp",
        FakeResponse::json(200, Json{{"servers", Json::array({Json{{"serverName", "VS Code"},
                                                                   {"confidence", "high"},
                                                                   {"targetAgents", Json::array({"coder"})},
                                                                   {"discoveredTools", Json::array({"a", "b"})}},
                                                              Json{{"serverName", "Custom"},
                                                                   {"confidence", "medium"},
                                                                   {"lowConfidenceReason", "few tools"}},
                                                              Json{{"serverName", "Nobody"}, {"confidence", "high"}}})},
                                     {"availableSpecialists", Json::array({"coder", "writer"})}}));
    await(f.chat->_registerMcp("s1"));
    QMap<QString, McpServerEntry> byName;
    for (const auto& e : f.settings->state().mcpServers) byName[e.name] = e;
    QCOMPARE(byName["VS Code"].routingStatus, McpServerRoutingStatus::routed);
    QCOMPARE(byName["VS Code"].discoveredToolCount.value_or(-1), 2);
    QCOMPARE(byName["Custom"].routingStatus, McpServerRoutingStatus::lowConfidence);
    QCOMPARE(byName["Custom"].lowConfidenceReason.value_or(""), QStringLiteral("few tools"));
    QCOMPARE(f.chat->getStateRepo().availableSpecialists.value_or(""), QStringLiteral("coder, writer"));
    // Registering the same session again sends nothing.
    await(f.chat->_registerMcp("s1"));
    QCOMPARE(namesSent(f.server).size(), 1);
  }

  void failureMarksFailedAndNextTriggerRetries() {
    ChatFixture f(list(false, false, false, true));
    f.server.canned("POST", "/api/v1/chat/session/{id}/tools/mcp", FakeResponse::json(500, Json{{"message", "down"}}));
    await(f.chat->_registerMcp("s1"));
    auto custom = [&f] {
      for (const auto& e : f.settings->state().mcpServers)
        if (e.id == "c1") return e;
      return McpServerEntry{};
    };
    QCOMPARE(custom().routingStatus, McpServerRoutingStatus::failed);
    QVERIFY(!f.chat->registeredMcpSessionId());
    f.server.canned("POST", "/api/v1/chat/session/{id}/tools/mcp",
                    FakeResponse::json(200, Json{{"servers", Json::array()}}));
    await(f.chat->_registerMcp("s1"));
    QCOMPARE(namesSent(f.server), QStringList({"Custom", "Custom"}));
    QCOMPARE(f.chat->registeredMcpSessionId().value_or(""), QStringLiteral("s1"));
  }

  void enablingReRegistersDisablingDoesNot() {
    ChatFixture f(list(false, false, false, true));
    f.answerWith({"ok", "[DONE]{}"});
    await(f.chat->sendMessageToCloud("hi"));  // pre-creates a session and registers it
    QTRY_COMPARE(namesSent(f.server).size(), 1);
    f.settings->toggleServer("__ide_vscode__");  // one more enabled: register again
    QTRY_COMPARE(namesSent(f.server).size(), 2);
    QCOMPARE(namesSent(f.server).last(), QStringLiteral("VS Code+Custom"));
    f.settings->toggleServer("c1");  // disabled: nothing
    f.settings->updateServerUrl("__ide_vscode__", "http://127.0.0.1:9/sse");
    QCoreApplication::processEvents();
    QCOMPARE(namesSent(f.server).size(), 2);
  }

  void enablingWithoutSessionOnlyCounts() {
    ChatFixture f(list(false, false, false, true));
    f.settings->toggleServer("__ide_vscode__");
    QCoreApplication::processEvents();
    QVERIFY(namesSent(f.server).isEmpty());
  }

  void bridgeChangeDeregistersThenRegisters() {
    ChatFixture f(list(true, false, false, false));
    f.server.canned("GET", "/api/v1/chat/session/{id}/messages",
                    FakeResponse::json(200, Json{{"content", Json::array()}}));
    await(f.chat->loadChatSession("s1", std::nullopt, "T"));
    QTRY_COMPARE(namesSent(f.server).size(), 1);
    // The registration has landed (not only reached the server) before the bridge moves:
    // one still in flight has nothing to take back yet.
    QTRY_COMPARE(f.chat->registeredMcpSessionId().value_or(""), QStringLiteral("s1"));
    f.bridge.url = QStringLiteral("http://192.168.1.5:4002/sse");
    f.bridge.notifier.notify();
    QTRY_COMPARE(namesSent(f.server).size(), 2);
    QStringList order;
    for (const auto& r : f.server.requests())
      if (r.path.endsWith("/tools/mcp")) order << QString::fromLatin1(r.method);
    QCOMPARE(order, QStringList({"POST", "DELETE", "POST"}));
  }

  void noServerNoSessionSendsWithoutPreCreating() {
    ChatFixture f(list(false, false, false, false));
    f.answerWith({"ok", "[DONE]{}"});
    await(f.chat->sendMessageToCloud("hi"));
    QCOMPARE(f.requestsTo("/session/new"), 0);
    QVERIFY(!f.server.requestsTo("/api/v1/chat/stream").first().json().contains("sessionId"));
  }

  void connectedTools_data() {
    QTest::addColumn<QString>("servers");
    QTest::addColumn<QString>("tools");
    QTest::addColumn<bool>("desktopAccess");
    QTest::newRow("built-in") << list(true, false, false, false)
                              << "File System (read/write/search/move files and directories)" << false;
    QTest::newRow("ide and custom") << list(false, false, true, true) << "VS Code (IDE), Custom" << false;
    QTest::newRow("desktop read") << list(false, true, false, false) << "Desktop (read)" << true;
    QTest::newRow("nothing") << list(false, false, false, false) << "<none>" << false;
  }
  void connectedTools() {
    QFETCH(QString, servers);
    QFETCH(QString, tools);
    QFETCH(bool, desktopAccess);
    ChatFixture f(servers);
    const ClientContext ctx = f.chat->_buildClientContext();
    QCOMPARE(ctx.connectedTools.value_or("<none>"), tools);
    QCOMPARE(ctx.desktopAccess.value_or(false), desktopAccess);
    QCOMPARE(ctx.thinkingEnabled.value_or(false), true);
  }
};

HV_TEST_MAIN(ChatMcpTest)
#include "test_chat_mcp.moc"
