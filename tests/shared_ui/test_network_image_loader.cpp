#include "fake_http_server.h"
#include "log_capture.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/network_image_view.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QByteArray png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

/// Outcome of one load: "ok WxH" or "failed: <reason>", with every progress total seen.
struct Outcome {
  QString result;
  QList<qint64> totals;
  QList<qint64> received;
};

Outcome run(NetworkImageLoader& loader, const QUrl& url) {
  Outcome outcome;
  NetworkImageReply* reply = loader.load(url);
  QSignalSpy done(reply, &QObject::destroyed);
  QObject::connect(reply, &NetworkImageReply::progress, [&](qint64 received, qint64 total) {
    outcome.received << received;
    outcome.totals << total;
  });
  QObject::connect(reply, &NetworkImageReply::finished, [&](const QImage& image) {
    outcome.result = QStringLiteral("ok %1x%2").arg(image.width()).arg(image.height());
  });
  QObject::connect(reply, &NetworkImageReply::failed,
                   [&](const QString& reason) { outcome.result = "failed: " + reason; });
  if (!done.wait(10'000)) outcome.result = QStringLiteral("timed out");
  return outcome;
}

}  // namespace

class TestNetworkImageLoader : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void loads_data();
  void loads();
  void keepsLoadedImagesInMemory();
  void refusesOtherSchemesWithoutARequest();
  void viewShowsLoadingThenBroken();
  void aDrippingServerMeetsTheDeadline();
  void largeImagesAreKeptAtDisplaySize();
  void svgFromOutside_data();
  void svgFromOutside();

 private:
  std::unique_ptr<FakeHttpServer> server_;
  QByteArray image_ = png(40, 30);
};

void TestNetworkImageLoader::init() {
  server_ = std::make_unique<FakeHttpServer>();
  QVERIFY(server_->listen());
  const QByteArray image = image_;
  server_->canned("GET", "/sized.png", FakeResponse::text(200, image, "image/png"));
  server_->route("GET", "/streamed.png", [image](const FakeRequest&) {
    return FakeResponse::manual(
        200,
        [image](std::shared_ptr<StreamWriter> writer) {
          writer->write(image.left(60));
          // The rest a moment later, so the client reports progress before the end (Qt holds
          // progress signals back for 150 ms after the first).
          QTimer::singleShot(400, writer.get(), [writer, image] {
            writer->write(image.mid(60));
            writer->finish();
          });
        },
        "image/png");
  });
  server_->canned("GET", "/big-sized.png", FakeResponse::text(200, QByteArray(5000, 'x'), "image/png"));
  server_->route("GET", "/big-streamed.png", [](const FakeRequest&) {
    return FakeResponse::manual(
        200,
        [](std::shared_ptr<StreamWriter> writer) {
          for (int i = 0; i < 10; ++i) writer->write(QByteArray(1000, 'x'));
          writer->finish();
        },
        "image/png");
  });
  server_->canned("GET", "/huge.png", FakeResponse::text(200, png(100, 100), "image/png"));
  server_->canned("GET", "/garbage.png", FakeResponse::text(200, "not an image", "image/png"));
  // One byte every 100 ms: never silent long enough for a time-out between packets.
  // The timer belongs to the server, not the writer it holds: a drip the client gave up on
  // ends with the test instead of keeping itself and the writer alive.
  FakeHttpServer* server = server_.get();
  server_->route("GET", "/drip.png", [server](const FakeRequest&) {
    return FakeResponse::manual(
        200,
        [server](std::shared_ptr<StreamWriter> writer) {
          auto* timer = new QTimer(server);
          QObject::connect(timer, &QTimer::timeout, writer.get(), [writer, timer, sent = 0]() mutable {
            writer->write("x");
            if (++sent == 100) {
              timer->stop();
              timer->deleteLater();
              writer->finish();
            }
          });
          timer->start(100);
        },
        "image/png");
  });
  server_->canned("GET", "/wide.png", FakeResponse::text(200, png(3000, 1500), "image/png"));
}

void TestNetworkImageLoader::loads_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<qint64>("firstTotal");  // -2: no progress is checked
  QTest::newRow("with a length") << "/sized.png"
                                 << "ok 40x30" << qint64(image_.size());
  QTest::newRow("without a length") << "/streamed.png"
                                    << "ok 40x30" << qint64(-1);
  QTest::newRow("404") << "/missing.png"
                       << "failed: HTTP 404" << qint64(-2);
  QTest::newRow("declared body over the cap") << "/big-sized.png"
                                              << "failed: larger than 4096 bytes" << qint64(-2);
  QTest::newRow("streamed body over the cap") << "/big-streamed.png"
                                              << "failed: larger than 4096 bytes" << qint64(-2);
  QTest::newRow("too many pixels") << "/huge.png"
                                   << "failed: more than 5000 pixels" << qint64(-2);
  QTest::newRow("not an image") << "/garbage.png"
                                << "failed: not a readable image" << qint64(-2);
}

void TestNetworkImageLoader::loads() {
  QFETCH(QString, path);
  QFETCH(QString, expected);
  QFETCH(qint64, firstTotal);
  NetworkImageLoader loader({}, {.maxBytes = 4096, .maxPixels = 5000});
  LogCapture logs;
  const Outcome outcome = run(loader, QUrl(server_->baseUrl() + path + "?t=secret-ticket"));
  QVERIFY2(outcome.result.startsWith(expected), qPrintable(outcome.result));
  if (firstTotal != -2) {
    QVERIFY(!outcome.totals.isEmpty());
    QCOMPARE(outcome.totals.first(), firstTotal);
    QCOMPARE(outcome.received.last(), qint64(image_.size()));
  }
  // The query may hold a ticket: it never reaches a log line.
  QCOMPARE(logs.count("secret-ticket"), 0);
  if (expected.startsWith("failed")) QCOMPARE(logs.count(path), 1);
}

void TestNetworkImageLoader::keepsLoadedImagesInMemory() {
  NetworkImageLoader loader;
  const QUrl url(server_->baseUrl() + "/sized.png");
  QVERIFY(!loader.cached(url));
  QCOMPARE(run(loader, url).result, QStringLiteral("ok 40x30"));
  QVERIFY(loader.cached(url));
  QCOMPARE(run(loader, url).result, QStringLiteral("ok 40x30"));
  QCOMPARE(server_->requestsTo("/sized.png").size(), 1);
}

void TestNetworkImageLoader::refusesOtherSchemesWithoutARequest() {
  NetworkImageLoader loader;
  for (const QString& url :
       {QStringLiteral("file:///etc/hostname"), QStringLiteral("ftp://127.0.0.1/x.png"), QString()}) {
    QVERIFY2(run(loader, QUrl(url)).result.startsWith("failed: not an http"), qPrintable(url));
  }
}

void TestNetworkImageLoader::viewShowsLoadingThenBroken() {
  NetworkImageLoader loader;
  NetworkImageView view(nullptr, &loader);
  QSignalSpy status(&view, &NetworkImageView::statusChanged);
  view.setUrl(QUrl(server_->baseUrl() + "/missing.png"));
  QCOMPARE(view.status(), NetworkImageView::Status::Loading);
  QTRY_COMPARE(view.status(), NetworkImageView::Status::Failed);
  view.setUrl(QUrl(server_->baseUrl() + "/sized.png"));
  QTRY_COMPARE(view.status(), NetworkImageView::Status::Loaded);
  QCOMPARE(view.image().size(), QSize(40, 30));
}

void TestNetworkImageLoader::aDrippingServerMeetsTheDeadline() {
  NetworkImageLoader loader({}, {.timeoutMs = 600});
  const Outcome outcome = run(loader, QUrl(server_->baseUrl() + "/drip.png"));
  QCOMPARE(outcome.result, QStringLiteral("failed: not loaded within 600 ms"));
}

void TestNetworkImageLoader::largeImagesAreKeptAtDisplaySize() {
  NetworkImageLoader loader({}, {.maxSide = 1000});
  QCOMPARE(run(loader, QUrl(server_->baseUrl() + "/wide.png")).result, QStringLiteral("ok 1000x500"));
  QCOMPARE(run(loader, QUrl(server_->baseUrl() + "/sized.png")).result, QStringLiteral("ok 40x30"));
}

void TestNetworkImageLoader::svgFromOutside_data() {
  QTest::addColumn<QByteArray>("svg");
  QTest::addColumn<bool>("drawn");
  const QByteArray head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)";
  QTest::newRow("shapes only") << head + R"(<rect width="4" height="4"/></svg>)" << true;
  QTest::newRow("a local file") << head + R"(<image href="file:///etc/hostname" width="9" height="9"/></svg>)" << false;
  QTest::newRow("a web address, old spelling")
      << head + R"(<image xlink:href="http://192.0.2.1/x.png" width="9" height="9"/></svg>)" << false;
  QTest::newRow("a path") << head + R"(<image href="/home/u/a.png"/></svg>)" << false;
  QTest::newRow("an embedded picture") << head + R"(<image href="data:image/png;base64,AAAA"/></svg>)" << true;
  QTest::newRow("a few uses")
      << head + R"(<g id="a"><rect width="1" height="1"/></g><use href="#a"/><use href="#a"/></svg>)" << true;
  // Ten levels of ten uses each: ten billion rectangles.
  QByteArray bomb = head + R"(<g id="l0"><rect width="1" height="1"/></g>)";
  for (int level = 1; level <= 10; ++level) {
    bomb += "<g id=\"l" + QByteArray::number(level) + "\">";
    for (int i = 0; i < 10; ++i) bomb += "<use href=\"#l" + QByteArray::number(level - 1) + "\"/>";
    bomb += "</g>";
  }
  QTest::newRow("uses that multiply") << bomb + "</svg>" << false;
  QTest::newRow("a use that reaches itself") << head + R"(<g id="a"><use href="#a"/></g></svg>)" << false;
  // Counted without recursion: as deep as the shape cap allows.
  QTest::newRow("groups nested 19,000 deep")
      << head + QByteArray("<g>").repeated(19'000) + "<rect/>" + QByteArray("</g>").repeated(19'000) + "</svg>" << true;
}

void TestNetworkImageLoader::svgFromOutside() {
  QFETCH(QByteArray, svg);
  QFETCH(bool, drawn);
  QCOMPARE(NetworkImageLoader::svgRefusal(svg, 20'000).isEmpty(), drawn);
  if (drawn) return;
  server_->canned("GET", "/outside.svg", FakeResponse::text(200, svg, "image/svg+xml"));
  NetworkImageLoader loader{QString()};
  QVERIFY(run(loader, QUrl(server_->baseUrl() + "/outside.svg")).result.startsWith("failed: an SVG"));
}

HV_TEST_MAIN(TestNetworkImageLoader)
#include "test_network_image_loader.moc"
