// The title bar: Back to Home only with a real project open, the menu and the buttons
// giving the same intents, the close button hiding to a tray or quitting without one,
// the maximise button following the window's state, and the project-mode gradient.
#include "async_test.h"
#include "dialog_driver.h"
#include "platform/clock.h"
#include "project_service_rig.h"
#include "services/app_lifecycle_service.h"
#include "theme/app_theme.h"
#include "theme/theme_cubit.h"
#include "window/ui/title_bar.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kTitleBarHome = QString::fromLatin1(kDefaultProjectId);

class FakeWindow final : public LifecycleWindow {
 public:
  explicit FakeWindow(QStringList& j) : j_(j) {}
  void hide() override { j_ << "hide"; }
  void showAndFocus() override { j_ << "show"; }
  void destroy() override { j_ << "destroy"; }

 private:
  QStringList& j_;
};

class FakeTray final : public LifecycleTray {
 public:
  void setIcon(const QString&) override {}
  void setContextMenu(const QList<MenuItem>&) override {}
  void popUpContextMenu() override {}
  void destroy() override {}
};

/// A lifecycle service over fakes, with or without a tray host.
struct Lifecycle {
  QStringList journal;
  ManualClock clock;
  bool host;
  FakeWindow window{journal};
  AppLifecycleService service{
      clock, [this]() -> QCoro::Task<bool> { co_return host; },
      [](AppLifecycleService&) -> std::unique_ptr<LifecycleTray> { return std::make_unique<FakeTray>(); }};
  explicit Lifecycle(bool withTray) : host(withTray) {
    service.setWindow(&window);
    service.setBridgeStopper([]() -> QCoro::Task<void> { co_return; });
  }
};

}  // namespace

class TitleBarTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProjectServiceRig> rig_;
  ProjectCubit* cubit_ = nullptr;
  std::unique_ptr<ThemeCubit> theme_;

  TitleBarContainers containers(AppLifecycleService* lifecycle = nullptr) {
    return {.projects = *cubit_,
            .theme = theme_.get(),
            .lifecycle = lifecycle,
            .switcher = {.canUseTemplates = []() -> QCoro::Task<bool> { co_return false; },
                         .lastOpened = [](const QString&) -> std::int64_t { return 0; }},
            .setupButton = [](const QColor&, QWidget*) -> QWidget* { return nullptr; }};
  }

 private slots:
  void init() {
    rig_ = std::make_unique<ProjectServiceRig>();
    QVERIFY(rig_->server.isListening());
    rig_->listed = {projectJson(kTitleBarHome, "Home"), projectJson("p1", "P1")};
    cubit_ = rig_->cubit.get();
    theme_ = std::make_unique<ThemeCubit>(rig_->prefs);
  }
  void cleanup() {
    closeOpenDialogs();
    theme_.reset();
    rig_.reset();
  }

  void backToHomeOnlyWithARealProject() {
    TitleBar bar(containers());
    bar.show();
    QVERIFY(!bar.showsBackToHome());
    // With the home project open the menu follows the 8 px gap directly.
    QCOMPARE(bar.menuButton()->x(), 8);
    await(cubit_->loadProjects());
    await(cubit_->selectProject("p1"));
    QVERIFY(bar.showsBackToHome());
    bar.backToHomeButton()->click();
    QTRY_VERIFY(!bar.showsBackToHome());
    // The list named the home project, so going home opens it.
    QTRY_VERIFY(ProjectSwitcher::_activeRealProject(cubit_->state()) == std::nullopt &&
                std::holds_alternative<ProjectDetailLoaded>(cubit_->state()));
    QCOMPARE(std::get<ProjectDetailLoaded>(cubit_->state()).project.projectId, kTitleBarHome);
  }

  void menuAndButtonsGiveTheSameIntent_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("signal");
    QTest::newRow("open file") << "open_file"
                               << "openFileRequested";
    QTest::newRow("open folder") << "open_folder"
                                 << "openFolderRequested";
    QTest::newRow("clone") << "clone_repo"
                           << "cloneRequested";
    QTest::newRow("settings") << "settings"
                              << "settingsRequested";
    QTest::newRow("unknown value") << "share"
                                   << "";
  }
  void menuAndButtonsGiveTheSameIntent() {
    QFETCH(QString, value);
    QFETCH(QString, signal);
    TitleBar bar(containers());
    QStringList fired;
    // Through the menu itself, as a click on its item does.
    QAction* item = nullptr;
    for (QAction* a : bar.menu()->actions())
      if (a->data().toString() == value) item = a;
    QSignalSpy file(&bar, &TitleBar::openFileRequested), folder(&bar, &TitleBar::openFolderRequested),
        clone(&bar, &TitleBar::cloneRequested), settings(&bar, &TitleBar::settingsRequested);
    if (item)
      item->trigger();
    else
      bar._onMenuSelected(value);
    if (file.count()) fired << "openFileRequested";
    if (folder.count()) fired << "openFolderRequested";
    if (clone.count()) fired << "cloneRequested";
    if (settings.count()) fired << "settingsRequested";
    QCOMPARE(fired, signal.isEmpty() ? QStringList{} : QStringList{signal});
    if (value == "settings") {
      // The title bar's own Settings button asks for exactly the same.
      bar.settingsButton()->click();
      QCOMPARE(settings.count(), 2);
      QCOMPARE(file.count() + folder.count() + clone.count(), 0);
    }
  }

  void closeHidesWithATrayAndQuitsWithout_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QStringList>("journal");
    QTest::newRow("tray") << true << QStringList{"hide"};
    QTest::newRow("no tray") << false << QStringList{"destroy"};
  }
  void closeHidesWithATrayAndQuitsWithout() {
    QFETCH(bool, tray);
    QFETCH(QStringList, journal);
    Lifecycle life(tray);
    await(life.service.install());
    TitleBar bar(containers(&life.service));
    bar.closeButton()->click();
    QTRY_COMPARE(life.journal, journal);
    QCOMPARE(life.service.quitting(), !tray);
  }

  void maximizeButtonFollowsTheWindow() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new TitleBar(containers());
    column->addWidget(bar);
    window.resize(900, 200);
    window.show();
    QVERIFY(!bar->isMaximized());
    QCOMPARE(bar->maximizeButton()->toolTip(), QStringLiteral("Maximize"));
    window.setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(bar->isMaximized());
    QCOMPARE(bar->maximizeButton()->toolTip(), QStringLiteral("Restore"));
    QCOMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Restore"));
    // Minimising a maximised window is no restore.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    QVERIFY(bar->isMaximized());
    window.setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!bar->isMaximized());
    QCOMPARE(bar->maximizeButton()->toolTip(), QStringLiteral("Maximize"));
  }

  void gradientOnlyInProjectMode() {
    AppTheme::apply(AppTheme::dark());
    TitleBar bar(containers());
    bar.resize(800, TitleBar::kHeight);
    bar.show();
    const auto edges = [&] {
      const QImage image = bar.grab().toImage();
      return std::make_pair(image.pixelColor(2, 20), image.pixelColor(image.width() - 3, 20));
    };
    QVERIFY(!bar.showsProjectLook());
    auto [left, right] = edges();
    QCOMPARE(left, right);
    theme_->setProjectMode(true);
    QVERIFY(bar.showsProjectLook());
    std::tie(left, right) = edges();
    QVERIFY(left != right);
    QVERIFY(left.red() > right.red());  // the orange side
    theme_->setProjectMode(false);
    QVERIFY(!bar.showsProjectLook());
  }

  void screenshots() {
    await(cubit_->loadProjects());
    for (bool project : {false, true}) {
      if (project) await(cubit_->selectProject("p1"));
      theme_->setProjectMode(project);
      for (bool dark : {false, true}) {
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        TitleBar bar(containers());
        bar.resize(960, TitleBar::kHeight);
        bar.show();
        QCoreApplication::processEvents();
        const QString name = QString("/title_bar_%1-%2.png").arg(project ? "project" : "home", dark ? "dark" : "light");
        QVERIFY(bar.grab().save(screenshotDir() + name));
      }
    }
  }
};

HV_TEST_MAIN(TitleBarTest)
#include "test_title_bar.moc"
