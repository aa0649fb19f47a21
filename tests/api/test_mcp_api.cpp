// MCP registration for a session against the fake server: each operation x answer,
// the request it sent, and the routing records it reads.
#include "api/vi_ro_zedi_mcp.h"
#include "api_outcome.h"
#include "fake_backend.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QString describe(const McpRoutingResponse& r) {
  QStringList parts;
  for (const auto& d : r.servers)
    parts << QStringLiteral("%1[%2>%3]%4%5")
                 .arg(d.serverName, d.discoveredTools.join('+'), d.targetAgents.join('+'), d.confidence,
                      d.isRouted() ? "!" : "?" + d.lowConfidenceReason.value_or("-"));
  return parts.join(',') + "|" + r.availableSpecialists.join('+');
}

const QList<McpServerRegistration> kServers = {
    {"bridge", "http://127.0.0.1:7000/sse", std::nullopt, std::nullopt},
    {"Desktop", "http://127.0.0.1:7001/sse", QStringLiteral("desktop"), QStringLiteral("read,write")},
};

// Built from values (moc's scanner misreads "//" inside raw strings).
QString registerBody() {
  Json servers = Json::array();
  servers.push_back(Json{{"name", "bridge"}, {"url", "http://127.0.0.1:7000/sse"}});
  servers.push_back(Json{{"name", "Desktop"},
                         {"url", "http://127.0.0.1:7001/sse"},
                         {"mcpType", "desktop"},
                         {"mcpCapabilities", "read,write"}});
  return QString::fromUtf8(
      json::dump(Json{{"baseAgentName", "chat-agent"}, {"mcpServers", servers}, {"projectId", "proj"}}));
}

QString ideOnlyBody() {
  Json servers = Json::array();
  servers.push_back(Json{{"name", "ide"}, {"url", "http://127.0.0.1:1/sse"}, {"mcpType", "ide"}});
  return QString::fromUtf8(json::dump(Json{{"baseAgentName", "chat-agent"}, {"mcpServers", servers}}));
}

}  // namespace

class McpApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-mcp"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void operations_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");  // -1: dropped without an answer
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    const auto row = [](const char* name, const char* op, int status, const QByteArray& reply, const QString& outcome) {
      QTest::newRow(name) << QString::fromLatin1(op) << status << reply << outcome;
    };
    row("register ok", "register", 200,
        R"({"status":"ok","sessionId":"s","servers":[{"serverName":"bridge","discoveredTools":["read","run"],)"
        R"("targetAgents":["chat-agent"],"confidence":"high","specialistCreated":{"agentName":"fs","description":"d"}},)"
        R"({"discoveredTools":[],"lowConfidenceReason":"no tools"}],"availableSpecialists":["fs-agent"]})",
        "value:bridge[read+run>chat-agent]high!,[>]low?no tools|fs-agent");
    row("register empty reply succeeds", "register", 200, "{}", "value:|");
    row("register refused", "register", 409, "taken", "api:Failed to register MCP tools (HTTP 409)|409");
    row("register specialist as a list", "register", 200, R"({"servers":[{"specialistCreated":[]}]})",
        "api:Network error|0");
    row("register name as a number", "register", 200, R"({"servers":[{"serverName":3}]})", "api:Network error|0");
    row("register status as a number", "register", 200, R"({"status":1})", "api:Network error|0");
    row("register not json", "register", 200, "ok", "api:Network error|0");
    row("register unreachable", "register", -1, "", "api:Network error|0");
    row("deregister ok", "deregister", 200, "{}", "value:done");
    row("deregister 204 is refused", "deregister", 204, "", "api:Failed to deregister MCP tools (HTTP 204)|204");
    row("deregister unreachable", "deregister", -1, "", "api:Network error|0");
  }
  void operations() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    const QByteArray method = op == "register" ? "POST" : "DELETE";
    server_->canned(method, "/api/v1/chat/session/{id}/tools/mcp",
                    status < 0 ? FakeResponse::drop() : FakeResponse::text(status, reply, "application/json"));
    const QString actual = outcomeOf([&]() -> QString {
      if (op == "register") return describe(await(ViRoZedi::registerMcpToolsMulti("s 1/x", kServers, "proj")));
      await(ViRoZedi::deregisterMcpTools("s 1/x"));
      return "done";
    });
    QVERIFY2(outcomeMatches(actual, outcome), qPrintable(actual));
    QVERIFY(!server_->requests().isEmpty());
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, QByteArray("/api/v1/chat/session/s%201%2Fx/tools/mcp"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-mcp"));
    const QString expectedBody = op == "register" ? registerBody() : QString();
    QCOMPARE(QString::fromUtf8(r.body), expectedBody);
  }

  void emptyProjectIsLeftOut() {
    server_->canned("POST", "/api/v1/chat/session/{id}/tools/mcp", FakeResponse::json(200, Json::object()));
    (void)await(ViRoZedi::registerMcpToolsMulti("s", {{"ide", "http://127.0.0.1:1/sse", QStringLiteral("ide"), {}}}));
    QCOMPARE(QString::fromUtf8(server_->requests().first().body), ideOnlyBody());
  }
};

HV_TEST_GUILESS_MAIN(McpApiTest)
#include "test_mcp_api.moc"
