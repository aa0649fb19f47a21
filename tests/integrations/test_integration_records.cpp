// The integration wire records: defaults of missing keys, a value of the wrong type
// failing the whole parse, and what a save request leaves out.
#include "integrations/integration_models.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class IntegrationRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void summaryDefaults() {
    const IntegrationSummary s = IntegrationSummary::fromJson(Json{{"integrationId", "i1"}, {"provider", "github"}});
    QCOMPARE(s.integrationId, QStringLiteral("i1"));
    QCOMPARE(s.displayName, QStringLiteral("github"));  // the provider id stands in
    QCOMPARE(s.authType, QStringLiteral("token"));
    QCOMPARE(s.scope, QStringLiteral("project"));
    QCOMPARE(s.status, QStringLiteral("unknown"));
    QVERIFY(s.enabled);
    QVERIFY(!s.kind);
    QVERIFY(!s.isMcp());
    QVERIFY(s.config.is_object() && s.config.empty());
    const IntegrationSummary empty = IntegrationSummary::fromJson(Json::object());
    QCOMPARE(empty.displayName, QString());
    const IntegrationSummary off = s.withEnabled(false);
    QVERIFY(!off.enabled);
    QCOMPARE(off.integrationId, s.integrationId);
    QVERIFY(IntegrationSummary::fromJson(Json{{"kind", "mcp"}}).isMcp());
  }

  void specDefaults() {
    const RequirementsSpec s =
        RequirementsSpec::fromJson(Json{{"provider", "jira"},
                                        {"fields", Json::array({Json{{"key", "token"}, {"secret", true}}})},
                                        {"setupSteps", Json::array({"Open settings", 2})},
                                        {"gitHosts", Json::array()}});
    QCOMPARE(s.displayName, QStringLiteral("jira"));
    QCOMPARE(s.authType, QStringLiteral("token"));
    QCOMPARE(s.fields.size(), 1);
    QCOMPARE(s.fields[0].label, QStringLiteral("token"));
    QVERIFY(s.fields[0].secret);
    QVERIFY(!s.fields[0].required);
    QCOMPARE(s.setupSteps, (QStringList{"Open settings", "2"}));  // elements turned into text
    QVERIFY(!s.docsUrl);
    QVERIFY(s.gitHosts.isEmpty());
    const McpStartResponse r = McpStartResponse::fromJson(Json::object());
    QVERIFY(!r.running);
    QCOMPARE(r.mcpServerUrl, QString());
  }

  void wrongTypesFailTheParse_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("spec iconUrl number") << "spec" << QByteArray("{\"provider\":\"x\",\"iconUrl\":3}");
    QTest::newRow("spec mcpPackage list") << "spec" << QByteArray("{\"provider\":\"x\",\"mcpPackage\":[]}");
    QTest::newRow("spec displayName number") << "spec" << QByteArray("{\"displayName\":1}");
    QTest::newRow("spec fields not a list") << "spec" << QByteArray("{\"fields\":{}}");
    QTest::newRow("field secret text") << "spec" << QByteArray("{\"fields\":[{\"key\":\"k\",\"secret\":\"yes\"}]}");
    QTest::newRow("summary enabled text") << "summary" << QByteArray("{\"enabled\":\"true\"}");
    QTest::newRow("summary status number") << "summary" << QByteArray("{\"status\":5}");
    QTest::newRow("summary config list") << "summary" << QByteArray("{\"config\":[]}");
    QTest::newRow("summary not an object") << "summary" << QByteArray("[1]");
    QTest::newRow("start reason number") << "start" << QByteArray("{\"running\":true,\"reason\":1}");
    QTest::newRow("start running text") << "start" << QByteArray("{\"running\":\"yes\"}");
  }
  void wrongTypesFailTheParse() {
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    const Json value = json::parse(json);
    bool threw = false;
    try {
      if (record == "spec") (void)RequirementsSpec::fromJson(value);
      if (record == "summary") (void)IntegrationSummary::fromJson(value);
      if (record == "start") (void)McpStartResponse::fromJson(value);
    } catch (const std::exception&) {
      threw = true;
    }
    QVERIFY(threw);
  }

  void requestOmitsWhatIsNotSet_data() {
    QTest::addColumn<bool>("withKind");
    QTest::addColumn<bool>("withCredentials");
    QTest::addColumn<bool>("withConfig");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("bare")
        << false << false << false
        << QByteArray("{\"provider\":\"github\",\"displayName\":\"GH\",\"scope\":\"project\",\"projectId\":\"p1\"}");
    QTest::newRow("all")
        << true << true << true
        << QByteArray(
               "{\"provider\":\"github\",\"displayName\":\"GH\",\"scope\":\"project\",\"projectId\":\"p1\","
               "\"kind\":\"mcp\",\"credentials\":{\"token\":\"t\"},\"config\":{\"org\":\"\"}}");
    QTest::newRow("config only") << false << false << true
                                 << QByteArray(
                                        "{\"provider\":\"github\",\"displayName\":\"GH\",\"scope\":\"project\","
                                        "\"projectId\":\"p1\",\"config\":{\"org\":\"\"}}");
  }
  void requestOmitsWhatIsNotSet() {
    QFETCH(bool, withKind);
    QFETCH(bool, withCredentials);
    QFETCH(bool, withConfig);
    QFETCH(QByteArray, expected);
    SaveIntegrationRequest r{.provider = "github", .displayName = "GH", .projectId = "p1"};
    if (withKind) r.kind = QStringLiteral("mcp");
    if (withCredentials) r.credentials = Json{{"token", "t"}};
    if (withConfig) r.config = Json{{"org", ""}};
    QCOMPARE(json::dump(r.toJson()), expected);
  }
};

HV_TEST_MAIN(IntegrationRecordsTest)
#include "test_integration_records.moc"
