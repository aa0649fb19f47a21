// User-agent operations against the fake server: each operation x answer, and the
// request it sent.
#include "api/vi_ro_zedi_user_agents.h"
#include "api_outcome.h"
#include "fake_backend.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QString userAgentsApiDescribe(const AgentDraftRecord& d) {
  return QStringLiteral("%1/%2/%3/%4/%5")
      .arg(d.name, d.description, d.instruction, d.contextScopes.join('+'), d.toolNames.join('+'));
}

const char* const kDraftText = R"({"name":"a"})";

struct UserAgentsApiShape {
  QByteArray method;
  QString pattern;
  QByteArray target;
  QString body;
};

UserAgentsApiShape userAgentsApiShapeOf(const QString& op) {
  if (op == "tools") return {"GET", "/api/v1/agents/user/available-tools", "/api/v1/agents/user/available-tools", ""};
  if (op == "detail") return {"GET", "/api/v1/agents/user/{name}", "/api/v1/agents/user/my%20agent%2Fx", ""};
  if (op == "create")
    return {
        "POST", "/api/v1/agents/user", "/api/v1/agents/user",
        R"({"displayName":"Helper","description":"","instruction":"Be brief","contextScopes":["plans"],"toolNames":["web"],"projectId":"p1"})"};
  if (op == "fromPrompt")
    return {"POST", "/api/v1/agents/user/from-prompt", "/api/v1/agents/user/from-prompt",
            R"({"prompt":"A tester","projectId":"p1","toolNames":["run"]})"};
  if (op == "update")
    return {"PUT", "/api/v1/agents/user/{name}", "/api/v1/agents/user/my%20agent%2Fx",
            R"({"instruction":"New","contextScopes":[],"toolNames":[]})"};
  if (op == "delete") return {"DELETE", "/api/v1/agents/user/{name}", "/api/v1/agents/user/my%20agent%2Fx", ""};
  if (op == "clone")
    return {"POST", "/api/v1/agents/user/{name}/clone",
            "/api/v1/agents/user/my%20agent%2Fx/clone?targetProjectId=", ""};
  return {"POST", "/api/v1/agents/user/generate", "/api/v1/agents/user/generate",
          QString::fromUtf8(json::dump(Json{{"description", "make it kinder"}, {"existingDraft", kDraftText}}))};
}

QString runUserAgentsApiOperation(const QString& op) {
  const QString name = QStringLiteral("my agent/x");
  return outcomeOf([&]() -> QString {
    if (op == "tools") {
      QStringList out;
      for (const auto& t : await(ViRoZedi::getAvailableTools()))
        out << t.key + ":" + t.category + (t.available ? "+" : "-");
      return out.join(',');
    }
    if (op == "detail") return userAgentsApiDescribe(await(ViRoZedi::getUserAgentDetail(name)));
    if (op == "create")
      return QString::fromUtf8(json::dump(await(ViRoZedi::createUserAgent({.displayName = "Helper",
                                                                           .description = "",
                                                                           .instruction = "Be brief",
                                                                           .contextScopes = {"plans"},
                                                                           .toolNames = {"web"},
                                                                           .projectId = "p1"}))));
    if (op == "fromPrompt")
      return QString::fromUtf8(json::dump(
          await(ViRoZedi::createUserAgentFromPrompt({.prompt = "A tester", .projectId = "p1", .toolNames = {"run"}}))));
    if (op == "update")
      return QString::fromUtf8(json::dump(await(ViRoZedi::updateUserAgent(name, {.instruction = "New"}))));
    if (op == "delete") {
      await(ViRoZedi::deleteUserAgent(name));
      return "done";
    }
    if (op == "clone") return QString::fromUtf8(json::dump(await(ViRoZedi::cloneUserAgent(name, ""))));
    return userAgentsApiDescribe(await(ViRoZedi::generateAgentDraft("make it kinder", kDraftText)));
  });
}

}  // namespace

class UserAgentsApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-ua"), this);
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
    row("tools ok", "tools", 200, R"([{"key":"web","category":"search","available":true},{"key":"run"}])",
        "value:web:search+,run:-");
    row("tools refused", "tools", 500, "x", "api:Failed to load available tools (HTTP 500)|500");
    row("tools available as text", "tools", 200, R"([{"available":"yes"}])", "api:Network error|0");
    row("tools unreachable", "tools", -1, "", "api:Network error|0");
    row("detail ok", "detail", 200,
        R"({"name":"a","description":"d","instruction":"i","toolNames":["t"],"projectId":"p"})", "value:a/d/i//t");
    row("detail refused", "detail", 404, "{}", "api:Failed to load agent (HTTP 404)|404");
    row("detail projectId as number", "detail", 200, R"({"projectId":4})", "api:Network error|0");
    row("create ok", "create", 200, R"({"agentName":"helper"})", R"(value:{"agentName":"helper"})");
    row("create refused", "create", 400, "{}", "api:Failed to create agent (HTTP 400)|400");
    row("create list reply", "create", 200, "[]", "api:Network error|0");
    row("from prompt ok", "fromPrompt", 200, R"({"agentName":"tester"})", R"(value:{"agentName":"tester"})");
    row("from prompt refused", "fromPrompt", 502, "", "api:Failed to create agent (HTTP 502)|502");
    row("update ok", "update", 200, "{}", "value:{}");
    row("update refused", "update", 403, "", "api:Failed to update agent (HTTP 403)|403");
    row("update unreachable", "update", -1, "", "api:Network error|0");
    row("delete ok", "delete", 200, "", "value:done");
    row("delete 204 is refused", "delete", 204, "", "api:Failed to delete agent (HTTP 204)|204");
    row("clone ok", "clone", 200, R"({"agentName":"copy"})", R"(value:{"agentName":"copy"})");
    row("clone refused", "clone", 409, "", "api:Failed to clone agent (HTTP 409)|409");
    row("generate ok", "generate", 200, R"({"name":"n","description":"d","instruction":"i"})", "value:n/d/i//");
    row("generate error text", "generate", 422, R"({"error":"Too vague"})", "api:Too vague|422");
    row("generate error without text", "generate", 500, R"({"detail":"x"})", "api:Generate failed (HTTP 500)|500");
    row("generate error not text", "generate", 500, R"({"error":5})", "api:Network error|0");
    row("generate html error page", "generate", 502, "<html>Bad gateway</html>", "api:Network error|0");
    row("generate unreachable", "generate", -1, "", "api:Network error|0");
  }
  void operations() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    const UserAgentsApiShape shape = userAgentsApiShapeOf(op);
    server_->canned(shape.method, shape.pattern,
                    status < 0 ? FakeResponse::drop() : FakeResponse::text(status, reply, "application/json"));
    const QString actual = runUserAgentsApiOperation(op);
    QVERIFY2(outcomeMatches(actual, outcome), qPrintable(actual));
    QVERIFY(!server_->requests().isEmpty());
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, shape.method);
    QCOMPARE(r.target, shape.target);
    QCOMPARE(QString::fromUtf8(r.body), shape.body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-ua"));
  }

  void optionalKeys_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("body");
    QTest::newRow("create without description leaves it out") << 0 << R"({"displayName":"H"})";
    QTest::newRow("from prompt with empty lists") << 1 << R"({"prompt":"P"})";
    QTest::newRow("update with both texts and empty lists")
        << 2 << R"({"description":"d","instruction":"i","contextScopes":[],"toolNames":[]})";
    QTest::newRow("generate without an existing draft") << 3 << R"({"description":"D"})";
    QTest::newRow("update without lists leaves both out") << 4 << R"({"description":""})";
  }
  void optionalKeys() {
    QFETCH(int, variant);
    server_->setFallback([](const FakeRequest&) { return FakeResponse::json(200, Json::object()); });
    if (variant == 0) (void)await(ViRoZedi::createUserAgent({.displayName = "H"}));
    if (variant == 1) (void)await(ViRoZedi::createUserAgentFromPrompt({.prompt = "P"}));
    if (variant == 2) (void)await(ViRoZedi::updateUserAgent("a", {.description = "d", .instruction = "i"}));
    if (variant == 3) (void)await(ViRoZedi::generateAgentDraft("D"));
    if (variant == 4)
      (void)await(ViRoZedi::updateUserAgent(
          "a", {.description = "", .contextScopes = std::nullopt, .toolNames = std::nullopt}));
    QTEST(QString::fromUtf8(server_->requests().first().body), "body");
  }
};

HV_TEST_GUILESS_MAIN(UserAgentsApiTest)
#include "test_user_agents_api.moc"
