// The engine gate over a scripted engine service: what the once-per-process start-up
// check does for each engine state, and ensureInstalled with its consent, progress,
// failure and restart dialogs, answered the way a user would.
#include "async_test.h"
#include "dialog_driver.h"
#include "fake_setup_services.h"
#include "onboarding/engine_setup_gate.h"
#include "onboarding/ui/setup_dialogs.h"
#include "parent_moves.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

/// A gate over a plain child, shown; `ended` hears its start-up check.
struct ShownGate {
  std::unique_ptr<EngineSetupGate> gate;
  std::unique_ptr<QSignalSpy> ended;
  explicit ShownGate(FakeEngine& engine)
      : gate(std::make_unique<EngineSetupGate>(new QLabel("home"), EngineSetupGateOptions{&engine})),
        ended(std::make_unique<QSignalSpy>(gate.get(), &EngineSetupGate::startupCheckEnded)) {
    gate->resize(640, 480);
    gate->show();
  }
  /// Waits until the start-up check has ended.
  bool started() { return !ended->isEmpty() || ended->wait(5000); }
};

using Outcome = std::shared_ptr<std::optional<bool>>;

/// Runs ensureInstalled from `context` in the background; its result lands in the outcome.
Outcome ensureInBackground(QWidget* context) {
  auto out = std::make_shared<std::optional<bool>>();
  [](QWidget* c, Outcome o) -> QCoro::Task<void> { *o = co_await EngineSetupGate::ensureInstalled(c); }(context, out);
  return out;
}

}  // namespace

class EngineSetupGateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }
  void init() { EngineSetupGate::resetForTesting(); }
  void cleanup() { closeOpenDialogs(); }

  void startupCheck_data() {
    QTest::addColumn<EngineState>("state");
    QTest::addColumn<int>("provisions");
    QTest::newRow("sandbox missing: provisioned in the background") << EngineState::sandboxMissing << 1;
    QTest::newRow("engine missing: not offered at start") << EngineState::engineMissing << 0;
    QTest::newRow("ready") << EngineState::ready << 0;
    QTest::newRow("unsupported") << EngineState::unsupported << 0;
    QTest::newRow("unknown") << EngineState::unknown << 0;
  }
  void startupCheck() {
    QFETCH(EngineState, state);
    QFETCH(int, provisions);
    FakeEngine engine;
    engine.checks = {state};
    ShownGate shown(engine);
    QVERIFY(shown.started());
    QCOMPARE(shown.ended->first().first().value<EngineState>(), state);
    QCOMPARE(engine.provisionCalls, provisions);
    QCOMPARE(engine.installCalls, 0);
    QCoreApplication::processEvents();
    QCOMPARE(openChoiceTitles(), QStringList());
    QVERIFY(openDialogs<ProgressCardDialog>().isEmpty());
    QCOMPARE(shown.gate->child()->parentWidget(), shown.gate.get());
  }

  // Built by the gate, the child has the gate as its parent from the start and never moves.
  void aBuiltChildIsBuiltInsideTheGate() {
    FakeEngine engine;
    engine.checks = {EngineState::ready};
    QWidget window;
    ParentMoves moves;
    auto* gate = new EngineSetupGate([&](QWidget* parent) { return moves.watchedChild(parent); },
                                     EngineSetupGateOptions{&engine}, &window);
    QSignalSpy ended(gate, &EngineSetupGate::startupCheckEnded);
    window.resize(640, 480);
    window.show();
    QVERIFY(ended.wait(5000));
    QCOMPARE(moves.builtUnder, gate);
    QVERIFY(gate->child()->isVisible());
    QCOMPARE(moves.count, 0);
  }

  void startupCheckRunsOncePerProcess() {
    FakeEngine engine;
    engine.checks = {EngineState::sandboxMissing};
    {
      ShownGate first(engine);
      QVERIFY(first.started());
    }
    // Signing out and in again builds a new gate: it checks nothing.
    ShownGate second(engine);
    QVERIFY(!second.ended->wait(200));
    QCOMPARE(engine.checkCalls, 1);
    QCOMPARE(engine.provisionCalls, 1);
  }

  void pendingRestartAtStartOffersIt_data() {
    QTest::addColumn<std::optional<QString>>("lastError");
    QTest::addColumn<QString>("shown");
    QTest::newRow("installer's reason") << std::optional<QString>("reboot helper missing") << "reboot helper missing";
    QTest::newRow("no reason: restart it yourself") << std::optional<QString>() << restartYourselfText();
  }
  void pendingRestartAtStartOffersIt() {
    QFETCH(std::optional<QString>, lastError);
    QFETCH(QString, shown);
    FakeEngine engine;
    engine.checks = {EngineState::rebootRequired};
    engine.errorAfterReboot = lastError;
    ShownGate gate(engine);
    ChoiceDialog* restart = waitForChoice("Restart to finish setup");
    QVERIFY(restart);
    QVERIFY(!labelTexts(restart).join('\n').contains("Windows"));
    QVERIFY(press(restart, "Restart now"));
    // Restarting is not offered on this platform: the failure dialog says what to do.
    ChoiceDialog* failed = waitForChoice("Setup didn't finish");
    QVERIFY(failed);
    QCOMPARE(engine.rebootCalls, 1);
    QVERIFY(labelTexts(failed).contains(shown));
    QVERIFY(press(failed, "OK"));
    QVERIFY(gate.started());
  }

  void restartNotNowDoesNothing() {
    FakeEngine engine;
    engine.checks = {EngineState::rebootRequired};
    ShownGate gate(engine);
    ChoiceDialog* restart = waitForChoice("Restart to finish setup");
    QVERIFY(restart);
    QVERIFY(press(restart, "Not now"));
    QVERIFY(gate.started());
    QCOMPARE(engine.rebootCalls, 0);
    QCOMPARE(openChoiceTitles(), QStringList());
  }

  void ensureInstalledWithoutDialogs_data() {
    QTest::addColumn<EngineState>("state");
    QTest::addColumn<bool>("provisioned");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("provisions");
    QTest::newRow("ready") << EngineState::ready << true << true << 0;
    QTest::newRow("sandbox missing, provisioned") << EngineState::sandboxMissing << true << true << 1;
    // What provisioning yielded: a sandbox that did not come up is not usable.
    QTest::newRow("sandbox missing, provisioning failed") << EngineState::sandboxMissing << false << false << 1;
    QTest::newRow("unsupported") << EngineState::unsupported << true << false << 0;
    QTest::newRow("unknown") << EngineState::unknown << true << false << 0;
  }
  void ensureInstalledWithoutDialogs() {
    QFETCH(EngineState, state);
    QFETCH(bool, provisioned);
    QFETCH(bool, expected);
    QFETCH(int, provisions);
    FakeEngine engine;
    engine.checks = {EngineState::ready, state};
    engine.provisionResult = provisioned;
    ShownGate gate(engine);
    QVERIFY(gate.started());
    QCOMPARE(await(EngineSetupGate::ensureInstalled(gate.gate->child())), expected);
    QCOMPARE(engine.provisionCalls, provisions);
    QCOMPARE(openChoiceTitles(), QStringList());
  }

  void notNowHoldsUntilRestart() {
    FakeEngine engine;
    engine.checks = {EngineState::engineMissing};
    ShownGate gate(engine);
    Outcome result = ensureInBackground(gate.gate->child());
    ChoiceDialog* consent = waitForChoice("Run your work on this computer");
    QVERIFY(consent);
    // It cannot be dismissed: only its buttons answer.
    consent->reject();
    QVERIFY(consent->isVisible());
    QVERIFY(press(consent, "Not now"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, false);
    QCOMPARE(engine.installCalls, 0);

    // From now on a missing engine (or a pending restart) answers false at once.
    for (EngineState state : {EngineState::engineMissing, EngineState::rebootRequired}) {
      engine.checks = {state};
      QCOMPARE(await(EngineSetupGate::ensureInstalled(gate.gate->child())), false);
      QCoreApplication::processEvents();
      QCOMPARE(openChoiceTitles(), QStringList());
    }
    QCOMPARE(engine.installCalls, 0);

    // Until the program restarts.
    EngineSetupGate::resetForTesting();
    engine.checks = {EngineState::engineMissing};
    result = ensureInBackground(gate.gate->child());
    QVERIFY(press(waitForChoice("Run your work on this computer"), "Not now"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
  }

  void consentInstallsWithProgress() {
    FakeEngine engine;
    engine.checks = {EngineState::ready, EngineState::engineMissing, EngineState::ready};
    engine.installResult = EngineState::sandboxMissing;
    engine.holdInstall = true;
    engine.installProgress = {{"download", 40}};
    ShownGate gate(engine);
    QVERIFY(gate.started());

    Outcome result = ensureInBackground(gate.gate->child());
    ChoiceDialog* consent = waitForChoice("Run your work on this computer");
    QVERIFY(consent);
    QVERIFY(press(consent, "Set up"));
    QVERIFY(QTest::qWaitFor([&] { return engine.installCalls == 1; }, 5000));
    const auto progress = openDialogs<SetupProgressDialog>();
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first()->step(), QString("Downloading the sandbox"));
    QCOMPARE(progress.first()->detail(), QString("40%"));
    QCOMPARE(progress.first()->fraction(), std::optional<double>(0.4));

    engine.release();
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, true);
    // A sandbox the install left down is provisioned before the fresh check.
    QCOMPARE(engine.provisionCalls, 1);
    QVERIFY(openDialogs<SetupProgressDialog>().isEmpty());
    QCOMPARE(openChoiceTitles(), QStringList());
  }

  void progressBeforeAnyEvent() {
    FakeEngine engine;
    SetupProgressDialog dialog(engine);
    QCOMPARE(dialog.step(), QString("Starting…"));
    QCOMPARE(dialog.detail(), QString("You will be asked for your password once."));
    QCOMPARE(dialog.fraction(), std::nullopt);
    emit engine.progress(EngineProgress{"mystery", 0});
    QCOMPARE(dialog.step(), QString("Working"));
    QCOMPARE(dialog.detail(), QString("0%"));
    QCOMPARE(dialog.fraction(), std::nullopt);  // no measure yet
    emit engine.progress(EngineProgress{"start", 140});
    QCOMPARE(dialog.fraction(), std::optional<double>(1.0));
  }

  void failedInstallExplainsAfterBackgrounding() {
    FakeEngine engine;
    engine.checks = {EngineState::ready, EngineState::engineMissing};
    engine.installResult = EngineState::engineMissing;
    engine.errorAfterInstall = "The password prompt was closed, so nothing was installed.";
    engine.sandboxUp = false;
    engine.holdInstall = true;
    ShownGate gate(engine);
    QVERIFY(gate.started());

    Outcome result = ensureInBackground(gate.gate->child());
    QVERIFY(press(waitForChoice("Run your work on this computer"), "Set up"));
    QVERIFY(QTest::qWaitFor([&] { return !openDialogs<SetupProgressDialog>().isEmpty(); }, 5000));
    // "Continue in background" closes the dialog; setup carries on.
    QVERIFY(press(openDialogs<SetupProgressDialog>().first(), "Continue in background"));
    QVERIFY(QTest::qWaitFor([&] { return openDialogs<SetupProgressDialog>().isEmpty(); }, 5000));
    QVERIFY(!result->has_value());

    engine.release();
    ChoiceDialog* failed = waitForChoice("Setup didn't finish");
    QVERIFY(failed);
    QLabel* detail = nullptr;
    for (QLabel* l : failed->findChildren<QLabel*>())
      if (l->property("hvRole") == "code") detail = l;
    QVERIFY(detail);
    QCOMPARE(detail->text(), *engine.errorAfterInstall);
    QVERIFY(detail->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(!result->has_value());
    QVERIFY(press(failed, "OK"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, false);
    QCOMPARE(engine.provisionCalls, 0);
  }

  void installNeedingRestartSaysSo() {
    FakeEngine engine;
    engine.checks = {EngineState::ready, EngineState::engineMissing, EngineState::rebootRequired};
    engine.installResult = EngineState::rebootRequired;
    engine.sandboxUp = false;
    ShownGate gate(engine);
    QVERIFY(gate.started());
    Outcome result = ensureInBackground(gate.gate->child());
    QVERIFY(press(waitForChoice("Run your work on this computer"), "Set up"));
    ChoiceDialog* restart = waitForChoice("Restart to finish setup");
    QVERIFY(restart);
    QVERIFY(!openChoiceTitles().contains("Setup didn't finish"));
    QVERIFY(press(restart, "Not now"));
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, false);
  }

  void noGateAboveMeansNoOffer() {
    FakeEngine engine;
    engine.checks = {EngineState::ready};
    ShownGate gate(engine);
    QVERIFY(gate.started());
    QWidget outside;
    QCOMPARE(EngineSetupGate::of(&outside), nullptr);
    QCOMPARE(EngineSetupGate::of(gate.gate->child()), gate.gate.get());
  }

  void gateGoneWhileAskingCountsAsDeclined() {
    FakeEngine engine;
    engine.checks = {EngineState::ready, EngineState::engineMissing};
    auto gate = std::make_unique<ShownGate>(engine);
    QVERIFY(gate->started());
    Outcome result = ensureInBackground(gate->gate->child());
    QVERIFY(waitForChoice("Run your work on this computer"));
    gate.reset();
    QVERIFY(QTest::qWaitFor([&] { return result->has_value(); }, 5000));
    QCOMPARE(**result, false);
    QCOMPARE(engine.installCalls, 0);
  }

  void screenshots() {
    FakeEngine engine;
    QWidget host;
    host.resize(900, 700);
    const QList<std::pair<QString, ChoiceDialogSpec>> choices{
        {"engine_consent", engineConsentDialog()},
        {"setup_failed", setupFailedDialog("Setup exited with code 3.\n\nnerdctl: unable to pull image")},
        {"restart", restartDialog()},
        {"provider", providerDialog()},
    };
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      const QString mode = dark ? "dark" : "light";
      for (const auto& [name, spec] : choices) {
        ChoiceDialog dialog(spec, &host);
        dialog.show();
        dialog.resize(dialog.sizeHint());  // the test screen is smaller than a desktop's
        QCoreApplication::processEvents();
        QVERIFY(dialog.grab().save(screenshotDir() + "/" + name + "-" + mode + ".png"));
      }
      SetupProgressDialog progress(engine, &host);
      progress.show();
      QCoreApplication::processEvents();
      QVERIFY(progress.grab().save(screenshotDir() + "/engine_progress_start-" + mode + ".png"));
      emit engine.progress(EngineProgress{"download", 40});
      QCoreApplication::processEvents();
      QVERIFY(progress.grab().save(screenshotDir() + "/engine_progress_40-" + mode + ".png"));
    }
  }
};

HV_TEST_MAIN(EngineSetupGateTest)
#include "test_engine_setup_gate.moc"
