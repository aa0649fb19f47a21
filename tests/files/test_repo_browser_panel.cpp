// The repository browser panel: which folder it browses for each kind of project (and
// the notice when a service-given path is refused), the repository list (the record's
// copy, else one quiet listCodeRepos, failures ignored, answers for another project
// dropped), the browser made anew only when its key changes, the settings, collapse and
// open-file actions, the keyboard, and renders in light and dark.
#include "fake_backend.h"
#include "files/host_file_list_model.h"
#include "files/ui/host_file_browser.h"
#include "files/ui/repo_browser_panel.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

void repoBrowserPanelTouch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

bool repoBrowserPanelWaitListed(HostFileBrowser* browser) {
  if (!browser) return false;
  QSignalSpy spy(browser, &HostFileBrowser::listed);
  return !browser->isLoading() || spy.wait(5000);
}

CodeRepo repoBrowserPanelRepo(const QString& name) {
  CodeRepo r;
  r.repoId = QStringLiteral("repo-") + name;
  r.name = name;
  return r;
}

}  // namespace

class RepoBrowserPanelTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString linked_;
  QString mirror_;
  std::unique_ptr<FakeBackend> server_;
  int repoCalls_ = 0;
  int repoStatus_ = 200;

  Project project(const QString& id, std::optional<QString> host, std::optional<QString> sandbox = std::nullopt,
                  QList<CodeRepo> repos = {}) {
    Project p;
    p.projectId = id;
    p.name = QStringLiteral("Demo ") + id;
    p.hostProjectPath = std::move(host);
    p.sandboxWorkspacePath = std::move(sandbox);
    p.codeRepos = std::move(repos);
    return p;
  }

  std::unique_ptr<RepoBrowserPanel> makePanel(RepoBrowserPanelOptions options) {
    options.mirror = mirror_;
    auto panel = std::make_unique<RepoBrowserPanel>(std::move(options));
    panel->resize(260, 420);
    return panel;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const QString top = QDir(dir_.path()).canonicalPath();
    linked_ = top + "/linked";
    mirror_ = top + "/home/halvenor-files";
    for (const QString& folder :
         {linked_ + "/src/ui", mirror_ + "/demo/notes/docs", mirror_ + "/projects/budget", top + "/outside"})
      QVERIFY(QDir().mkpath(folder));
    repoBrowserPanelTouch(linked_ + "/README.md");
    repoBrowserPanelTouch(linked_ + "/.env");
    repoBrowserPanelTouch(linked_ + "/src/ui/view.cpp");
    repoBrowserPanelTouch(mirror_ + "/demo/notes/notes.md");
    repoBrowserPanelTouch(mirror_ + "/projects/budget/budget.csv");
    QVERIFY(QFile::link(top + "/outside", mirror_ + "/demo/escape"));
  }

  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    repoCalls_ = 0;
    repoStatus_ = 200;
    server_->route("GET", "/api/v1/project/{id}/repos", [this](const FakeRequest& r) {
      ++repoCalls_;
      if (repoStatus_ != 200) return FakeResponse::json(repoStatus_, Json{{"message", "down"}});
      return FakeResponse::json(200, Json::array({Json{{"repoId", "r-" + r.params.value("id").toStdString()},
                                                       {"name", r.params.value("id").toStdString() + "-web"}}}));
    });
  }
  void cleanup() {
    QThreadPool::globalInstance()->waitForDone(5000);
    server_.reset();
  }

  void browsesTheRootOfEachKindOfProject_data() {
    QTest::addColumn<QString>("host");     // "-": none
    QTest::addColumn<QString>("sandbox");  // "-": none
    QTest::addColumn<QString>("root");     // "$L" linked, "$M" mirror; empty: refused
    QTest::addColumn<bool>("sandboxPaths");
    QTest::addColumn<QString>("firstEntry");
    QTest::newRow("linked folder") << "$L"
                                   << "-"
                                   << "$L" << false << "src";
    QTest::newRow("inside the mirror") << "/halvenor-files/demo//notes"
                                       << "-"
                                       << "$M/demo/notes" << false << "docs";
    QTest::newRow("sandbox only") << "-"
                                  << "/halvenor-files/projects/budget"
                                  << "$M/projects/budget" << true << "budget.csv";
    QTest::newRow("climbing out") << "/halvenor-files/../../.ssh"
                                  << "-"
                                  << "" << false << "";
    QTest::newRow("mirror folder linking out") << "/halvenor-files/demo/escape"
                                               << "-"
                                               << "" << false << "";
    QTest::newRow("relative linked folder") << "linked"
                                            << "-"
                                            << "" << false << "";
  }
  void browsesTheRootOfEachKindOfProject() {
    QFETCH(QString, host);
    QFETCH(QString, sandbox);
    QFETCH(QString, root);
    QFETCH(bool, sandboxPaths);
    QFETCH(QString, firstEntry);
    const auto expand = [&](QString text) { return text.replace("$L", linked_).replace("$M", mirror_); };
    auto panel = makePanel(
        {.project = project("p1", host == "-" ? std::nullopt : std::optional(expand(host)),
                            sandbox == "-" ? std::nullopt : std::optional(sandbox), {repoBrowserPanelRepo("kept")})});
    QCOMPARE(panel->rootPath(), expand(root));
    if (root.isEmpty()) {
      QVERIFY(!panel->browser());
      QVERIFY(panel->notice());
      QVERIFY(!panel->notice()->text().isEmpty());
      return;
    }
    QVERIFY(!panel->notice());
    QCOMPARE(panel->root().sandboxPaths, sandboxPaths);
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QCOMPARE(panel->browser()->model()->entries().first().name, firstEntry);
  }

  void copiesTheRecordsRepositoriesWithoutAsking() {
    auto panel = makePanel(
        {.project = project("p1", linked_, std::nullopt, {repoBrowserPanelRepo("web"), repoBrowserPanelRepo("api")})});
    QCOMPARE(panel->codeRepos().size(), 2);
    QCOMPARE(panel->selectedRepoIndex(), -1);
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QCOMPARE(repoCalls_, 0);
  }

  void asksOnceWhenTheRecordHasNone() {
    auto panel = makePanel({.project = project("p1", linked_)});
    QSignalSpy changed(panel.get(), &RepoBrowserPanel::codeReposChanged);
    QVERIFY(changed.wait(5000));
    QCOMPARE(repoCalls_, 1);
    QCOMPARE(panel->codeRepos().size(), 1);
    QCOMPARE(panel->codeRepos().first().name, QStringLiteral("p1-web"));
    // The same project again (a quiet refresh): no new request, the list is kept.
    panel->setProject(project("p1", linked_));
    QCOMPARE(panel->codeRepos().size(), 1);
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QCOMPARE(repoCalls_, 1);
  }

  void aFailedListingLeavesTheListEmpty() {
    repoStatus_ = 500;
    auto panel = makePanel({.project = project("p1", linked_)});
    QTRY_COMPARE(repoCalls_, 1);
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QVERIFY(panel->codeRepos().isEmpty());
    QVERIFY(!panel->notice());
  }

  void anotherProjectCopiesAgainAndDropsTheOldAnswer() {
    // p1's answer is held back until the panel shows p2, then p3 (both without
    // repositories of their own in the record... p2 has one).
    std::shared_ptr<DeferredReply> heldP1;
    server_->route("GET", "/api/v1/project/p1/repos", [&](const FakeRequest&) {
      ++repoCalls_;
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> reply) { heldP1 = std::move(reply); });
    });
    auto panel = makePanel({.project = project("p1", linked_)});
    QTRY_VERIFY(heldP1);
    panel->setProject(project("p2", linked_, std::nullopt, {repoBrowserPanelRepo("docs")}));
    QCOMPARE(panel->key(), QStringLiteral("left-repos-p2"));
    QCOMPARE(panel->codeRepos().size(), 1);
    QCOMPARE(panel->codeRepos().first().name, QStringLiteral("docs"));
    QCOMPARE(panel->selectedRepoIndex(), -1);
    panel->setProject(project("p3", linked_));
    QSignalSpy changed(panel.get(), &RepoBrowserPanel::codeReposChanged);
    heldP1->send(FakeResponse::json(200, Json::array({Json{{"repoId", "old"}, {"name", "p1-web"}}})));
    QVERIFY(changed.wait(5000));
    // Whichever answer came first, only p3's is kept.
    QTRY_COMPARE(server_->requestCount("GET", "/api/v1/project/p3/repos"), 1);
    QCOMPARE(panel->codeRepos().size(), 1);
    QCOMPARE(panel->codeRepos().first().name, QStringLiteral("p3-web"));
    QCOMPARE(changed.size(), 1);
  }

  void theBrowserIsMadeAnewOnlyWhenItsKeyChanges() {
    const Project first = project("p1", linked_);
    auto panel = makePanel({.project = first});
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QPointer<HostFileBrowser> browser = panel->browser();
    QCOMPARE(panel->browserKey(), QStringLiteral("browser-p1--1-") + linked_);
    QCOMPARE(browser->objectName(), panel->browserKey());
    Project renamed = first;
    renamed.name = QStringLiteral("Renamed");
    panel->setProject(renamed);
    QCOMPARE(panel->browser(), browser.data());
    Project moved = first;
    moved.hostProjectPath = QStringLiteral("/halvenor-files/demo/notes");
    panel->setProject(moved);
    QVERIFY(panel->browser() != browser.data());
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QCOMPARE(panel->browser()->rootPath(), mirror_ + "/demo/notes");
  }

  void handsTheActionsOn() {
    int settings = 0;
    int collapses = 0;
    QStringList opened;
    auto panel = makePanel({.project = project("p1", linked_),
                            .onCollapse = [&] { ++collapses; },
                            .onOpenFile = [&](const QString& path) { opened << path; },
                            .onOpenProjectSettings = [&] { ++settings; },
                            .selectedFilePath = linked_ + "/src/ui/view.cpp"});
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QCOMPARE(panel->settingsButton()->toolTip(), QStringLiteral("Project settings"));
    panel->settingsButton()->click();
    QCOMPARE(settings, 1);
    QVERIFY(panel->collapseButton());
    panel->collapseButton()->click();
    QCOMPARE(collapses, 1);
    // The open file is revealed; a new one too.
    QCOMPARE(panel->browser()->selectedPath(), linked_ + "/src/ui/view.cpp");
    panel->setSelectedFilePath(linked_ + "/README.md");
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    QCOMPARE(panel->browser()->selectedPath(), linked_ + "/README.md");
    const int row = panel->browser()->model()->rowOfPath(linked_ + "/README.md");
    panel->browser()->open(row);
    QCOMPARE(opened, QStringList{linked_ + "/README.md"});
  }

  void keyboardAlone() {
    AppTheme::apply(AppTheme::light());  // the app's style draws the focus rings
    int settings = 0;
    auto panel = makePanel(
        {.project = project("p1", linked_), .onCollapse = [] {}, .onOpenProjectSettings = [&] { ++settings; }});
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    const QString problems =
        screenProblems(panel.get(), {"Collapse file browser", "Folder linked, the top", "Copy directory path",
                                     "Refresh", "Files", "Project settings"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    panel->settingsButton()->setFocus();
    QTest::keyClick(panel->settingsButton(), Qt::Key_Space);
    QCOMPARE(settings, 1);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    auto panel = makePanel({.project = project("p1", linked_),
                            .isDark = dark,
                            .onCollapse = [] {},
                            .selectedFilePath = linked_ + "/src/ui/view.cpp"});
    QVERIFY(repoBrowserPanelWaitListed(panel->browser()));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(saveRender(panel.get(), "renders", dark ? "repo_browser_panel_dark" : "repo_browser_panel_light"));
    auto refused = makePanel({.project = project("p2", QStringLiteral("/halvenor-files/../../.ssh")), .isDark = dark});
    refused->show();
    QVERIFY(QTest::qWaitForWindowExposed(refused.get()));
    QVERIFY(saveRender(refused.get(), "renders",
                       dark ? "repo_browser_panel_refused_dark" : "repo_browser_panel_refused_light"));
  }
};

HV_TEST_MAIN(RepoBrowserPanelTest)
#include "test_repo_browser_panel.moc"
