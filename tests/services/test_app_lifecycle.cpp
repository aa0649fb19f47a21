#include "async_test.h"
#include "fixtures.h"
#include "log_capture.h"
#include "platform/app_assets.h"
#include "services/app_lifecycle_service.h"
#include "services/qt_lifecycle_shell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <stdexcept>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// What the fakes saw, in order.
using Journal = QStringList;

class FakeWindow final : public LifecycleWindow {
 public:
  explicit FakeWindow(Journal& j) : j_(j) {}
  void hide() override { j_ << "window.hide"; }
  void showAndFocus() override { j_ << "window.showAndFocus"; }
  void destroy() override { j_ << "window.destroy"; }

 private:
  Journal& j_;
};

class FakeTray final : public LifecycleTray {
 public:
  FakeTray(Journal& j, bool iconFails, bool menuFails) : j_(j), iconFails_(iconFails), menuFails_(menuFails) {}
  void setIcon(const QString& path) override {
    if (iconFails_) throw std::runtime_error("icon refused");
    j_ << "tray.setIcon " + path.section('/', -3);
  }
  void setContextMenu(const QList<MenuItem>& items) override {
    if (menuFails_) throw std::runtime_error("menu refused");
    QStringList keys;
    for (const auto& i : items) keys << (i.key.isEmpty() ? QStringLiteral("-") : i.key + "=" + i.label);
    j_ << "tray.setContextMenu " + keys.join('|');
  }
  void popUpContextMenu() override { j_ << "tray.popUp"; }
  void destroy() override { j_ << "tray.destroy"; }

 private:
  Journal& j_;
  bool iconFails_, menuFails_;
};

class FakeMermaid final : public MermaidBackendControl {
 public:
  enum Mode { Quick, Fails, Hangs };
  FakeMermaid(Journal& j, Clock& clock, Mode mode) : j_(j), clock_(clock), mode_(mode) {}
  QCoro::Task<void> shutdown() override {
    j_ << "mermaid.shutdown";
    if (mode_ == Fails) throw std::runtime_error("browser gone");
    if (mode_ == Hangs) co_await clock_.sleep(3'600'000);
    j_ << "mermaid.closed";
  }

 private:
  Journal& j_;
  Clock& clock_;
  Mode mode_;
};

/// A service with fakes around it.
struct Rig {
  Journal journal;
  ManualClock clock;
  bool host = true;
  bool iconFails = false;
  bool menuFails = false;
  bool bridgeFails = false;
  int probes = 0;
  FakeWindow window{journal};
  std::unique_ptr<FakeMermaid> mermaid;
  AppLifecycleService service{clock,
                              [this]() -> QCoro::Task<bool> {
                                ++probes;
                                co_return host;
                              },
                              [this](AppLifecycleService&) -> std::unique_ptr<LifecycleTray> {
                                return std::make_unique<FakeTray>(journal, iconFails, menuFails);
                              }};

  Rig() {
    service.setWindow(&window);
    service.setBridgeStopper([this]() -> QCoro::Task<void> {
      journal << "bridge.stop";
      if (bridgeFails) throw std::runtime_error("bridge did not answer");
      co_return;
    });
  }
  void withMermaid(FakeMermaid::Mode mode) {
    mermaid = std::make_unique<FakeMermaid>(journal, clock, mode);
    service.setMermaidBackend([this] { return mermaid.get(); });
  }
};

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

}  // namespace

class AppLifecycleTest : public QObject {
  Q_OBJECT
 private slots:
  // The probe asks the session bus over the app's own connection, no child process.
  void trayHostProbe_data() {
    QTest::addColumn<QString>("bus");  // "session", or "none" for a connection that is not up
    QTest::addColumn<bool>("watcher");
    QTest::addColumn<bool>("present");
    QTest::newRow("watcher owned") << "session" << true << true;
    QTest::newRow("no watcher") << "session" << false << false;
    QTest::newRow("no bus") << "none" << true << false;
  }
  void trayHostProbe() {
    QFETCH(QString, bus);
    QFETCH(bool, watcher);
    QFETCH(bool, present);
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
    // The watcher is another peer on the bus: a second connection of this process.
    const QString peer = QStringLiteral("tray-watcher");
    QDBusConnection watcherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peer);
    auto gone = qScopeGuard([&] {
      watcherBus.unregisterService(kWatcher);
      QDBusConnection::disconnectFromBus(peer);
    });
    if (watcher && !watcherBus.registerService(kWatcher)) QSKIP("a tray host runs on this bus");
    if (!watcher && QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcher))
      QSKIP("a tray host runs on this bus");

    const QDBusConnection asked =
        bus == "session" ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("not-connected"));
    QCOMPARE(await(AppLifecycleService::linuxTrayHostPresent(asked)), present);
  }

  void installAndClose_data() {
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("iconFails");
    QTest::addColumn<bool>("menuFails");
    QTest::addColumn<QStringList>("afterInstall");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QStringList>("afterClose");
    const QStringList quitSteps{"bridge.stop", "window.destroy"};
    const QString menu = "tray.setContextMenu show=Open Halvenor|-|quit=Quit Halvenor";
    const QString icon = "tray.setIcon assets/images/hv_logo_32x32.png";
    QTest::newRow("tray host: close hides")
        << true << false << false << QStringList{icon, menu} << QString() << QStringList{"window.hide"};
    QTest::newRow("no tray host: close quits")
        << false << false << false << QStringList{} << "[AppLifecycle] no tray host on this desktop - close will quit"
        << quitSteps;
    QTest::newRow("icon refused: close quits")
        << true << true << false << QStringList{"tray.destroy"}
        << "[AppLifecycle] tray unavailable (icon refused) - close will quit instead" << quitSteps;
    QTest::newRow("menu refused: close quits")
        << true << false << true << QStringList{icon, "tray.destroy"}
        << "[AppLifecycle] tray unavailable (menu refused) - close will quit instead" << quitSteps;
  }
  void installAndClose() {
    QFETCH(bool, host);
    QFETCH(bool, iconFails);
    QFETCH(bool, menuFails);
    QFETCH(QStringList, afterInstall);
    QFETCH(QString, logged);
    QFETCH(QStringList, afterClose);
    LogCapture log;
    Rig rig;
    rig.host = host;
    rig.iconFails = iconFails;
    rig.menuFails = menuFails;

    await(rig.service.install());
    QCOMPARE(rig.journal, afterInstall);
    QCOMPARE(rig.service.trayAvailable(), host && !iconFails && !menuFails);
    if (!logged.isEmpty()) QVERIFY2(log.count(logged) > 0, qPrintable(log.lines().join('\n')));

    rig.journal.clear();
    await(rig.service.closeRequested());
    QCOMPARE(rig.journal, afterClose);
    QCOMPARE(rig.service.quitting(), afterClose != QStringList{"window.hide"});
  }

  void installTwiceProbesOnce() {
    Rig rig;
    await(rig.service.install());
    await(rig.service.install());
    QCOMPARE(rig.probes, 1);
    QCOMPARE(rig.journal.filter("tray.setIcon").size(), 1);
  }

  void trayEvents_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("left press") << "press:left" << QStringList{"window.showAndFocus"};
    QTest::newRow("right press") << "press:right" << QStringList{"tray.popUp"};
    QTest::newRow("middle press") << "press:middle" << QStringList{};
    QTest::newRow("menu show") << "menu:show" << QStringList{"window.showAndFocus"};
    QTest::newRow("menu quit") << "menu:quit" << QStringList{"bridge.stop", "tray.destroy", "window.destroy"};
  }
  void trayEvents() {
    QFETCH(QString, event);
    QFETCH(QStringList, expected);
    Rig rig;
    await(rig.service.install());
    rig.journal.clear();
    const QString arg = event.section(':', 1);
    if (event.startsWith("press"))
      rig.service.trayPressed(arg == "left" ? Qt::LeftButton : arg == "right" ? Qt::RightButton : Qt::MiddleButton);
    else
      rig.service.trayMenuClicked(arg);
    QCOMPARE(rig.journal, expected);
  }

  void quitOrder_data() {
    QTest::addColumn<bool>("withTray");
    QTest::addColumn<bool>("bridgeFails");
    QTest::addColumn<int>("mermaid");  // -1: no backend yet
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("tray, browser closes")
        << true << false << int(FakeMermaid::Quick)
        << QStringList{"bridge.stop", "mermaid.shutdown", "mermaid.closed", "tray.destroy", "window.destroy"};
    QTest::newRow("no tray, no browser yet") << false << false << -1 << QStringList{"bridge.stop", "window.destroy"};
    QTest::newRow("bridge fails, browser fails")
        << true << true << int(FakeMermaid::Fails)
        << QStringList{"bridge.stop", "mermaid.shutdown", "tray.destroy", "window.destroy"};
  }
  void quitOrder() {
    QFETCH(bool, withTray);
    QFETCH(bool, bridgeFails);
    QFETCH(int, mermaid);
    QFETCH(QStringList, expected);
    LogCapture log;
    Rig rig;
    rig.host = withTray;
    rig.bridgeFails = bridgeFails;
    if (mermaid >= 0) rig.withMermaid(FakeMermaid::Mode(mermaid));
    await(rig.service.install());
    rig.journal = rig.journal.filter("destroy");
    await(rig.service.quit());
    QCOMPARE(rig.journal, expected);
    QCOMPARE(log.count("[AppLifecycle] bridge shutdown failed: bridge did not answer") > 0, bridgeFails);
  }

  void hangingBrowserIsCutAtTwoSeconds() {
    Rig rig;
    rig.withMermaid(FakeMermaid::Hangs);
    await(rig.service.install());
    rig.journal.clear();

    auto quitting = rig.service.quit();
    QCOMPARE(rig.journal, (QStringList{"bridge.stop", "mermaid.shutdown"}));
    QVERIFY(!quitting.isReady());
    rig.clock.advance(1999);
    QVERIFY(!rig.journal.contains("window.destroy"));
    // A close request meanwhile no longer hides the window, nor starts a second quit.
    QVERIFY(!await(rig.service.hideInsteadOfClose()));
    await(rig.service.quit());
    rig.clock.advance(1);
    QCOMPARE(rig.journal, (QStringList{"bridge.stop", "mermaid.shutdown", "tray.destroy", "window.destroy"}));
    QVERIFY(quitting.isReady());
    // The browser answers at last, so its call ends before the test does.
    rig.clock.advance(3'600'000);
  }

  void quittingTwiceIsHarmless() {
    Rig rig;
    rig.withMermaid(FakeMermaid::Quick);
    await(rig.service.install());
    rig.journal.clear();
    await(rig.service.quit());
    const Journal once = rig.journal;
    await(rig.service.quit());
    rig.service.trayMenuClicked("quit");
    await(rig.service.closeRequested());
    QCOMPARE(rig.journal, once);
    QVERIFY(rig.service.quitting());
  }

  void missingIconAssetLeavesNoTray() {
    QTemporaryDir emptyAssets;
    AppAssets::setRootForTesting(emptyAssets.path());
    LogCapture log;
    Journal journal;
    FakeWindow window(journal);
    ManualClock clock;
    AppLifecycleService service(
        clock, []() -> QCoro::Task<bool> { co_return true; }, [](AppLifecycleService& s) { return makeSystemTray(s); });
    service.setWindow(&window);
    await(service.install());
    AppAssets::setRootForTesting({});
    QVERIFY(!service.trayAvailable());
    QVERIFY((log.count("[AppLifecycle] tray unavailable (tray icon image missing: ")) > 0);
    await(service.closeRequested());
    QCOMPARE(journal, QStringList{"window.destroy"});
  }

  void widgetCloseButtonGoesThroughTheService_data() {
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("hiddenStillAlive");
    QTest::newRow("with tray the window hides") << true << true;
    QTest::newRow("without tray the window goes") << false << false;
  }
  void widgetCloseButtonGoesThroughTheService() {
    QFETCH(bool, host);
    QFETCH(bool, hiddenStillAlive);
    Journal journal;
    ManualClock clock;
    AppLifecycleService service(
        clock, [host]() -> QCoro::Task<bool> { co_return host; },
        [&journal](AppLifecycleService&) { return std::make_unique<FakeTray>(journal, false, false); });
    bool bridgeStopped = false;
    service.setBridgeStopper([&bridgeStopped]() -> QCoro::Task<void> {
      bridgeStopped = true;
      co_return;
    });
    auto* widget = new QWidget;
    QPointer<QWidget> alive(widget);
    WidgetLifecycleWindow window(widget, service, /*endsProgram=*/false);
    service.setWindow(&window);
    widget->show();
    await(service.install());

    widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!alive.isNull(), hiddenStillAlive);
    QCOMPARE(bridgeStopped, !host);
    if (alive) {
      QVERIFY(!widget->isVisible());
      service.trayPressed(Qt::LeftButton);
      QVERIFY(widget->isVisible());
      delete widget;
    }
  }
};

HV_TEST_MAIN(AppLifecycleTest)
#include "test_app_lifecycle.moc"
