// The LAN share over real loopback sockets: the token gate, listing, streamed download,
// streamed multipart upload, the safe-path rules and the answers' headers.
#include "api/http.h"
#include "async_test.h"
#include "core/json.h"
#include "platform/preferences.h"
#include "raw_http_client.h"
#include "services/lan_share/lan_file_share_server.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "test_main.h"

using namespace hv;

namespace {

void lanFileShareServerWriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

QByteArray lanFileShareServerReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray multipart(const QByteArray& boundary, const QList<QPair<QByteArray, QByteArray>>& files) {
  QByteArray body;
  for (const auto& [name, content] : files) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += content + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace

class LanFileShareServerTest : public QObject {
  Q_OBJECT
  QTemporaryDir outside_;
  QTemporaryDir shared_;
  LanFileShareServer server_;
  QNetworkAccessManager nam_;
  MemoryPreferences prefs_;

  QString root() const { return QFileInfo(shared_.path()).canonicalFilePath(); }

  QUrl url(const QString& path, const QList<QPair<QString, QString>>& query, std::optional<QString> token = {}) const {
    QUrl u(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.port()).arg(path));
    QUrlQuery q;
    q.addQueryItem("t", QString::fromUtf8(QUrl::toPercentEncoding(token.value_or(server_.token()))));
    for (const auto& [k, v] : query) q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    u.setQuery(q);
    return u;
  }
  HttpResponse get(const QString& path, const QList<QPair<QString, QString>>& query = {},
                   std::optional<QString> token = {}) {
    return test::await(Http::get(nam_, url(path, query, token)));
  }
  HttpResponse upload(const QString& folder, const QList<QPair<QByteArray, QByteArray>>& files) {
    const QByteArray boundary = "----hvTestBoundary7MA4YWxkTrZu0gW";
    return test::await(Http::send(nam_, "POST", url("/upload", {{"path", folder}}),
                                  {{"Content-Type", QString::fromLatin1("multipart/form-data; boundary=" + boundary)}},
                                  multipart(boundary, files)));
  }

 private slots:
  void initTestCase() {
    PreferencesStore::setInstance(&prefs_);
    lanFileShareServerWriteFile(shared_.path() + "/hello.txt", "hello");
    lanFileShareServerWriteFile(shared_.path() + "/docs/a.md", "# a");
    lanFileShareServerWriteFile(outside_.path() + "/secret.txt", "secret");
    QFile::link(outside_.path(), shared_.path() + "/escape");
    QFile::link(shared_.path() + "/hello.txt", shared_.path() + "/hello-link.txt");
    test::await(server_.start(shared_.path()));
    QVERIFY(server_.isRunning());
    QVERIFY(server_.port() > 0);
  }
  void cleanupTestCase() {
    server_.stopNow();
    PreferencesStore::setInstance(nullptr);
  }

  void tokenGatesEveryRoute_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("page") << "/";
    QTest::newRow("list") << "/list";
    QTest::newRow("download") << "/download";
  }
  void tokenGatesEveryRoute() {
    QFETCH(QString, path);
    const auto wrong = get(path, {{"path", "hello.txt"}}, QString("not-the-token"));
    QCOMPARE(wrong.status, 403);
    QCOMPARE(wrong.body, QByteArray("Forbidden"));
    const auto none =
        test::await(Http::get(nam_, QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.port()).arg(path))));
    QCOMPARE(none.status, 403);
    QVERIFY(get(path, {{"path", "hello.txt"}}).status != 403);
  }

  void everyAnswerCarriesPrivacyHeaders() {
    for (const auto& r : {get("/"), get("/nowhere"), get("/list", {}, QString("x"))}) {
      QCOMPARE(r.header("Referrer-Policy"), QByteArray("no-referrer"));
      QCOMPARE(r.header("Cache-Control"), QByteArray("no-store"));
    }
    QCOMPARE(get("/nowhere").status, 404);
  }

  void phonePageEmbedsTheToken() {
    const auto page = get("/");
    QCOMPARE(page.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    QVERIFY(page.body.contains("<title>Halvenor File Share</title>"));
    QVERIFY(page.body.contains("const TOKEN = \"" + server_.token().toUtf8() + "\";"));
  }

  void listsOneLevelWithoutFollowingLinks() {
    const auto r = get("/list", {{"path", ""}});
    QCOMPARE(r.status, 200);
    const Json body = json::parse(r.body);
    QCOMPARE(body["path"].get<std::string>(), std::string());
    QCOMPARE(body["truncated"].get<bool>(), false);
    QMap<QString, Json> byName;
    for (const auto& item : body["items"]) byName.insert(QString::fromStdString(item["name"].get<std::string>()), item);
    QCOMPARE(byName.size(), 4);
    QCOMPARE(byName["hello.txt"]["size"].get<int>(), 5);
    QCOMPARE(byName["hello.txt"]["isDir"].get<bool>(), false);
    QVERIFY(byName["hello.txt"]["modified"].get<qint64>() > 1'600'000'000'000);
    QCOMPARE(byName["docs"]["isDir"].get<bool>(), true);
    QCOMPARE(byName["docs"]["size"].get<int>(), 0);
    QCOMPARE(byName["escape"]["isDir"].get<bool>(), false);  // a link is not a folder

    const auto sub = get("/list", {{"path", "docs"}});
    QCOMPARE(json::parse(sub.body)["items"].size(), size_t(1));
    const auto bad = get("/list", {{"path", "../"}});
    QCOMPARE(bad.status, 400);
    QCOMPARE(bad.body, QByteArray(R"({"error":"invalid path"})"));
    QCOMPARE(get("/list", {{"path", "hello.txt"}}).status, 400);
    QCOMPARE(get("/list", {{"path", "escape"}}).status, 400);
  }

  void safeEntity_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");  // relative to the root; "-" for refused
    QTest::newRow("empty is the root") << ""
                                       << "";
    QTest::newRow("plain") << "docs/a.md"
                           << "docs/a.md";
    QTest::newRow("parent") << "../x"
                            << "-";
    QTest::newRow("dot segment") << "a/./b"
                                 << "-";
    QTest::newRow("empty segment") << "a//b"
                                   << "-";
    QTest::newRow("drive letter") << "C:x"
                                  << "-";
    QTest::newRow("backslash parent") << "a\\..\\b"
                                      << "-";
    QTest::newRow("leading slashes") << "//docs/a.md"
                                     << "docs/a.md";
    QTest::newRow("backslash separators") << "docs\\a.md"
                                          << "docs/a.md";
    QTest::newRow("link to an outside folder") << "escape"
                                               << "-";
    QTest::newRow("file through the link") << "escape/secret.txt"
                                           << "-";
    QTest::newRow("new file under the link") << "escape/new.txt"
                                             << "-";
    QTest::newRow("new file inside") << "docs/new.txt"
                                     << "docs/new.txt";
    QTest::newRow("new file in a new folder") << "newdir/x.txt"
                                              << "newdir/x.txt";
  }
  void safeEntity() {
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    const auto got = server_._safeEntity(relative);
    if (expected == "-") {
      QVERIFY2(!got, qPrintable(got.value_or(QString())));
      return;
    }
    QVERIFY(got);
    QCOMPARE(*got, expected.isEmpty() ? root() : root() + "/" + expected);
  }

  void downloadsStreamWithNameAndType() {
    lanFileShareServerWriteFile(shared_.path() + "/say \"hi\".txt", "quoted");
    const auto r = get("/download", {{"path", "say \"hi\".txt"}});
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("quoted"));
    QCOMPARE(r.header("Content-Disposition"), QByteArray("attachment; filename=\"say hi.txt\""));
    QCOMPARE(r.header("Content-Type"), QByteArray("text/plain"));
    QCOMPARE(r.header("Content-Length"), QByteArray("6"));

    // Larger than any buffer on the way: arrives whole and unchanged.
    QByteArray big(5 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 31 + 7);
    lanFileShareServerWriteFile(shared_.path() + "/big.bin", big);
    const auto large = get("/download", {{"path", "big.bin"}});
    QCOMPARE(large.header("Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY(large.body == big);
  }

  void downloadRefusals_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("symbolic link inside") << "hello-link.txt" << 403;
    QTest::newRow("through a link outside") << "escape/secret.txt" << 403;
    QTest::newRow("parent") << "../secret.txt" << 403;
    QTest::newRow("missing") << "nope.txt" << 404;
    QTest::newRow("folder") << "docs" << 404;
  }
  void downloadRefusals() {
    QFETCH(QString, path);
    QFETCH(int, status);
    const auto r = get("/download", {{"path", path}});
    QCOMPARE(r.status, status);
    QVERIFY(!r.body.contains("secret"));
  }

  void uploadSavesLastSegmentAndReplaces() {
    auto r = upload("docs", {{"dir/sub/photo.jpg", "first"}, {"notes.txt", "n"}});
    QCOMPARE(r.status, 200);
    QCOMPARE(json::parse(r.body)["saved"].get<int>(), 2);
    QCOMPARE(lanFileShareServerReadFile(shared_.path() + "/docs/photo.jpg"), QByteArray("first"));
    QCOMPARE(lanFileShareServerReadFile(shared_.path() + "/docs/notes.txt"), QByteArray("n"));
    QVERIFY(!QFileInfo::exists(shared_.path() + "/docs/dir"));

    r = upload("docs", {{"photo.jpg", "second, longer"}});
    QCOMPARE(json::parse(r.body)["saved"].get<int>(), 1);
    QCOMPARE(lanFileShareServerReadFile(shared_.path() + "/docs/photo.jpg"), QByteArray("second, longer"));
    // Nothing half-written is left behind.
    QCOMPARE(QDir(shared_.path() + "/docs").entryList(QDir::Files | QDir::Hidden),
             QStringList({"a.md", "notes.txt", "photo.jpg"}));
  }

  void uploadBinaryAcrossManyPieces() {
    // Bytes that look like a delimiter's start must not end the part.
    QByteArray payload;
    for (int i = 0; i < 200'000; ++i) payload += (i % 997 == 0) ? QByteArray("\r\n--") : QByteArray(1, char(i & 0xff));
    const auto r = upload("", {{"blob.bin", payload}});
    QCOMPARE(r.status, 200);
    QVERIFY(lanFileShareServerReadFile(shared_.path() + "/blob.bin") == payload);
  }

  void uploadRefusals_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("into a link outside") << "escape" << QByteArray("multipart/form-data; boundary=b") << 403
                                         << QByteArray("Forbidden");
    QTest::newRow("parent") << ".." << QByteArray("multipart/form-data; boundary=b") << 403 << QByteArray("Forbidden");
    QTest::newRow("missing folder") << "nope" << QByteArray("multipart/form-data; boundary=b") << 400
                                    << QByteArray("Upload target does not exist");
    QTest::newRow("not multipart") << "" << QByteArray("application/json") << 400
                                   << QByteArray("Expected multipart/form-data");
    QTest::newRow("no boundary") << "" << QByteArray("multipart/form-data") << 400
                                 << QByteArray("Expected multipart/form-data");
  }
  void uploadRefusals() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QFETCH(QByteArray, text);
    const auto r =
        test::await(Http::send(nam_, "POST", url("/upload", {{"path", folder}}),
                               {{"Content-Type", QString::fromLatin1(contentType)}}, multipart("b", {{"x.txt", "x"}})));
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, text);
    QVERIFY(!QFileInfo::exists(outside_.path() + "/x.txt"));
  }

  void uploadOverTheCapIsRefused() {
    prefs_.setInt(LanFileShareServer::kMaxUploadBytesKey, 1000);
    const auto r = upload("", {{"huge.bin", QByteArray(5000, 'x')}});
    prefs_.remove(LanFileShareServer::kMaxUploadBytesKey);
    QCOMPARE(r.status, 413);
    QVERIFY(!QFileInfo::exists(shared_.path() + "/huge.bin"));
    QCOMPARE(QDir(shared_.path()).entryList({".hv-upload-*"}, QDir::Files | QDir::Hidden), QStringList());
  }

  // A body length that cannot be read gets an answer that says so, then the close.
  void malformedBodyLengthIsABadRequest_data() {
    QTest::addColumn<QByteArray>("length");
    QTest::newRow("negative") << QByteArray("-5");
    QTest::newRow("not a number") << QByteArray("five");
  }
  void malformedBodyLengthIsABadRequest() {
    QFETCH(QByteArray, length);
    const QByteArray target = url("/upload", {{"path", ""}}).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const test::RawAnswer a = test::rawRequest(
        server_.port(), {"POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b" +
                         "\r\nContent-Length: " + length + "\r\n\r\n--b"});
    QVERIFY(a.answered);
    QCOMPARE(a.status, 400);
    QCOMPARE(get("/list", {{"path", ""}}).status, 200);  // the server has moved on
  }

  void uploadCutOffMidPartKeepsTheOldFile() {
    lanFileShareServerWriteFile(shared_.path() + "/keep.txt", "the old content");
    QFileSystemWatcher watcher({shared_.path()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    const QByteArray boundary = "cutBoundary";
    // A complete first part, then the part for keep.txt cut off in the middle.
    const QByteArray body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"first.txt\"\r\n\r\n" +
        "complete\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"keep.txt\"\r\n\r\n" + QByteArray(100'000, 'n');
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server_.port());
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray target = url("/upload", {{"path", ""}}).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    socket.write("POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                 "\r\nContent-Length: 1000000\r\n\r\n" + body);
    socket.flush();
    // The first part is saved once complete; the second is being written by then.
    while (!QFileInfo::exists(shared_.path() + "/first.txt")) QVERIFY(changed.wait(5000));
    QCOMPARE(lanFileShareServerReadFile(shared_.path() + "/first.txt"), QByteArray("complete"));
    socket.abort();
    QCOMPARE(get("/list", {{"path", ""}}).status, 200);  // the server has moved on
    QCOMPARE(lanFileShareServerReadFile(shared_.path() + "/keep.txt"), QByteArray("the old content"));
    QCOMPARE(QDir(shared_.path()).entryList({".hv-upload-*"}, QDir::Files | QDir::Hidden), QStringList());
  }

  void largeFoldersAreCutAt5000_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("exactly 5000") << 5000 << 5000 << false;
    QTest::newRow("5001") << 5001 << 5000 << true;
  }
  void largeFoldersAreCutAt5000() {
    QFETCH(int, entries);
    QFETCH(int, listed);
    QFETCH(bool, truncated);
    const QString dir = shared_.path() + QStringLiteral("/many%1").arg(entries);
    QDir().mkpath(dir);
    for (int i = 0; i < entries; ++i) QFile(dir + QStringLiteral("/f%1").arg(i)).open(QIODevice::WriteOnly);
    const Json body = json::parse(get("/list", {{"path", QFileInfo(dir).fileName()}}).body);
    QCOMPARE(int(body["items"].size()), listed);
    QCOMPARE(body["truncated"].get<bool>(), truncated);
  }

  void restartInvalidatesOldLinks() {
    const QString oldToken = server_.token();
    const QUrl oldUrl = url("/list", {{"path", ""}});
    test::await(server_.start(shared_.path()));
    QVERIFY(server_.token() != oldToken);
    QUrl sameOldLink = oldUrl;
    sameOldLink.setPort(server_.port());
    QCOMPARE(test::await(Http::get(nam_, sameOldLink)).status, 403);
    QCOMPARE(get("/list", {{"path", ""}}).status, 200);
    QCOMPARE(*server_.shareUrlFor("192.168.1.5"),
             QStringLiteral("http://192.168.1.5:%1/?t=%2").arg(server_.port()).arg(server_.token()));
  }

  void startOnMissingFolderFails() {
    LanFileShareServer other;
    try {
      test::await(other.start(shared_.path() + "/does-not-exist"));
      QFAIL("started on a missing folder");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), "Folder does not exist: " + shared_.path() + "/does-not-exist");
    }
    QVERIFY(!other.isRunning());
    QVERIFY(!other.shareUrlFor("10.0.0.1"));
  }

  void stopClosesEverything() {
    LanFileShareServer other;
    test::await(other.start(shared_.path()));
    const int port = other.port();
    test::await(other.stop());
    QVERIFY(!other.isRunning());
    QCOMPARE(other.port(), 0);
    QVERIFY(other.token().isEmpty());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(!probe.waitForConnected(2000) || probe.state() != QAbstractSocket::ConnectedState);
  }

  void addressesAreRanked() {
    QCOMPARE(LanFileShareServer::rankLanIps({"8.8.4.4", "172.17.0.1", "169.254.3.3", "10.0.0.7", "192.168.1.20"}),
             QStringList({"192.168.1.20", "10.0.0.7", "172.17.0.1", "8.8.4.4"}));
    for (const QString& a : LanFileShareServer::resolveLanIps()) {
      QVERIFY(!a.startsWith("127.") && !a.startsWith("169.254."));
      QVERIFY(!a.contains(':'));
    }
  }
};

HV_TEST_GUILESS_MAIN(LanFileShareServerTest)
#include "test_lan_file_share_server.moc"
