// The sandbox probes against a fake `docker` on PATH, the file URL rule and the
// shared-folder path.
#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "platform/preferences.h"
#include "services/docker_sandbox_manager.h"
#include "services/sandbox_file_ticket.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(hv::DockerStatus)
Q_DECLARE_METATYPE(hv::SandboxStatus)

namespace {
QByteArray fakeDocker(const QByteArray& info, const QByteArray& inspect, const QByteArray& image) {
  return "case \"$1\" in\n  info) " + info + " ;;\n  inspect) " + inspect + " ;;\n  image) " + image +
         " ;;\nesac\nexit 99\n";
}
}  // namespace

class DockerSandboxTest : public QObject {
  Q_OBJECT
  FakeHttpServer* server_ = nullptr;
  MemoryPreferences prefs_;
  int healthStatus_ = 200;

 private slots:
  void init() {
    server_ = new FakeHttpServer(this);
    QVERIFY(server_->listen());
    server_->route("GET", "/health", [this](const FakeRequest&) { return FakeResponse::text(healthStatus_, "ok"); });
    prefs_.setInt("sandbox_port", server_->port());
    healthStatus_ = 200;
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void probeTable_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("health");
    QTest::addColumn<DockerStatus>("docker");
    QTest::addColumn<SandboxStatus>("sandbox");
    QTest::addColumn<bool>("healthy");
    QTest::newRow("not installed") << false << QByteArray() << 200 << DockerStatus::notInstalled
                                   << SandboxStatus::unknown << false;
    QTest::newRow("daemon down") << true << fakeDocker("exit 1", "exit 0", "exit 0") << 200 << DockerStatus::notRunning
                                 << SandboxStatus::unknown << false;
    QTest::newRow("running, healthy") << true << fakeDocker("exit 0", "echo running; exit 0", "exit 0") << 200
                                      << DockerStatus::available << SandboxStatus::running << true;
    QTest::newRow("restarting, health 500") << true << fakeDocker("exit 0", "echo ' restarting '; exit 0", "exit 0")
                                            << 500 << DockerStatus::available << SandboxStatus::running << false;
    QTest::newRow("paused") << true << fakeDocker("exit 0", "echo paused; exit 0", "exit 0") << 200
                            << DockerStatus::available << SandboxStatus::stopped << true;
    QTest::newRow("exited") << true << fakeDocker("exit 0", "echo exited; exit 0", "exit 0") << 200
                            << DockerStatus::available << SandboxStatus::stopped << true;
    QTest::newRow("odd state text") << true << fakeDocker("exit 0", "echo created; exit 0", "exit 0") << 200
                                    << DockerStatus::available << SandboxStatus::stopped << true;
    QTest::newRow("container missing, image present")
        << true << fakeDocker("exit 0", "echo 'No such object' >&2; exit 1", "exit 0") << 200 << DockerStatus::available
        << SandboxStatus::notCreated << true;
    QTest::newRow("container and image missing") << true << fakeDocker("exit 0", "exit 1", "exit 1") << 500
                                                 << DockerStatus::available << SandboxStatus::imageNotFound << false;
  }
  void probeTable() {
    QFETCH(bool, installed);
    QFETCH(QByteArray, script);
    QFETCH(int, health);
    QFETCH(DockerStatus, docker);
    QFETCH(SandboxStatus, sandbox);
    QFETCH(bool, healthy);
    healthStatus_ = health;
    FakeExecutables fakes;
    if (installed) fakes.add("docker", script);
    ScopedEnv onlyFakes("PATH", QFile::encodeName(fakes.dir()));  // no real docker of this machine

    ManualClock clock;
    DockerSandboxManager manager(clock, &prefs_);
    QSignalSpy changed(&manager, &DockerSandboxManager::changed);
    await(manager.init());
    QCOMPARE(manager.port(), int(server_->port()));
    QCOMPARE(manager.dockerStatus(), docker);
    QCOMPARE(manager.sandboxStatus(), sandbox);
    QCOMPARE(manager.healthy(), healthy);
    QCOMPARE(manager.busy(), false);
    QCOMPARE(changed.count(), 2);  // start and end
  }

  void slowDaemonCountsAsNotRunning() {
    FakeExecutables fakes;
    fakes.add("docker", fakeDocker("exec /bin/sleep 60", "echo running", "exit 0"));
    ScopedEnv onlyFakes("PATH", QFile::encodeName(fakes.dir()));
    ManualClock clock;
    DockerSandboxManager manager(clock, &prefs_);
    auto task = manager.refresh();
    QVERIFY(manager.busy());
    QTRY_VERIFY(clock.pendingTimers() > 0);  // the probe runs, its 5 s guard is armed
    clock.advance(4999);
    QCOMPARE(manager.dockerStatus(), DockerStatus::unknown);
    clock.advance(1);
    await(std::move(task));
    QCOMPARE(manager.dockerStatus(), DockerStatus::notRunning);
    QCOMPARE(manager.sandboxStatus(), SandboxStatus::unknown);
    QVERIFY(!manager.busy());
  }

  void engineLostKeepsEarlierSandboxResults() {
    FakeExecutables fakes;
    const QString docker = fakes.add("docker", fakeDocker("exit 0", "echo running; exit 0", "exit 0"));
    ScopedEnv onlyFakes("PATH", QFile::encodeName(fakes.dir()));
    ManualClock clock;
    DockerSandboxManager manager(clock, &prefs_);
    await(manager.init());
    QCOMPARE(manager.sandboxStatus(), SandboxStatus::running);
    QFile::remove(docker);
    await(manager.refresh());
    QCOMPARE(manager.dockerStatus(), DockerStatus::notInstalled);
    QCOMPARE(manager.sandboxStatus(), SandboxStatus::running);
    QCOMPARE(manager.healthy(), true);
  }

  void portDefaultsTo9090() {
    MemoryPreferences empty;
    FakeExecutables fakes;
    ScopedEnv onlyFakes("PATH", QFile::encodeName(fakes.dir()));
    ManualClock clock;
    DockerSandboxManager manager(clock, &empty);
    await(manager.init());
    QCOMPARE(manager.port(), 9090);
    QCOMPARE(manager.healthUrl(), QStringLiteral("http://localhost:9090/health"));
  }

  void hostFilesPath() {
    {
      ScopedEnv home("HOME", "/home/ada");
      ScopedEnv profile("USERPROFILE", "/profiles/ada");
      QCOMPARE(DockerSandboxManager::hostFilesPath(), QStringLiteral("/home/ada/halvenor-files"));
    }
    {
      ScopedEnv home("HOME", "");
      qunsetenv("HOME");
      ScopedEnv profile("USERPROFILE", "/profiles/ada");
      QCOMPARE(DockerSandboxManager::hostFilesPath(), QStringLiteral("/profiles/ada/halvenor-files"));
      qunsetenv("USERPROFILE");
      QCOMPARE(DockerSandboxManager::hostFilesPath(), QStringLiteral("/halvenor-files"));
    }
  }

  void fileUrls_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("url");
    const QString cloud = QStringLiteral("https://api.example.test/api/v1/chat/files/");
    QTest::newRow("shared folder") << "/halvenor-files/out/a.png"
                                   << "local"
                                   << "http://localhost:9191/files/out/a.png";
    QTest::newRow("files route") << "/files/out/a.png"
                                 << "local"
                                 << "http://localhost:9191/files/out/a.png";
    QTest::newRow("scheme and host") << "HTTPS://sandbox:8080/files/x y.png"
                                     << "local"
                                     << "http://localhost:9191/files/x%20y.png";
    QTest::newRow("leading slashes") << "///abs/p.txt"
                                     << "local"
                                     << "http://localhost:9191/files/abs/p.txt";
    QTest::newRow("relative") << "files/a.png"
                              << "local"
                              << "http://localhost:9191/files/files/a.png";
    QTest::newRow("dot segments dropped") << "/files/../../etc/./passwd"
                                          << "local"
                                          << "http://localhost:9191/files/etc/passwd";
    QTest::newRow("reserved kept, hash encoded") << "/halvenor-files/a+b,c=d@e/#1?.png"
                                                 << "local"
                                                 << "http://localhost:9191/files/a+b,c=d@e/%231%3F.png";
    QTest::newRow("unicode") << "/halvenor-files/résumé.pdf"
                             << "local"
                             << "http://localhost:9191/files/r%C3%A9sum%C3%A9.pdf";
    QTest::newRow("cloud, signed") << "/halvenor-files/out/a.png"
                                   << "cloud" << cloud + "out/a.png|signed";
    QTest::newRow("unknown mode is cloud") << "http://x/files/../b.txt"
                                           << "" << cloud + "b.txt|signed";
  }
  void fileUrls() {
    QFETCH(QString, path);
    QFETCH(QString, mode);
    QFETCH(QString, url);
    Env::overrideForTesting("baseUrl", "https://api.example.test");
    const auto sign = [](const QString& u) { return u + QStringLiteral("|signed"); };
    QCOMPARE(sandboxFileUrl(path, mode, 9191, sign), url);
    Env::overrideForTesting("baseUrl", {});
  }
};

HV_TEST_GUILESS_MAIN(DockerSandboxTest)
#include "test_docker_sandbox.moc"
