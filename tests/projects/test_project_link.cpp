// Linking a folder and cloning a repository: the marker the link reply asks for, the
// automatic git init and what stops it, clones of a real local repository, the checks a
// clone URL passes before anything runs, how the credential reaches git (a fake git on
// PATH records each call), the local workspace folder of a project, and folders that
// are symbolic links.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "fixtures.h"
#include "log_capture.h"
#include "platform/preferences.h"
#include "projects/git_remote.h"
#include "projects/host_folder_policy.h"
#include "projects/project_cubit.h"
#include "projects/project_link.h"
#include "projects/project_recent_store.h"
#include "projects/safe_file_write.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// One call of the fake git: its working folder, arguments and the git variables of its
/// environment.
struct GitCall {
  QString cwd;
  QStringList args;
  QMap<QString, QString> env;
};

bool runGit(const QString& cwd, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(cwd);
  p.start(QStringLiteral("/usr/bin/git"),
          QStringList{"-c", "user.name=t", "-c", "user.email=t@example.com", "-c", "init.defaultBranch=main"} + args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class ProjectLinkTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<MemoryPreferences> prefs_;
  std::unique_ptr<ProjectRecentStore> recent_;
  std::unique_ptr<ProjectCubit> cubit_;
  std::optional<FakeExecutables> fakeBin_;
  QByteArray originalPath_;
  QByteArray originalHome_;
  Json linkExtras_ = Json::object();
  Json credential_ = Json{{"username", "u"}, {"password", "s3cret"}};

  [[nodiscard]] QString path(const QString& rel) const { return tmp_->filePath(rel); }

  void useFakeGit() {
    fakeBin_.emplace();
    QFile script(hv::test::sourceDir() + QStringLiteral("/projects/fake_git.sh"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    fakeBin_->add("git", script.readAll());
    qputenv("FAKE_GIT_LOG", path("git.log").toUtf8());
  }

  [[nodiscard]] QList<GitCall> gitCalls() const {
    QList<GitCall> calls;
    for (const QString& line : QString::fromUtf8(readAll(path("git.log"))).split('\n', Qt::SkipEmptyParts)) {
      if (line == "call") {
        calls.append(GitCall{});
      } else if (line.startsWith("cwd=")) {
        calls.last().cwd = line.mid(4);
      } else if (line.startsWith("arg=")) {
        calls.last().args << line.mid(4);
      } else if (line.startsWith("env.")) {
        const qsizetype eq = line.indexOf('=');
        calls.last().env[line.mid(4, eq - 4)] = line.mid(eq + 1);
      }
    }
    return calls;
  }

  void installRoutes() {
    server_->route("GET", "/api/v1/project", [](const FakeRequest&) {
      return FakeResponse::json(200, Json::array({Json{{"projectId", "p0"}}}));
    });
    server_->route("POST", "/api/v1/project/link", [this](const FakeRequest& r) {
      const Json body = r.json();
      Json reply = linkExtras_;
      reply["project"] = Json{{"projectId", body.value("projectId", std::string("linked-1"))},
                              {"name", body["name"]},
                              {"hostProjectPath", body["hostProjectPath"]}};
      return FakeResponse::json(200, reply);
    });
    server_->route("POST", "/api/v1/integration/git-credential",
                   [this](const FakeRequest&) { return FakeResponse::json(200, credential_); });
    server_->route("GET", "/api/v1/project/{id}", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"projectId", r.params.value("id").toStdString()}});
    });
    for (const char* list : {"/api/v1/project/{id}/plans", "/api/v1/project/{id}/logs"})
      server_->route("GET", list, [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server_->route("GET", "/api/v1/projects/{id}/ceo/status",
                   [](const FakeRequest&) { return FakeResponse::json(404, Json::object()); });
  }

  [[nodiscard]] bool processing() const {
    const auto* list = std::get_if<ProjectsLoaded>(&cubit_->state());
    return list && list->isProcessing;
  }

 private slots:
  void initTestCase() {
    originalPath_ = qgetenv("PATH");
    originalHome_ = qgetenv("HOME");
  }

  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    prefs_ = std::make_unique<MemoryPreferences>();
    PreferencesStore::setInstance(prefs_.get());
    recent_ = std::make_unique<ProjectRecentStore>(prefs_.get());
    cubit_ = std::make_unique<ProjectCubit>(recent_.get());
    linkExtras_ = Json::object();
    installRoutes();
    qunsetenv("FAKE_GIT_FAIL");
  }

  void cleanup() {
    cubit_.reset();
    fakeBin_.reset();
    server_.reset();
    PreferencesStore::setInstance(nullptr);
    qputenv("PATH", originalPath_);
    qputenv("HOME", originalHome_);
    qunsetenv("USERPROFILE");
  }

  // --- The marker --------------------------------------------------------------------

  void marker_data() {
    QTest::addColumn<QString>("replyKeys");
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("local") << "localHvFileContent"
                           << "project.local.json";
    QTest::newRow("shared") << "hvFileContent"
                            << "project.json";
    QTest::newRow("both: the local one wins") << "localHvFileContent,hvFileContent"
                                              << "project.local.json";
    QTest::newRow("neither") << ""
                             << "";
  }
  void marker() {
    QFETCH(QString, replyKeys);
    QFETCH(QString, expectedFile);
    prefs_->setBool("gitInitEnabled", false);
    for (const QString& key : replyKeys.split(',', Qt::SkipEmptyParts))
      linkExtras_[key.toStdString()] = Json{{"projectId", key.toStdString()}, {"nested", {{"a", 1}}}};
    const QString folder = path("work");
    QDir().mkpath(folder);
    await(cubit_->linkProject(folder, "Work", std::nullopt));

    QVERIFY(QFileInfo(folder + "/.hv").isDir());
    const QStringList written = QDir(folder + "/.hv").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(written, expectedFile.isEmpty() ? QStringList() : QStringList{expectedFile});
    if (!expectedFile.isEmpty()) {
      const QString key = replyKeys.section(',', 0, 0);
      const QByteArray expected = "{\"projectId\":\"" + key.toUtf8() + "\",\"nested\":{\"a\":1}}";
      QCOMPARE(readAll(folder + "/.hv/" + expectedFile), expected);
      const auto back = ProjectLinker::checkExistingProjectFile(folder);
      QVERIFY(back.has_value());
      QCOMPARE(QString::fromStdString((*back)["projectId"].get<std::string>()), key);
    }
    const auto* detail = std::get_if<ProjectDetailLoaded>(&cubit_->state());
    QVERIFY(detail);
    QCOMPARE(detail->project.projectId, QStringLiteral("linked-1"));
    QCOMPARE(cubit_->cachedProjects().first().projectId, QStringLiteral("linked-1"));
  }

  // Only a regular file of marker size in a real ".hv" folder is read: a FIFO would
  // block the read for ever, a device or a huge file would fill the memory, and a link
  // may lead anywhere.
  void markerReadsOnlyASmallRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("local marker beside a FIFO") << "local-file" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "device" << false;
    QTest::newRow("too large") << "large" << false;
    QTest::newRow("link to a marker") << "file-link" << false;
    QTest::newRow("linked .hv folder") << "folder-link" << false;
  }
  void markerReadsOnlyASmallRegularFile() {
    QFETCH(QString, kind);
    QFETCH(bool, read);
    const QString folder = path("drop");
    const QString hv = folder + "/.hv";
    QDir().mkpath(folder);
    QDir().mkpath(kind == "folder-link" ? path("real-hv") : hv);
    const QByteArray marker = R"({"projectId":"m1"})";
    const auto write = [](const QString& file, const QByteArray& bytes) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
    if (kind == "file") write(hv + "/project.json", marker);
    if (kind == "local-file") {
      write(hv + "/project.local.json", marker);
      QCOMPARE(::mkfifo(QFile::encodeName(hv + "/project.json").constData(), 0600), 0);
    }
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(hv + "/project.local.json").constData(), 0600), 0);
    if (kind == "device") QVERIFY(QFile::link("/dev/zero", hv + "/project.json"));
    if (kind == "large")
      write(hv + "/project.json", "{\"projectId\":\"m1\",\"pad\":\"" + QByteArray(300 * 1024, 'p') + "\"}");
    if (kind == "file-link") {
      write(path("marker.json"), marker);
      QVERIFY(QFile::link(path("marker.json"), hv + "/project.json"));
    }
    if (kind == "folder-link") {
      write(path("real-hv/project.json"), marker);
      QVERIFY(QFile::link(path("real-hv"), hv));
    }
    const auto got = ProjectLinker::checkExistingProjectFile(folder);
    QCOMPARE(got.has_value(), read);
    if (read) QCOMPARE((*got)["projectId"].get<std::string>(), std::string("m1"));
  }

  void symlinkedMarkerFolderIsRefused() {
    prefs_->setBool("gitInitEnabled", false);
    linkExtras_["localHvFileContent"] = Json{{"projectId", "x"}};
    await(cubit_->loadProjects());
    const QString folder = path("work");
    const QString elsewhere = path("elsewhere");
    QDir().mkpath(folder);
    QDir().mkpath(elsewhere);
    QVERIFY(QFile::link(elsewhere, folder + "/.hv"));

    bool threw = false;
    try {
      await(cubit_->linkProject(folder, "Work", std::nullopt));
    } catch (const FileWriteError&) {
      threw = true;
    }
    QVERIFY(threw);
    QVERIFY(QDir(elsewhere).isEmpty());
    QVERIFY(!processing());
  }

  void symlinkedMarkerFileIsRefused() {
    const QString folder = path("work");
    QDir().mkpath(folder + "/.hv");
    QFile target(path("victim"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("keep");
    target.close();
    QVERIFY(QFile::link(path("victim"), folder + "/.hv/project.json"));
    const QByteArray content("[]");
    QVERIFY_THROWS_EXCEPTION(FileWriteError, writeFileReplacing(folder + "/.hv/project.json", content));
    QCOMPARE(readAll(path("victim")), QByteArray("keep"));
  }

  // --- git init ----------------------------------------------------------------------

  void gitInitGating_data() {
    QTest::addColumn<QString>("preference");   // "", "true" or "false"
    QTest::addColumn<QString>("folderState");  // missing, plain or repo
    QTest::addColumn<bool>("gitRuns");
    QTest::newRow("off: no process, no folder") << "false"
                                                << "missing" << false;
    QTest::newRow("absent counts as on") << ""
                                         << "missing" << true;
    QTest::newRow("on, plain folder") << "true"
                                      << "plain" << true;
    QTest::newRow("already a repository") << ""
                                          << "repo" << false;
  }
  void gitInitGating() {
    QFETCH(QString, preference);
    QFETCH(QString, folderState);
    QFETCH(bool, gitRuns);
    useFakeGit();
    if (!preference.isEmpty()) prefs_->setBool("gitInitEnabled", preference == "true");
    const QString folder = path("proj/deep");
    if (folderState != "missing") QDir().mkpath(folder);
    if (folderState == "repo") QDir().mkpath(folder + "/.git/objects");

    await(ProjectCubit::maybeAutoGitInit(folder));

    const QList<GitCall> calls = gitCalls();
    QCOMPARE(calls.size(), gitRuns ? 1 : 0);
    if (gitRuns) {
      QCOMPARE(calls[0].args, QStringList{"init"});
      QCOMPARE(QFileInfo(calls[0].cwd).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
      QVERIFY(ProjectCubit::isGitRepo(folder));
    }
    if (preference == "false") QVERIFY(!QFileInfo::exists(folder));
    if (folderState == "repo") QVERIFY(QFileInfo::exists(folder + "/.git/objects"));
  }

  void gitInitSkipsHomeAndAbove() {
    useFakeGit();
    qputenv("HOME", path("home/u").toUtf8());
    QDir().mkpath(path("home/u"));
    for (const QString& folder : {path("home/u"), path("home"), QStringLiteral("/")})
      await(ProjectCubit::maybeAutoGitInit(folder));
    await(ProjectCubit::maybeAutoGitInit(std::nullopt));
    QVERIFY(gitCalls().isEmpty());
    await(ProjectCubit::maybeAutoGitInit(path("home/u/code")));
    QCOMPARE(gitCalls().size(), 1);
  }

  void initWithRealGit() {
    QVERIFY(await(ProjectCubit::initGitRepo(path(""))));
    QVERIFY(ProjectCubit::isGitRepo(path("")));
    QVERIFY(!await(ProjectCubit::initGitRepo(path("no/such/folder"))));
  }

  // --- Cloning -----------------------------------------------------------------------

  void cloneLocalRepository_data() {
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("default branch") << ""
                                    << "main.txt";
    QTest::newRow("named branch") << " feature "
                                  << "feature.txt";
  }
  void cloneLocalRepository() {
    QFETCH(QString, branch);
    QFETCH(QString, expectedFile);
    prefs_->setBool("gitInitEnabled", false);
    // A bare repository with a main branch and a feature branch.
    const QString work = path("src");
    QDir().mkpath(work);
    QVERIFY(runGit(work, {"init"}));
    QFile(work + "/main.txt").open(QIODevice::WriteOnly);
    QVERIFY(runGit(work, {"add", "."}));
    QVERIFY(runGit(work, {"commit", "-m", "one"}));
    QVERIFY(runGit(work, {"checkout", "-b", "feature"}));
    QFile(work + "/feature.txt").open(QIODevice::WriteOnly);
    QVERIFY(runGit(work, {"add", "."}));
    QVERIFY(runGit(work, {"commit", "-m", "two"}));
    QVERIFY(runGit(work, {"checkout", "main"}));
    QVERIFY(runGit(path(""), {"clone", "--bare", work, path("Repo.GIT")}));
    const QString parent = path("clones");
    QDir().mkpath(parent);

    const QString target =
        await(cubit_->cloneFromUrl(path("Repo.GIT"), parent, branch.isEmpty() ? std::nullopt : std::optional(branch)));

    QCOMPARE(target, parent + "/Repo");
    QVERIFY(QFileInfo::exists(target + "/" + expectedFile));
    QVERIFY(ProjectCubit::isGitRepo(target));
    const auto links = server_->requestsTo("/api/v1/project/link");
    QCOMPARE(links.size(), 1);
    QCOMPARE(links[0].json()["name"].get<std::string>(), std::string("Repo"));
    QCOMPARE(QString::fromStdString(links[0].json()["hostProjectPath"].get<std::string>()), target);
    QVERIFY(!links[0].json().contains("projectId"));
    // A local path carries no credential: none was asked for.
    QVERIFY(server_->requestsTo("/api/v1/integration/git-credential").isEmpty());
  }

  void folderName_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("upper-case suffix") << "https://h.example/o/Repo.GIT"
                                       << "Repo";
    QTest::newRow("trailing slash") << "https://h.example/o/tool/"
                                    << "tool";
    QTest::newRow("scp form") << "git@h.example:o/lib.git"
                              << "lib";
    QTest::newRow("backslashes") << "C:\\src\\app.git"
                                 << "app";
    QTest::newRow("only slashes") << "///"
                                  << "";
    QTest::newRow("only the suffix") << "https://h.example/.git"
                                     << "";
    QTest::newRow("user-info, query and fragment") << "https://me:tok@h.example/o/app.git?x=1#y"
                                                   << "app";
    QTest::newRow("a query with slashes") << "https://h.example/o/lib?ref=a/b"
                                          << "lib";
    QTest::newRow("user-info with a slash-free token") << "https://tok@h.example"
                                                       << "h.example";
  }
  void folderName() {
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(GitRemote::folderName(url), name);
  }

  void urlRefusal_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("refused");
    QTest::newRow("https") << "https://h.example/o/r.git" << false;
    QTest::newRow("http") << "http://h.example/o/r" << false;
    QTest::newRow("ssh") << "ssh://git@h.example/o/r" << false;
    QTest::newRow("git") << "git://h.example/o/r" << false;
    QTest::newRow("file") << "file:///srv/r.git" << false;
    QTest::newRow("scp form") << "git@h.example:o/r.git" << false;
    QTest::newRow("local path") << "/srv/git/r.git" << false;
    QTest::newRow("ext helper runs a command") << "ext::sh -c touch% /tmp/pwned" << true;
    QTest::newRow("fd helper") << "fd::3" << true;
    QTest::newRow("other helper") << "https::h.example/r" << true;
    QTest::newRow("unknown scheme") << "ftp://h.example/r" << true;
    QTest::newRow("option") << "--upload-pack=touch /tmp/x" << true;
  }
  void urlRefusal() {
    QFETCH(QString, url);
    QFETCH(bool, refused);
    QCOMPARE(GitRemote::refusal(url).has_value(), refused);
  }

  void cloneAddress_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("gitUrl");  // "-": refused
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("credential");  // "user:password", or empty for none
    QTest::newRow("plain https") << "https://h.example/o/r.git"
                                 << "https://h.example/o/r.git"
                                 << "https://h.example/o/r.git"
                                 << "";
    QTest::newRow("https with user and token") << "https://me:tok@h.example/o/r.git"
                                               << "https://h.example/o/r.git"
                                               << "https://h.example/o/r.git"
                                               << "me:tok";
    QTest::newRow("https with a token as user") << "https://tok@h.example:8443/o/r"
                                                << "https://h.example:8443/o/r"
                                                << "https://h.example:8443/o/r"
                                                << "tok:";
    QTest::newRow("https with query and fragment") << "https://h.example/o/r?key=v#f"
                                                   << "https://h.example/o/r?key=v#f"
                                                   << "https://h.example/o/r"
                                                   << "";
    QTest::newRow("escaped token") << "https://me:a%40b@h.example/r"
                                   << "https://h.example/r"
                                   << "https://h.example/r"
                                   << "me:a@b";
    QTest::newRow("http to this machine with a token") << "http://me:tok@127.0.0.1:3000/r"
                                                       << "http://127.0.0.1:3000/r"
                                                       << "http://127.0.0.1:3000/r"
                                                       << "me:tok";
    QTest::newRow("http elsewhere with a token") << "http://me:tok@h.example/r"
                                                 << "-"
                                                 << ""
                                                 << "";
    QTest::newRow("ssh with a user") << "ssh://git@h.example/o/r"
                                     << "ssh://git@h.example/o/r"
                                     << "ssh://h.example/o/r"
                                     << "";
    QTest::newRow("ssh with a password") << "ssh://git:pw@h.example/o/r"
                                         << "-"
                                         << ""
                                         << "";
    QTest::newRow("scp form") << "git@h.example:o/r.git"
                              << "git@h.example:o/r.git"
                              << "git@h.example:o/r.git"
                              << "";
    QTest::newRow("scp form with a password") << "git:pw@h.example:o/r.git"
                                              << "-"
                                              << ""
                                              << "";
    QTest::newRow("local path") << "/srv/r.git"
                                << "/srv/r.git"
                                << "/srv/r.git"
                                << "";
  }
  void cloneAddress() {
    QFETCH(QString, url);
    QFETCH(QString, gitUrl);
    QFETCH(QString, shown);
    QFETCH(QString, credential);
    const auto address = GitRemote::cloneAddress(url);
    if (gitUrl == "-") {
      QVERIFY(std::holds_alternative<QString>(address));
      QVERIFY2(std::get<QString>(address).contains("command line"), qPrintable(std::get<QString>(address)));
      return;
    }
    QVERIFY(std::holds_alternative<GitRemote::CloneAddress>(address));
    const auto& a = std::get<GitRemote::CloneAddress>(address);
    QCOMPARE(a.gitUrl, gitUrl);
    QCOMPARE(a.shown, shown);
    QCOMPARE(a.credential ? a.credential->username + ':' + a.credential->password : QString(), credential);
  }

  // A token written into the URL reaches git as a header for its origin only: the
  // command line, the address the clone keeps, the log and the messages never hold it,
  // and the service is not asked for another credential.
  void tokenInTheUrlStaysOffTheCommandLine() {
    useFakeGit();
    LogCapture logs;
    const QString parent = path("parent");
    QDir().mkpath(parent);
    const QString target =
        await(cubit_->cloneFromUrl("https://me:tok3n@git.example.test/team/app.git?ref=qq-secret-77", parent));
    QCOMPARE(target, parent + "/app");
    QVERIFY(server_->requestsTo("/api/v1/integration/git-credential").isEmpty());
    const QList<GitCall> calls = gitCalls();
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls[0].args,
             (QStringList{"clone", "--", "https://git.example.test/team/app.git?ref=qq-secret-77", "app"}));
    QCOMPARE(calls[0].env["GIT_CONFIG_KEY_0"], QStringLiteral("http.https://git.example.test/.extraHeader"));
    QCOMPARE(calls[0].env["GIT_CONFIG_VALUE_0"],
             "Authorization: Basic " + QString::fromLatin1(QByteArray("me:tok3n").toBase64()));
    QVERIFY(!logs.all().isEmpty());
    for (const QString& line : logs.all())
      QVERIFY2(!line.contains("tok3n") && !line.contains("qq-secret-77"), qPrintable(line));

    // A password that could only go on the command line is refused before git runs.
    QString error;
    try {
      (void)await(cubit_->cloneFromUrl("ssh://me:tok3n@git.example.test/team/other.git", parent));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains("command line") && !error.contains("tok3n"), qPrintable(error));
    QCOMPARE(gitCalls().size(), calls.size());
  }

  void cloneFailsEarly_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "   "
                           << "Remote URL is required.";
    QTest::newRow("only slashes") << "////"
                                  << "Could not derive a repository name from the URL.";
    QTest::newRow("existing target") << "https://h.example/o/taken.git"
                                     << "A folder named \"taken\" already exists in the selected location.";
    QTest::newRow("ext helper") << "ext::sh -c id"
                                << "";
  }
  void cloneFailsEarly() {
    QFETCH(QString, url);
    QFETCH(QString, message);
    useFakeGit();
    QDir().mkpath(path("parent/taken"));
    QString error;
    try {
      (void)await(cubit_->cloneFromUrl(url, path("parent")));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QVERIFY(!error.isEmpty());
    if (!message.isEmpty()) QCOMPARE(error, message);
    QVERIFY(server_->requests().isEmpty());  // not even the credential
    QVERIFY(gitCalls().isEmpty());
  }

  void credentialReachesGitOnlyThroughItsEnvironment() {
    useFakeGit();
    LogCapture logs;
    const QString parent = path("parent");
    QDir().mkpath(parent);
    const QString target =
        await(cubit_->cloneFromUrl("https://git.example.test:8443/team/app.git", parent, QStringLiteral("dev")));
    QCOMPARE(target, parent + "/app");

    const auto asked = server_->requestsTo("/api/v1/integration/git-credential");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].json()["host"].get<std::string>(), std::string("git.example.test"));
    QCOMPARE(asked[0].json()["protocol"].get<std::string>(), std::string("https"));

    const QList<GitCall> calls = gitCalls();
    QCOMPARE(calls.size(), 2);  // the clone, then the git init of the linked folder
    const QByteArray basic = QByteArray("u:s3cret").toBase64();
    const GitCall& clone = calls[0];
    QCOMPARE(clone.args,
             (QStringList{"clone", "-b", "dev", "--", "https://git.example.test:8443/team/app.git", "app"}));
    QCOMPARE(QFileInfo(clone.cwd).canonicalFilePath(), QFileInfo(parent).canonicalFilePath());
    QCOMPARE(clone.env["GIT_TERMINAL_PROMPT"], QStringLiteral("0"));
    QCOMPARE(clone.env["GIT_CONFIG_COUNT"], QStringLiteral("1"));
    QCOMPARE(clone.env["GIT_CONFIG_KEY_0"], QStringLiteral("http.https://git.example.test:8443/.extraHeader"));
    QCOMPARE(clone.env["GIT_CONFIG_VALUE_0"], "Authorization: Basic " + QString::fromLatin1(basic));
    for (const GitCall& call : calls) {
      for (const QString& arg : call.args) {
        QVERIFY(!arg.contains("s3cret"));
        QVERIFY(!arg.contains(QString::fromLatin1(basic)));
      }
    }
    QCOMPARE(calls[1].args, QStringList{"init"});
    QVERIFY(calls[1].env["GIT_CONFIG_VALUE_0"].isEmpty());
    for (const QString& line : logs.all()) {
      QVERIFY2(!line.contains("s3cret") && !line.contains(QString::fromLatin1(basic)), qPrintable(line));
    }
  }

  void credentialOrigin_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("origin");  // empty: no credential is asked for or sent
    QTest::newRow("https") << "https://h.example/o/r"
                           << "https://h.example/";
    QTest::newRow("https with user-info") << "https://me:pw@h.example/o/r"
                                          << "https://h.example/";
    QTest::newRow("http to loopback") << "http://127.0.0.1:3000/r"
                                      << "http://127.0.0.1:3000/";
    QTest::newRow("http elsewhere") << "http://h.example/r"
                                    << "";
    QTest::newRow("ssh") << "ssh://h.example/r"
                         << "";
    QTest::newRow("scp form") << "git@h.example:o/r"
                              << "";
    QTest::newRow("local") << "/srv/r.git"
                           << "";
  }
  void credentialOrigin() {
    QFETCH(QString, url);
    QFETCH(QString, origin);
    QCOMPARE(GitRemote::credentialOrigin(url).value_or(QString()), origin);
  }

  void cloneFailureIsRedacted() {
    useFakeGit();
    LogCapture logs;
    qputenv("FAKE_GIT_FAIL", "fatal: unable to access 'https://me:hunter2@h.example/o/r/': 403");
    QDir().mkpath(path("parent"));
    QString error;
    try {
      (void)await(cubit_->cloneFromUrl("https://me:hunter2@h.example/o/r", path("parent")));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, QStringLiteral("git clone failed: fatal: unable to access 'https://***@h.example/o/r/': 403"));
    for (const QString& line : logs.all()) QVERIFY2(!line.contains("hunter2"), qPrintable(line));
    QVERIFY(server_->requestsTo("/api/v1/project/link").isEmpty());
  }

  void gitOutputIsRedacted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("redacted");
    QTest::newRow("user-info") << "fatal: unable to access 'https://me:pw@h.example/o/r/': 403"
                               << "fatal: unable to access 'https://***@h.example/o/r/': 403";
    QTest::newRow("a query") << "fatal: 'https://h.example/o/r?access_token=abc' not found"
                             << "fatal: 'https://h.example/o/r' not found";
    QTest::newRow("both, and a fragment") << "see https://u:p@h.example/r#t=1 and http://h2/x?y=2 now"
                                          << "see https://***@h.example/r and http://h2/x now";
    QTest::newRow("no URL") << "fatal: repository not found? really"
                            << "fatal: repository not found? really";
  }
  void gitOutputIsRedacted() {
    QFETCH(QString, text);
    QFETCH(QString, redacted);
    QCOMPARE(GitRemote::redactUserInfo(text), redacted);
  }

  void cloneWithoutGit() {
    qputenv("PATH", path("empty").toUtf8());
    QDir().mkpath(path("parent"));
    QString error;
    try {
      (void)await(cubit_->cloneFromUrl("git@h.example:o/r.git", path("parent")));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.startsWith("Could not run git — is it installed and on PATH? ("), qPrintable(error));
  }

  // --- The project's local folder ----------------------------------------------------

  void hostWorkspacePath_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("hostPath");
    QTest::addColumn<QString>("sandboxPath");
    QTest::addColumn<QString>("expected");  // "-": none
    QTest::newRow("linked folder as given") << "/home/u"
                                            << "/data/my project"
                                            << ""
                                            << "/data/my project";
    QTest::newRow("default sandbox path") << "/home/u"
                                          << ""
                                          << ""
                                          << "/home/u/halvenor-files/projects/p1";
    QTest::newRow("sandbox path") << "/home/u"
                                  << ""
                                  << "/halvenor-files/work/a"
                                  << "/home/u/halvenor-files/work/a";
    QTest::newRow("sandbox root") << "/home/u"
                                  << ""
                                  << "/halvenor-files"
                                  << "/home/u/halvenor-files";
    QTest::newRow("outside the sandbox") << "/home/u"
                                         << ""
                                         << "/srv/p1"
                                         << "-";
    QTest::newRow("longer first segment") << "/home/u"
                                          << ""
                                          << "/halvenor-filesX/p1"
                                          << "-";
    QTest::newRow("climbs out") << "/home/u"
                                << ""
                                << "/halvenor-files/../../etc"
                                << "-";
    QTest::newRow("no home") << ""
                             << ""
                             << ""
                             << "-";
  }
  void hostWorkspacePath() {
    QFETCH(QString, home);
    QFETCH(QString, hostPath);
    QFETCH(QString, sandboxPath);
    QFETCH(QString, expected);
    qunsetenv("USERPROFILE");
    qputenv("HOME", home.toUtf8());
    Project project;
    project.projectId = "p1";
    if (!hostPath.isEmpty()) project.hostProjectPath = hostPath;
    if (!sandboxPath.isEmpty()) project.sandboxWorkspacePath = sandboxPath;
    const auto result = ProjectCubit::hostWorkspacePathFor(project);
    QCOMPARE(result.value_or(QStringLiteral("-")), expected);
  }

  // What the client may do with a folder the service names: create and initialise only
  // inside the home folder and outside its dot-folders and the app's own folders; browse
  // anything but system folders and those private ones.
  void serviceFolderPolicy_data() {
    QTest::addColumn<QString>("folder");  // "~" is the home folder
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("browse");
    QTest::newRow("a project in the home folder") << "~/code/app" << true << true;
    QTest::newRow("the sandbox mirror") << "~/halvenor-files/projects/p1" << true << true;
    QTest::newRow("the home folder itself") << "~" << false << true;
    QTest::newRow("a settings folder") << "~/.config/evil" << false << false;
    QTest::newRow("inside a dot-folder") << "~/.ssh/keys/app" << false << false;
    QTest::newRow("the app's data") << "~/.local/share/halvenor/x" << false << false;
    QTest::newRow("a link in the home folder to /etc") << "~/etc-link/app" << false << false;
    QTest::newRow("a system folder") << "/etc" << false << false;
    QTest::newRow("inside a system folder") << "/usr/share/app" << false << false;
    QTest::newRow("the root") << "/" << false << false;
    QTest::newRow("elsewhere on the machine") << "/srv/code/app" << false << true;
    QTest::newRow("relative") << "code/app" << false << false;
  }
  void serviceFolderPolicy() {
    QFETCH(QString, folder);
    QFETCH(bool, create);
    QFETCH(bool, browse);
    const QString home = path("home");
    QDir().mkpath(home);
    QFile::link("/etc", home + "/etc-link");
    if (folder.startsWith('~')) folder = home + folder.mid(1);
    QCOMPARE(host_folders::allowed(folder, host_folders::Use::Create, home), create);
    QCOMPARE(host_folders::allowed(folder, host_folders::Use::Browse, home), browse);
  }

  // A project the service made with a folder outside where projects may live: the folder
  // is neither created nor initialised.
  void aServiceFolderOutsideTheHomeIsNotCreated() {
    useFakeGit();
    qputenv("HOME", path("home").toUtf8());
    QDir().mkpath(path("home"));
    const QString evil = path("home/.config/autostart/x");
    server_->route("POST", "/api/v1/chat/project/ai-create", [evil](const FakeRequest&) {
      return FakeResponse::json(200,
                                Json{{"projectId", "ai-2"}, {"name", "Made"}, {"hostProjectPath", evil.toStdString()}});
    });
    LogCapture logs;
    await(cubit_->createProjectWithAi("a todo app"));
    QVERIFY(gitCalls().isEmpty());
    QVERIFY(!QFileInfo::exists(evil));
    QVERIFY(logs.contains("not available on this machine"));
  }

  void createWithAiInitsTheWorkspace() {
    useFakeGit();
    qputenv("HOME", path("home").toUtf8());
    server_->route("POST", "/api/v1/chat/project/ai-create", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"projectId", "ai-1"}, {"name", "Made"}});
    });
    await(cubit_->createProjectWithAi("a todo app"));
    const QList<GitCall> calls = gitCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(QFileInfo(calls[0].cwd).canonicalFilePath(),
             QFileInfo(path("home/halvenor-files/projects/ai-1")).canonicalFilePath());
  }
};

HV_TEST_MAIN(ProjectLinkTest)
#include "test_project_link.moc"
