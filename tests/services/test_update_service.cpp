// The updater against a fake release CDN and a temporary install root: check, streamed
// download with progress, verification, side-by-side install, the launcher, pruning,
// the rejections, and the automatic cycle on a drivable clock.
#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "platform/clock.h"
#include "services/install_root.h"
#include "services/update_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::FakeHttpServer;
using test::FakeRequest;
using test::FakeResponse;

namespace {

constexpr const char* kRunning = "0.7.32";
constexpr qint64 kMiB = 1024 * 1024;

struct BundleSpec {
  bool withExecutable = true;
  qint64 librarySize = kMiB + 4096;
};

/// A release archive as the CDN ships it: one top folder holding app/hv_chat and
/// app/lib/libapp.so. The executable prints its version, folder and arguments.
QByteArray makeArchive(const QString& version, BundleSpec spec = {}) {
  QTemporaryDir dir;
  const QString top = dir.path() + "/Halvenor-" + version;
  QDir().mkpath(top + "/app/lib");
  if (spec.withExecutable) {
    QFile exe(top + "/app/hv_chat");
    exe.open(QIODevice::WriteOnly);
    exe.write("#!/bin/sh\nprintf 'started " + version.toUtf8() + "|%s' \"$(pwd)\"; printf '|%s' \"$@\"\n");
    exe.close();
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QFile lib(top + "/app/lib/libapp.so");
  lib.open(QIODevice::WriteOnly);
  // Random bytes, so the archive stays as large as the library and arrives in many pieces.
  QByteArray block(64 * 1024, Qt::Uninitialized);
  for (qint64 left = spec.librarySize; left > 0; left -= block.size()) {
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    lib.write(block.constData(), std::min<qint64>(left, block.size()));
  }
  lib.close();
  QProcess tar;
  tar.start("tar", {"-czf", dir.path() + "/out.tar.gz", "-C", dir.path(), "Halvenor-" + version});
  tar.waitForFinished(60000);
  QFile out(dir.path() + "/out.tar.gz");
  out.open(QIODevice::ReadOnly);
  return out.readAll();
}

/// JSON text written with single quotes; "%SHA%" is a 64-character digest, "%SHA63%" one short.
QByteArray updateServiceJs(const char* text) {
  QByteArray out(text);
  out.replace('\'', '"');
  out.replace("%SHA63%", QByteArray(63, 'A'));
  out.replace("%SHA%", QByteArray(64, 'A'));
  return out;
}

QString updateServiceSha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray updateServiceReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void updateServiceWriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

/// A fake CDN serving one manifest and one archive.
struct UpdateServiceFakeCdn {
  FakeHttpServer server;
  Json manifest;
  QByteArray archive;
  bool withContentLength = true;

  UpdateServiceFakeCdn() {
    server.listen();
    server.route("GET", "/cdn/app/latest/cloud/linux/app-manifest.json",
                 [this](const FakeRequest&) { return FakeResponse::json(200, manifest); });
    server.route("GET", "/cdn/releases/{name}", [this](const FakeRequest&) {
      // Many pieces with a pause between them, so progress is reported step by step.
      std::vector<test::StreamChunk> chunks;
      for (qsizetype at = 0; at < archive.size(); at += 32 * 1024) chunks.push_back({archive.mid(at, 32 * 1024), 1});
      auto r = FakeResponse::scripted(200, std::move(chunks), "application/gzip");
      if (withContentLength) {
        r.chunked = false;
        r.withHeader("Content-Length", QByteArray::number(archive.size()));
      }
      return r;
    });
    Env::overrideForTesting("releaseCdnBase", server.baseUrl() + "/cdn");
    Env::overrideForTesting("updateChannel", "");
  }
  ~UpdateServiceFakeCdn() { Env::overrideForTesting("releaseCdnBase", ""); }

  void publish(const QString& version, const QByteArray& bytes, const QString& digest = {}) {
    archive = bytes;
    manifest = Json{{"version", version.toStdString()},
                    {"url", (server.baseUrl() + "/cdn/releases/Halvenor-" + version + ".tar.gz").toStdString()},
                    {"sha256", (digest.isEmpty() ? updateServiceSha256Hex(bytes) : digest).toStdString()},
                    {"sizeBytes", bytes.size()},
                    {"published", "2026-12-01"}};
  }
  [[nodiscard]] int archiveRequests() const {
    int n = 0;
    for (const auto& r : server.requests())
      if (r.path.startsWith("/cdn/releases/")) ++n;
    return n;
  }
};

/// A temporary install root with the running version, an old one and a dot folder.
struct InstallTree {
  QTemporaryDir dir;
  QTemporaryDir downloads;
  QString root() const { return dir.path(); }
  InstallTree() {
    updateServiceWriteFile(root() + "/app/hv_chat", "#!/bin/sh\necho flat\n", true);
    updateServiceWriteFile(root() + "/versions/0.7.32/app/hv_chat", "#!/bin/sh\necho running\n", true);
    updateServiceWriteFile(root() + "/versions/0.7.10/app/hv_chat", "#!/bin/sh\necho old\n", true);
    updateServiceWriteFile(root() + "/versions/.cache/keep", "x");
    updateServiceWriteFile(root() + "/current.txt", kRunning);
  }
  UpdateServiceOptions options(Clock& clock) const {
    return UpdateServiceOptions{
        .clock = &clock, .installRoot = root(), .downloadDir = downloads.path(), .runningVersion = kRunning};
  }
  QStringList versionFolders() const {
    return QDir(root() + "/versions").entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QStringList downloadedFiles() const {
    return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

void waitForStatus(UpdateService& service, UpdateStatus wanted) {
  QSignalSpy spy(&service, &CubitBase::changed);
  while (service.status() != wanted) {
    if (!spy.wait(10000)) {
      QFAIL("the updater did not reach the expected status");
    }
  }
}

}  // namespace

Q_DECLARE_METATYPE(BundleSpec)

class UpdateServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void compareVersions_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("expected");
    QTest::newRow("newer patch") << "0.7.33" << 1;
    QTest::newRow("leading v is equal") << "v0.7.32" << 0;
    QTest::newRow("longer core is newer") << "0.7.32.1" << 1;
    QTest::newRow("shorter core is older") << "0.7" << -1;
    QTest::newRow("pre-release is older") << "0.7.32-beta" << -1;
    QTest::newRow("build suffix is older") << "0.7.32+build1" << -1;
    QTest::newRow("older minor") << "0.6.99" << -1;
    QTest::newRow("padded pieces") << " 0. 7 .32 " << 0;
    QTest::newRow("garbage piece counts as 0") << "1.x" << 1;
  }
  void compareVersions() {
    QFETCH(QString, version);
    QFETCH(int, expected);
    QCOMPARE(UpdateService::compareVersions(version, kRunning), expected);
  }

  void compareVersionSuffixes() {
    QCOMPARE(UpdateService::compareVersions("1.0.0", "1.0.0-rc1"), 1);
    QCOMPARE(UpdateService::compareVersions("1.0.0-rc2", "1.0.0-rc1"), 1);
    QCOMPARE(UpdateService::compareVersions("1.0.0-rc1", "1.0.0-rc1"), 0);
  }

  void tryParse_data() {
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("outcome");  // "null", "throws", or "version|sha prefix|size|fileName"
    QTest::newRow("complete") << updateServiceJs(
                                     "{'version':' 1.2.3 ','url':' https://x/a.tgz "
                                     "','sha256':'%SHA%','sizeBytes':10.9,'fileName':'a.tgz','published':'2026'}")
                              << "1.2.3|aaaa|10|a.tgz";
    QTest::newRow("size absent") << updateServiceJs("{'version':'1','url':'u','sha256':'%SHA%'}") << "1|aaaa|0|";
    QTest::newRow("63-character digest") << updateServiceJs("{'version':'1','url':'u','sha256':'%SHA63%'}") << "null";
    QTest::newRow("blank url") << updateServiceJs("{'version':'1','url':'  ','sha256':'%SHA%'}") << "null";
    QTest::newRow("no version") << updateServiceJs("{'url':'u','sha256':'%SHA%'}") << "null";
    QTest::newRow("version with slash") << updateServiceJs("{'version':'1/2','url':'u','sha256':'%SHA%'}") << "null";
    QTest::newRow("version with backslash")
        << updateServiceJs("{'version':'1\\\\2','url':'u','sha256':'%SHA%'}") << "null";
    QTest::newRow("version dot dot") << updateServiceJs("{'version':'..','url':'u','sha256':'%SHA%'}") << "null";
    QTest::newRow("version dot") << updateServiceJs("{'version':'.','url':'u','sha256':'%SHA%'}") << "null";
    QTest::newRow("numeric version") << updateServiceJs("{'version':1,'url':'u','sha256':'%SHA%'}") << "throws";
    QTest::newRow("size as text") << updateServiceJs("{'version':'1','url':'u','sha256':'%SHA%','sizeBytes':'5'}")
                                  << "throws";
    QTest::newRow("file name as number") << updateServiceJs("{'version':'1','url':'u','sha256':'%SHA%','fileName':5}")
                                         << "throws";
    QTest::newRow("published as number") << updateServiceJs("{'version':'1','url':'u','sha256':'%SHA%','published':5}")
                                         << "throws";
  }
  void tryParse() {
    QFETCH(QByteArray, manifest);
    QFETCH(QString, outcome);
    const Json map = json::parse(manifest);
    if (outcome == "throws") {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)UpdateInfo::tryParse(map));
      return;
    }
    const auto info = UpdateInfo::tryParse(map);
    if (outcome == "null") {
      QVERIFY(!info);
      return;
    }
    QVERIFY(info);
    const QStringList parts = outcome.split('|');
    QCOMPARE(info->version, parts[0]);
    QVERIFY(info->sha256.startsWith(parts[1]));
    QCOMPARE(info->sha256.size(), 64);
    QCOMPARE(info->sizeBytes, parts[2].toLongLong());
    QCOMPARE(info->fileName.value_or(QString()), parts[3]);
    QVERIFY(!info->url.startsWith(' '));
  }

  void installRootOfFlatAndVersionedExecutables() {
    QCOMPARE(installRootFor("/opt/hv/app/hv_chat"), QString("/opt/hv"));
    QCOMPARE(installRootFor("/opt/hv/versions/0.8.0/app/hv_chat"), QString("/opt/hv"));
    QCOMPARE(installRootFor("/opt/hv/Versions/0.8.0/app/hv_chat"), QString("/opt/hv"));
  }

  void onlyHttpsOrLoopbackAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://cdn.example.com/a" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8787/a" << true;
    QTest::newRow("http loopback range") << "http://127.5.0.1/a" << true;
    QTest::newRow("http localhost") << "http://localhost:1/a" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]:1/a" << true;
    QTest::newRow("http remote") << "http://cdn.example.com/a" << false;
    QTest::newRow("http private") << "http://192.168.1.2/a" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://cdn.example.com/a" << false;
  }
  void onlyHttpsOrLoopbackAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(isUpdateUrlAllowed(QUrl(url)), allowed);
  }

  void manifestAddressUsesChannel() {
    Env::overrideForTesting("releaseCdnBase", "https://cdn.example.com/hv/");
    Env::overrideForTesting("updateChannel", "beta");
    QCOMPARE(UpdateService::manifestUrl(),
             QString("https://cdn.example.com/hv/app/latest/beta/linux/app-manifest.json"));
    Env::overrideForTesting("updateChannel", "");
    QCOMPARE(UpdateService::manifestUrl(),
             QString("https://cdn.example.com/hv/app/latest/cloud/linux/app-manifest.json"));
    Env::overrideForTesting("releaseCdnBase", "");
  }

  void checkDownloadInstallLaunchAndPrune() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));

    test::await(service.check());
    QCOMPARE(service.status(), UpdateStatus::available);
    QCOMPARE(service.info()->version, QString("0.7.40"));
    QCOMPARE(cdn.server.requests().last().header("User-Agent"), QByteArray("Halvenor"));

    QList<double> steps;
    connect(&service, &CubitBase::changed, this, [&] {
      if (service.status() == UpdateStatus::downloading && service.progress()) steps << *service.progress();
    });
    QVERIFY(test::await(service.download()));
    QCOMPARE(service.status(), UpdateStatus::downloaded);
    QCOMPARE(*service.progress(), 1.0);
    QCOMPARE(cdn.server.requests().last().header("User-Agent"), QByteArray("Halvenor"));
    // Reported in steps of at least one point, rising to the end.
    QVERIFY2(steps.size() >= 5, qPrintable(QString::number(steps.size())));
    QCOMPARE(steps.first(), 0.0);
    QCOMPARE(steps.last(), 1.0);
    for (int i = 1; i < steps.size(); ++i) QVERIFY(steps[i] - steps[i - 1] >= 0.01 || steps[i] == 1.0);
    // Stored under the release's name in the updater's folder, nothing half-written beside it.
    QCOMPARE(tree.downloadedFiles(), QStringList{"Halvenor-0.7.40-linux-x64.tar.gz"});
    QCOMPARE(*service.downloadedPath(), tree.downloads.path() + "/Halvenor-0.7.40-linux-x64.tar.gz");
    QCOMPARE(updateServiceReadFile(*service.downloadedPath()), cdn.archive);

    QVERIFY(test::await(service.install()));
    QCOMPARE(service.status(), UpdateStatus::installed);
    QCOMPARE(*service.message(), QString("Version 0.7.40 is installed. Restart Halvenor to use it."));
    QCOMPARE(updateServiceReadFile(tree.root() + "/current.txt"), QByteArray("0.7.40"));
    QVERIFY(!QFile::exists(tree.root() + "/current.txt.tmp"));
    QVERIFY(QFileInfo(tree.root() + "/start-halvenor.sh").isExecutable());
    // Pruned: the new, the running and the dot folder stay; the old one goes.
    QCOMPARE(tree.versionFolders(), QStringList({".cache", "0.7.32", "0.7.40"}));

    // The launcher starts the version that current.txt names, in its own folder, with our arguments.
    QProcess launcher;
    launcher.start("bash", {tree.root() + "/start-halvenor.sh", "one", "two words"});
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(
        QString::fromUtf8(launcher.readAllStandardOutput()),
        "started 0.7.40|" + QFileInfo(tree.root() + "/versions/0.7.40/app").canonicalFilePath() + "|one|two words");

    // Back to the running version by hand: the launcher follows current.txt.
    updateServiceWriteFile(tree.root() + "/current.txt", kRunning);
    launcher.start("bash", {tree.root() + "/start-halvenor.sh"});
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(launcher.readAllStandardOutput(), QByteArray("running\n"));
  }

  void launcherFallsBackToFlatInstallAndFailsWithoutOne() {
    QTemporaryDir root;
    updateServiceWriteFile(root.path() + "/start-halvenor.sh", UpdateService::launcherScript(), true);
    updateServiceWriteFile(root.path() + "/current.txt", "9.9.9\n");  // names a version that is not there
    updateServiceWriteFile(root.path() + "/app/hv_chat", "#!/bin/sh\necho flat\n", true);
    QProcess launcher;
    launcher.start("bash", {root.path() + "/start-halvenor.sh"});
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(launcher.readAllStandardOutput(), QByteArray("flat\n"));

    QFile::remove(root.path() + "/app/hv_chat");
    launcher.start("bash", {root.path() + "/start-halvenor.sh"});
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(launcher.exitCode(), 1);
    QCOMPARE(launcher.readAllStandardError(),
             QByteArray("Could not find Halvenor. Re-extract the bundle and try again.\n"));
  }

  void rejectedInstallLeavesEverythingAsItWas_data() {
    QTest::addColumn<BundleSpec>("bundle");
    QTest::addColumn<bool>("tamperAfterDownload");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no executable") << BundleSpec{.withExecutable = false} << false
                                   << "the archive did not contain app/hv_chat";
    QTest::newRow("library one byte short")
        << BundleSpec{.librarySize = kMiB - 1} << false << "app/lib/libapp.so is missing or implausibly small";
    QTest::newRow("archive changed on disk") << BundleSpec{} << true << "no longer matches its expected checksum";
  }
  void rejectedInstallLeavesEverythingAsItWas() {
    QFETCH(BundleSpec, bundle);
    QFETCH(bool, tamperAfterDownload);
    QFETCH(QString, reason);
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40", bundle));
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QVERIFY(test::await(service.download()));
    if (tamperAfterDownload) {
      // Replaced by an older but well-formed bundle.
      updateServiceWriteFile(*service.downloadedPath(), makeArchive("0.7.20"));
    }
    QVERIFY(!test::await(service.install()));
    QCOMPARE(service.status(), UpdateStatus::failed);
    QVERIFY(service.message()->startsWith(
        "The update could not be installed, so nothing was changed and the current version still works. "));
    QVERIFY2(service.message()->contains(reason), qPrintable(*service.message()));
    QCOMPARE(service.state().failedStep, std::optional(UpdateStep::install));
    QCOMPARE(updateServiceReadFile(tree.root() + "/current.txt"), QByteArray(kRunning));
    QCOMPARE(tree.versionFolders(), QStringList({".cache", "0.7.10", "0.7.32"}));
    QVERIFY(!QFile::exists(tree.root() + "/start-halvenor.sh"));
  }

  void mismatchingDownloadLeavesNoFile() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"), QString(64, 'b'));
    InstallTree tree;
    updateServiceWriteFile(tree.downloads.path() + "/Halvenor-0.7.40-linux-x64.tar.gz", "the user's own file");
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QVERIFY(!test::await(service.download()));
    QCOMPARE(service.status(), UpdateStatus::failed);
    QVERIFY(
        service.message()->startsWith("The downloaded file did not match its expected checksum, so it was deleted."));
    QCOMPARE(service.state().failedStep, std::optional(UpdateStep::download));
    QVERIFY(!service.downloadedPath());
    // Only what was there before: the file of the same name is not ours to delete.
    QCOMPARE(tree.downloadedFiles(), QStringList{"Halvenor-0.7.40-linux-x64.tar.gz"});
    QCOMPARE(updateServiceReadFile(tree.downloads.path() + "/Halvenor-0.7.40-linux-x64.tar.gz"),
             QByteArray("the user's own file"));

    QVERIFY(!test::await(service.install()));
    QCOMPARE(*service.message(), QString("There is no verified download to install."));
    QCOMPARE(service.state().failedStep, std::optional(UpdateStep::install));
    QCOMPARE(updateServiceReadFile(tree.root() + "/current.txt"), QByteArray(kRunning));
  }

  void existingFileOfTheSameNameIsKept() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    InstallTree tree;
    updateServiceWriteFile(tree.downloads.path() + "/Halvenor-0.7.40-linux-x64.tar.gz", "the user's own file");
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QVERIFY(test::await(service.download()));
    QCOMPARE(*service.downloadedPath(), tree.downloads.path() + "/Halvenor-0.7.40-linux-x64 (2).tar.gz");
    QCOMPARE(updateServiceReadFile(tree.downloads.path() + "/Halvenor-0.7.40-linux-x64.tar.gz"),
             QByteArray("the user's own file"));
  }

  void archiveVerifiedByAnEarlierRunIsUsedAgain() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    InstallTree tree;
    // The first name holds something else; an earlier run stored the release beside it.
    updateServiceWriteFile(tree.downloads.path() + "/Halvenor-0.7.40-linux-x64.tar.gz", "the user's own file");
    QString stored;
    {
      ManualClock clock;
      UpdateService first(tree.options(clock));
      test::await(first.check());
      QVERIFY(test::await(first.download()));
      stored = *first.downloadedPath();
    }
    QCOMPARE(cdn.archiveRequests(), 1);

    // The next start of the app finds it, whole and verified, instead of downloading again.
    ManualClock clock;
    UpdateService next(tree.options(clock));
    next.startAutoUpdates();
    waitForStatus(next, UpdateStatus::downloaded);
    QCOMPARE(cdn.archiveRequests(), 1);
    QCOMPARE(*next.downloadedPath(), stored);
    QCOMPARE(tree.downloadedFiles(),
             QStringList({"Halvenor-0.7.40-linux-x64 (2).tar.gz", "Halvenor-0.7.40-linux-x64.tar.gz"}));
    QVERIFY(test::await(next.install()));
    next.stopAutoUpdates();

    // A copy that no longer matches its checksum is not used: the release is downloaded.
    updateServiceWriteFile(stored, "truncated");
    ManualClock later;
    UpdateService third(tree.options(later));
    test::await(third.check());
    QVERIFY(test::await(third.download()));
    QCOMPARE(cdn.archiveRequests(), 2);
    QCOMPARE(*third.downloadedPath(), tree.downloads.path() + "/Halvenor-0.7.40-linux-x64 (3).tar.gz");
  }

  void olderDownloadIsNotInstalledUnderNewerVersion() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QVERIFY(test::await(service.download()));
    cdn.publish("0.7.41", makeArchive("0.7.41"));
    test::await(service.check());
    QCOMPARE(service.info()->version, QString("0.7.41"));
    QVERIFY(service.downloadedPath());  // kept across checks
    QVERIFY(!test::await(service.install()));
    QCOMPARE(*service.message(), QString("There is no verified download to install."));
    QCOMPARE(service.state().failedStep, std::optional(UpdateStep::install));
    QCOMPARE(tree.versionFolders(), QStringList({".cache", "0.7.10", "0.7.32"}));
  }

  void runningVersionIsNeverReplaced() {
    UpdateServiceFakeCdn cdn;
    cdn.publish(kRunning, makeArchive(kRunning));
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QCOMPARE(service.status(), UpdateStatus::upToDate);
    QVERIFY(test::await(service.download()));
    QVERIFY(!test::await(service.install()));
    QVERIFY(service.message()->contains("the version that is running cannot be replaced"));
    QCOMPARE(updateServiceReadFile(tree.root() + "/versions/0.7.32/app/hv_chat"),
             QByteArray("#!/bin/sh\necho running\n"));
  }

  void checkFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("http error") << 404 << QByteArray("{}") << "The update server answered HTTP 404.";
    QTest::newRow("incomplete") << 200 << updateServiceJs("{'version':'1','url':'u','sha256':'%SHA63%'}")
                                << "The update information was incomplete, so nothing was downloaded.";
    QTest::newRow("not json") << 200 << QByteArray("<html>") << "Could not reach the update server: ";
    QTest::newRow("wrong type") << 200 << updateServiceJs("{'version':2,'url':'u','sha256':'%SHA%'}")
                                << "Could not reach the update server: ";
  }
  void checkFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    FakeHttpServer server;
    server.listen();
    server.canned("GET", "/cdn/app/latest/cloud/linux/app-manifest.json",
                  FakeResponse::text(status, body, "application/json"));
    Env::overrideForTesting("releaseCdnBase", server.baseUrl() + "/cdn");
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    Env::overrideForTesting("releaseCdnBase", "");
    QCOMPARE(service.status(), UpdateStatus::failed);
    QVERIFY2(service.message()->startsWith(message), qPrintable(*service.message()));
    QCOMPARE(service.state().failedStep, std::optional(UpdateStep::check));
    QVERIFY(!service.info());
    QVERIFY(!test::await(service.download()));  // nothing to download
  }

  void plainHttpArchiveAddressIsRefused() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    cdn.manifest["url"] = "http://cdn.example.com/Halvenor-0.7.40.tar.gz";
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QVERIFY(!test::await(service.download()));
    QCOMPARE(*service.message(), QString("The download failed: the archive address must use https"));
    QVERIFY(tree.downloadedFiles().isEmpty());
  }

  void noLengthMeansProgressOnlyAtTheEnd() {
    UpdateServiceFakeCdn cdn;
    cdn.withContentLength = false;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    cdn.manifest["sizeBytes"] = 0;
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    test::await(service.check());
    QList<double> steps;
    connect(&service, &CubitBase::changed, this, [&] {
      if (service.progress()) steps << *service.progress();
    });
    QVERIFY(test::await(service.download()));
    QCOMPARE(steps.first(), 0.0);
    QCOMPARE(steps.last(), 1.0);
    QVERIFY(!steps.contains(0.5) &&
            std::all_of(steps.begin(), steps.end(), [](double p) { return p == 0.0 || p == 1.0; }));
  }

  void autoCycleDownloadsButNeverInstalls() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    service.startAutoUpdates();
    waitForStatus(service, UpdateStatus::downloaded);
    QCOMPARE(cdn.archiveRequests(), 1);

    // Six hours later the same version is found again; the verified archive is still there.
    clock.advance(6LL * 3600 * 1000);
    waitForStatus(service, UpdateStatus::downloaded);
    QCOMPARE(cdn.server.requestsTo("/cdn/app/latest/cloud/linux/app-manifest.json").size(), 2);
    QCOMPARE(cdn.archiveRequests(), 1);

    // A newer release on the next cycle is downloaded again, and still not installed.
    cdn.publish("0.7.41", makeArchive("0.7.41"));
    clock.advance(6LL * 3600 * 1000);
    waitForStatus(service, UpdateStatus::downloaded);
    QCOMPARE(service.info()->version, QString("0.7.41"));
    QCOMPARE(cdn.archiveRequests(), 2);
    QCOMPARE(updateServiceReadFile(tree.root() + "/current.txt"), QByteArray(kRunning));
    QCOMPARE(tree.versionFolders(), QStringList({".cache", "0.7.10", "0.7.32"}));
    QVERIFY(!QFile::exists(tree.root() + "/start-halvenor.sh"));
    // The superseded archive was ours and is gone; nothing half-written remains.
    QCOMPARE(tree.downloadedFiles(), QStringList{"Halvenor-0.7.41-linux-x64.tar.gz"});
    service.stopAutoUpdates();
    QCOMPARE(clock.pendingTimers(), 0);
  }

  void autoCycleSkipsWhileDownloading() {
    UpdateServiceFakeCdn cdn;
    cdn.publish("0.7.40", makeArchive("0.7.40"));
    InstallTree tree;
    ManualClock clock;
    UpdateService service(tree.options(clock));
    auto checkThenDownload = [&]() -> QCoro::Task<bool> {
      co_await service.check();
      co_return co_await service.download();
    };
    auto download = checkThenDownload();
    QSignalSpy spy(&service, &CubitBase::changed);
    while (service.status() != UpdateStatus::downloading) QVERIFY(spy.wait(10000));
    service.startAutoUpdates();  // its first cycle is skipped: a download runs
    QVERIFY(test::await(std::move(download)));
    QCOMPARE(cdn.server.requestsTo("/cdn/app/latest/cloud/linux/app-manifest.json").size(), 1);
    service.stopAutoUpdates();
  }

  void relaunchStartsTheInstalledVersionDetached_data() {
    QTest::addColumn<bool>("withVersions");
    QTest::newRow("version named in current.txt") << true;
    QTest::newRow("launcher when nothing is installed") << false;
  }
  void relaunchStartsTheInstalledVersionDetached() {
    QFETCH(bool, withVersions);
    // The started program reports back over a loopback socket with its folder.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QByteArray report = "#!/bin/bash\nexec 3<>/dev/tcp/127.0.0.1/" + QByteArray::number(listener.serverPort()) +
                              "\nprintf '%s|%s' \"$1\" \"$(pwd)\" >&3\n";
    QTemporaryDir root;
    if (withVersions) {
      updateServiceWriteFile(root.path() + "/current.txt", "0.7.40");
      updateServiceWriteFile(root.path() + "/versions/0.7.40/app/hv_chat",
                             QByteArray(report).replace("\"$1\"", "version"), true);
    } else {
      updateServiceWriteFile(root.path() + "/start-halvenor.sh", QByteArray(report).replace("\"$1\"", "launcher"),
                             false);
    }
    ManualClock clock;
    UpdateService service(UpdateServiceOptions{
        .clock = &clock, .installRoot = root.path(), .downloadDir = root.path(), .runningVersion = {}});
    service.relaunch(root.path());
    QVERIFY(listener.waitForNewConnection(10000));
    QTcpSocket* socket = listener.nextPendingConnection();
    QByteArray got;
    while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(10000))
      got += socket->readAll();
    got += socket->readAll();
    const QString folder =
        withVersions ? QFileInfo(root.path() + "/versions/0.7.40/app").canonicalFilePath() : QString();
    if (withVersions)
      QCOMPARE(QString::fromUtf8(got), "version|" + folder);
    else
      QVERIFY(got.startsWith("launcher|"));
  }
};

HV_TEST_GUILESS_MAIN(UpdateServiceTest)
#include "test_update_service.moc"
