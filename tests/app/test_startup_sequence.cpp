// Start-up order: every step after the one before it, the window shown without waiting,
// the callback port handed over only after the callback server's start has ended, the
// three failure handlers, the bridge, the client context and the probes never holding up
// the root view, and the probes starting together once its first frame is on screen.
#include "app/startup_sequence.h"
#include "async_test.h"
#include "log_capture.h"
#include "platform/clock.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Fake steps that write their names, in the order they are called, into `calls`.
struct Recorder {
  QStringList calls;
  ManualClock clock;
  int port = 0;

  /// A step that records itself and ends at once.
  std::function<QCoro::Task<void>()> step(const QString& name) {
    return [this, name] {
      calls << name;
      return done();
    };
  }
  /// A step that records itself, waits `ms` on the manual clock, records its end, then
  /// fails with `error` when one is given.
  std::function<QCoro::Task<void>()> slowStep(const QString& name, qint64 ms, QString error = {}) {
    return [this, name, ms, error] {
      calls << name;
      return waitThen(&clock, ms, &calls, name + QStringLiteral(" done"), error);
    };
  }

  StartupSteps steps() {
    StartupSteps s;
    s.initWindowManagement = step("initWindowManagement");
    s.windowReadyToShow = step("windowReadyToShow");
    s.onWindowReady = step("onWindowReady");
    s.wireLifecycle = [this] { calls << "wireLifecycle"; };
    s.installLifecycle = step("installLifecycle");
    s.ensureDesktopEntry = [this] { calls << "ensureDesktopEntry"; };
    s.installTlsTrust = step("installTlsTrust");
    s.loadTimeZones = [this] { calls << "loadTimeZones"; };
    s.buildClientContext = step("buildClientContext");
    s.startCallbackServer = step("startCallbackServer");
    s.callbackServerPort = [this] {
      calls << "callbackServerPort";
      return port;
    };
    s.setBridgeCallbackPort = [this](int p) { calls << QStringLiteral("setBridgeCallbackPort %1").arg(p); };
    s.applyStoredBridgeSettings = [this] { calls << "applyStoredBridgeSettings"; };
    s.startBridge = step("startBridge");
    s.initSandbox = step("initSandbox");
    s.startAutoUpdates = [this] { calls << "startAutoUpdates"; };
    s.attachRootView = [this] { calls << "attachRootView"; };
    return s;
  }

  static QCoro::Task<void> done() { co_return; }
  static QCoro::Task<void> waitThen(Clock* clock, qint64 ms, QStringList* calls, QString end, QString error) {
    co_await clock->sleep(ms);
    *calls << end;
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  }
  static QCoro::Task<void> failNow(QString error) {
    throw std::runtime_error(error.toStdString());
    co_return;
  }
};

const QStringList kFullOrder{"initWindowManagement",
                             "windowReadyToShow",
                             "onWindowReady",
                             "wireLifecycle",
                             "ensureDesktopEntry",
                             "installTlsTrust",
                             "loadTimeZones",
                             "buildClientContext",
                             "startCallbackServer",
                             "callbackServerPort",
                             "setBridgeCallbackPort 41234",
                             "applyStoredBridgeSettings",
                             "startBridge",
                             "attachRootView",
                             "installLifecycle",
                             "initSandbox",
                             "startAutoUpdates"};

}  // namespace

class StartupSequenceTest : public QObject {
  Q_OBJECT
 private slots:
  void stepsRunInTheirFixedOrder() {
    Recorder r;
    r.port = 41234;
    await(runStartupSequence(r.steps()));
    QCOMPARE(r.calls, kFullOrder);
  }

  void eachAwaitedStepHoldsTheNext_data() {
    QTest::addColumn<QString>("slow");
    for (const char* name : {"initWindowManagement", "windowReadyToShow", "installTlsTrust", "startCallbackServer"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void eachAwaitedStepHoldsTheNext() {
    QFETCH(QString, slow);
    Recorder r;
    r.port = 41234;
    StartupSteps steps = r.steps();
    const auto slowStep = r.slowStep(slow, 5000);
    if (slow == "initWindowManagement") steps.initWindowManagement = slowStep;
    if (slow == "windowReadyToShow") steps.windowReadyToShow = slowStep;
    if (slow == "installTlsTrust") steps.installTlsTrust = slowStep;
    if (slow == "startCallbackServer") steps.startCallbackServer = slowStep;

    auto run = runStartupSequence(std::move(steps));
    QVERIFY(!run.isReady());
    QCOMPARE(r.calls.last(), slow);  // nothing after it has started
    r.clock.advance(5000);
    await(std::move(run));
    QStringList expected = kFullOrder;
    expected.insert(expected.indexOf(slow) + 1, slow + " done");
    QCOMPARE(r.calls, expected);
  }

  void theWindowShowsWhileLaterStepsAreSlow() {
    Recorder r;
    StartupSteps steps = r.steps();
    // The window-ready callback itself takes a while; start-up does not wait for it.
    steps.onWindowReady = r.slowStep("onWindowReady", 60'000);
    steps.callbackServerPort = [] { return 0; };
    steps.startCallbackServer = r.slowStep("startCallbackServer", 1'000);
    auto run = runStartupSequence(std::move(steps));
    QVERIFY(r.calls.contains("onWindowReady"));
    QVERIFY(!r.calls.contains("attachRootView"));
    r.clock.advance(1'000);
    await(std::move(run));
    QVERIFY(r.calls.contains("attachRootView"));
    QVERIFY(!r.calls.contains("onWindowReady done"));
    // The window-ready work still ends on its own time, after start-up has finished.
    r.clock.advance(59'000);
    QVERIFY(r.calls.contains("onWindowReady done"));
  }

  // What only prepares later work (the location of the client context, the tray host,
  // the sandbox) never stands between the process start and the root view.
  void slowBackgroundStepsDoNotHoldTheRootView_data() {
    QTest::addColumn<QString>("slow");
    for (const char* name : {"buildClientContext", "installLifecycle", "initSandbox"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void slowBackgroundStepsDoNotHoldTheRootView() {
    QFETCH(QString, slow);
    Recorder r;
    r.port = 41234;
    StartupSteps steps = r.steps();
    const auto slowStep = r.slowStep(slow, 10'000);
    if (slow == "buildClientContext") steps.buildClientContext = slowStep;
    if (slow == "installLifecycle") steps.installLifecycle = slowStep;
    if (slow == "initSandbox") steps.initSandbox = slowStep;
    await(runStartupSequence(std::move(steps)));
    QCOMPARE(r.calls, kFullOrder);  // every step ran, in order, and none has ended yet
    r.clock.advance(10'000);
    QCOMPARE(r.calls.last(), slow + " done");
  }

  void theProbesStartTogetherAfterTheFirstFrame() {
    Recorder r;
    r.port = 41234;
    StartupSteps steps = r.steps();
    steps.installLifecycle = r.slowStep("installLifecycle", 2'000);
    steps.initSandbox = r.slowStep("initSandbox", 3'000);
    std::function<void()> held;
    steps.afterFirstFrame = [&held, &r](std::function<void()> work) {
      r.calls << "afterFirstFrame";
      held = std::move(work);
    };
    await(runStartupSequence(std::move(steps)));
    QCOMPARE(r.calls.mid(r.calls.indexOf("attachRootView")), (QStringList{"attachRootView", "afterFirstFrame"}));

    // The first frame is on screen: the tray, the sandbox and the update cycle start side
    // by side, none waiting for the one before it.
    QVERIFY(held);
    held();
    QCOMPARE(r.calls.mid(r.calls.indexOf("afterFirstFrame") + 1),
             (QStringList{"installLifecycle", "initSandbox", "startAutoUpdates"}));
    r.clock.advance(3'000);
    QCOMPARE(r.calls.mid(r.calls.size() - 2), (QStringList{"installLifecycle done", "initSandbox done"}));
  }

  void aFailingCallbackServerStillLeadsToTheRootView_data() {
    QTest::addColumn<int>("portAtFailure");
    QTest::addColumn<bool>("failsLater");
    QTest::newRow("no port chosen, fails at once") << 0 << false;
    QTest::newRow("port chosen, fails while starting") << 38001 << true;
  }
  void aFailingCallbackServerStillLeadsToTheRootView() {
    QFETCH(int, portAtFailure);
    QFETCH(bool, failsLater);
    LogCapture logs;
    Recorder r;
    r.port = portAtFailure;
    StartupSteps steps = r.steps();
    steps.startCallbackServer = failsLater ? r.slowStep("startCallbackServer", 100, "address in use")
                                           : std::function<QCoro::Task<void>()>([&r] {
                                               r.calls << "startCallbackServer";
                                               return Recorder::failNow("address in use");
                                             });
    auto run = runStartupSequence(std::move(steps));
    if (failsLater) {
      QVERIFY(!r.calls.contains("callbackServerPort"));  // the port is read only after the end
      r.clock.advance(100);
    }
    await(std::move(run));
    QCOMPARE(logs.count("[main] ProjectUiCallbackServer failed to start: address in use"), 1);
    const QString handOver = QStringLiteral("setBridgeCallbackPort %1").arg(portAtFailure);
    QVERIFY(r.calls.contains(handOver));
    QVERIFY(r.calls.indexOf(handOver) < r.calls.indexOf("startBridge"));
    for (const char* later : {"startBridge", "initSandbox", "startAutoUpdates", "attachRootView"})
      QVERIFY2(r.calls.contains(later), later);
  }

  void aFailingBridgeOrSandboxOnlyLogs_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("later");
    QTest::addColumn<QString>("line");
    QTest::newRow("bridge at once") << "startBridge" << false << "[main] MCP server failed to start: no bridge";
    QTest::newRow("bridge after the root view")
        << "startBridge" << true << "[main] MCP server failed to start: no bridge";
    QTest::newRow("sandbox at once") << "initSandbox" << false << "[main] Sandbox init failed: no bridge";
    QTest::newRow("sandbox after the root view") << "initSandbox" << true << "[main] Sandbox init failed: no bridge";
  }
  void aFailingBridgeOrSandboxOnlyLogs() {
    QFETCH(QString, failing);
    QFETCH(bool, later);
    QFETCH(QString, line);
    LogCapture logs;
    Recorder r;
    StartupSteps steps = r.steps();
    std::function<QCoro::Task<void>()> step =
        later ? r.slowStep(failing, 30'000, "no bridge") : std::function<QCoro::Task<void>()>([&r, failing] {
          r.calls << failing;
          return Recorder::failNow("no bridge");
        });
    (failing == "startBridge" ? steps.startBridge : steps.initSandbox) = step;

    // Start-up itself ends normally, with the root view attached, before a late failure.
    await(runStartupSequence(std::move(steps)));
    QVERIFY(r.calls.contains("attachRootView"));
    QCOMPARE(logs.count(line), later ? 0 : 1);
    if (later) {
      r.clock.advance(30'000);
      QCOMPARE(logs.count(line), 1);
    }
    QCOMPARE(logs.count("[main]"), 1);
  }

  void theBridgeAndSandboxAreNotAwaited() {
    Recorder r;
    StartupSteps steps = r.steps();
    steps.startBridge = r.slowStep("startBridge", 8000);
    steps.initSandbox = r.slowStep("initSandbox", 8000);
    await(runStartupSequence(std::move(steps)));
    QCOMPARE(r.calls.mid(r.calls.indexOf("startBridge")),
             (QStringList{"startBridge", "attachRootView", "installLifecycle", "initSandbox", "startAutoUpdates"}));
    r.clock.advance(8000);
    QVERIFY(r.calls.contains("startBridge done"));
    QVERIFY(r.calls.contains("initSandbox done"));
  }
};

HV_TEST_GUILESS_MAIN(StartupSequenceTest)
#include "test_startup_sequence.moc"
