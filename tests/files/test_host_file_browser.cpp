// The host file browser over temporary trees: what a folder lists (order, links, dot
// files), navigation through rows, the trail and the up button, revealing a file in a
// folder further down (selected and centred), a slow older listing that must not
// replace a newer one, the messages of empty and missing folders, the sandbox form of
// copied paths, the keyboard, and renders in light and dark.
#include "files/host_file_list_model.h"
#include "files/ui/host_file_browser.h"
#include "files/ui/host_file_icons.h"
#include "files/ui/host_file_preview.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "theme/app_theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QStringList names(const QList<HostFileEntry>& entries) {
  QStringList out;
  for (const auto& entry : entries) out << entry.name;
  return out;
}

QStringList shownNames(const HostFileBrowser& browser) { return names(browser.model()->entries()); }

/// Waits for the browser's next listing.
bool waitListed(HostFileBrowser& browser) {
  QSignalSpy spy(&browser, &HostFileBrowser::listed);
  return spy.wait(5000);
}

}  // namespace

class HostFileBrowserTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString root_;

  /// A browser over `root_` that has shown its first listing.
  std::unique_ptr<HostFileBrowser> makeBrowser(HostFileBrowserOptions options = {}) {
    if (options.rootPath.isEmpty()) options.rootPath = root_;
    auto browser = std::make_unique<HostFileBrowser>(std::move(options));
    new QAbstractItemModelTester(browser->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 browser.get());
    browser->resize(260, 420);
    if (!waitListed(*browser)) return nullptr;
    return browser;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    root_ = QDir(dir_.path()).canonicalPath() + QStringLiteral("/proj");
    for (const char* folder : {"A/inner", "B", "deep/x/y", "empty", ".git"})
      QVERIFY(QDir().mkpath(root_ + "/" + folder));
    touch(root_ + "/b.txt", "12345");
    touch(root_ + "/a.md");
    touch(root_ + "/.env");
    touch(root_ + "/A/inner/note.py");
    for (int i = 0; i < 80; ++i) touch(root_ + QStringLiteral("/deep/x/y/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    QVERIFY(QDir().mkpath(dir_.path() + "/outside"));
    touch(dir_.path() + "/outside/secret.txt", "1234567890");
    QVERIFY(QFile::link(dir_.path() + "/outside", root_ + "/link-to-folder"));
    QVERIFY(QFile::link(dir_.path() + "/outside/secret.txt", root_ + "/link-to-file"));
    QVERIFY(QFile::link(dir_.path() + "/gone", root_ + "/dangling"));
  }

  void cleanup() { QThreadPool::globalInstance()->waitForDone(5000); }

  void listsFoldersFirstThenNamesInLowerCase() {
    QTemporaryDir plain;
    for (const char* folder : {"A", "B"}) QVERIFY(QDir(plain.path()).mkdir(QLatin1String(folder)));
    touch(plain.path() + "/b.txt");
    touch(plain.path() + "/a.md");
    const FolderListing listing = listFolder(plain.path());
    QCOMPARE(listing.status, FolderListing::Status::ok);
    QCOMPARE(names(listing.entries), (QStringList{"A", "B", "a.md", "b.txt"}));
    QCOMPARE(listing.entries.first().path, plain.path() + "/A");
  }

  void linksAreNeverFoldersAndNothingIsHidden() {
    const FolderListing listing = listFolder(root_);
    QCOMPARE(listing.status, FolderListing::Status::ok);
    // Dot entries are listed; the dangling link cannot be examined and is left out.
    QCOMPARE(names(listing.entries), (QStringList{".git", "A", "B", "deep", "empty", ".env", "a.md", "b.txt",
                                                  "link-to-file", "link-to-folder"}));
    for (const auto& entry : listing.entries) {
      if (entry.name.startsWith(QLatin1String("link-"))) QVERIFY2(!entry.isDir, qPrintable(entry.name));
      if (entry.name == QLatin1String("link-to-file")) QCOMPARE(entry.size, qint64(10));  // the target's size
      if (entry.name == QLatin1String("b.txt")) QCOMPARE(entry.size, qint64(5));
    }
  }

  void missingAndUnreadableFolders() {
    QCOMPARE(listFolder(root_ + "/nope").status, FolderListing::Status::notFound);
    QCOMPARE(listFolder(root_ + "/b.txt").status, FolderListing::Status::notFound);
  }

  void navigatesByRowsTrailAndUp() {
    auto browser = makeBrowser();
    QVERIFY(browser);
    QCOMPARE(browser->body(), HostFileBrowser::Body::list);
    QVERIFY(!browser->upButton()->isVisibleTo(browser.get()));
    browser->open(static_cast<int>(shownNames(*browser).indexOf("A")));
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->segments(), QStringList{"A"});
    QCOMPARE(shownNames(*browser), QStringList{"inner"});
    QVERIFY(browser->upButton()->isVisibleTo(browser.get()));
    browser->open(0);
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->currentPath(), root_ + "/A/inner");
    QCOMPARE(browser->crumbButtons().size(), 3);
    QCOMPARE(browser->crumbButtons().first()->text(), QStringLiteral("proj"));
    browser->crumbButtons()[1]->click();  // "A"
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->segments(), QStringList{"A"});
    browser->upButton()->click();
    QVERIFY(waitListed(*browser));
    QVERIFY(browser->segments().isEmpty());
    browser->navigateUp();  // at the root: nothing happens
    QVERIFY(!browser->isLoading());
  }

  void opensFilesThroughTheCallbackAndKeepsTheSelection() {
    QStringList opened;
    auto browser = makeBrowser({.onOpenFile = [&](const QString& path) { opened << path; }});
    QVERIFY(browser);
    const int row = static_cast<int>(shownNames(*browser).indexOf("link-to-file"));
    browser->open(row);
    // The host path as listed, not where the link leads.
    QCOMPARE(opened, QStringList{root_ + "/link-to-file"});
    QCOMPARE(browser->selectedPath(), root_ + "/link-to-file");
    // A link to a folder is a file too: opening it does not enter it.
    browser->open(static_cast<int>(shownNames(*browser).indexOf("link-to-folder")));
    QCOMPARE(opened.size(), 2);
    QVERIFY(browser->segments().isEmpty());
    browser->refresh();
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->listView()->currentIndex().data(HostFileListModel::PathRole).toString(),
             root_ + "/link-to-folder");
  }

  void revealTwoFoldersDownSelectsAndCentres() {
    auto browser = makeBrowser({.revealPath = std::nullopt});
    QVERIFY(browser);
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    const QString target = root_ + "/deep/x/y/f40.txt";
    browser->setRevealPath(target);
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->segments(), (QStringList{"deep", "x", "y"}));
    QCOMPARE(browser->selectedPath(), target);
    QListView* list = browser->listView();
    QCOMPARE(list->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("f40.txt"));
    const QRect row = list->visualRect(list->currentIndex());
    QVERIFY2(
        qAbs(row.center().y() - list->viewport()->height() / 2) <= 14,
        qPrintable(
            QStringLiteral("row at %1 in a viewport %2 high").arg(row.center().y()).arg(list->viewport()->height())));
    // The reveal button goes back to it from elsewhere.
    browser->navigateToRoot();
    QVERIFY(waitListed(*browser));
    QVERIFY(browser->revealButton()->isVisibleTo(browser.get()));
    browser->revealButton()->click();
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->selectedPath(), target);
  }

  void revealOnlyBelowTheRoot_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("outside") << dir_.path() + "/outside/secret.txt";
    QTest::newRow("through a link out") << root_ + "/link-to-folder/secret.txt";
    QTest::newRow("climbing out") << root_ + "/A/../../outside/secret.txt";
    QTest::newRow("case differs") << root_.toUpper() + "/A/inner/note.py";
  }
  void revealOnlyBelowTheRoot() {
    QFETCH(QString, path);
    auto browser = makeBrowser();
    QVERIFY(browser);
    browser->revealPath(path);
    QVERIFY(!browser->isLoading());
    QVERIFY(browser->segments().isEmpty());
    QVERIFY(browser->selectedPath().isEmpty());
  }

  void startsInTheFolderOfTheFileToReveal() {
    auto browser = makeBrowser({.revealPath = root_ + "/A/inner/note.py"});
    QVERIFY(browser);
    QCOMPARE(browser->segments(), (QStringList{"A", "inner"}));
    QCOMPARE(browser->selectedPath(), root_ + "/A/inner/note.py");
  }

  void aSlowOlderListingNeverReplacesANewerOne() {
    QSemaphore gate;
    std::atomic<int> slowCalls = 0;
    auto browser = makeBrowser({.lister = [&](const QString& path) {
      if (path.endsWith(QLatin1String("/A"))) {
        ++slowCalls;
        gate.acquire();
      }
      return listFolder(path);
    }});
    QVERIFY(browser);
    QSignalSpy listed(browser.get(), &HostFileBrowser::listed);
    browser->open(static_cast<int>(shownNames(*browser).indexOf("A")));  // stuck on the worker
    QTRY_COMPARE(slowCalls.load(), 1);
    QVERIFY(browser->isLoading());
    browser->navigateUp();  // the newer listing
    QVERIFY(listed.wait(5000));
    QCOMPARE(listed.size(), 1);
    QVERIFY(browser->segments().isEmpty());
    const QStringList rootNames = shownNames(*browser);
    QVERIFY(rootNames.contains("b.txt"));
    gate.release();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(shownNames(*browser), rootNames);
    QVERIFY(!browser->isLoading());
  }

  void emptyAndMissingFolders() {
    auto browser = makeBrowser();
    QVERIFY(browser);
    browser->open(static_cast<int>(shownNames(*browser).indexOf("empty")));
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->body(), HostFileBrowser::Body::empty);
    QCOMPARE(browser->messageText(), QStringLiteral("Empty directory"));

    QTemporaryDir gone;
    QVERIFY(QDir(gone.path()).mkdir("sub"));
    touch(gone.path() + "/sub/kept.txt");
    auto other = makeBrowser({.rootPath = gone.path()});
    QVERIFY(other);
    other->open(0);
    QVERIFY(waitListed(*other));
    QCOMPARE(shownNames(*other), QStringList{"kept.txt"});
    QVERIFY(QDir(gone.path() + "/sub").removeRecursively());
    other->refreshButton()->click();
    QVERIFY(waitListed(*other));
    QCOMPARE(other->body(), HostFileBrowser::Body::error);
    QCOMPARE(other->messageText(), QStringLiteral("Directory not found: ") + gone.path() + "/sub");
    // The entries stay as they were.
    QCOMPARE(shownNames(*other), QStringList{"kept.txt"});
  }

  void copiesPathsInTheirSandboxForm_data() {
    QTest::addColumn<bool>("sandboxPaths");
    QTest::addColumn<QString>("copied");
    QTest::newRow("host form") << false << "$R/A";
    QTest::newRow("sandbox form") << true << "/halvenor-files/proj/A";
  }
  void copiesPathsInTheirSandboxForm() {
    QFETCH(bool, sandboxPaths);
    QFETCH(QString, copied);
    auto browser = makeBrowser({.sandboxPaths = sandboxPaths, .mirror = QFileInfo(root_).path()});
    QVERIFY(browser);
    browser->open(static_cast<int>(shownNames(*browser).indexOf("A")));
    QVERIFY(waitListed(*browser));
    browser->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.replace("$R", root_));
  }

  void translatePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("translated");
    QTest::newRow("below the mirror") << "/home/u/halvenor-files/app/src/main.c"
                                      << "/halvenor-files/app/src/main.c";
    QTest::newRow("the mirror itself") << "/home/u/halvenor-files"
                                       << "/halvenor-files/";
    QTest::newRow("below the root only") << "/srv/root/x.txt"
                                         << "/halvenor-files/x.txt";
    // No sandbox form: refused, never another file that shares the last name.
    QTest::newRow("elsewhere: refused") << "/etc/hosts"
                                        << "";
    QTest::newRow("prefix sibling of the mirror: refused") << "/home/u/halvenor-files2/a"
                                                           << "";
    QTest::newRow("prefix sibling of the root: refused") << "/srv/root2/x.txt"
                                                         << "";
    QTest::newRow("dot-dot out of the mirror: refused") << "/home/u/halvenor-files/../secret"
                                                        << "";
  }
  void translatePath() {
    QFETCH(QString, path);
    QFETCH(QString, translated);
    QCOMPARE(_translatePath(path, true, "/srv/root", "/home/u/halvenor-files"),
             translated.isEmpty() ? std::nullopt : std::optional<QString>(translated));
    QCOMPARE(_translatePath(path, false, "/srv/root", "/home/u/halvenor-files"), std::optional<QString>(path));
  }

  void aLinkOutOfTheMirrorHasNoSandboxForm() {
    // Below the mirror by name, elsewhere in fact: the sandbox cannot see its target.
    auto browser = makeBrowser({.sandboxPaths = true, .mirror = root_});
    QVERIFY(browser);
    const int row = static_cast<int>(shownNames(*browser).indexOf("link-to-file"));
    QVERIFY(!browser->dragPayload(row));
    QGuiApplication::clipboard()->setText("before");
    browser->copyPath(row);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  }

  void dragPayloads_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sandboxPaths");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::newRow("file, host form") << "b.txt" << false << "FILE"
                                     << "$R/b.txt";
    QTest::newRow("folder, host form") << "A" << false << "FOLDER"
                                       << "$R/A";
    QTest::newRow("file, sandbox form") << "b.txt" << true << "FILE"
                                        << "/halvenor-files/proj/b.txt";
    QTest::newRow("folder, sandbox form") << "A" << true << "FOLDER"
                                          << "/halvenor-files/proj/A";
    QTest::newRow("a link to a folder is a file") << "link-to-folder" << false << "FILE"
                                                  << "$R/link-to-folder";
  }
  void dragPayloads() {
    QFETCH(QString, name);
    QFETCH(bool, sandboxPaths);
    QFETCH(QString, type);
    QFETCH(QString, id);
    auto browser = makeBrowser({.sandboxPaths = sandboxPaths, .mirror = QFileInfo(root_).path()});
    QVERIFY(browser);
    const auto ref = browser->dragPayload(static_cast<int>(shownNames(*browser).indexOf(name)));
    QVERIFY(ref);
    QCOMPARE(ref->type, type);
    QCOMPARE(ref->id, id.replace("$R", root_));
    QCOMPARE(ref->title, name);
    QVERIFY(browser->model()->flags(browser->model()->index(0)) & Qt::ItemIsDragEnabled);
  }

  void rowMenus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sandboxPaths");
    QTest::addColumn<bool>("canPin");
    QTest::addColumn<QStringList>("choices");
    const QStringList copyOnly{"copy_path"};
    const QStringList both{"copy_path", "set_workspace"};
    QTest::newRow("folder") << "A" << false << true << both;
    QTest::newRow("file") << "b.txt" << false << true << copyOnly;
    QTest::newRow("folder, sandbox form") << "A" << true << true << copyOnly;
    QTest::newRow("folder, no chat to pin in") << "A" << false << false << copyOnly;
  }
  void rowMenus() {
    QFETCH(QString, name);
    QFETCH(bool, sandboxPaths);
    QFETCH(bool, canPin);
    QFETCH(QStringList, choices);
    QStringList pinned;
    HostFileBrowserOptions options{.sandboxPaths = sandboxPaths, .mirror = QFileInfo(root_).path()};
    if (canPin) options.onPinFolder = [&](const QString& path) { pinned << path; };
    auto browser = makeBrowser(std::move(options));
    QVERIFY(browser);
    const int row = static_cast<int>(shownNames(*browser).indexOf(name));
    QCOMPARE(browser->menuChoices(row), choices);
    browser->pinFolder(row);
    QCOMPARE(pinned, choices.contains("set_workspace") ? QStringList{root_ + "/" + name} : QStringList{});
    browser->copyPath(row);
    QCOMPARE(QGuiApplication::clipboard()->text(), sandboxPaths ? "/halvenor-files/proj/" + name : root_ + "/" + name);
  }

  void theMenuKeyOpensTheCurrentRowsMenu() {
    QStringList pinned;
    auto browser = makeBrowser({.onPinFolder = [&](const QString& path) { pinned << path; }});
    QVERIFY(browser);
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    QListView* list = browser->listView();
    list->setFocus();
    list->setCurrentIndex(browser->model()->index(static_cast<int>(shownNames(*browser).indexOf("A"))));
    QStringList texts;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      for (QAction* action : menu->actions()) texts << action->text();
      menu->setActiveAction(menu->actions().last());
      QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    QTest::keyClick(list, Qt::Key_Menu);
    QCOMPARE(texts, (QStringList{"Copy path", "Set as agent workspace"}));
    QCOMPARE(pinned, QStringList{root_ + "/A"});
  }

  void splitLayoutPreviewsTheSelectedFile() {
    auto browser = makeBrowser({.compact = false});
    QVERIFY(browser);
    QVERIFY(!browser->preview());  // "Select a file to preview"
    QSignalSpy previewed(browser.get(), &HostFileBrowser::previewLoaded);
    browser->open(static_cast<int>(shownNames(*browser).indexOf("b.txt")));
    QVERIFY(browser->preview());
    QVERIFY(previewed.wait(5000));
    QCOMPARE(browser->selectedPath(), root_ + "/b.txt");
    QCOMPARE(browser->preview()->content().content, std::optional<QString>("12345"));
    // A link to a folder is a file here: reading it ends in the preview's error.
    browser->open(static_cast<int>(shownNames(*browser).indexOf("link-to-folder")));
    QVERIFY(previewed.wait(5000));
    QCOMPARE(browser->preview()->body(), FilePreview::Body::error);
    // Entering a folder clears the selection and the preview.
    browser->open(static_cast<int>(shownNames(*browser).indexOf("A")));
    QVERIFY(waitListed(*browser));
    QVERIFY(!browser->preview());
    QVERIFY(browser->selectedPath().isEmpty());
  }

  void theLastSelectedFileWins() {
    auto browser = makeBrowser({.compact = false});
    QVERIFY(browser);
    QSignalSpy previewed(browser.get(), &HostFileBrowser::previewLoaded);
    browser->open(static_cast<int>(shownNames(*browser).indexOf("b.txt")));
    browser->open(static_cast<int>(shownNames(*browser).indexOf("a.md")));
    QVERIFY(previewed.wait(5000));
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    QCOMPARE(previewed.count(), 1);
    QCOMPARE(browser->preview()->content().entry.name, QStringLiteral("a.md"));
  }

  void listDividerStaysWithinItsLimits_data() {
    QTest::addColumn<double>("dx");
    QTest::addColumn<int>("width");
    QTest::newRow("a little right") << 30.0 << 250;
    QTest::newRow("far left") << -5000.0 << 120;
    QTest::newRow("far right") << 5000.0 << 400;
  }
  void listDividerStaysWithinItsLimits() {
    QFETCH(double, dx);
    QFETCH(int, width);
    auto browser = makeBrowser({.compact = false});
    QVERIFY(browser);
    QCOMPARE(browser->listWidth(), 220);
    browser->dragListDivider(dx);
    QCOMPARE(browser->listWidth(), width);
    QCOMPARE(browser->listView()->parentWidget()->maximumWidth(), width);
  }

  void fileKinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("python") << "main.PY" << static_cast<int>(HostFileKind::python);
    QTest::newRow("typescript") << "app.tsx" << static_cast<int>(HostFileKind::script);
    QTest::newRow("last dot counts") << "archive.tar.gz" << static_cast<int>(HostFileKind::archive);
    QTest::newRow("no dot") << "Makefile" << static_cast<int>(HostFileKind::other);
    QTest::newRow("dot file") << ".env" << static_cast<int>(HostFileKind::other);
    QTest::newRow("header") << "x.hpp" << static_cast<int>(HostFileKind::cFamily);
  }
  void fileKinds() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(static_cast<int>(hostFileKindOf(name)), kind);
  }

  void keyboardAlone() {
    AppTheme::apply(AppTheme::light());  // the app's style draws the focus rings
    bool collapsed = false;
    auto browser = makeBrowser({.onCollapse = [&] { collapsed = true; }, .revealPath = root_ + "/a.md"});
    QVERIFY(browser);
    browser->show();
    browser->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(browser.get()));
    const QString problems =
        test::screenProblems(browser.get(), {"Collapse file browser", "Folder proj, the top",
                                             "Reveal open file in tree", "Copy directory path", "Refresh", "Files"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QListView* list = browser->listView();
    list->setFocus();
    list->setCurrentIndex(browser->model()->index(static_cast<int>(shownNames(*browser).indexOf("A"))));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(waitListed(*browser));
    QCOMPARE(browser->segments(), QStringList{"A"});
    QTest::keyClick(list, Qt::Key_Backspace);
    QVERIFY(waitListed(*browser));
    QVERIFY(browser->segments().isEmpty());
    browser->collapseButton()->setFocus();
    QTest::keyClick(browser->collapseButton(), Qt::Key_Space);
    QVERIFY(collapsed);
  }

  void renders_data() { test::addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    auto browser = makeBrowser({.isDark = dark, .onCollapse = [] {}, .revealPath = root_ + "/A/inner/note.py"});
    QVERIFY(browser);
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    QVERIFY(test::saveRender(browser.get(), "renders", dark ? "host_file_browser_dark" : "host_file_browser_light"));
  }
};

HV_TEST_MAIN(HostFileBrowserTest)
#include "test_host_file_browser.moc"
