// A request whose network manager goes away while it waits: the manager deletes its replies
// without a "finished", and the waiting coroutine must still end (with a transport error)
// rather than wait for ever and leave its frames behind.
#include "api/http.h"
#include "platform/clock.h"
#include "services/http_deadline.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

using namespace hv;

namespace {

using Send = std::function<QCoro::Task<HttpResponse>(QNetworkAccessManager&, QUrl)>;

struct Outcome {
  bool done = false;
  bool answered = false;
  QString error;
};

QCoro::Task<void> drive(QCoro::Task<HttpResponse> task, std::shared_ptr<Outcome> outcome) {
  try {
    (void)co_await std::move(task);
    outcome->answered = true;
  } catch (const TransportError& e) {
    outcome->error = QString::fromUtf8(e.what());
  }
  outcome->done = true;
}

}  // namespace

Q_DECLARE_METATYPE(Send)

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
    auto outcome = std::make_shared<Outcome>();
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
    auto outcome = std::make_shared<Outcome>();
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
    auto outcome = std::make_shared<Outcome>();
    auto running =
        drive(Http::get(*nam, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()))), outcome);
    QVERIFY(QTest::qWaitFor([&outcome] { return outcome->done; }));
    QVERIFY(outcome->answered);
    nam.reset();
    QCoreApplication::processEvents();
    QVERIFY(outcome->error.isEmpty());
  }
};

QTEST_GUILESS_MAIN(HttpClientClosedTest)
#include "test_http_client_closed.moc"
