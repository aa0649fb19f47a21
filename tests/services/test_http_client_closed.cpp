// A request whose network manager goes away while it waits: the manager deletes its replies
// without a "finished", and the waiting coroutine must still end (with a transport error)
// rather than wait for ever and leave its frames behind.
#include "answer/sandbox_download.h"
#include "api/http.h"
#include "config/env.h"
#include "platform/clock.h"
#include "services/coder_tools_service.h"
#include "services/http_deadline.h"
#include "services/update_service.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

using Send = std::function<QCoro::Task<HttpResponse>(QNetworkAccessManager&, QUrl)>;

struct HttpClientClosedOutcome {
  bool done = false;
  bool answered = false;
  QString error;
};

QCoro::Task<void> drive(QCoro::Task<HttpResponse> task, std::shared_ptr<HttpClientClosedOutcome> outcome) {
  try {
    (void)co_await std::move(task);
    outcome->answered = true;
  } catch (const TransportError& e) {
    outcome->error = QString::fromUtf8(e.what());
  }
  outcome->done = true;
}

/// A request under way and what it runs in: dropping `owner` takes the network manager
/// with it, and `clock` goes right after, as when a window closes with its services.
struct Running {
  std::unique_ptr<QObject> owner;
  std::unique_ptr<ManualClock> clock;
  QCoro::Task<void> task;
};

/// Starts a request to `base` (a server that never answers) inside the owner; `dir` is a
/// scratch folder.
using Start = std::function<Running(QString base, QString dir)>;

QCoro::Task<void> settle(QCoro::Task<void> task, std::shared_ptr<bool> done) {
  try {
    co_await std::move(task);
  } catch (const std::exception&) {
  }
  *done = true;
}

QCoro::Task<void> discard(QCoro::Task<bool> task) { (void)co_await std::move(task); }
QCoro::Task<void> discard(QCoro::Task<QString> task) { (void)co_await std::move(task); }

}  // namespace

Q_DECLARE_METATYPE(Send)
Q_DECLARE_METATYPE(Start)

class HttpClientClosedTest : public QObject {
  Q_OBJECT

 private slots:
  void requestEndsWhenItsManagerGoesAway_data() {
    QTest::addColumn<Send>("send");
    QTest::newRow("send") << Send([](QNetworkAccessManager& nam, QUrl url) { return Http::get(nam, url); });
    QTest::newRow("sendWithDeadline") << Send(
        [](QNetworkAccessManager& nam, QUrl url) { return sendWithDeadline(nam, Clock::system(), {.url = url}); });
  }

  void requestEndsWhenItsManagerGoesAway() {
    QFETCH(Send, send);
    // A server that takes the connection and never answers.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    auto nam = std::make_unique<QNetworkAccessManager>();
    auto outcome = std::make_shared<HttpClientClosedOutcome>();
    auto running =
        drive(send(*nam, QUrl(QStringLiteral("http://127.0.0.1:%1/never").arg(server.serverPort()))), outcome);
    QVERIFY(QTest::qWaitFor([&server] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QVERIFY(!outcome->done);

    nam.reset();
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome->done; }));
    QVERIFY(!outcome->answered);
    QCOMPARE(outcome->error, QStringLiteral("request cancelled: its network client was closed"));
  }

  void deadlineClockMayGoWithTheManager() {
    // An owner that held both the manager and the clock of a request with a deadline goes
    // away: the request still ends, and nothing touches the clock afterwards.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    auto nam = std::make_unique<QNetworkAccessManager>();
    auto clock = std::make_unique<ManualClock>();
    auto outcome = std::make_shared<HttpClientClosedOutcome>();
    auto running = drive(
        sendWithDeadline(
            *nam, *clock,
            {.url = QUrl(QStringLiteral("http://127.0.0.1:%1/never").arg(server.serverPort())), .deadlineMs = 5'000}),
        outcome);
    QVERIFY(QTest::qWaitFor([&server] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    nam.reset();
    clock.reset();
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome->done; }));
    QCOMPARE(outcome->error, QStringLiteral("request cancelled: its network client was closed"));
  }

  void requestEndsWhenItsOwnerGoesAway_data() {
    QTest::addColumn<Start>("start");
    QTest::newRow("update check") << Start([](QString base, QString dir) {
      Env::overrideForTesting("releaseCdnBase", base + "/cdn");
      Running r;
      r.clock = std::make_unique<ManualClock>();
      auto service = std::make_unique<UpdateService>(UpdateServiceOptions{
          .clock = r.clock.get(), .installRoot = dir, .downloadDir = dir, .runningVersion = "1.0.0"});
      r.task = service->check();
      r.owner = std::move(service);
      return r;
    });
    QTest::newRow("code intelligence install") << Start([](QString base, QString dir) {
      Running r;
      r.clock = std::make_unique<ManualClock>();
      auto service = std::make_unique<CoderToolsService>(
          CoderToolsServiceOptions{.cacheDir = dir,
                                   .manifestUrl = base + "/lsp-manifest.json",
                                   .platformId = [] { return std::optional<QString>(QStringLiteral("linux-x64")); },
                                   .clock = r.clock.get()});
      r.task = discard(service->install([](const CoderToolsProgress&) {}));
      r.owner = std::move(service);
      return r;
    });
    QTest::newRow("sandbox file download") << Start([](QString base, QString dir) {
      Running r;
      auto nam = std::make_unique<QNetworkAccessManager>();
      r.task = discard(downloadSandboxFile(nam.get(), QUrl(base + "/file.txt"), dir, "file.txt"));
      r.owner = std::move(nam);
      return r;
    });
  }

  void requestEndsWhenItsOwnerGoesAway() {
    QFETCH(Start, start);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    Running running = start(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), dir.path());
    auto done = std::make_shared<bool>(false);
    auto settled = settle(std::move(running.task), done);
    QVERIFY(QTest::qWaitFor([&server] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QVERIFY(!*done);

    running.owner.reset();
    running.clock.reset();
    QVERIFY(QTest::qWaitFor([&done] { return *done; }));
    Env::overrideForTesting("releaseCdnBase", "");
    // Nothing half-written is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }

  void answeredRequestStillEndsWithItsAnswer() {
    // The other way round: the answer comes, and the manager going away later changes nothing.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
      QTcpSocket* peer = server.nextPendingConnection();
      connect(peer, &QTcpSocket::readyRead, peer, [peer] {
        peer->readAll();
        peer->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        peer->disconnectFromHost();
      });
    });
    auto nam = std::make_unique<QNetworkAccessManager>();
    auto outcome = std::make_shared<HttpClientClosedOutcome>();
    auto running =
        drive(Http::get(*nam, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()))), outcome);
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome->done; }));
    QVERIFY(outcome->answered);
    nam.reset();
    QCoreApplication::processEvents();
    QVERIFY(outcome->error.isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(HttpClientClosedTest)
#include "test_http_client_closed.moc"
