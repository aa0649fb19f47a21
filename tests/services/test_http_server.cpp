// The local HTTP server against hostile peers, over real loopback sockets: head caps
// counted on bytes read, the head deadline, back-pressure while an answer is written,
// HEAD without a body and the headers every answer carries.
#include "raw_http_client.h"

#include "platform/clock.h"
#include "services/http/http_server.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

constexpr qint64 kDownloadBytes = 32LL * 1024 * 1024;

QByteArray get(const QByteArray& target, const QByteArray& method = "GET") {
  return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

void httpServerSettle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

}  // namespace

class HttpServerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<http::HttpServer> server_;
  int handled_ = 0;

  /// A server with the routes the cases need: "/small" (a whole answer), "/download"
  /// (a 32 MiB streamed answer), "/echo" (the buffered body back), "/later" (answers
  /// only when told, as a handler awaiting the backend does).
  void startServer(bool keepAlive) {
    clock_ = std::make_unique<ManualClock>();
    http::HttpServer::Handlers handlers;
    handlers.wantsBody = [](const http::Request& r) { return r.path == "/echo"; };
    handlers.onRequest = [this](std::shared_ptr<http::Exchange> ex) {
      ++handled_;
      const QByteArray& path = ex->request().path;
      if (path == "/small") {
        ex->respond(http::Response{200, "OK", {{"Content-Type", "text/plain"}}, "hello"});
      } else if (path == "/download") {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(QByteArray(kDownloadBytes, 'd'));
        buffer->open(QIODevice::ReadOnly);
        ex->respondStream(200, {{"Content-Type", "application/octet-stream"}}, std::move(buffer), kDownloadBytes);
      } else if (path == "/echo") {
        ex->respond(http::Response{200, "OK", {}, ex->request().body});
      } else if (path == "/events") {
        ex->startStream(200, "OK", {{"Content-Type", "text/event-stream"}});
        ex->write("data: one\n\n");
        ex->close();
      } else {
        ex->respond(http::Response{404, "Not Found", {}, "nope"});
      }
    };
    server_ = std::make_unique<http::HttpServer>(std::move(handlers),
                                                 http::HttpServer::Limits{.maxHeadBytes = 16 * 1024,
                                                                          .maxBodyBytes = 1024,
                                                                          .idleTimeoutMs = 10'000,
                                                                          .headDeadlineMs = 30'000,
                                                                          .keepAlive = keepAlive,
                                                                          .commonHeaders = {}},
                                                 *clock_, "HttpServerTest");
    server_->listen(QHostAddress::LocalHost, 0);
  }

 private slots:
  void init() {
    handled_ = 0;
    startServer(false);
  }
  void cleanup() {
    server_.reset();
    clock_.reset();
  }

  void everyAnswerSaysNosniffAndHeadHasNoBody_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("whole answer") << get("/small") << 200 << QByteArray("hello");
    QTest::newRow("HEAD of a whole answer") << get("/small", "HEAD") << 200 << QByteArray();
    QTest::newRow("HEAD of a streamed answer") << get("/download", "HEAD") << 200 << QByteArray();
    QTest::newRow("HEAD of an open-ended stream") << get("/events", "HEAD") << 200 << QByteArray();
    QTest::newRow("open-ended stream") << get("/events") << 200 << QByteArray("data: one\n\n");
    QTest::newRow("not found") << get("/elsewhere") << 404 << QByteArray("nope");
    QTest::newRow("buffered body") << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc") << 200
                                   << QByteArray("abc");
    QTest::newRow("body over the cap") << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 1025\r\n\r\n") << 413
                                       << QByteArray("{\"error\":\"Request body too large\"}");
    QTest::newRow("chunked body") << QByteArray("POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 411
                                  << QByteArray("{\"error\":\"Length required\"}");
    for (const char* length : {"-1", "+3", "3abc", "0x3", "", "99999999999999999999"})
      QTest::newRow(qPrintable(QStringLiteral("body length \"%1\"").arg(length)))
          << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: ") + length + "\r\n\r\nabc" << 400
          << QByteArray("{\"error\":\"Bad request\"}");
    QTest::newRow("no request line") << QByteArray("hello\r\n\r\n") << 400 << QByteArray("{\"error\":\"Bad request\"}");
    QTest::newRow("HEAD refused by a limit")
        << QByteArray("HEAD /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 411 << QByteArray();
  }
  void everyAnswerSaysNosniffAndHeadHasNoBody() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const RawAnswer a = rawRequest(server_->port(), {request});
    QCOMPARE(a.status, status);
    QCOMPARE(a.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(a.body, body);
    if (request.startsWith("HEAD") && a.statusLine.startsWith("HTTP/1.1 200") && !request.contains("/events"))
      QVERIFY(a.header("Content-Length").toLongLong() > 0);  // the length the GET would have
  }

  void headCapCountsTheBytesRead_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("status");
    const QByteArray longLine = "GET /small?" + QByteArray(20'000, 'a') + " HTTP/1.1\r\n\r\n";
    QTest::newRow("20 KB request line in one write") << QList<QByteArray>{longLine} << 431;
    QTest::newRow("20 KB request line in pieces") << dribble(longLine, 4096) << 431;
    const QByteArray filler = "GET /small HTTP/1.1\r\nX-Filler: " + QByteArray(16 * 1024 - 100, 'x') + "\r\n";
    QTest::newRow("just under the cap") << QList<QByteArray>{filler + "\r\n"} << 200;
    QTest::newRow("headers past the cap with a blank line")
        << QList<QByteArray>{filler + "X-More: " + QByteArray(200, 'y') + "\r\n\r\n"} << 431;
  }
  void headCapCountsTheBytesRead() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, status);
    const RawAnswer a = rawRequest(server_->port(), pieces);
    QCOMPARE(a.status, status);
    QCOMPARE(handled_, status == 200 ? 1 : 0);
  }

  void aTricklingHeadIsDroppedAtTheDeadline() {
    // One byte every 2 s keeps the idle limit (10 s) from ever striking.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(socket.waitForConnected(5000));
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    const QByteArray head = "GET /small HTTP/1.1\r\nX-Slow: " + QByteArray(100, 's');
    for (int i = 0; i < 15; ++i) {
      QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);  // alive until the deadline
      socket.write(head.mid(i, 1));
      QVERIFY(socket.waitForBytesWritten(5000));
      httpServerSettle();
      clock_->advance(2'000);
      httpServerSettle();
    }
    // 30 s after the connection opened, the head is still not complete.
    QVERIFY(closed.count() > 0 || closed.wait(5000));
    QCOMPARE(socket.readAll(), QByteArray());
    QCOMPARE(handled_, 0);
  }

  void aPipelinedFloodDuringADownloadIsNotBuffered() {
    startServer(true);
    QTcpSocket client;
    client.setReadBufferSize(64 * 1024);  // and then it stops reading
    client.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(client.waitForConnected(5000));
    client.write(get("/download"));
    QTRY_COMPARE(handled_, 1);
    // Request after request behind the download, never reading the answer.
    const QByteArray flood = get("/small").repeated(2 * 1024 * 1024 / get("/small").size());
    qint64 maxBuffered = 0;
    qint64 queued = 0;
    for (int round = 0; round < 32; ++round) {
      if (client.bytesToWrite() < 8 * 1024 * 1024) queued += client.write(flood);
      QTest::qWait(20);
      maxBuffered = std::max(maxBuffered, server_->bufferedBytes());
    }
    const qint64 pushed = queued - client.bytesToWrite();
    qInfo() << "flood pushed into the server's socket:" << pushed << "bytes; server held at most" << maxBuffered;
    // The socket's read buffer, a head, and the high-water mark of the answer.
    QVERIFY2(maxBuffered < 3 * 1024 * 1024, qPrintable(QString::number(maxBuffered)));
    QCOMPARE(handled_, 1);  // nothing behind the download was served meanwhile
    QCOMPARE(server_->connectionCount(), 1);
  }

  void keepAliveServesTheNextRequestAfterTheAnswer() {
    startServer(true);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server_->port());
    QVERIFY(client.waitForConnected(5000));
    client.write(get("/small") + get("/elsewhere") + get("/small"));
    QByteArray got;
    QTRY_VERIFY((got += client.readAll()).count("HTTP/1.1 ") == 3);
    QCOMPARE(handled_, 3);
    QVERIFY(got.indexOf("404") > got.indexOf("200") && got.lastIndexOf("200") > got.indexOf("404"));
    QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
  }
};

HV_TEST_GUILESS_MAIN(HttpServerTest)
#include "test_http_server.moc"
