// Chat session, message, abort, preferred-agent and agent-list operations against the
// fake server: each operation x answer, and the request it sent.
#include "api/vi_ro_zedi_sessions.h"
#include "api_outcome.h"
#include "fake_backend.h"
#include "log_capture.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const char* kSessionsApiToken = "tok-sessions";
const QString kSession = QStringLiteral("s 1/x");  // must stay one path segment

QString describePage(const PaginatedResponse<ChatSession>& page) {
  QStringList ids;
  for (const auto& [id, session] : page.content) ids << id + "=" + session.title;
  return QStringLiteral("%1|last=%2|pages=%3|page=%4")
      .arg(ids.join(','))
      .arg(page.last ? "true" : "false")
      .arg(page.totalPages)
      .arg(page.page);
}

QString runSessionsApiOperation(const QString& op) {
  return outcomeOf([&]() -> QString {
    if (op == "create") return await(ViRoZedi::createNewChatSession("chat-agent", "m", "prov"));
    if (op == "list") return describePage(await(ViRoZedi::getChatSessions(2, "p 1/x")));
    if (op == "messages") return QString::fromUtf8(json::dump(await(ViRoZedi::getSessionMessages(kSession))));
    if (op == "delete") return await(ViRoZedi::deleteChatSession(kSession)) ? "true" : "false";
    if (op == "deleteMany") return await(ViRoZedi::deleteManyChatSessions({"a", "b"})) ? "true" : "false";
    if (op == "abort") {
      await(ViRoZedi::abortStream("st 1", "abort-tok"));
      return "done";
    }
    if (op == "preferred") {
      await(ViRoZedi::setPreferredAgent(kSession, "code-agent"));
      return "done";
    }
    if (op == "agents") {
      QStringList names;
      for (const auto& a : await(ViRoZedi::getAvailableAgents("p 1/x"))) names << a.agentName;
      return names.join(',');
    }
    throw std::logic_error("unknown operation");
  });
}

struct SessionsApiShape {
  QByteArray method;
  QByteArray pattern;  // route pattern
  QByteArray target;   // raw target the service must see
  QString body;        // "" for none
};

SessionsApiShape sessionsApiShapeOf(const QString& op) {
  if (op == "create")
    return {"POST", "/api/v1/chat/session/new", "/api/v1/chat/session/new",
            R"({"agentName":"chat-agent","modelName":"m","provider":"prov"})"};
  if (op == "list")
    return {"GET", "/api/v1/chat/session", "/api/v1/chat/session?page=2&size=20&projectId=p%201%2Fx", ""};
  if (op == "messages")
    return {"GET", "/api/v1/chat/session/{id}/messages", "/api/v1/chat/session/s%201%2Fx/messages?page=0&size=100", ""};
  if (op == "delete") return {"DELETE", "/api/v1/chat/session/{id}", "/api/v1/chat/session/s%201%2Fx", ""};
  if (op == "deleteMany")
    return {"DELETE", "/api/v1/chat/sessions", "/api/v1/chat/sessions", R"({"sessionIds":["a","b"]})"};
  if (op == "abort") return {"POST", "/api/v1/chat/stream/{id}/abort", "/api/v1/chat/stream/st%201/abort", ""};
  if (op == "preferred")
    return {"POST", "/api/v1/chat/session/{id}/preferred-agent", "/api/v1/chat/session/s%201%2Fx/preferred-agent",
            R"({"agentName":"code-agent"})"};
  return {"GET", "/api/v1/agents", "/api/v1/agents?projectId=p%201%2Fx", ""};
}

const QByteArray kSessionsPage =
    R"({"content":[{"id":"old","title":"Old","startTime":1000},{"id":"new","title":"New","startTime":1000,"endTime":5000}],"last":true,"totalPages":3})";

}  // namespace

class SessionsApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(kSessionsApiToken, this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void operations_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");  // -1: the connection drops without an answer
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    const auto row = [](const char* name, const char* op, int status, const QByteArray& reply, const QString& outcome) {
      QTest::newRow(name) << QString::fromLatin1(op) << status << reply << outcome;
    };
    row("create ok", "create", 200, R"({"sessionId":"new-1"})", "value:new-1");
    row("create without sessionId", "create", 200, "{}", "plain:*");
    row("create refused", "create", 500, R"({"message":"x"})", "plain:Failed to pre-create chat session");
    row("create unreachable", "create", -1, "", "plain:*");
    row("list ok", "list", 200, kSessionsPage, "value:new=New,old=Old|last=true|pages=3|page=2");
    row("list refused", "list", 500, "boom", "api:Failed to load chat sessions (HTTP 500) response: boom|500");
    row("list not json", "list", 200, "<html>", "api:Network error|0");
    row("list unreachable", "list", -1, "", "api:Network error|0");
    row("messages ok", "messages", 200, R"({"content":[]})", R"(value:{"content":[]})");
    row("messages refused", "messages", 404, "{}", "plain:Failed to load session messages");
    row("messages list reply", "messages", 200, "[]", "plain:*");
    row("delete 204", "delete", 204, "", "value:true");
    row("delete 200 is false", "delete", 200, "{}", "value:false");
    row("delete unreachable", "delete", -1, "", "value:false");
    row("delete many 200", "deleteMany", 200, "{}", "value:true");
    row("delete many 204", "deleteMany", 204, "", "value:true");
    row("delete many refused", "deleteMany", 500, "", "value:false");
    row("delete many unreachable", "deleteMany", -1, "", "value:false");
    row("abort 200", "abort", 200, "{}", "value:done");
    row("abort 404 returns", "abort", 404, "{}", "value:done");
    row("abort unreachable returns", "abort", -1, "", "value:done");
    row("preferred ok", "preferred", 200, "{}", "value:done");
    row("preferred refused", "preferred", 500, "no", "api:Failed to set preferred agent (HTTP 500)|500");
    row("preferred unreachable", "preferred", -1, "", "api:Network error|0");
    row("agents ok", "agents", 200, R"([{"agentName":"b"},{"agentName":"a"}])", "value:b,a");
    row("agents refused", "agents", 403, "{}", "api:Failed to load agents (HTTP 403)|403");
    row("agents object reply", "agents", 200, "{}", "api:Network error|0");
    row("agents entry without name", "agents", 200, R"([{"displayName":"x"}])", "api:Network error|0");
    row("agents unreachable", "agents", -1, "", "api:Network error|0");
  }
  void operations() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    const SessionsApiShape shape = sessionsApiShapeOf(op);
    server_->canned(shape.method, QString::fromLatin1(shape.pattern),
                    status < 0 ? FakeResponse::drop() : FakeResponse::text(status, reply, "application/json"));
    const QString actual = runSessionsApiOperation(op);
    QVERIFY2(outcomeMatches(actual, outcome), qPrintable(actual));
    // A dropped connection may be tried once more by the HTTP stack itself.
    QVERIFY(!server_->requests().isEmpty());
    if (status >= 0) QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, shape.method);
    QCOMPARE(r.target, shape.target);
    QCOMPARE(QString::fromUtf8(r.body), shape.body);
    if (op == "abort") {
      QCOMPARE(r.header("Authorization"), QByteArray("Bearer abort-tok"));
      QVERIFY(r.header("Content-Type").isEmpty());
    } else {
      QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kSessionsApiToken);
      QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }
  }

  void sessionPages_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("page");
    QTest::newRow("no content: empty page, one page, not last") << QByteArray("{}") << "|last=false|pages=1|page=0";
    QTest::newRow("last as text is not last")
        << QByteArray(R"({"content":null,"last":"true"})") << "|last=false|pages=1|page=0";
    QTest::newRow("start time stands in for a missing end time")
        << QByteArray(R"({"content":[{"id":"a","title":"A","startTime":1,"endTime":10},)"
                      R"({"id":"b","title":"B","startTime":20},{"id":"c","title":"C","startTime":1,"endTime":30}]})")
        << "c=C,b=B,a=A|last=false|pages=1|page=0";
    QTest::newRow("repeated id keeps its first place and the later session")
        << QByteArray(R"({"content":[{"id":"x","title":"X1","startTime":50},{"id":"y","title":"Y","startTime":40},)"
                      R"({"id":"x","title":"X2","startTime":30}]})")
        << "x=X2,y=Y|last=false|pages=1|page=0";
  }
  void sessionPages() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, page);
    server_->canned("GET", "/api/v1/chat/session", FakeResponse::text(200, reply, "application/json"));
    QCOMPARE(describePage(await(ViRoZedi::getChatSessions(0))), page);
    QCOMPARE(server_->requests().first().target, QByteArray("/api/v1/chat/session?page=0&size=20"));
  }

  void optionalKeysAndQueriesAreLeftOut() {
    server_->canned("POST", "/api/v1/chat/session/new", FakeResponse::json(200, Json{{"sessionId", "s"}}));
    server_->canned("GET", "/api/v1/agents", FakeResponse::json(200, Json::array()));
    QCOMPARE(await(ViRoZedi::createNewChatSession("chat-agent", "", "")), QStringLiteral("s"));
    QCOMPARE(QString::fromUtf8(server_->requests()[0].body), QStringLiteral(R"({"agentName":"chat-agent"})"));
    QVERIFY(await(ViRoZedi::getAvailableAgents("")).isEmpty());
    QCOMPARE(server_->requests()[1].target, QByteArray("/api/v1/agents"));
  }

  void dotIdentifiersNeverReachThePath_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
  }
  void dotIdentifiersNeverReachThePath() {
    QFETCH(QString, id);
    QVERIFY(!await(ViRoZedi::deleteChatSession(id)));
    QVERIFY(outcomeOf([&] {
              return QString::fromUtf8(json::dump(await(ViRoZedi::getSessionMessages(id))));
            }).startsWith("plain:"));
    QCOMPARE(outcomeOf([&] {
               await(ViRoZedi::setPreferredAgent(id, "a"));
               return QString();
             }),
             QStringLiteral("api:Network error|0"));
    await(ViRoZedi::abortStream(id, "t"));
    QVERIFY(server_->requests().isEmpty());
  }

  void abortLogsStatusButNeverTheToken() {
    LogCapture logs;
    server_->canned("POST", "/api/v1/chat/stream/{id}/abort", FakeResponse::json(404, Json::object()));
    await(ViRoZedi::abortStream("st-9", "secret-abort-token"));
    QVERIFY(logs.contains("[ViRoZedi] abortStream streamId=st-9 status=404"));
    for (const auto& line : logs.all()) QVERIFY(!line.contains("secret-abort-token"));
  }
};

HV_TEST_GUILESS_MAIN(SessionsApiTest)
#include "test_sessions_api.moc"
