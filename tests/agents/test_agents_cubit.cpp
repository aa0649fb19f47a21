// The app-wide agents list against the fake server: the merge with the built-in
// agents, selection, token failures, clone and delete.
#include "agents/agents_cubit.h"
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "projects/home_cubit.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> freshToken() { co_return QStringLiteral("tok-agents"); }

QCoro::Task<QString> failingToken() {
  throw std::runtime_error("Not signed in.");
  co_return QString();
}

QString namesOf(const AgentsState& state) {
  const auto* loaded = std::get_if<AgentsLoaded>(&state);
  if (!loaded) return "<not loaded>";
  QStringList names;
  for (const auto& a : loaded->agents) names << a.agentName + "(" + a.label() + ")";
  return names.join(',') + (loaded->selected ? " selected=" + loaded->selected->agentName : QString());
}

}  // namespace

class AgentsCubitTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(std::nullopt, this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void merge_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("names");
    QTest::newRow("empty list: the two built-ins")
        << QByteArray("[]") << "chat-agent(Halvenor AI),code-agent(Halvenor Code Assistant)";
    QTest::newRow("service lists chat-agent: its version, in its place, code-agent first")
        << QByteArray(R"([{"agentName":"research"},{"agentName":"chat-agent","displayName":"Service Chat"}])")
        << "code-agent(Halvenor Code Assistant),research(research),chat-agent(Service Chat)";
    QTest::newRow("service lists both built-ins")
        << QByteArray(R"([{"agentName":"code-agent"},{"agentName":"chat-agent"}])")
        << "code-agent(code-agent),chat-agent(chat-agent)";
  }
  void merge() {
    QFETCH(QByteArray, reply);
    server_->canned("GET", "/api/v1/agents", FakeResponse::text(200, reply, "application/json"));
    AgentsCubit cubit(freshToken);
    QSignalSpy changes(&cubit, &CubitBase::changed);
    await(cubit.init("p 1"));
    QTEST(namesOf(cubit.state()), "names");
    QCOMPARE(changes.size(), 2);  // loading, then loaded
    QCOMPARE(ViRoZedi::currentToken().value_or(""), QStringLiteral("tok-agents"));
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.target, QByteArray("/api/v1/agents?projectId=p%201"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-agents"));
  }

  void builtinsAreTheTwoPlatformAgents() {
    const auto builtins = AgentsCubit::builtinAgents();
    QCOMPARE(builtins.size(), 2);
    for (const auto& a : builtins) {
      QVERIFY(a.isPlatform());
      QVERIFY(!a.editable);
      QCOMPARE(a.serviceOwner, QStringLiteral("hv-chat-service"));
      QVERIFY(!a.projectId);
    }
    QCOMPARE(builtins[0].description.value_or(""),
             QStringLiteral("General assistant — routes to specialists automatically"));
    QCOMPARE(builtins[1].description.value_or(""),
             QStringLiteral("Understands, writes, edits, builds and pushes project code"));
  }

  void failures_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    QTest::newRow("token refresh fails: no request") << "token"
                                                     << "Not signed in." << 0;
    QTest::newRow("service refuses") << "500"
                                     << "ApiException: Failed to load agents (HTTP 500) (Status: 500)" << 1;
    QTest::newRow("bad reply") << "bad"
                               << "ApiException: Network error (Status: 0)" << 1;
  }
  void failures() {
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    QFETCH(int, requests);
    server_->canned("GET", "/api/v1/agents",
                    scenario == "500" ? FakeResponse::text(500, "x") : FakeResponse::json(200, Json::object()));
    LogCapture logs;
    AgentsCubit cubit(scenario == "token" ? AgentsCubit::IdTokenSource(failingToken)
                                          : AgentsCubit::IdTokenSource(freshToken));
    await(cubit.init());
    const auto* error = std::get_if<AgentsError>(&cubit.state());
    QVERIFY(error);
    QCOMPARE(error->message, message);
    QCOMPARE(server_->requests().size(), requests);
    QVERIFY(logs.contains("[AgentsCubit] init error: " + message));
  }

  void selectBeforeAnyLoadAndReloadClearsIt() {
    server_->canned("GET", "/api/v1/agents", FakeResponse::json(200, Json::array()));
    HomeCubit home(std::make_shared<HomeRepository>());
    QSignalSpy homeChanges(&home, &CubitBase::changed);
    AgentsCubit cubit(freshToken);
    QVERIFY(std::holds_alternative<AgentsInitial>(cubit.state()));
    AgentInfo picked;
    picked.agentName = "research";
    cubit.selectAgent(picked, home);
    QCOMPARE(namesOf(cubit.state()), QStringLiteral("research(research) selected=research"));
    QCOMPARE(homeChanges.size(), 1);

    await(cubit.init());
    const QString loaded = namesOf(cubit.state());
    QVERIFY2(!loaded.contains("selected="), qPrintable(loaded));
    cubit.selectAgent(AgentsCubit::builtinAgents()[1], home);
    QCOMPARE(namesOf(cubit.state()), loaded + " selected=code-agent");
  }

  void cloneAndDelete_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("requests");  // service call plus reload
    QTest::newRow("clone reloads the target project") << "clone" << 200 << R"({"agentName":"copy"})" << 2;
    QTest::newRow("clone refused: no reload")
        << "clone" << 409 << "ApiException: Failed to clone agent (HTTP 409) (Status: 409)" << 1;
    QTest::newRow("delete reloads") << "delete" << 200 << "" << 2;
    QTest::newRow("delete refused: no reload")
        << "delete" << 204 << "ApiException: Failed to delete agent (HTTP 204) (Status: 204)" << 1;
  }
  void cloneAndDelete() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    QFETCH(int, requests);
    server_->canned("POST", "/api/v1/agents/user/{name}/clone",
                    FakeResponse::json(status, Json{{"agentName", "copy"}}));
    server_->canned("DELETE", "/api/v1/agents/user/{name}", FakeResponse::json(status, Json::object()));
    server_->canned("GET", "/api/v1/agents", FakeResponse::json(200, Json::array({Json{{"agentName", "copy"}}})));
    ViRoZedi::setToken("tok-agents");
    LogCapture logs;
    AgentsCubit cubit(freshToken);
    QString actual;
    try {
      if (op == "clone")
        actual = QString::fromUtf8(json::dump(await(cubit.cloneAgent("mine", "p2"))));
      else
        await(cubit.deleteAgent("mine", "p3"));
    } catch (const std::exception& e) {
      actual = QString::fromUtf8(e.what());
      QVERIFY(logs.contains("[AgentsCubit] " + op + "Agent error: "));
    }
    QCOMPARE(actual, outcome);
    QCOMPARE(server_->requests().size(), requests);
    if (requests == 2) {
      QCOMPARE(server_->requests()[1].target,
               QByteArray(op == "clone" ? "/api/v1/agents?projectId=p2" : "/api/v1/agents?projectId=p3"));
      QVERIFY(namesOf(cubit.state()).contains("copy"));
    } else {
      QVERIFY(std::holds_alternative<AgentsInitial>(cubit.state()));
    }
  }
};

HV_TEST_GUILESS_MAIN(AgentsCubitTest)
#include "test_agents_cubit.moc"
