// The engine installer and the sandbox provisioner that ship beside the program:
// syntax, lint, their place in the build, and a real "--check" on this machine.
#include "async_test.h"
#include "services/engine_setup_service.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

class ShippedScriptsTest : public QObject {
  Q_OBJECT

  static QStringList scripts() {
    return {hv::test::sourceDir() + QStringLiteral("/../scripts/local/hv-install-engine.sh"),
            hv::test::sourceDir() + QStringLiteral("/../scripts/local/hv-local-sandbox.sh")};
  }

 private slots:
  void syntax() {
    for (const QString& script : scripts()) {
      QProcess bash;
      bash.start("bash", {"-n", script});
      QVERIFY(bash.waitForFinished(10000));
      QVERIFY2(bash.exitCode() == 0, qPrintable(script + ": " + bash.readAllStandardError()));
    }
  }

  void shellcheck() {
    if (QStandardPaths::findExecutable("shellcheck").isEmpty()) QSKIP("shellcheck is not installed");
    for (const QString& script : scripts()) {
      QProcess lint;
      lint.start("shellcheck", {"--shell=bash", script});
      QVERIFY(lint.waitForFinished(30000));
      QVERIFY2(lint.exitCode() == 0, qPrintable(lint.readAllStandardOutput()));
    }
  }

  void installedBesideTheExecutable() {
    const QString exe = hv::test::buildDir() + QStringLiteral("/src/halvenor");
    EngineSetupService service({.executablePath = exe, .developmentScriptsDir = {}});
    const QString dir = QFileInfo(exe).absolutePath();
    QCOMPARE(service.findScript(EngineSetupService::kInstallerName), dir + "/hv-install-engine.sh");
    QCOMPARE(service.findScript(EngineSetupService::kProvisionerName), dir + "/sandbox/hv-local-sandbox.sh");
    QVERIFY(QFileInfo(dir + "/hv-install-engine.sh").isExecutable());
    QVERIFY(QFileInfo(dir + "/sandbox/hv-local-sandbox.sh").isExecutable());
  }

  void checkRunsOnThisMachine() {
    QProcess check;
    check.start("bash", {scripts().first(), "--check"});
    QVERIFY(check.waitForFinished(30000));
    const int code = check.exitCode();
    qInfo().noquote() << "hv-install-engine.sh --check exited" << code
                      << "saying:" << QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    QVERIFY2(QList<int>({0, 1, 2, 5}).contains(code), qPrintable(QString::number(code)));

    EngineSetupService service({.executablePath = hv::test::buildDir() + QStringLiteral("/src/halvenor"),
                                .developmentScriptsDir = {},
                                .healthUrl = QStringLiteral("http://127.0.0.1:1/health")});
    const EngineState state = hv::test::await(service.check());
    qInfo() << "the service reads it as" << static_cast<int>(state);
    const EngineState expected = code == 0   ? EngineState::sandboxMissing
                                 : code == 2 ? EngineState::rebootRequired
                                 : code == 5 ? EngineState::unsupported
                                             : EngineState::engineMissing;
    QCOMPARE(state, expected);
  }

  void usageErrorForUnknownArguments() {
    QProcess run;
    run.start("bash", {scripts().first(), "--bogus"});
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 64);
  }
};

HV_TEST_GUILESS_MAIN(ShippedScriptsTest)
#include "test_shipped_scripts.moc"
