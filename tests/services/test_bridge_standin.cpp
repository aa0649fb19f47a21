// The stand-in bridge as the supervisor and the service's agents see it: its
// command line, health route, MCP over server-sent events with tools gated by the
// capability flags, and its exit when standard input closes.
#include "fake_http_server.h"
#include "raw_http_client.h"

#include "core/json.h"
#include "core/json_limits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kStandIn = hv::test::buildDir() + QStringLiteral("/src/HalvenorBridge");

int freePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

QByteArray post(const QByteArray& target, const QByteArray& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

/// One MCP session over server-sent events.
class SseSession {
 public:
  explicit SseSession(int port) : port_(port) {
    socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    socket_.waitForConnected(5000);
    socket_.write("GET /sse HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
    const QByteArray endpoint = nextEvent("endpoint");
    endpoint_ = endpoint;
  }
  [[nodiscard]] const QByteArray& endpoint() const { return endpoint_; }

  /// Sends one JSON-RPC request and returns the "message" event that answers it.
  Json call(int id, const char* method, const Json& params) {
    const Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
    const RawAnswer accepted = rawRequest(static_cast<quint16>(port_), {post(endpoint_, json::dump(message))});
    if (accepted.status != 202) return Json{{"http", accepted.status}};
    return json::parse(nextEvent("message"));
  }

  QByteArray nextEvent(const QByteArray& name) {
    for (int i = 0; i < 200; ++i) {
      buffer_ += socket_.readAll();
      const qsizetype start = buffer_.indexOf("event: " + name + "\n");
      if (start >= 0) {
        const qsizetype end = buffer_.indexOf("\n\n", start);
        if (end >= 0) {
          const QByteArray event = buffer_.mid(start, end - start);
          buffer_.remove(0, end + 2);
          return event.mid(event.indexOf("data: ") + 6);
        }
      }
      socket_.waitForReadyRead(100);
    }
    return {};
  }

 private:
  int port_;
  QTcpSocket socket_;
  QByteArray buffer_;
  QByteArray endpoint_;
};

QStringList toolNames(const Json& reply) {
  QStringList out;
  for (const auto& t : reply["result"]["tools"]) out << QString::fromStdString(t["name"].get<std::string>());
  return out;
}

QString toolText(const Json& reply) {
  return QString::fromStdString(reply["result"]["content"][0]["text"].get<std::string>());
}

}  // namespace

class BridgeStandInTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QProcess> bridge_;
  int port_ = 0;

  // The port is free when picked, but another test running alongside may take it
  // before the bridge listens; the bridge then exits, and a new port is tried.
  void startBridge(const QStringList& flags, const QMap<QString, QString>& extraEnv = {}) {
    QByteArray lastError;
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freePort();
      bridge_ = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("HV_WATCH_STDIN"), QStringLiteral("1"));
      for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it) env.insert(it.key(), it.value());
      bridge_->setProcessEnvironment(env);
      bridge_->start(kStandIn, QStringList{QString::number(port_)} + flags);
      QVERIFY(bridge_->waitForStarted(5000));
      QElapsedTimer waited;
      waited.start();
      while (!bridge_->canReadLine() && bridge_->state() == QProcess::Running && waited.elapsed() < 10000)
        bridge_->waitForReadyRead(100);
      const QByteArray line = bridge_->readLine();
      if (line.startsWith("bridge listening on port ")) return;
      bridge_->kill();
      bridge_->waitForFinished(5000);
      lastError = line + bridge_->readAllStandardError();
      if (!lastError.contains("cannot listen")) break;
    }
    QFAIL(("the bridge did not start: " + lastError).constData());
  }

 private slots:
  // In reverse mode the MCP routes answer only a caller that presents the token the
  // client's callback server hands out; the health route stays open.
  void reverseModeWantsTheCallbackServersToken_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::newRow("stream without a token") << QByteArray("GET") << QByteArray("/sse") << QByteArray() << 401;
    QTest::newRow("message without a token")
        << QByteArray("POST") << QByteArray("/messages?sessionId=x") << QByteArray() << 401;
    QTest::newRow("message with the launch secret")
        << QByteArray("POST") << QByteArray("/messages?sessionId=x") << QByteArray("Bearer launch-secret") << 401;
    QTest::newRow("message with another token")
        << QByteArray("POST") << QByteArray("/messages?sessionId=x") << QByteArray("Bearer tok-2") << 401;
    QTest::newRow("message with the token")
        << QByteArray("POST") << QByteArray("/messages?sessionId=x") << QByteArray("Bearer tok-1") << 404;
    QTest::newRow("health") << QByteArray("GET") << QByteArray("/health") << QByteArray() << 200;
  }
  void reverseModeWantsTheCallbackServersToken() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    FakeHttpServer callback;
    QVERIFY(callback.listen());
    callback.route("GET", "/bridge-token", [](const FakeRequest& r) {
      if (r.header("authorization") != "Bearer launch-secret") return FakeResponse::json(401, Json::object());
      return FakeResponse::json(200, Json{{"token", "tok-1"}});
    });
    callback.canned("POST", "/bridge-status", FakeResponse::json(200, Json::object()));
    QTcpServer backend;  // the web socket the bridge dials, never upgraded
    QVERIFY(backend.listen(QHostAddress::LocalHost, 0));
    startBridge({QStringLiteral("--read"), QStringLiteral("--write"), QStringLiteral("--exec"),
                 QStringLiteral("--connect"), QStringLiteral("ws://127.0.0.1:%1/ws/bridge").arg(backend.serverPort())},
                {{QStringLiteral("HV_UI_PORT"), QString::number(callback.port())},
                 {QStringLiteral("HV_UI_SECRET"), QStringLiteral("launch-secret")}});
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_) + QString::fromLatin1(path)));
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = method == "GET" ? nam.get(request) : nam.post(request, QByteArray("{}"));
    QTRY_VERIFY_WITH_TIMEOUT(
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || reply->isFinished(), 10000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    reply->abort();
    reply->deleteLater();
  }

  void cleanup() {
    if (bridge_) {
      bridge_->kill();
      bridge_->waitForFinished(5000);
      bridge_.reset();
    }
  }

  void healthReportsTheFlags() {
    startBridge({QStringLiteral("--read"), QStringLiteral("--no-sandbox")});
    const RawAnswer a = rawRequest(static_cast<quint16>(port_), {"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
    QCOMPARE(a.status, 200);
    QCOMPARE(
        a.body,
        QByteArray(
            "{\"status\":\"ok\",\"read\":true,\"write\":false,\"exec\":false,\"sandbox\":false,\"reverse\":false}"));
  }

  void refusesABadCommandLine() {
    QProcess p;
    p.start(kStandIn, {QStringLiteral("notaport")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
  }

  void toolsFollowTheFlags_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("tools");
    // The repository lookup needs no flag: it reads only checkouts' names and remotes.
    QTest::newRow("nothing") << QStringList{} << QStringList{"git_repositories"};
    QTest::newRow("read") << QStringList{"--read"} << QStringList{"git_repositories", "read_file", "list_directory"};
    QTest::newRow("write") << QStringList{"--write"} << QStringList{"git_repositories", "write_file"};
    QTest::newRow("exec") << QStringList{"--exec"} << QStringList{"git_repositories", "run_command"};
    QTest::newRow("all") << QStringList{"--read", "--write", "--exec"}
                         << QStringList{"git_repositories", "read_file", "list_directory", "write_file", "run_command"};
  }
  void toolsFollowTheFlags() {
    QFETCH(QStringList, flags);
    QFETCH(QStringList, tools);
    startBridge(flags);
    SseSession session(port_);
    QVERIFY(session.endpoint().startsWith("/messages?sessionId="));
    const Json init = session.call(1, "initialize", Json{{"protocolVersion", "2024-11-05"}});
    QVERIFY(init["result"]["protocolVersion"] == Json("2024-11-05"));
    QCOMPARE(toolNames(session.call(2, "tools/list", Json::object())), tools);

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/note.txt");
    const Json wrote = session.call(
        3, "tools/call",
        Json{{"name", "write_file"}, {"arguments", Json{{"path", file.toStdString()}, {"content", "hello ü"}}}});
    QCOMPARE(wrote["result"]["isError"].get<bool>(), !flags.contains(QStringLiteral("--write")));
    QCOMPARE(QFile::exists(file), flags.contains(QStringLiteral("--write")));
    if (!flags.contains(QStringLiteral("--write"))) {
      QCOMPARE(toolText(wrote), QStringLiteral("write_file is not allowed (the bridge runs without --write)"));
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("hello ü");
    }
    const Json read =
        session.call(4, "tools/call", Json{{"name", "read_file"}, {"arguments", Json{{"path", file.toStdString()}}}});
    QCOMPARE(read["result"]["isError"].get<bool>(), !flags.contains(QStringLiteral("--read")));
    if (flags.contains(QStringLiteral("--read"))) QCOMPARE(toolText(read), QStringLiteral("hello ü"));

    const Json ran =
        session.call(5, "tools/call",
                     Json{{"name", "run_command"},
                          {"arguments", Json{{"command", "/bin/echo"}, {"args", Json::array({"a;b", "$HOME"})}}}});
    QCOMPARE(ran["result"]["isError"].get<bool>(), !flags.contains(QStringLiteral("--exec")));
    // Arguments reach the program as they are: no shell expands them.
    if (flags.contains(QStringLiteral("--exec"))) QCOMPARE(toolText(ran), QStringLiteral("exit code 0\na;b $HOME\n"));

    const Json unknown = session.call(6, "tools/call", Json{{"name", "format_disk"}});
    QVERIFY(unknown["error"]["code"] == Json(-32602));
  }

  void gitRepositoriesListsCheckoutsWithTheirRemotes() {
    QTemporaryDir dir;
    auto write = [&](const QString& relative, const QByteArray& text) {
      const QString path = dir.path() + QLatin1Char('/') + relative;
      QDir().mkpath(QFileInfo(path).path());
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text);
    };
    write(QStringLiteral("app/.git/config"),
          "[remote \"upstream\"]\n\turl = https://example.org/up/app.git\n"
          "[remote \"origin\"]\n\turl = git@example.org:team/App.git\n");
    write(QStringLiteral("libs/core/.git/config"), "[core]\n\tbare = false\n");
    write(QStringLiteral("a/b/deep/.git/config"), "[remote \"origin\"]\n\turl = https://example.org/deep\n");
    startBridge({});
    SseSession session(port_);
    QVERIFY(session.endpoint().startsWith("/messages?sessionId="));
    const Json reply = session.call(
        1, "tools/call",
        Json{{"name", "git_repositories"}, {"arguments", Json{{"path", dir.path().toStdString()}, {"depth", 2}}}});
    const Json repos = reply["result"]["repositories"];
    QVERIFY2(repos.is_array(), reply.dump().c_str());
    // Depth 2 reaches app and libs/core, not a/b/deep; origin wins over the first remote.
    QCOMPARE(int(repos.size()), 2);
    QCOMPARE(QString::fromStdString(repos[0]["path"].get<std::string>()), dir.path() + QStringLiteral("/app"));
    QCOMPARE(QString::fromStdString(repos[0]["remote"].get<std::string>()),
             QStringLiteral("git@example.org:team/App.git"));
    QCOMPARE(QString::fromStdString(repos[1]["remote"].get<std::string>()), QString());
    // The same list as text, for callers that read only the content.
    QVERIFY(json::parse(toolText(reply).toUtf8())["repositories"] == repos);
  }

  void onlyThisMachinesNamesAreServed_data() {
    QTest::addColumn<QByteArray>("hostLine");
    QTest::addColumn<int>("status");
    QTest::newRow("localhost with port") << QByteArray("Host: localhost:1234\r\n") << 200;
    QTest::newRow("LOCALHOST") << QByteArray("Host: LOCALHOST\r\n") << 200;
    QTest::newRow("127.0.0.1") << QByteArray("Host: 127.0.0.1\r\n") << 200;
    QTest::newRow("127.1.2.3:80") << QByteArray("Host: 127.1.2.3:80\r\n") << 200;
    QTest::newRow("[::1]:80") << QByteArray("Host: [::1]:80\r\n") << 200;
    QTest::newRow("the advertised host") << QByteArray("Host: 192.0.2.7:9\r\n") << 200;
    // A page on a name that resolves to 127.0.0.1 still sends its own name.
    QTest::newRow("rebound name") << QByteArray("Host: attacker.example:1234\r\n") << 403;
    QTest::newRow("localhost as a suffix") << QByteArray("Host: localhost.attacker.example\r\n") << 403;
    QTest::newRow("another address") << QByteArray("Host: 192.0.2.8\r\n") << 403;
    QTest::newRow("no host") << QByteArray() << 403;
    QTest::newRow("empty host") << QByteArray("Host: \r\n") << 403;
  }
  void onlyThisMachinesNamesAreServed() {
    QFETCH(QByteArray, hostLine);
    QFETCH(int, status);
    qputenv("HV_BRIDGE_ADVERTISE_HOST", "192.0.2.7");
    startBridge({QStringLiteral("--read")});
    qunsetenv("HV_BRIDGE_ADVERTISE_HOST");
    for (const QByteArray& target : {QByteArray("/health"), QByteArray("/sse")}) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
      QVERIFY(socket.waitForConnected(5000));
      socket.write("GET " + target + " HTTP/1.1\r\n" + hostLine + "\r\n");
      QByteArray got;
      while (!got.contains("\r\n") && socket.waitForReadyRead(5000)) got += socket.readAll();
      QVERIFY2(got.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), got.constData());
    }
  }

  void listensOnLoopbackOnly() {
    startBridge({QStringLiteral("--read")});
    const QHostAddress lan = [] {
      for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a;
      return QHostAddress();
    }();
    if (lan.isNull()) QSKIP("no non-loopback IPv4 address on this machine");
    QTcpSocket socket;
    socket.connectToHost(lan, static_cast<quint16>(port_));
    QVERIFY(!socket.waitForConnected(3000));
  }

  void deeplyNestedMessagesAreRefused_data() {
    QTest::addColumn<int>("idDepth");
    QTest::addColumn<bool>("served");
    // The message object is one level; its id adds the rest.
    QTest::newRow("at the limit") << json::kMaxNestingDepth - 1 << true;
    QTest::newRow("one over") << json::kMaxNestingDepth << false;
    QTest::newRow("50,000 deep") << 50'000 << false;
  }
  void deeplyNestedMessagesAreRefused() {
    QFETCH(int, idDepth);
    QFETCH(bool, served);
    startBridge({});
    SseSession session(port_);
    const QByteArray message =
        "{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"id\":" + QByteArray(idDepth, '[') + QByteArray(idDepth, ']') + "}";
    const RawAnswer a = rawRequest(static_cast<quint16>(port_), {post(session.endpoint(), message)});
    QCOMPARE(a.status, served ? 202 : 400);
    if (served) QCOMPARE(json::nestingDepth(session.nextEvent("message")), idDepth + 1);
    // Either way the bridge is still there and answers.
    QVERIFY(session.call(7, "ping", Json::object())["id"] == Json(7));
    QCOMPARE(bridge_->state(), QProcess::Running);
  }

  void messagesForAnUnknownSessionAreRefused() {
    startBridge({});
    const RawAnswer a = rawRequest(static_cast<quint16>(port_), {post("/messages?sessionId=nope", "{}")});
    QCOMPARE(a.status, 404);
  }

  void exitsWhenStandardInputCloses() {
    startBridge({QStringLiteral("--read")});
    QSignalSpy finished(bridge_.get(), &QProcess::finished);
    bridge_->closeWriteChannel();
    QVERIFY(finished.wait(10000));
    QCOMPARE(bridge_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(bridge_->exitCode(), 0);
  }
};

HV_TEST_GUILESS_MAIN(BridgeStandInTest)
#include "test_bridge_standin.moc"
