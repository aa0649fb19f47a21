// The updates section over the updater: the status card by status, the single check when
// opened on a fresh start, a failed download titled as a download, and "Restart now"
// starting the new version before leaving through the quit sequence.
#include "async_test.h"
#include "config/env.h"
#include "fake_http_server.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "services/app_lifecycle_service.h"
#include "services/update_service.h"
#include "settings/ui/updates_section.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::settings_views;
using test::FakeHttpServer;
using test::FakeRequest;
using test::FakeResponse;

Q_DECLARE_METATYPE(hv::UpdateStatus)

namespace {

/// An updater whose state the test sets.
class StagedUpdates final : public UpdateService {
 public:
  using UpdateService::UpdateService;
  void stage(UpdateState s) { publish(std::move(s)); }
};

/// A fake release CDN serving a manifest, and an archive address that answers 404.
struct UpdatesFakeCdn {
  FakeHttpServer server;
  UpdatesFakeCdn() {
    server.listen();
    server.route("GET", "/cdn/app/latest/cloud/linux/app-manifest.json", [this](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"version", "99.0.0"},
                                          {"url", (server.baseUrl() + "/cdn/releases/gone.tar.gz").toStdString()},
                                          {"sha256", std::string(64, 'a')},
                                          {"sizeBytes", 1234}});
    });
    Env::overrideForTesting("releaseCdnBase", server.baseUrl() + "/cdn");
    Env::overrideForTesting("updateChannel", "");
  }
  ~UpdatesFakeCdn() { Env::overrideForTesting("releaseCdnBase", ""); }
  int manifestRequests() const { return server.requestsTo("/cdn/app/latest/cloud/linux/app-manifest.json").size(); }
};

UpdateInfo stagedInfo(qint64 size = 15728640) {
  return UpdateInfo{.version = "0.8.0", .url = "https://cdn.example/x.tar.gz", .sha256 = "ab", .sizeBytes = size};
}

class UpdatesFakeWindow final : public LifecycleWindow {
 public:
  QStringList* log;
  explicit UpdatesFakeWindow(QStringList* l) : log(l) {}
  void hide() override {}
  void showAndFocus() override {}
  void destroy() override { *log << "window destroyed"; }
};

}  // namespace

class TestUpdatesSection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { KeyboardAccess::install(*qApp); }
  void statusContent_data() {
    QTest::addColumn<UpdateStatus>("status");
    QTest::addColumn<int>("failedStep");   // -1: none
    QTest::addColumn<double>("progress");  // -1: none
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("checkEnabled");
    const QString running = AppConfig::displayVersion();
    QTest::newRow("checking") << UpdateStatus::checking << -1 << -1.0 << qint64(0) << "Checking for updates..."
                              << ""
                              << "" << QStringList{} << false;
    QTest::newRow("up to date") << UpdateStatus::upToDate << -1 << -1.0 << qint64(0) << "You are up to date"
                                << "Version " + running + " is the newest published build."
                                << "" << QStringList{} << true;
    QTest::newRow("available, 15 MiB") << UpdateStatus::available << -1 << -1.0 << qint64(15728640)
                                       << "Version 0.8.0 is available"
                                       << "Download size: 15.0 MB"
                                       << "" << QStringList{"Download"} << true;
    QTest::newRow("available, no size") << UpdateStatus::available << -1 << -1.0 << qint64(0)
                                        << "Version 0.8.0 is available"
                                        << ""
                                        << "" << QStringList{"Download"} << true;
    QTest::newRow("downloading 0.456") << UpdateStatus::downloading << -1 << 0.456 << qint64(1)
                                       << "Downloading version 0.8.0..."
                                       << ""
                                       << "46%" << QStringList{} << false;
    QTest::newRow("downloading, no progress")
        << UpdateStatus::downloading << -1 << -1.0 << qint64(1) << "Downloading version 0.8.0..."
        << ""
        << "0%" << QStringList{} << false;
    QTest::newRow("downloaded") << UpdateStatus::downloaded << -1 << 1.0 << qint64(1)
                                << "Version 0.8.0 downloaded and verified"
                                << "The file matches its published checksum."
                                << "" << QStringList{"Install 0.8.0", "Show the file"} << true;
    QTest::newRow("installing") << UpdateStatus::installing << -1 << -1.0 << qint64(1) << "Installing version 0.8.0"
                                << "Unpacking and checking it before switching over."
                                << "" << QStringList{} << false;
    QTest::newRow("installed") << UpdateStatus::installed << -1 << -1.0 << qint64(1) << "Version 0.8.0 is installed"
                               << "Restart Halvenor to start using it."
                               << "" << QStringList{"Restart now"} << true;
    QTest::newRow("check failed") << UpdateStatus::failed << int(UpdateStep::check) << -1.0 << qint64(1)
                                  << "Couldn't check for updates"
                                  << "boom"
                                  << "" << QStringList{} << true;
    QTest::newRow("download failed") << UpdateStatus::failed << int(UpdateStep::download) << -1.0 << qint64(1)
                                     << "Couldn't download the update"
                                     << "boom"
                                     << "" << QStringList{} << true;
    QTest::newRow("install failed") << UpdateStatus::failed << int(UpdateStep::install) << -1.0 << qint64(1)
                                    << "Couldn't install the update"
                                    << "boom"
                                    << "" << QStringList{} << true;
  }
  void statusContent() {
    QFETCH(UpdateStatus, status);
    QFETCH(int, failedStep);
    QFETCH(double, progress);
    QFETCH(qint64, size);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, percent);
    QFETCH(QStringList, buttons);
    QFETCH(bool, checkEnabled);
    ManualClock clock;
    StagedUpdates updates({.clock = &clock});
    UpdateState s;
    s.status = status;
    s.info = stagedInfo(size);
    if (status == UpdateStatus::failed) s.message = "boom";
    if (failedStep >= 0) s.failedStep = UpdateStep(failedStep);
    if (progress >= 0) s.progress = progress;
    if (status == UpdateStatus::downloaded) s.downloadedPath = "/tmp/Halvenor-0.8.0.tar.gz";
    updates.stage(s);
    _UpdatesSection section({.updates = &updates, .clock = &clock});
    QCOMPARE(section.statusTitle(), title);
    QCOMPARE(section.statusDetail(), detail);
    QCOMPARE(section.progressText(), percent);
    for (const QString& b : buttons) QVERIFY2(section.actionButton(b), qPrintable(b));
    QCOMPARE(section.statusCard()->findChildren<QPushButton*>().size(), buttons.size());
    QCOMPARE(section.checkButton()->isEnabled(), checkEnabled);
    QCOMPARE(section.checkButton()->text(),
             status == UpdateStatus::checking ? QStringLiteral("Checking") : QStringLiteral("Check now"));
  }

  void oneCheckWhenOpenedIdle() {
    UpdatesFakeCdn cdn;
    ManualClock clock;
    QTemporaryDir root;
    UpdateService updates({.clock = &clock, .installRoot = root.path(), .runningVersion = "0.7.32"});
    {
      _UpdatesSection section({.updates = &updates, .clock = &clock});
      QCOMPARE(section.statusTitle(), QStringLiteral("Checking for updates..."));
      QTRY_COMPARE(updates.status(), UpdateStatus::available);
      QCOMPARE(cdn.manifestRequests(), 1);
      QCOMPARE(section.statusTitle(), QStringLiteral("Version 99.0.0 is available"));
      QCOMPARE(section.statusDetail(), QStringLiteral("Download size: 0.0 MB"));
    }
    // Opened again while not idle: no check.
    _UpdatesSection again({.updates = &updates, .clock = &clock});
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QCOMPARE(cdn.manifestRequests(), 1);

    // "Check now" checks again; a failed download is titled as one.
    QTest::mouseClick(again.checkButton(), Qt::LeftButton);
    QTRY_COMPARE(cdn.manifestRequests(), 2);
    QTRY_COMPARE(updates.status(), UpdateStatus::available);
    QTest::mouseClick(again.actionButton("Download"), Qt::LeftButton);
    QTRY_COMPARE(updates.status(), UpdateStatus::failed);
    QCOMPARE(updates.state().failedStep, std::optional(UpdateStep::download));
    QCOMPARE(again.statusTitle(), QStringLiteral("Couldn't download the update"));
    QVERIFY(again.statusDetail().contains("404"));
  }

  void restartStartsTheNewVersionThenQuits() {
    ManualClock clock;
    StagedUpdates updates({.clock = &clock, .installRoot = "/opt/halvenor-test"});
    UpdateState s;
    s.status = UpdateStatus::installed;
    s.info = stagedInfo();
    updates.stage(s);
    QStringList log;
    AppLifecycleService lifecycle(
        clock, []() -> QCoro::Task<bool> { co_return false; },
        [](AppLifecycleService&) -> std::unique_ptr<LifecycleTray> { return nullptr; });
    UpdatesFakeWindow window(&log);
    lifecycle.setWindow(&window);
    lifecycle.setBridgeStopper([&log]() -> QCoro::Task<void> {
      log << "bridge stopped";
      co_return;
    });
    QTemporaryDir dir;
    QSettingsPreferences prefs(dir.path() + "/halvenor.conf");
    prefs.setString("theme_mode", "dark");
    _UpdatesSection section({.updates = &updates,
                             .clock = &clock,
                             .relaunch = [&log](const QString& root) { log << "relaunch " + root; },
                             .lifecycle = &lifecycle,
                             .preferences = &prefs,
                             .exit = [&log](int code) { log << QString("exit %1").arg(code); }});
    QPushButton* restart = section.actionButton("Restart now");
    QVERIFY(restart);
    QTest::mouseClick(restart, Qt::LeftButton);
    QCOMPARE(log, QStringList{"relaunch /opt/halvenor-test"});
    // A second press starts nothing more.
    QPushButton* again = section.actionButton("Restart now");
    QVERIFY(again && !again->isEnabled());
    QVERIFY(!section.checkButton()->isEnabled());
    clock.advance(399);
    QCoreApplication::processEvents();
    QCOMPARE(log.size(), 1);
    clock.advance(1);
    QTRY_COMPARE(log, (QStringList{"relaunch /opt/halvenor-test", "bridge stopped", "window destroyed", "exit 0"}));
    QVERIFY(lifecycle.quitting());
    // The preferences reached the disk before leaving.
    QSettings onDisk(dir.path() + "/halvenor.conf", QSettings::IniFormat);
    QCOMPARE(onDisk.value("theme_mode").toString(), QStringLiteral("dark"));
  }

  void sizesAndPercents_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("detail");
    QTest::newRow("15 MiB") << qint64(15728640) << "Download size: 15.0 MB";
    QTest::newRow("none") << qint64(0) << "";
    QTest::newRow("one byte") << qint64(1) << "Download size: 0.0 MB";
    QTest::newRow("1.5 MiB") << qint64(1572864) << "Download size: 1.5 MB";
  }
  void sizesAndPercents() {
    QFETCH(qint64, bytes);
    QFETCH(QString, detail);
    QCOMPARE(_UpdatesSection::sizeDetail(bytes), detail);
    QCOMPARE(_UpdatesSection::percentText(0.456), QStringLiteral("46%"));
    QCOMPARE(_UpdatesSection::percentText(std::nullopt), QStringLiteral("0%"));
    QCOMPARE(_UpdatesSection::percentText(1.0), QStringLiteral("100%"));
  }

  void keyboardAndScreenshots() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      ManualClock clock;
      StagedUpdates updates({.clock = &clock});
      UpdateState s;
      s.status = UpdateStatus::downloaded;
      s.info = stagedInfo();
      s.downloadedPath = "/home/me/Downloads/Halvenor updates/Halvenor-0.8.0-linux-x64.tar.gz";
      updates.stage(s);
      QWidget window;
      window.resize(760, 700);
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* section = new _UpdatesSection({.updates = &updates, .clock = &clock}, &window);
      layout->addWidget(section);
      window.show();
      QApplication::setActiveWindow(&window);
      QVERIFY(QTest::qWaitForWindowActive(&window));
      const QString problems = test::screenProblems(section, {"Check now", "Install 0.8.0", "Show the file"});
      QVERIFY2(problems.isEmpty(), qPrintable(problems));
      test::saveScreenshot(section, dark ? "updates_section_dark" : "updates_section_light");
      // A new status keeps the focus on the card's next step.
      section->actionButton("Install 0.8.0")->setFocus(Qt::TabFocusReason);
      s.status = UpdateStatus::installed;
      updates.stage(s);
      QTRY_COMPARE(QApplication::focusWidget(), section->actionButton("Restart now"));
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(TestUpdatesSection)
#include "test_updates_section.moc"
