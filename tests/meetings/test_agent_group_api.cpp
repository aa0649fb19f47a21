// The group, meeting and tag clients against the fake server: method, path, query and
// ordered body of every operation; ids and tag names kept to one path segment; the
// groups' fixed error text against the tags' shared one; the token rules (nothing is
// sent before the first token, an expired one is refreshed).
#include "../api/api_outcome.h"
#include "api/tags_api.h"
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "meetings/agent_group_api.h"

#include <QTest>

#include <functional>
#include <map>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const char* kAgentGroupApiToken = "tok-groups";

using Op = std::function<QCoro::Task<void>()>;

template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
  (void)(co_await std::move(task));
}
QCoro::Task<void> discard(QCoro::Task<void> task) { co_await std::move(task); }

// The call is made outside a coroutine body (GCC 12 rejects some braced arguments there).
#define HV_OP(name, ...)                                             \
  {                                                                  \
    name, []() -> QCoro::Task<void> { return discard(__VA_ARGS__); } \
  }

const std::map<QString, Op>& operations() {
  using namespace AgentGroupApi;
  static const std::map<QString, Op> ops{
      HV_OP("listGroups all", listGroups()),
      HV_OP("listGroups of a project", listGroups(QStringLiteral("p 1&x"))),
      HV_OP("createGroup bare", createGroup({.name = "B", .memberAgentNames = {"a"}, .projectId = "p1"})),
      HV_OP("createGroup empty tags", createGroup({.name = "B", .projectId = "p1", .tags = QStringList{}})),
      HV_OP("createGroup full", createGroup({.name = "B",
                                             .description = "d",
                                             .memberAgentNames = {"a", "b"},
                                             .discussionRounds = 3,
                                             .autoTrigger = true,
                                             .projectId = "p1",
                                             .savedTopics = {"t"},
                                             .tags = QStringList{"x"}})),
      HV_OP("updateGroup bare", updateGroup("g1", {.name = "B"})),
      HV_OP("updateGroup empty tags", updateGroup("g 1/2", {.name = "B", .tags = QStringList{}})),
      HV_OP("deleteGroup", deleteGroup("g1")),
      HV_OP("listMeetings", listMeetings("p1")),
      HV_OP("getMeeting", getMeeting("p1", "m1")),
      HV_OP("getMeeting odd ids", getMeeting("a/b", "m 1")),
      HV_OP("pauseMeeting", pauseMeeting("p1", "m1")),
      HV_OP("resumeMeeting", resumeMeeting("p1", "m1")),
      HV_OP("stopMeeting", stopMeeting("p1", "m1")),
      HV_OP("finalizeNow", finalizeNow("p1", "m1")),
      HV_OP("triggerStrategy bare", triggerStrategy("p1", "g1")),
      HV_OP("triggerStrategy empty refs", triggerStrategy("p1", "g1", QString(), QList<ProjectContextRef>{})),
      HV_OP("triggerStrategy full",
            triggerStrategy("p1", "g1", QStringLiteral("Pricing"),
                            QList<ProjectContextRef>{{.type = "PLAN", .id = "pl1", .title = "Launch"}})),
      HV_OP("getTagCloud", TagsApi::getTagCloud()),
      HV_OP("getByTag", TagsApi::getByTag("ux / ui")),
  };
  return ops;
}

#undef HV_OP

void run(const QString& name) {
  const auto it = operations().find(name);
  QVERIFY2(it != operations().end(), qPrintable(name));
  await(it->second());
}

QString agentGroupApiOutcome(const QString& name) {
  return outcomeOf([&] {
    run(name);
    return QString();
  });
}

}  // namespace

class AgentGroupApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  void answerAll(int status, const QByteArray& reply) {
    server_->setFallback([status, reply](const FakeRequest&) {
      return reply.isEmpty() ? FakeResponse::empty(status) : FakeResponse::text(status, reply, "application/json");
    });
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QString::fromLatin1(kAgentGroupApiToken), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    ViRoZedi::setTokenProvider({});
    delete server_;
    server_ = nullptr;
  }

  void requestShapes_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray obj = "{}";
    const QByteArray list = "[]";
    const auto row = [](const char* op, const char* method, const char* target, const char* body,
                        const QByteArray& reply) {
      QTest::newRow(op) << QString::fromLatin1(op) << QByteArray(method) << QByteArray(target) << QByteArray(body)
                        << reply;
    };
    row("listGroups all", "GET", "/api/v1/groups", "", list);
    row("listGroups of a project", "GET", "/api/v1/groups?projectId=p%201%26x", "", list);
    row("createGroup bare", "POST", "/api/v1/groups",
        R"({"name":"B","memberAgentNames":["a"],"discussionRounds":2,"autoTrigger":false,"projectId":"p1"})", obj);
    row("createGroup empty tags", "POST", "/api/v1/groups",
        R"({"name":"B","memberAgentNames":[],"discussionRounds":2,"autoTrigger":false,"projectId":"p1"})", obj);
    row("createGroup full", "POST", "/api/v1/groups",
        R"({"name":"B","description":"d","memberAgentNames":["a","b"],"discussionRounds":3,"autoTrigger":true,)"
        R"("projectId":"p1","savedTopics":["t"],"tags":["x"]})",
        obj);
    row("updateGroup bare", "PUT", "/api/v1/groups/g1",
        R"({"name":"B","memberAgentNames":[],"discussionRounds":2,"autoTrigger":false,"savedTopics":[]})", obj);
    row("updateGroup empty tags", "PUT", "/api/v1/groups/g%201%2F2",
        R"({"name":"B","memberAgentNames":[],"discussionRounds":2,"autoTrigger":false,"savedTopics":[],"tags":[]})",
        obj);
    row("deleteGroup", "DELETE", "/api/v1/groups/g1", "", "");
    row("listMeetings", "GET", "/api/v1/project/p1/board-meetings", "", list);
    row("getMeeting", "GET", "/api/v1/project/p1/board-meetings/m1", "", obj);
    row("getMeeting odd ids", "GET", "/api/v1/project/a%2Fb/board-meetings/m%201", "", obj);
    row("pauseMeeting", "POST", "/api/v1/project/p1/board-meetings/m1/pause", "", "");
    row("resumeMeeting", "POST", "/api/v1/project/p1/board-meetings/m1/resume", "", "");
    row("stopMeeting", "POST", "/api/v1/project/p1/board-meetings/m1/stop", "", "");
    row("finalizeNow", "POST", "/api/v1/project/p1/board-meetings/m1/finalize-now", "", "");
    row("triggerStrategy bare", "POST", "/api/v1/project/p1/strategy/trigger", R"({"groupId":"g1"})", obj);
    row("triggerStrategy empty refs", "POST", "/api/v1/project/p1/strategy/trigger", R"({"topic":"","groupId":"g1"})",
        obj);
    row("triggerStrategy full", "POST", "/api/v1/project/p1/strategy/trigger",
        R"({"topic":"Pricing","groupId":"g1","contextRefs":[{"type":"PLAN","id":"pl1","title":"Launch"}]})", obj);
    row("getTagCloud", "GET", "/api/v1/tags", "", list);
    row("getByTag", "GET", "/api/v1/tags/ux%20%2F%20ui", "", obj);
  }
  void requestShapes() {
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, reply);
    answerAll(200, reply);
    QCOMPARE(agentGroupApiOutcome(op), QStringLiteral("value:"));
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kAgentGroupApiToken);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
  }

  void failures_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("groups: 404 text is fixed")
        << "getMeeting" << 404 << QByteArray(R"({"message":"Meeting gone","code":"X"})")
        << "api:getMeeting failed (HTTP 404)|404";
    QTest::newRow("groups: 500") << "stopMeeting" << 500 << QByteArray("<html>")
                                 << "api:stopMeeting failed (HTTP 500)|500";
    QTest::newRow("tags: the message wins")
        << "getTagCloud" << 500 << QByteArray(R"({"message":"Tags are down"})") << "api:Tags are down|500";
    QTest::newRow("tags: a blank message falls back")
        << "getByTag" << 503 << QByteArray(R"({"message":" "})") << "api:getByTag failed (HTTP 503)|503";
    QTest::newRow("a list where one is expected")
        << "listGroups all" << 200 << QByteArray("{}") << "plain:groups: expected a list";
    QTest::newRow("a bad element fails the list")
        << "listMeetings" << 200 << QByteArray(R"([{},{"topic":1}])") << "plain:\"topic\"*";
    QTest::newRow("trigger reply not an object") << "triggerStrategy bare" << 200 << QByteArray("[]") << "plain:*";
    // The tags client reports a reply of the wrong shape as ApiException "Network error".
    QTest::newRow("a tag list of the wrong shape")
        << "getByTag" << 200 << QByteArray(R"({"note":{}})") << "api:Network error|0";
  }
  void failures() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    answerAll(status, reply);
    const QString actual = agentGroupApiOutcome(op);
    QVERIFY2(outcomeMatches(actual, expected), qPrintable(actual));
  }

  void noTokenSendsNothing_data() {
    QTest::addColumn<QString>("op");
    for (const auto& [name, op] : operations()) QTest::newRow(qPrintable(name)) << name;
  }
  void noTokenSendsNothing() {
    QFETCH(QString, op);
    ViRoZedi::resetForTesting();
    answerAll(200, "{}");
    QCOMPARE(agentGroupApiOutcome(op), QStringLiteral("api:Auth token not set|401"));
    QVERIFY(server_->requests().isEmpty());
  }

  // A meeting polled for an hour outlives its id token.
  void anExpiredTokenIsRefreshed() {
    ViRoZedi::setTokenProvider([]() -> QCoro::Task<QString> { co_return QStringLiteral("fresh"); });
    answerAll(200, R"({"meetingId":"m1","status":"paused"})");
    const BoardMeeting m = await(AgentGroupApi::getMeeting(QStringLiteral("p1"), QStringLiteral("m1")));
    QVERIFY(m.isPaused());
    QCOMPARE(server_->requests().first().header("Authorization"), QByteArray("Bearer fresh"));
  }

  void refusedIdsFailBeforeSending_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
  }
  void refusedIdsFailBeforeSending() {
    QFETCH(QString, id);
    answerAll(200, "{}");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(AgentGroupApi::getMeeting(QStringLiteral("p1"), id)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(AgentGroupApi::deleteGroup(id)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(AgentGroupApi::triggerStrategy(id, QStringLiteral("g1"))));
    // The tags client reports every failure as ApiException, this one too.
    QVERIFY_THROWS_EXCEPTION(ApiException, await(TagsApi::getByTag(id)));
    QVERIFY(server_->requests().isEmpty());
  }

  void transportFailuresPassUnchanged() {
    server_->setFallback([](const FakeRequest&) { return FakeResponse::drop(); });
    QVERIFY_THROWS_EXCEPTION(TransportError, run("getMeeting"));
    // The tags client turns a transport failure into ApiException "Network error" (status 0).
    try {
      run("getTagCloud");
      QFAIL("expected ApiException");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 0);
      QCOMPARE(e.message(), QStringLiteral("Network error"));
    }
  }

  void repliesAreRead() {
    server_->canned(
        "GET", "/api/v1/tags/{name}",
        FakeResponse::text(200, R"({"plan":[{"entityId":"p"}],"note":[{"entityId":"n1"},{"entityId":"n2"}]})",
                           "application/json"));
    const auto byType = await(TagsApi::getByTag(QStringLiteral("ux")));
    QCOMPARE(byType.size(), std::size_t(2));
    QCOMPARE(byType[0].first, QStringLiteral("plan"));  // the reply's order
    QCOMPARE(byType[1].second.size(), 2);
    server_->canned("POST", "/api/v1/project/{p}/strategy/trigger",
                    FakeResponse::text(200, R"({"meetingId":"m9"})", "application/json"));
    const Json reply = await(AgentGroupApi::triggerStrategy(QStringLiteral("p1"), QStringLiteral("g1")));
    QCOMPARE(reply.value("meetingId", ""), std::string("m9"));
  }
};

HV_TEST_GUILESS_MAIN(AgentGroupApiTest)
#include "test_agent_group_api.moc"
