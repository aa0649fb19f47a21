// The clone dialog and the flow behind "Clone from Remote URL": the order and text of
// its checks, a blank branch sent as none, and the snack bars of the flow (none after a
// cancel; the container's message after a failure, which leaves an existing folder of
// the repository's name as it was).
#include "async_test.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/text_field.h"
#include "theme/app_theme.h"
#include "window/ui/clone_repo_dialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

bool runGit(const QString& cwd, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(cwd);
  p.start(QStringLiteral("/usr/bin/git"),
          QStringList{"-c", "user.name=t", "-c", "user.email=t@example.com", "-c", "init.defaultBranch=main"} + args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// A folder picker that answers from a list, one answer per call ("" = cancelled).
FolderPicker scriptedPicker(std::shared_ptr<QStringList> answers) {
  return [answers](QWidget*) -> QCoro::Task<std::optional<QString>> {
    const QString next = answers->isEmpty() ? QString() : answers->takeFirst();
    co_return next.isEmpty() ? std::nullopt : std::optional<QString>(next);
  };
}

}  // namespace

class CloneRepoDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { closeOpenDialogs(); }

  void checks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("picks");  // folder picker answers before "Clone"
    QTest::addColumn<QString>("error");      // "" when the dialog closes with a request
    QTest::newRow("blank URL, branch not looked at") << "   " << QStringList{} << "Enter a remote URL.";
    QTest::newRow("blank URL before a missing folder") << "" << QStringList{} << "Enter a remote URL.";
    QTest::newRow("no folder") << "https://h.example/o/r.git" << QStringList{} << "Choose a target parent folder.";
    QTest::newRow("cancelled picker") << "https://h.example/o/r.git" << QStringList{""}
                                      << "Choose a target parent folder.";
    QTest::newRow("all there") << " https://h.example/o/r.git " << QStringList{"/tmp/p"} << "";
  }
  void checks() {
    QFETCH(QString, url);
    QFETCH(QStringList, picks);
    QFETCH(QString, error);
    auto answers = std::make_shared<QStringList>(picks);
    CloneRepoDialog dialog(scriptedPicker(answers));
    dialog.show();
    dialog.urlField()->setText(url);
    dialog.branchField()->setText("  ");
    for (int i = 0; i < picks.size(); ++i) {
      QSignalSpy picked(&dialog, &CloneRepoDialog::pickFinished);
      dialog.chooseButton()->click();
      QVERIFY(picked.count() == 1 || picked.wait());
    }
    dialog.cloneButton()->click();
    if (error.isEmpty()) {
      QCOMPARE(dialog.QDialog::result(), int(QDialog::Accepted));
      QVERIFY(dialog.request());
      QCOMPARE(dialog.request()->url, url.trimmed());
      QCOMPARE(dialog.request()->parentFolder, picks.last());
      QVERIFY(!dialog.request()->branch);  // a branch of blanks is none
      QVERIFY(!dialog.errorMessage());
    } else {
      QVERIFY(dialog.isVisible());
      QCOMPARE(dialog.errorMessage().value_or(QString()), error);
      QVERIFY(!dialog.request());
    }
  }

  void oldMessageStaysAfterPicking() {
    auto answers = std::make_shared<QStringList>(QStringList{"/srv/code"});
    CloneRepoDialog dialog(scriptedPicker(answers));
    dialog.show();
    dialog.urlField()->setText("git@h.example:o/r.git");
    dialog.cloneButton()->click();
    QCOMPARE(*dialog.errorMessage(), QStringLiteral("Choose a target parent folder."));
    QSignalSpy picked(&dialog, &CloneRepoDialog::pickFinished);
    dialog.chooseButton()->click();
    QVERIFY(picked.count() == 1 || picked.wait());
    QCOMPARE(dialog.parentFolder().value_or(QString()), QStringLiteral("/srv/code"));
    // Typing and picking leave the message; only the next check replaces it.
    dialog.branchField()->setText(" dev ");
    QCOMPARE(*dialog.errorMessage(), QStringLiteral("Choose a target parent folder."));
    // Enter in a field does not submit.
    QTest::keyClick(dialog.branchField()->input(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.request());
    dialog.cloneButton()->click();
    QVERIFY(dialog.request());
    QCOMPARE(dialog.request()->branch.value_or(QString()), QStringLiteral("dev"));
  }

  void cancelShowsNoSnackBar() {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* snacks = new SnackBarHost(&window);
    QSignalSpy shown(snacks, &SnackBarHost::messageShown);
    int clones = 0;
    bool pinned = false;
    auto task = cloneFromUrl(&window, {.ask = [](QWidget* parent) { return CloneRepoDialog::ask(parent); },
                                       .clone = [&](const CloneRequest&) -> QCoro::Task<QString> {
                                         ++clones;
                                         co_return QString();
                                       },
                                       .pinHostPath = [&](const QString&) { pinned = true; }});
    CloneRepoDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialogs<CloneRepoDialog>().value(0)));
    dialog->cancelButton()->click();
    await(std::move(task));
    QCOMPARE(clones, 0);
    QVERIFY(!pinned);
    QCOMPARE(shown.count(), 0);
  }

  void flowReportsOutcome_data() {
    QTest::addColumn<QString>("failure");  // "" for success
    QTest::addColumn<QStringList>("snacks");
    QTest::newRow("cloned") << "" << QStringList{"⏳ Cloning repository…", "✓ Cloned into /w/repo"};
    QTest::newRow("failed") << "git was not found."
                            << QStringList{"⏳ Cloning repository…", "⚠️ Clone failed: git was not found."};
  }
  void flowReportsOutcome() {
    QFETCH(QString, failure);
    QFETCH(QStringList, snacks);
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* host = new SnackBarHost(&window);
    QStringList seen;
    connect(host, &SnackBarHost::messageShown, this, [&](const QString& t) { seen << t; });
    QStringList steps;
    await(cloneFromUrl(&window, {.ask = [](QWidget*) -> QCoro::Task<std::optional<CloneRequest>> {
                                   co_return CloneRequest{.url = "u", .branch = std::nullopt, .parentFolder = "/w"};
                                 },
                                 .clone = [failure](const CloneRequest&) -> QCoro::Task<QString> {
                                   if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
                                   co_return QStringLiteral("/w/repo");
                                 },
                                 .pinHostPath = [&](const QString& p) { steps << "pin " + p; },
                                 .openFilesRail = [&] { steps << "files"; }}));
    QCOMPARE(seen, snacks);
    QCOMPARE(steps, (failure.isEmpty() ? QStringList{"pin /w/repo", "files"} : QStringList{}));
  }

  // Through the real container: a folder of the repository's name already in the parent.
  void existingFolderIsLeftUntouched() {
    QTemporaryDir tmp;
    const auto path = [&](const QString& rel) { return tmp.filePath(rel); };
    const QString work = path("src");
    QDir().mkpath(work);
    QVERIFY(runGit(work, {"init"}));
    QFile(work + "/main.txt").open(QIODevice::WriteOnly);
    QVERIFY(runGit(work, {"add", "."}));
    QVERIFY(runGit(work, {"commit", "-m", "one"}));
    QVERIFY(runGit(tmp.path(), {"clone", "--bare", work, path("repo.git")}));
    QDir().mkpath(path("parent/repo"));
    {
      QFile mine(path("parent/repo/mine.txt"));
      QVERIFY(mine.open(QIODevice::WriteOnly));
      mine.write("keep me");
    }

    FakeBackend server(QStringLiteral("tok"));
    MemoryPreferences prefs;
    ProjectRecentStore recent(&prefs);
    ProjectCubit cubit(&recent);
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* host = new SnackBarHost(&window);
    QStringList seen;
    connect(host, &SnackBarHost::messageShown, this, [&](const QString& t) { seen << t; });
    bool pinned = false;
    const QString url = path("repo.git");
    const QString parent = path("parent");
    await(cloneFromUrl(&window, {.ask = [url, parent](QWidget*) -> QCoro::Task<std::optional<CloneRequest>> {
                                   co_return CloneRequest{.url = url, .branch = std::nullopt, .parentFolder = parent};
                                 },
                                 .clone = cloneWith(cubit),
                                 .pinHostPath = [&](const QString&) { pinned = true; }}));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(),
             QStringLiteral("⚠️ Clone failed: A folder named \"repo\" already exists in the selected location."));
    QVERIFY(!pinned);
    QCOMPARE(QDir(path("parent/repo")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"mine.txt"});
    QVERIFY(server.requestsTo("/api/v1/project/link").isEmpty());
  }

  void screenshots() {
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      auto answers = std::make_shared<QStringList>(QStringList{"/home/user/code"});
      CloneRepoDialog dialog(scriptedPicker(answers));
      dialog.show();
      const QString mode = dark ? "dark" : "light";
      QVERIFY(dialog.grab().save(screenshotDir() + "/clone_dialog_empty-" + mode + ".png"));
      dialog.urlField()->setText("https://h.example/org/repo.git");
      dialog.cloneButton()->click();
      QSignalSpy picked(&dialog, &CloneRepoDialog::pickFinished);
      dialog.chooseButton()->click();
      QVERIFY(picked.count() == 1 || picked.wait());
      QCoreApplication::processEvents();
      QVERIFY(dialog.grab().save(screenshotDir() + "/clone_dialog_error-" + mode + ".png"));
    }
  }
};

HV_TEST_MAIN(CloneRepoDialogTest)
#include "test_clone_repo_dialog.moc"
