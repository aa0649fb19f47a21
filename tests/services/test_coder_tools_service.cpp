// The code-intelligence installer against a fake release CDN and a temporary cache
// folder: the install with its progress reports, what is written (client, marker,
// server list), the refusals (digest, manifest shapes, plain http, time-out), an install
// that fails half-way, and the check table with fake language servers on the PATH.
#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "log_capture.h"
#include "platform/clock.h"
#include "services/coder_tools_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(hv::CoderToolsState)

namespace {

const QByteArray kCoderToolsClient = QByteArray("#!/bin/sh\necho agent-lsp\n") + QByteArray(200 * 1024, '#');

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

/// JSON text written with single quotes.
QByteArray js(const char* text) {
  QByteArray out(text);
  out.replace('\'', '"');
  return out;
}

/// A fake CDN serving the manifest and the client.
struct FakeCdn {
  FakeHttpServer server;
  Json manifest;
  QByteArray client = kCoderToolsClient;
  bool withLength = true;
  int clientStatus = 200;

  FakeCdn() {
    server.listen();
    server.route("GET", "/cdn/app/lsp/latest/lsp-manifest.json",
                 [this](const FakeRequest&) { return FakeResponse::json(200, manifest); });
    server.route("GET", "/cdn/lsp/agent-lsp", [this](const FakeRequest&) {
      if (clientStatus != 200) return FakeResponse::text(clientStatus, "nope");
      // Paced so that each piece arrives on its own, and is measured, on a busy machine too.
      std::vector<StreamChunk> chunks;
      for (qsizetype at = 0; at < client.size(); at += 32 * 1024) chunks.push_back({client.mid(at, 32 * 1024), 15});
      auto r = FakeResponse::scripted(200, std::move(chunks), "application/octet-stream");
      if (withLength) {
        r.chunked = false;
        r.withHeader("Content-Length", QByteArray::number(client.size()));
      }
      return r;
    });
    publish(sha256Hex(client));
  }
  [[nodiscard]] QString manifestUrl() const { return server.baseUrl() + "/cdn/app/lsp/latest/lsp-manifest.json"; }
  [[nodiscard]] QString clientUrl() const { return server.baseUrl() + "/cdn/lsp/agent-lsp"; }

  void publish(const QString& digest) {
    Json platform = {{"url", clientUrl().toStdString()}, {"sha256", digest.toStdString()}};
    manifest = Json::object();
    manifest["client"]["version"] = Json{{"major", 1}, {"label", "1.4.0"}};
    manifest["client"]["platforms"]["linux-x64"] = platform;
    manifest["client"]["platforms"]["darwin-arm64"] = Json{{"url", "https://cdn.invalid/mac"}, {"sha256", "00"}};
    manifest["servers"]["go"] = Json{{"probe", "gopls"}, {"install", "go install golang.org/x/tools/gopls@latest"}};
    manifest["servers"]["python"] = Json{{"probe", "pylsp"}};
  }
};

/// Records every progress report.
struct Reports {
  QList<CoderToolsProgress> all;
  std::function<void(const CoderToolsProgress&)> sink() {
    return [this](const CoderToolsProgress& p) { all.append(p); };
  }
  [[nodiscard]] QStringList messages() const {
    QStringList out;
    for (const auto& p : all)
      if (out.isEmpty() || out.last() != p.message) out.append(p.message);
    return out;
  }
  /// The fractions reported with "Downloading code intelligence", in order.
  [[nodiscard]] QList<double> downloadFractions() const {
    QList<double> out;
    for (const auto& p : all)
      if (p.message == "Downloading code intelligence" && p.fraction) out.append(*p.fraction);
    return out;
  }
};

}  // namespace

class CoderToolsServiceTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> cache_;
  ManualClock clock_;

  CoderToolsService service(const QString& manifestUrl, std::optional<QString> platform = QString("linux-x64")) {
    return CoderToolsService({.cacheDir = cache_->path() + "/lsp",
                              .manifestUrl = manifestUrl,
                              .platformId = [platform] { return platform; },
                              .clock = &clock_});
  }
  QString file(const char* name) const { return cache_->path() + "/lsp/" + name; }
  void install(const QByteArray& servers) {
    writeFile(file("agent-lsp"), "#!/bin/sh\n");
    writeFile(file(".installed"), "{}");
    if (!servers.isNull()) writeFile(file("servers.json"), servers);
  }

 private slots:
  void init() { cache_ = std::make_unique<QTemporaryDir>(); }

  void installs_data() {
    QTest::addColumn<bool>("upperCaseDigest");
    QTest::newRow("lower-case digest") << false;
    QTest::newRow("upper-case digest matches") << true;
  }
  void installs() {
    QFETCH(bool, upperCaseDigest);
    FakeCdn cdn;
    if (upperCaseDigest) cdn.publish(sha256Hex(cdn.client).toUpper());
    CoderToolsService tools = service(cdn.manifestUrl());
    Reports reports;
    QVERIFY(await(tools.install(reports.sink())));

    QCOMPARE(reports.messages(), (QStringList{"Checking for the latest version", "Downloading code intelligence",
                                              "Verifying", "Installing", "Ready"}));
    QCOMPARE(reports.all.first().fraction, std::nullopt);
    const QList<double> fractions = reports.downloadFractions();
    QCOMPARE(fractions.first(), 0.0);
    QVERIFY(fractions.size() > 3);  // measured piece by piece
    QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    QCOMPARE(fractions.last(), 1.0);

    QCOMPARE(readFile(file("agent-lsp")), cdn.client);
    QVERIFY(QFileInfo(file("agent-lsp")).isExecutable());
    const QFileDevice::Permissions mode = QFile::permissions(file("agent-lsp"));
    QVERIFY(
        mode.testFlags(QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ReadOther));
    QVERIFY(!(mode & (QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    // The marker keeps the manifest's version and digest as they came.
    Json expected = Json::object();
    expected["version"] = cdn.manifest["client"]["version"];
    expected["sha256"] = json::toStd(upperCaseDigest ? sha256Hex(cdn.client).toUpper() : sha256Hex(cdn.client));
    expected["platform"] = "linux-x64";
    QVERIFY(json::parse(readFile(file(".installed"))) == expected);
    QVERIFY(json::parse(readFile(file("servers.json"))) == cdn.manifest["servers"]);
    QCOMPARE(tools.installedPath(), std::optional<QString>(file("agent-lsp")));
    // Nothing but the three files: no temporary left behind.
    QCOMPARE(QDir(cache_->path() + "/lsp").entryList(QDir::Files | QDir::Hidden).size(), 3);
    for (const FakeRequest& r : cdn.server.requests()) QCOMPARE(r.header("User-Agent"), QByteArray("Halvenor"));
  }

  void digestMismatchInstallsNothing() {
    FakeCdn cdn;
    cdn.publish(QString(64, 'a'));
    CoderToolsService tools = service(cdn.manifestUrl());
    LogCapture log;
    Reports reports;
    QVERIFY(!await(tools.install(reports.sink())));
    QVERIFY(log.contains("[coder-tools] checksum mismatch: expected " + QString(64, 'a') + ", got " +
                         sha256Hex(cdn.client)));
    QCOMPARE(reports.messages().last(), QString("Verifying"));
    QVERIFY(!QFileInfo::exists(file("agent-lsp")));
    QVERIFY(!QFileInfo::exists(file(".installed")));
    QCOMPARE(tools.installedPath(), std::nullopt);
  }

  void noEntryForThisPlatform() {
    FakeCdn cdn;
    cdn.manifest["client"]["platforms"].erase("linux-x64");
    CoderToolsService tools = service(cdn.manifestUrl());
    Reports reports;
    QVERIFY(!await(tools.install(reports.sink())));
    QCOMPARE(reports.messages(), QStringList{"Checking for the latest version"});
    QCOMPARE(cdn.server.requestsTo("/cdn/lsp/agent-lsp").size(), 0);
  }

  void noContentLengthNoIntermediateProgress() {
    FakeCdn cdn;
    cdn.withLength = false;
    CoderToolsService tools = service(cdn.manifestUrl());
    Reports reports;
    QVERIFY(await(tools.install(reports.sink())));
    QCOMPARE(reports.downloadFractions(), QList<double>{0.0});
    QCOMPARE(reports.messages(), (QStringList{"Checking for the latest version", "Downloading code intelligence",
                                              "Verifying", "Installing", "Ready"}));
  }

  void manifestShapesThatInstallNothing_data() {
    QTest::addColumn<QByteArray>("manifest");
    QTest::newRow("not json") << QByteArray("{client:");
    QTest::newRow("a list") << js("[]");
    QTest::newRow("no client") << js("{'servers':{}}");
    QTest::newRow("client not an object") << js("{'client':'x'}");
    QTest::newRow("platforms not an object") << js("{'client':{'platforms':[]}}");
    QTest::newRow("entry not an object") << js("{'client':{'platforms':{'linux-x64':'x'}}}");
    QTest::newRow("empty url") << js("{'client':{'platforms':{'linux-x64':{'url':'','sha256':'ab'}}}}");
    QTest::newRow("no digest") << js("{'client':{'platforms':{'linux-x64':{'url':'https://cdn.invalid/a'}}}}");
    QTest::newRow("digest not text") << js(
        "{'client':{'platforms':{'linux-x64':{'url':'https://cdn.invalid/a','sha256':5}}}}");
  }
  void manifestShapesThatInstallNothing() {
    QFETCH(QByteArray, manifest);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.canned("GET", "/m.json", FakeResponse::text(200, manifest, "application/json"));
    CoderToolsService tools = service(server.baseUrl() + "/m.json");
    QVERIFY(!await(tools.install({})));
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!QDir(cache_->path() + "/lsp").exists());
  }

  void answersThatInstallNothing_data() {
    QTest::addColumn<int>("manifestStatus");
    QTest::addColumn<int>("clientStatus");
    QTest::newRow("manifest missing") << 404 << 200;
    QTest::newRow("client missing") << 200 << 404;
    QTest::newRow("client error") << 200 << 500;
  }
  void answersThatInstallNothing() {
    QFETCH(int, manifestStatus);
    QFETCH(int, clientStatus);
    FakeCdn cdn;
    cdn.clientStatus = clientStatus;
    if (manifestStatus != 200)
      cdn.server.canned("GET", "/cdn/app/lsp/latest/lsp-manifest.json",
                        FakeResponse::json(manifestStatus, Json::object()));
    CoderToolsService tools = service(cdn.manifestUrl());
    QVERIFY(!await(tools.install({})));
    QVERIFY(!QFileInfo::exists(file("agent-lsp")));
    QVERIFY(!QFileInfo::exists(file(".installed")));
  }

  void plainHttpIsRefused_data() {
    QTest::addColumn<bool>("manifestPlain");
    QTest::addColumn<QString>("line");
    QTest::newRow("manifest") << true << "[coder-tools] install failed: the manifest address must use https";
    QTest::newRow("client") << false << "[coder-tools] install failed: the download address must use https";
  }
  void plainHttpIsRefused() {
    QFETCH(bool, manifestPlain);
    QFETCH(QString, line);
    FakeCdn cdn;
    if (!manifestPlain) cdn.manifest["client"]["platforms"]["linux-x64"]["url"] = "http://cdn.example.com/agent-lsp";
    LogCapture log;
    CoderToolsService tools =
        service(manifestPlain ? QString("http://cdn.example.com/lsp-manifest.json") : cdn.manifestUrl());
    QVERIFY(!await(tools.install({})));
    QVERIFY(log.contains(line));
    QCOMPARE(cdn.server.requestsTo("/cdn/lsp/agent-lsp").size(), 0);
  }

  void manifestTimesOut() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    std::shared_ptr<DeferredReply> held;
    server.route("GET", "/m.json", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> r) { held = r; });
    });
    CoderToolsService tools = service(server.baseUrl() + "/m.json");
    LogCapture log;
    auto done = std::make_shared<std::optional<bool>>();
    [](CoderToolsService* t, auto out) -> QCoro::Task<void> { *out = co_await t->install({}); }(&tools, done);
    QVERIFY(QTest::qWaitFor([&] { return held != nullptr; }, 5000));
    clock_.advance(29'000);
    QCoreApplication::processEvents();
    QVERIFY(!done->has_value());
    clock_.advance(1'000);
    QVERIFY(QTest::qWaitFor([&] { return done->has_value(); }, 5000));
    QCOMPARE(**done, false);
    QVERIFY(log.contains("[coder-tools] install failed: timed out"));
  }

  void failedReinstallLeavesNotInstalled() {
    // A previous install, whose client path is now taken by a folder: the new client
    // cannot be put in place.
    FakeCdn cdn;
    writeFile(file(".installed"), "{}");
    QVERIFY(QDir().mkpath(file("agent-lsp")));
    writeFile(file("agent-lsp") + QString("/keep"), "x");
    CoderToolsService tools = service(cdn.manifestUrl());
    QVERIFY(!await(tools.install({})));
    // The marker went first, so nothing claims a ready client.
    QVERIFY(!QFileInfo::exists(file(".installed")));
    QCOMPARE(await(tools.check()), CoderToolsState::notInstalled);
    QCOMPARE(QDir(cache_->path() + "/lsp").entryList(QDir::Files | QDir::Hidden).size(), 0);
  }

  void serverListKeptWhenTheManifestHasNone() {
    FakeCdn cdn;
    cdn.manifest.erase("servers");
    writeFile(file("servers.json"), js("{'rust':{'probe':'rust-analyzer'}}"));
    CoderToolsService tools = service(cdn.manifestUrl());
    QVERIFY(await(tools.install({})));
    QCOMPARE(readFile(file("servers.json")), js("{'rust':{'probe':'rust-analyzer'}}"));
  }

  void check_data() {
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("servers");
    QTest::addColumn<CoderToolsState>("expected");
    const QByteArray missing = js("{'go':{'probe':'hv-absent-gopls'},'py':{'probe':'hv-absent-pylsp'}}");
    const QByteArray onePresent = js("{'go':{'probe':'hv-absent-gopls'},'c':{'probe':'hv-fake-clangd'}}");
    QTest::newRow("no platform key") << false << true << true << QByteArray() << CoderToolsState::unsupported;
    QTest::newRow("nothing installed") << true << false << false << QByteArray() << CoderToolsState::notInstalled;
    QTest::newRow("marker without client") << true << true << false << QByteArray() << CoderToolsState::notInstalled;
    QTest::newRow("client without marker") << true << false << true << QByteArray() << CoderToolsState::notInstalled;
    QTest::newRow("no server list") << true << true << true << QByteArray() << CoderToolsState::ready;
    QTest::newRow("empty server list") << true << true << true << js("{}") << CoderToolsState::ready;
    QTest::newRow("server list not json") << true << true << true << QByteArray("{") << CoderToolsState::ready;
    QTest::newRow("no server on the PATH") << true << true << true << missing << CoderToolsState::noLanguageServer;
    QTest::newRow("one server on the PATH") << true << true << true << onePresent << CoderToolsState::ready;
  }
  void check() {
    QFETCH(bool, supported);
    QFETCH(bool, marker);
    QFETCH(bool, binary);
    QFETCH(QByteArray, servers);
    QFETCH(CoderToolsState, expected);
    FakeExecutables path;
    path.add("hv-fake-clangd", "exit 0\n");
    if (binary) writeFile(file("agent-lsp"), "#!/bin/sh\n");
    if (marker) writeFile(file(".installed"), "{}");
    if (!servers.isNull()) writeFile(file("servers.json"), servers);
    CoderToolsService tools =
        service("https://cdn.invalid/m.json", supported ? std::optional<QString>("linux-x64") : std::nullopt);
    QCOMPARE(await(tools.check()), expected);
  }

  void probesSortedWithoutDuplicates() {
    install(
        js("{'go':{'probe':'gopls'},'c':{'probe':'clangd'},'cpp':{'probe':'clangd'},"
           "'bad':{'probe':''},'odd':'x','num':{'probe':3},'py':{'probe':'pylsp'}}"));
    FakeExecutables path;
    path.add("pylsp", "exit 0\n");
    path.add("clangd", "exit 0\n");
    CoderToolsService tools = service("https://cdn.invalid/m.json");
    QCOMPARE(tools.knownLanguageServerProbes(), (QStringList{"clangd", "gopls", "pylsp"}));
    const QList<LanguageServerProbe> available = await(tools.availableLanguageServers());
    QVERIFY(available == (QList<LanguageServerProbe>{{"c", "clangd"}, {"cpp", "clangd"}, {"py", "pylsp"}}));
  }
};

HV_TEST_GUILESS_MAIN(CoderToolsServiceTest)
#include "test_coder_tools_service.moc"
