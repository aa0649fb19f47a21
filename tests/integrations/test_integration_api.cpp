// The integration client against a fake backend: each call's request (ids as one
// segment, the bearer header, the body), its own check's messages (the body's "message"
// is not read), and answers of the wrong shape.
#include "../api/api_outcome.h"
#include "async_test.h"
#include "fake_backend.h"
#include "integrations/integration_api.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class IntegrationApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  static QString runIntegrationOp(const QString& operation) {
    if (operation == "getProviders") return QString::number(await(IntegrationApi::getProviders()).size());
    if (operation == "getIntegrations")
      return QString::number(await(IntegrationApi::getIntegrations(QStringLiteral("p 1&x"))).size());
    if (operation == "create") {
      SaveIntegrationRequest r{.provider = "github", .displayName = "GH", .projectId = "p1"};
      r.credentials = Json{{"token", "ghp_secret"}};
      return await(IntegrationApi::createIntegration(r)).integrationId;
    }
    if (operation == "enable")
      return await(IntegrationApi::setIntegrationEnabled(QStringLiteral("i/1"), false)).integrationId;
    if (operation == "delete") {
      await(IntegrationApi::deleteIntegration(QStringLiteral("i 1")));
      return QStringLiteral("done");
    }
    if (operation == "start") {
      const McpStartResponse r = await(IntegrationApi::startMcp(QStringLiteral("i1")));
      return QStringLiteral("%1 %2").arg(r.running).arg(r.mcpServerUrl);
    }
    if (operation == "dotdot")
      return await(IntegrationApi::setIntegrationEnabled(QStringLiteral(".."), true)).integrationId;
    return {};
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-int"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void requestShapes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("body");
    QTest::newRow("providers") << "getProviders" << QByteArray("GET") << QByteArray("/api/v1/integration/providers")
                               << "";
    QTest::newRow("integrations: project id in the query")
        << "getIntegrations" << QByteArray("GET") << QByteArray("/api/v1/integration/integrations?projectId=p+1%26x")
        << "";
    QTest::newRow("create")
        << "create" << QByteArray("POST") << QByteArray("/api/v1/integration/integrations")
        << "{\"provider\":\"github\",\"displayName\":\"GH\",\"scope\":\"project\",\"projectId\":\"p1\","
           "\"credentials\":{\"token\":\"ghp_secret\"}}";
    QTest::newRow("enabled: id is one segment")
        << "enable" << QByteArray("PATCH") << QByteArray("/api/v1/integration/integrations/i%2F1/enabled")
        << "{\"enabled\":false}";
    QTest::newRow("delete") << "delete" << QByteArray("DELETE") << QByteArray("/api/v1/integration/integrations/i%201")
                            << "";
    QTest::newRow("mcp start") << "start" << QByteArray("POST")
                               << QByteArray("/api/v1/integration/integrations/i1/mcp/start") << "";
  }
  void requestShapes() {
    QFETCH(QString, operation);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QString, body);
    server_->setFallback([](const FakeRequest& r) {
      return r.method == "GET" ? FakeResponse::json(200, Json::array()) : FakeResponse::json(200, Json::object());
    });
    (void)runIntegrationOp(operation);
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(QString::fromUtf8(r.body), body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-int"));
  }

  void outcomes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("providers") << "getProviders" << 200
                               << QByteArray(
                                      "[{\"provider\":\"github\"},{\"provider\":\"jira\",\"displayName\":\"Jira\"}]")
                               << "value:2";
    QTest::newRow("providers 503, message ignored")
        << "getProviders" << 503 << QByteArray("{\"message\":\"down\",\"code\":\"X\"}")
        << "api:getProviders failed (HTTP 503)|503";
    QTest::newRow("providers: bad iconUrl") << "getProviders" << 200 << QByteArray("[{\"iconUrl\":7}]") << "plain:*";
    QTest::newRow("providers: an object") << "getProviders" << 200 << QByteArray("{}") << "plain:providers: *";
    QTest::newRow("integrations 401") << "getIntegrations" << 401 << QByteArray("no")
                                      << "api:getIntegrations failed (HTTP 401)|401";
    QTest::newRow("create") << "create" << 201 << QByteArray("{\"integrationId\":\"new\"}") << "value:new";
    QTest::newRow("create 400") << "create" << 400 << QByteArray("{\"message\":\"token required\"}")
                                << "api:createIntegration failed (HTTP 400)|400";
    QTest::newRow("enable 404") << "enable" << 404 << QByteArray() << "api:setIntegrationEnabled failed (HTTP 404)|404";
    QTest::newRow("delete 204") << "delete" << 204 << QByteArray() << "value:done";
    QTest::newRow("delete 500") << "delete" << 500 << QByteArray() << "api:deleteIntegration failed (HTTP 500)|500";
    QTest::newRow("start running") << "start" << 200
                                   << QByteArray(
                                          "{\"mcpServerUrl\":\"http://mcp:9/sse\",\"running\":true,\"reason\":\"ok\"}")
                                   << "value:1 http://mcp:9/sse";
    QTest::newRow("start 502") << "start" << 502 << QByteArray() << "api:startMcp failed (HTTP 502)|502";
    QTest::newRow("an id that climbs is refused") << "dotdot" << 200 << QByteArray("{}") << "plain:*";
  }
  void outcomes() {
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    server_->setFallback([status, reply](const FakeRequest&) { return FakeResponse::text(status, reply); });
    const QString actual = outcomeOf([&] { return runIntegrationOp(operation); });
    QVERIFY2(outcomeMatches(actual, expected), qPrintable(actual));
    if (operation == "dotdot") QCOMPARE(server_->requests().size(), 0);
  }
};

HV_TEST_MAIN(IntegrationApiTest)
#include "test_integration_api.moc"
