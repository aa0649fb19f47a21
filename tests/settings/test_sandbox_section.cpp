// The sandbox section over a scripted engine service and a real settings container: the
// engine card by state, the placement warning, set-up runs with their progress, the health
// probes after a start on the drivable clock, and the restart question after an install.
#include "async_test.h"
#include "dialog_driver.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "services/engine_setup_service.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"
#include "settings/ui/sandbox_section.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "test_gate.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "test_main.h"

using namespace hv;
using namespace hv::settings_views;

Q_DECLARE_METATYPE(hv::EngineState)
Q_DECLARE_METATYPE(std::optional<hv::EngineState>)

namespace {

class SandboxQuietBridge final : public McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};

/// An engine service whose answers the test sets; gates hold a call until opened.
class SandboxScriptedEngine final : public EngineSetupService {
 public:
  SandboxScriptedEngine() : EngineSetupService(Options{}) {}
  EngineState checkResult = EngineState::sandboxMissing;
  EngineState installResult = EngineState::ready;
  bool provisionResult = true;
  bool rebootResult = false;
  /// Probes answer false until this many have been made (0: never up).
  int upOnProbe = 0;
  std::optional<QString> errorOnFailure;
  test::TestGate* checkGate = nullptr;
  test::TestGate* provisionGate = nullptr;
  int checks = 0, installs = 0, provisions = 0, probes = 0, reboots = 0;
  QStringList calls;

  QCoro::Task<EngineState> check() override {
    ++checks;
    calls << "check";
    if (checkGate) co_await qCoro(checkGate, &test::TestGate::opened);
    co_return checkResult;
  }
  QCoro::Task<bool> isSandboxUp() override {
    ++probes;
    calls << "probe";
    co_return upOnProbe > 0 && probes >= upOnProbe;
  }
  QCoro::Task<EngineState> install() override {
    ++installs;
    calls << "install";
    if (installResult != EngineState::ready && installResult != EngineState::sandboxMissing && errorOnFailure)
      setLastError(*errorOnFailure);
    co_return installResult;
  }
  QCoro::Task<bool> provisionSandbox() override {
    ++provisions;
    calls << "provision";
    if (provisionGate) co_await qCoro(provisionGate, &test::TestGate::opened);
    if (!provisionResult && errorOnFailure) setLastError(*errorOnFailure);
    co_return provisionResult;
  }
  QCoro::Task<bool> rebootNow() override {
    ++reboots;
    calls << "reboot";
    co_return rebootResult;
  }
  void fail(const QString& text) { setLastError(text); }
};

struct SandboxFixture {
  MemoryPreferences prefs;
  SandboxQuietBridge bridge;
  SettingsCubit settings{prefs, bridge, [](bool) -> QCoro::Task<void> { co_return; }};
  SandboxScriptedEngine engine;
  ManualClock clock;
  QWidget window;
  SnackBarHost* snacks = nullptr;
  _SandboxSection* section = nullptr;
  int askedReboot = 0;
  bool rebootAnswer = false;
  QStringList opened;

  void open() {
    window.resize(760, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    section = new _SandboxSection(&settings,
                                  {.engine = &engine,
                                   .clock = &clock,
                                   .askReboot = [this](QWidget*) -> QCoro::Task<bool> {
                                     ++askedReboot;
                                     co_return rebootAnswer;
                                   },
                                   .openTester = [this](QWidget*, const QString& url) { opened << url; }},
                                  &window);
    layout->addWidget(section);
    snacks = new SnackBarHost(&window);
  }
};

}  // namespace

class TestSandboxSection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { KeyboardAccess::install(*qApp); }
  void cleanup() { test::closeOpenDialogs(); }

  void theEngineCardByState_data() {
    QTest::addColumn<EngineState>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("warning");
    QTest::newRow("ready") << EngineState::ready << "🟢 Ready"
                           << "Restart the sandbox" << false;
    QTest::newRow("sandbox missing") << EngineState::sandboxMissing << "🟡 Sandbox not running"
                                     << "Start the sandbox" << true;
    QTest::newRow("engine missing") << EngineState::engineMissing << "🔴 Not set up"
                                    << "Set up" << true;
    QTest::newRow("reboot") << EngineState::rebootRequired << "🔄 Restart required"
                            << "Check again" << true;
    QTest::newRow("unsupported") << EngineState::unsupported << "Not available on this platform"
                                 << "" << false;
    QTest::newRow("no scripts") << EngineState::unknown << "Setup scripts not found"
                                << "Check again" << true;
  }
  void theEngineCardByState() {
    QFETCH(EngineState, state);
    QFETCH(QString, title);
    QFETCH(QString, action);
    QFETCH(bool, warning);
    SandboxFixture f;
    f.engine.checkResult = state;
    f.engine.fail("ERROR: something broke");
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional<EngineState>(state));
    QCOMPARE(f.section->engineTitle(), title);
    QCOMPARE(f.section->engineText(), _engineCardText(state).text);
    QCOMPARE(f.section->actionButton()->isVisible(), !action.isEmpty());
    QCOMPARE(f.section->recheckButton()->isVisible(), !action.isEmpty());
    if (!action.isEmpty()) QCOMPARE(f.section->actionButton()->text(), action);
    QCOMPARE(f.section->warningShown(), warning);
    // The service's error shows under the text unless the sandbox is ready.
    QCOMPARE(f.section->engineError(),
             state == EngineState::ready ? QString() : QStringLiteral("ERROR: something broke"));
    // The texts name what this machine runs.
    for (const QString& word : {"Windows", "WSL"}) QVERIFY(!f.section->engineText().contains(word));
  }

  void openingShowsCheckingUntilTheFirstAnswer() {
    SandboxFixture f;
    test::TestGate gate;
    f.engine.checkGate = &gate;
    f.engine.checkResult = EngineState::engineMissing;
    f.open();
    f.window.show();
    QCOMPARE(f.section->engineTitle(), QStringLiteral("Checking…"));
    QCOMPARE(f.section->engineText(), QStringLiteral("Looking for the container engine on this machine."));
    QVERIFY(!f.section->warningShown());
    QVERIFY(!f.section->actionButton()->isVisible());
    gate.open();
    QTRY_VERIFY(f.section->warningShown());
    QCOMPARE(f.engine.checks, 1);
  }

  void placementSwitchAndWarning() {
    SandboxFixture f;
    f.engine.checkResult = EngineState::engineMissing;
    f.open();
    f.window.show();
    QTRY_VERIFY(f.section->warningShown());
    QVERIFY(f.section->placementSwitch()->isChecked());
    QVERIFY(f.section->placementSubtitle().startsWith("Local (default)"));
    QTest::mouseClick(f.section->placementSwitch(), Qt::LeftButton);
    QCOMPARE(f.settings.state().sandboxMode, QStringLiteral("cloud"));
    QVERIFY(!f.section->warningShown());
    QCOMPARE(f.section->placementSubtitle(), QStringLiteral("Cloud: the work runs in the shared cloud sandbox."));
    QTest::mouseClick(f.section->placementSwitch(), Qt::LeftButton);
    QCOMPARE(f.settings.state().sandboxMode, QStringLiteral("local"));
    QVERIFY(f.section->warningShown());
  }

  void warningRules_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<std::optional<EngineState>>("state");
    QTest::addColumn<bool>("shown");
    QTest::newRow("local, checking") << "local" << std::optional<EngineState>() << false;
    QTest::newRow("local, ready") << "local" << std::optional(EngineState::ready) << false;
    QTest::newRow("local, unsupported") << "local" << std::optional(EngineState::unsupported) << false;
    QTest::newRow("local, engine missing") << "local" << std::optional(EngineState::engineMissing) << true;
    QTest::newRow("local, unknown") << "local" << std::optional(EngineState::unknown) << true;
    QTest::newRow("cloud, engine missing") << "cloud" << std::optional(EngineState::engineMissing) << false;
  }
  void warningRules() {
    QFETCH(QString, mode);
    QFETCH(std::optional<EngineState>, state);
    QFETCH(bool, shown);
    QCOMPARE(_placementWarningShown(mode, state), shown);
  }

  void provisionFailureTexts_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("snack");
    QTest::newRow("explained") << "The container engine is not installed yet."
                               << "The container engine is not installed yet.";
    QTest::newRow("no error") << ""
                              << "The sandbox did not start.";
  }
  void provisionFailureTexts() {
    QFETCH(QString, error);
    QFETCH(QString, snack);
    SandboxFixture f;
    f.engine.checkResult = EngineState::sandboxMissing;
    f.engine.provisionResult = false;
    if (!error.isEmpty()) f.engine.errorOnFailure = error;
    f.engine.fail("an earlier error");
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
    QTest::mouseClick(f.section->actionButton(), Qt::LeftButton);
    QTRY_COMPARE(f.snacks->currentText(), snack);
    QTRY_COMPARE(f.engine.checks, 2);
    QTRY_VERIFY(!f.section->busy());
    QCOMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
    // The error of this run, or none: the earlier one was cleared when it began.
    QCOMPARE(f.section->engineError(), error);
    QCOMPARE(f.engine.probes, 0);
  }

  void settleStopsAtTheFirstUpOrAfterTen_data() {
    QTest::addColumn<int>("upOnProbe");
    QTest::addColumn<int>("probes");
    QTest::newRow("up at once") << 1 << 1;
    QTest::newRow("up on the fourth") << 4 << 4;
    QTest::newRow("never up") << 0 << 10;
  }
  void settleStopsAtTheFirstUpOrAfterTen() {
    QFETCH(int, upOnProbe);
    QFETCH(int, probes);
    SandboxFixture f;
    f.engine.checkResult = EngineState::sandboxMissing;
    f.engine.upOnProbe = upOnProbe;
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
    f.engine.calls.clear();
    f.engine.checkResult = EngineState::ready;
    QTest::mouseClick(f.section->actionButton(), Qt::LeftButton);
    QTRY_COMPARE(f.engine.probes, 1);
    // Each further probe waits 2 s on the clock; nothing happens sooner.
    for (int n = 2; n <= probes; ++n) {
      f.clock.advance(1999);
      QCoreApplication::processEvents();
      QCOMPARE(f.engine.probes, n - 1);
      f.clock.advance(1);
      QTRY_COMPARE(f.engine.probes, n);
    }
    QTRY_VERIFY(!f.section->busy());
    f.clock.advance(60000);
    QCoreApplication::processEvents();
    QCOMPARE(f.engine.probes, probes);
    QStringList want{"provision"};
    for (int i = 0; i < probes; ++i) want << "probe";
    want << "check";
    QCOMPARE(f.engine.calls, want);
    QTRY_COMPARE(f.section->engineTitle(), QStringLiteral("🟢 Ready"));
  }

  void installThenRebootQuestion_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("rebootStarts");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<int>("reboots");
    QTest::newRow("not now") << false << false << ""
                             << "" << 0;
    QTest::newRow("restart, cannot") << true << false << ""
                                     << "Could not start the restart. Restart this computer yourself, then open "
                                        "Halvenor again."
                                     << 1;
    QTest::newRow("restart, explained") << true << false << "reboot refused"
                                        << "reboot refused" << 1;
    QTest::newRow("restart, started") << true << true << ""
                                      << "" << 1;
  }
  void installThenRebootQuestion() {
    QFETCH(bool, answer);
    QFETCH(bool, rebootStarts);
    QFETCH(QString, error);
    QFETCH(QString, snack);
    QFETCH(int, reboots);
    SandboxFixture f;
    f.engine.checkResult = EngineState::engineMissing;
    f.engine.installResult = EngineState::rebootRequired;
    f.engine.rebootResult = rebootStarts;
    f.rebootAnswer = answer;
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::engineMissing));
    if (!error.isEmpty()) f.engine.errorOnFailure = error;
    f.engine.checkResult = EngineState::rebootRequired;
    QTest::mouseClick(f.section->actionButton(), Qt::LeftButton);
    QTRY_COMPARE(f.engine.checks, 2);
    QCOMPARE(f.askedReboot, 1);
    QCOMPARE(f.engine.reboots, reboots);
    QCOMPARE(f.engine.provisions, 0);
    QCOMPARE(f.snacks->currentText(), snack);
    QTRY_COMPARE(f.section->engineTitle(), QStringLiteral("🔄 Restart required"));
  }

  void installThatSucceedsStartsTheSandbox() {
    SandboxFixture f;
    f.engine.checkResult = EngineState::engineMissing;
    f.engine.installResult = EngineState::sandboxMissing;
    f.engine.upOnProbe = 1;
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::engineMissing));
    f.engine.calls.clear();
    f.engine.checkResult = EngineState::ready;
    QTest::mouseClick(f.section->actionButton(), Qt::LeftButton);
    QTRY_COMPARE(f.engine.calls, (QStringList{"install", "provision", "probe", "check"}));
    QCOMPARE(f.askedReboot, 0);
    QTRY_COMPARE(f.section->engineTitle(), QStringLiteral("🟢 Ready"));
  }

  void progressWhileBusy() {
    SandboxFixture f;
    test::TestGate gate;
    f.engine.provisionGate = &gate;
    f.engine.checkResult = EngineState::sandboxMissing;
    f.engine.upOnProbe = 1;
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
    QVERIFY(!f.section->progressShown());
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.section->actionButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.section->actionButton(), Qt::Key_Space);
    QVERIFY(f.section->busy());
    // The disabled button hands the focus to the next control of the section.
    QCOMPARE(QApplication::focusWidget(), f.section->testerButton());
    QVERIFY(f.section->progressShown());
    QCOMPARE(f.section->progressTitle(), QStringLiteral("Starting the sandbox"));
    QCOMPARE(f.section->progressNote(), QStringLiteral("You may be asked for your password."));
    QCOMPARE(f.section->progressBar()->maximum(), 0);
    QVERIFY(!f.section->actionButton()->isEnabled());
    QVERIFY(!f.section->recheckButton()->isEnabled());
    QVERIFY(f.section->actionButton()->text().endsWith("Starting the sandbox"));
    QVERIFY(f.section->placementSwitch()->isEnabled());

    emit f.engine.progress(EngineProgress{"download", 0});
    QCOMPARE(f.section->progressTitle(), QStringLiteral("Downloading the sandbox"));
    QCOMPARE(f.section->progressNote(), QStringLiteral("0%"));
    QCOMPARE(f.section->progressBar()->maximum(), 0);
    emit f.engine.progress(EngineProgress{"start", 40});
    QCOMPARE(f.section->progressTitle(), QStringLiteral("Starting the sandbox"));
    QCOMPARE(f.section->progressNote(), QStringLiteral("40%"));
    QCOMPARE(f.section->progressBar()->maximum(), 100);
    QCOMPARE(f.section->progressBar()->value(), 40);

    gate.open();
    QTRY_VERIFY(!f.section->busy());
    QVERIFY(!f.section->progressShown());
  }

  void closingMidRunSkipsTheScreen() {
    SandboxFixture f;
    test::TestGate gate;
    f.engine.provisionGate = &gate;
    f.engine.provisionResult = false;
    f.open();
    f.window.show();
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
    QTest::mouseClick(f.section->actionButton(), Qt::LeftButton);
    delete f.section;
    f.section = nullptr;
    gate.open();
    QCoreApplication::processEvents();
    QCOMPARE(f.engine.provisions, 1);
    QCOMPARE(f.engine.checks, 1);
    QCOMPARE(f.snacks->currentText(), QString());
  }

  void toolTesterAndKeyboard() {
    SandboxFixture f;
    f.open();
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
    const QString problems = test::screenProblems(f.section, {"Run the sandbox on this computer"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    f.section->testerButton()->setFocus();
    QTest::keyClick(f.section->testerButton(), Qt::Key_Space);
    QCOMPARE(f.opened, (QStringList{"http://localhost:9090/sse"}));
  }

  void screenshots() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      SandboxFixture f;
      test::TestGate gate;
      f.engine.provisionGate = &gate;
      f.engine.checkResult = EngineState::sandboxMissing;
      f.engine.upOnProbe = 1;
      f.open();
      f.window.show();
      QTRY_COMPARE(f.section->engineState(), std::optional(EngineState::sandboxMissing));
      test::saveScreenshot(f.section, dark ? "sandbox_section_dark" : "sandbox_section_light");
      QTest::mouseClick(f.section->actionButton(), Qt::LeftButton);
      emit f.engine.progress(EngineProgress{"download", 35});
      test::saveScreenshot(f.section, dark ? "sandbox_section_busy_dark" : "sandbox_section_busy_light");
      gate.open();
      QTRY_VERIFY(!f.section->busy());
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(TestSandboxSection)
#include "test_sandbox_section.moc"
