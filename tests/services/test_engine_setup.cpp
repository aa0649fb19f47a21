// The engine installer service against fake scripts and a fake pkexec in a temporary
// tree: script lookup, exit-code mapping, the install sequence, progress lines and
// the error text shown to the user.
#include "async_test.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "services/engine_setup_service.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(hv::EngineState)
Q_DECLARE_METATYPE(hv::EngineProgress)

namespace {
void writeExecutable(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(content);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
}  // namespace

class EngineSetupTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> tree_;
  std::unique_ptr<FakeExecutables> fakes_;
  FakeHttpServer* server_ = nullptr;
  int health_ = 200;

  QString root() const { return tree_->path(); }
  QString log() const { return root() + "/calls.log"; }
  QStringList calls() const {
    QFile f(log());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  EngineSetupService::Options options() const {
    return {.executablePath = root() + "/app/halvenor",
            .developmentScriptsDir = {},
            .healthUrl = server_->baseUrl() + "/health"};
  }
  // An installer whose answer to each argument is a shell snippet; every call is logged.
  void installer(const QByteArray& check, const QByteArray& yes = "exit 0", const QByteArray& userSetup = "exit 0") {
    writeExecutable(root() + "/hv-install-engine.sh", "#!/usr/bin/env bash\necho \"installer $*\" >> '" +
                                                          log().toUtf8() + "'\ncase \"$1\" in\n" + "  --check) " +
                                                          check + " ;;\n  --yes) " + yes + " ;;\n  --user-setup) " +
                                                          userSetup + " ;;\nesac\n");
  }
  void provisioner(const QByteArray& body) {
    writeExecutable(root() + "/sandbox/hv-local-sandbox.sh", "#!/usr/bin/env bash\n" + body + "\n");
  }
  void pkexec(const QByteArray& body) {
    fakes_->add("pkexec", "echo \"pkexec $*\" >> '" + log().toUtf8() + "'\n" + body + "\n");
  }

 private slots:
  void init() {
    tree_ = std::make_unique<QTemporaryDir>();
    fakes_ = std::make_unique<FakeExecutables>();
    pkexec("exec \"$@\"");
    server_ = new FakeHttpServer(this);
    QVERIFY(server_->listen());
    health_ = 200;
    server_->route("GET", "/health", [this](const FakeRequest&) { return FakeResponse::text(health_, "ok"); });
  }
  void cleanup() {
    delete server_;
    fakes_.reset();
    tree_.reset();
  }

  void candidateOrder() {
    EngineSetupService service(options());
    const QString r = root();
    QCOMPARE(service.scriptCandidates("sandbox/hv-local-sandbox.sh"),
             QStringList({r + "/sandbox/hv-local-sandbox.sh", r + "/app/sandbox/hv-local-sandbox.sh",
                          r + "/app/scripts/local/hv-local-sandbox.sh", r + "/scripts/local/hv-local-sandbox.sh"}));
    // Each candidate wins over the ones after it.
    const QStringList order = service.scriptCandidates("hv-install-engine.sh");
    for (int i = order.size() - 1; i >= 0; --i) {
      writeExecutable(order[i], "#!/bin/sh\n");
      QCOMPARE(service.findScript("hv-install-engine.sh"), order[i]);
    }
  }

  void developmentFolderComesLastAndCurrentDirectoryNever() {
    QTemporaryDir work;
    QDir().mkpath(work.path() + "/cwd");
    writeExecutable(work.path() + "/cwd/../scripts/local/hv-install-engine.sh", "#!/bin/sh\n");
    writeExecutable(work.path() + "/cwd/hv-install-engine.sh", "#!/bin/sh\n");
    QDir().mkpath(work.path() + "/cwd");
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path() + "/cwd");
    EngineSetupService service(options());
    QCOMPARE(service.findScript("hv-install-engine.sh"), QString());
    QCOMPARE(await(service.check()), EngineState::unknown);

    auto withDev = options();
    withDev.developmentScriptsDir = root() + "/dev";
    writeExecutable(root() + "/dev/hv-local-sandbox.sh", "#!/bin/sh\n");
    EngineSetupService dev(withDev);
    QCOMPARE(dev.scriptCandidates("sandbox/hv-local-sandbox.sh").last(), root() + "/dev/hv-local-sandbox.sh");
    QCOMPARE(dev.findScript("sandbox/hv-local-sandbox.sh"), root() + "/dev/hv-local-sandbox.sh");
    QDir::setCurrent(before);
  }

  void executableAtTheRootHasNoParentCandidate() {
    EngineSetupService service({.executablePath = "/halvenor"});
    QCOMPARE(service.scriptCandidates("hv-install-engine.sh"),
             QStringList({"/hv-install-engine.sh", "/scripts/local/hv-install-engine.sh"}));
  }

  void checkTable_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("health");
    QTest::addColumn<EngineState>("state");
    QTest::newRow("0, sandbox up") << 0 << 200 << EngineState::ready;
    QTest::newRow("0, sandbox down") << 0 << 503 << EngineState::sandboxMissing;
    QTest::newRow("1") << 1 << 200 << EngineState::engineMissing;
    QTest::newRow("2") << 2 << 200 << EngineState::rebootRequired;
    QTest::newRow("5") << 5 << 200 << EngineState::unsupported;
    QTest::newRow("3") << 3 << 200 << EngineState::engineMissing;
    QTest::newRow("127") << 127 << 200 << EngineState::engineMissing;
  }
  void checkTable() {
    QFETCH(int, code);
    QFETCH(int, health);
    QFETCH(EngineState, state);
    health_ = health;
    // Output of --check is never read: neither progress nor errors come from it.
    installer("echo 'PROGRESS download 40'; echo 'ERROR: nope'; echo oops >&2; exit " + QByteArray::number(code));
    EngineSetupService service(options());
    QSignalSpy progress(&service, &EngineSetupService::progress);
    QCOMPARE(await(service.check()), state);
    QCOMPARE(calls(), QStringList({"installer --check"}));
    QCOMPARE(progress.count(), 0);
    QVERIFY(!service.lastError());
  }

  void noInstallerIsUnknown() {
    EngineSetupService service(options());
    QCOMPARE(await(service.check()), EngineState::unknown);
    QCOMPARE(await(service.install()), EngineState::unknown);
    QCOMPARE(await(service.provisionSandbox()), false);
    QVERIFY(!service.lastError());
    QCOMPARE(await(service.rebootNow()), false);
  }

  void installElevatesOnlyWhenCheckSaysSo() {
    // --check answers 1 until the privileged step has run, 0 afterwards.
    const QByteArray marker = (root() + "/installed").toUtf8();
    installer("[ -e '" + marker + "' ] && exit 0; exit 1",
              "[ \"$(id -u)\" ] && touch '" + marker + "'; echo 'PROGRESS nerdctl 30'; exit 0",
              "echo 'PROGRESS download 100'; exit 0");
    health_ = 503;
    EngineSetupService service(options());
    QSignalSpy progress(&service, &EngineSetupService::progress);
    QCOMPARE(await(service.install()), EngineState::sandboxMissing);
    const QString script = root() + "/hv-install-engine.sh";
    QCOMPARE(calls(), QStringList({"installer --check", "pkexec " + script + " --yes", "installer --yes",
                                   "installer --user-setup", "installer --check"}));
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress[0][0].value<EngineProgress>(), (EngineProgress{"nerdctl", 30}));
    QCOMPARE(progress[1][0].value<EngineProgress>(), (EngineProgress{"download", 100}));
  }

  void installWithEngineInPlaceSkipsThePassword() {
    installer("exit 0");
    EngineSetupService service(options());
    QCOMPARE(await(service.install()), EngineState::ready);
    QCOMPARE(calls(), QStringList({"installer --check", "installer --user-setup", "installer --check"}));
  }

  void installFailures_data() {
    QTest::addColumn<QByteArray>("pkexecBody");
    QTest::addColumn<QByteArray>("yes");
    QTest::addColumn<QByteArray>("userSetup");
    QTest::addColumn<EngineState>("state");
    QTest::addColumn<QString>("lastError");
    QTest::newRow("prompt closed") << QByteArray("exit 126") << QByteArray("exit 0") << QByteArray("exit 0")
                                   << EngineState::engineMissing
                                   << "The password prompt was closed, so nothing was installed.";
    QTest::newRow("no prompt agent") << QByteArray("echo 'Error: no agent' >&2; exit 127") << QByteArray("exit 0")
                                     << QByteArray("exit 0") << EngineState::engineMissing
                                     << "No password prompt could be shown (no desktop permission agent). Run the "
                                        "command below in a terminal instead.\n\nError: no agent";
    QTest::newRow("unsupported") << QByteArray("exec \"$@\"") << QByteArray("echo 'ERROR: not Debian' >&2; exit 5")
                                 << QByteArray("exit 0") << EngineState::unsupported
                                 << "This machine cannot run the container engine yet.\n\nERROR: not Debian";
    QTest::newRow("user setup fails") << QByteArray("exec \"$@\"") << QByteArray("exit 0")
                                      << QByteArray("echo 'pull error: denied'; exit 3") << EngineState::engineMissing
                                      << "Setup exited with code 3.\n\npull error: denied";
    QTest::newRow("user setup unsupported")
        << QByteArray("exec \"$@\"") << QByteArray("exit 0") << QByteArray("exit 5") << EngineState::unsupported
        << "This machine cannot run the container engine yet.";
  }
  void installFailures() {
    QFETCH(QByteArray, pkexecBody);
    QFETCH(QByteArray, yes);
    QFETCH(QByteArray, userSetup);
    QFETCH(EngineState, state);
    QFETCH(QString, lastError);
    pkexec(pkexecBody);
    installer("exit 1", yes, userSetup);
    EngineSetupService service(options());
    QCOMPARE(await(service.install()), state);
    QCOMPARE(service.lastError().value_or("<none>"), lastError);
  }

  void progressGrammar_data() {
    QTest::addColumn<QByteArray>("stdoutLine");
    QTest::addColumn<QByteArray>("stderrLine");
    QTest::addColumn<QString>("step");  // empty: no event
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("lastError");  // "<none>": unset
    QTest::newRow("progress") << QByteArray("PROGRESS download 40") << QByteArray() << "download" << 40 << "<none>";
    QTest::newRow("extra fields") << QByteArray("PROGRESS  start\t100 more") << QByteArray() << "start" << 100
                                  << "<none>";
    QTest::newRow("negative, unclamped") << QByteArray("PROGRESS import -3") << QByteArray() << "import" << -3
                                         << "<none>";
    QTest::newRow("no number") << QByteArray("PROGRESS download") << QByteArray() << "" << 0 << "<none>";
    QTest::newRow("number as word") << QByteArray("PROGRESS download forty") << QByteArray() << "" << 0 << "<none>";
    QTest::newRow("progress never sets errors")
        << QByteArray("PROGRESS error x") << QByteArray() << "" << 0 << "<none>";
    QTest::newRow("indented is not progress")
        << QByteArray("  PROGRESS download 40") << QByteArray() << "" << 0 << "<none>";
    QTest::newRow("lower-case word") << QByteArray("progress download 40") << QByteArray() << "" << 0 << "<none>";
    QTest::newRow("error line trimmed") << QByteArray("  Fatal error: disk full  ") << QByteArray() << "" << 0
                                        << "Fatal error: disk full";
    QTest::newRow("upper-case ERROR") << QByteArray("ERROR: no space") << QByteArray() << "" << 0 << "ERROR: no space";
    QTest::newRow("Errors: 0 is no error") << QByteArray("Errors: 0") << QByteArray() << "" << 0 << "<none>";
    QTest::newRow("stderr untrimmed") << QByteArray() << QByteArray("  warn  ") << "" << 0 << "  warn  ";
  }
  void progressGrammar() {
    QFETCH(QByteArray, stdoutLine);
    QFETCH(QByteArray, stderrLine);
    QFETCH(QString, step);
    QFETCH(int, percent);
    QFETCH(QString, lastError);
    QFile out(root() + "/out.txt");
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(stdoutLine.isEmpty() ? QByteArray() : stdoutLine + "\n");
    out.close();
    QFile err(root() + "/err.txt");
    QVERIFY(err.open(QIODevice::WriteOnly));
    err.write(stderrLine.isEmpty() ? QByteArray() : stderrLine + "\n");
    err.close();
    provisioner("cat '" + out.fileName().toUtf8() + "'; cat '" + err.fileName().toUtf8() + "' >&2; exit 0");
    EngineSetupService service(options());
    QSignalSpy progress(&service, &EngineSetupService::progress);
    QCOMPARE(await(service.provisionSandbox()), true);
    if (step.isEmpty()) {
      QCOMPARE(progress.count(), 0);
    } else {
      QCOMPARE(progress.count(), 1);
      QCOMPARE(progress[0][0].value<EngineProgress>(), (EngineProgress{step, percent}));
    }
    QCOMPARE(service.lastError().value_or("<none>"), lastError);
  }

  void labels_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("label");
    QTest::newRow("systemd") << "systemd"
                             << "Configuring the engine";
    QTest::newRow("nerdctl") << "nerdctl"
                             << "Installing the container runtime";
    QTest::newRow("download") << "download"
                              << "Downloading the sandbox";
    QTest::newRow("import") << "import"
                            << "Installing the sandbox";
    QTest::newRow("start") << "start"
                           << "Starting the sandbox";
    QTest::newRow("other") << "Download"
                           << "Working";
  }
  void labels() {
    QFETCH(QString, step);
    QFETCH(QString, label);
    QCOMPARE((EngineProgress{step, 1}.label()), label);
  }

  void lastErrorIsLastWriterAndNeverCleared() {
    // An empty stderr line is an error text too; the explanation then ends in two breaks.
    provisioner("echo 'ERROR: first'; echo '' >&2; exit 9");
    EngineSetupService service(options());
    QCOMPARE(await(service.provisionSandbox()), false);
    QCOMPARE(service.lastError().value_or("<none>"), QStringLiteral("Setup exited with code 9.\n\n"));
    provisioner("echo all good; exit 0");
    QCOMPARE(await(service.provisionSandbox()), true);
    QCOMPARE(service.lastError().value_or("<none>"), QStringLiteral("Setup exited with code 9.\n\n"));
  }

  void everyLineArrivesBeforeTheRunEnds() {
    // Lines without a final break, and a burst larger than a pipe buffer.
    provisioner("for i in $(seq 1 3000); do echo \"PROGRESS start $i\"; done; printf 'ERROR: last'; exit 0");
    EngineSetupService service(options());
    QSignalSpy progress(&service, &EngineSetupService::progress);
    QCOMPARE(await(service.provisionSandbox()), true);
    QCOMPARE(progress.count(), 3000);
    QCOMPARE(service.lastError().value_or("<none>"), QStringLiteral("ERROR: last"));
  }

  void scriptThatCannotStartIsMinusOne() {
    provisioner("exit 0");
    installer("exit 0");
    ScopedEnv noPath("PATH", QFile::encodeName(fakes_->dir()));  // no bash anywhere
    EngineSetupService service(options());
    QCOMPARE(await(service.check()), EngineState::engineMissing);
    QCOMPARE(await(service.provisionSandbox()), false);
    QCOMPARE(service.lastError().value_or("<none>"),
             QStringLiteral("Setup exited with code -1.\n\nbash: not found on PATH"));
  }

  void explanations_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");  // "<none>": no last error
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << 5 << "d"
                       << "This machine cannot run the container engine yet.\n\nd";
    QTest::newRow("6 without detail") << 6 << "<none>"
                                      << "The container engine is not installed yet.";
    QTest::newRow("7 ignores detail")
        << 7 << "d"
        << "You already have a rootless containerd set up that is not running. Start it (systemctl --user start "
           "containerd) and try again — Halvenor will use it rather than replace it.";
    QTest::newRow("126") << 126 << "d"
                         << "The password prompt was closed, so nothing was installed.";
    QTest::newRow("-1") << -1 << "spawn failed"
                        << "Setup exited with code -1.\n\nspawn failed";
  }
  void explanations() {
    QFETCH(int, code);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    const std::optional<QString> last = detail == "<none>" ? std::nullopt : std::optional<QString>(detail);
    QCOMPARE(EngineSetupService::explain(code, last), text);
  }
};

HV_TEST_GUILESS_MAIN(EngineSetupTest)
#include "test_engine_setup.moc"
