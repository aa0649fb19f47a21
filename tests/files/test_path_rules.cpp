// The path rules of the project folder: whether a path lies under a root (cleaned,
// links resolved, by whole segments, case-sensitively), resolving a path under a root,
// and the repository browser's root for each kind of project, with the refusals that
// keep service-given paths inside the mirror folder. Rows name paths in a temporary
// tree: "$T" is its top; "$T/p/out" links to "$T/elsewhere", "$T/p/in" to "$T/p/a".
#include "files/path_rules.h"
#include "files/repo_browser_root.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QString expand(QString text, const QString& top) { return text.replace(QStringLiteral("$T"), top); }

}  // namespace

class PathRulesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString top_;

  void makeTree() {
    top_ = QDir(dir_.path()).canonicalPath();
    for (const char* folder : {"p/a/b", "p2", "elsewhere", "home/halvenor-files/a/b", "home/halvenor-files/projects/x",
                               "linked/proj/web", "home/halvenor-files/workspace/shop"})
      QVERIFY(QDir().mkpath(top_ + QLatin1Char('/') + QLatin1String(folder)));
    QVERIFY(QFile::link(top_ + QStringLiteral("/elsewhere"), top_ + QStringLiteral("/p/out")));
    QVERIFY(QFile::link(QStringLiteral("a"), top_ + QStringLiteral("/p/in")));
    QVERIFY(QFile::link(top_ + QStringLiteral("/elsewhere"), top_ + QStringLiteral("/home/halvenor-files/out")));
    // A dangling link leading out counts by where it leads.
    QVERIFY(QFile::link(QStringLiteral("/nowhere/at/all"), top_ + QStringLiteral("/p/dangling")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    makeTree();
  }

  void isPathUnder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("under");
    QTest::newRow("equal") << "$T/p"
                           << "$T/p" << true;
    QTest::newRow("trailing slashes") << "$T/p/a//"
                                      << "$T/p///" << true;
    QTest::newRow("doubled slashes inside") << "$T//p//a/b"
                                            << "$T/p" << true;
    QTest::newRow("below") << "$T/p/a/b/file.txt"
                           << "$T/p" << true;
    QTest::newRow("missing below") << "$T/p/not/yet/there"
                                   << "$T/p" << true;
    QTest::newRow("sibling root2") << "$T/p2"
                                   << "$T/p" << false;
    QTest::newRow("sibling root2 below") << "$T/p2/x"
                                         << "$T/p" << false;
    QTest::newRow("dot dot out") << "$T/p/../etc"
                                 << "$T/p" << false;
    QTest::newRow("dot dot stays in") << "$T/p/a/../a/b"
                                      << "$T/p" << true;
    QTest::newRow("dot dot past a missing folder") << "$T/p/ghost/../a"
                                                   << "$T/p" << true;
    QTest::newRow("case differs") << "/u/Proj"
                                  << "/u/proj" << false;
    QTest::newRow("case differs below") << "$T/P/a"
                                        << "$T/p" << false;
    QTest::newRow("link out") << "$T/p/out"
                              << "$T/p" << false;
    QTest::newRow("through a link out") << "$T/p/out/x"
                                        << "$T/p" << false;
    QTest::newRow("dangling link out") << "$T/p/dangling"
                                       << "$T/p" << false;
    QTest::newRow("link inside") << "$T/p/in/b"
                                 << "$T/p" << true;
    QTest::newRow("dot dot after a link") << "$T/p/out/../p/a"
                                          << "$T/p" << true;
    QTest::newRow("backslash is a name character") << "$T/p\\a"
                                                   << "$T/p" << false;
    QTest::newRow("backslash below") << "$T/p/a\\b"
                                     << "$T/p" << true;
    QTest::newRow("empty path") << ""
                                << "$T/p" << false;
    QTest::newRow("empty root") << "$T/p"
                                << "" << false;
    QTest::newRow("relative path") << "p/a"
                                   << "p" << false;
    QTest::newRow("relative root") << "$T/p/a"
                                   << "p" << false;
    QTest::newRow("root slash") << "/etc/hosts"
                                << "/" << true;
    QTest::newRow("only slashes") << "$T/p"
                                  << "///" << true;
  }
  void isPathUnder() {
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(bool, under);
    QCOMPARE(_isPathUnder(expand(path, top_), expand(root, top_)), under);
  }

  void resolveUnderRoot_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("resolved");  // empty: none
    QTest::newRow("absolute inside") << "$T/p/a/./b"
                                     << "$T/p"
                                     << "$T/p/a/b";
    QTest::newRow("relative inside") << "a/b"
                                     << "$T/p"
                                     << "$T/p/a/b";
    QTest::newRow("through a link inside") << "in/b"
                                           << "$T/p"
                                           << "$T/p/a/b";
    QTest::newRow("the root itself") << "."
                                     << "$T/p/"
                                     << "$T/p";
    QTest::newRow("relative climbing out") << "../p2"
                                           << "$T/p"
                                           << "";
    QTest::newRow("link out") << "out/x"
                              << "$T/p"
                              << "";
    QTest::newRow("missing stays cleaned") << "$T/p/new//dir/"
                                           << "$T/p"
                                           << "$T/p/new/dir";
    QTest::newRow("empty path") << ""
                                << "$T/p"
                                << "";
    QTest::newRow("relative root") << "a"
                                   << "p"
                                   << "";
  }
  void resolveUnderRoot() {
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(QString, resolved);
    const auto result = hv::resolveUnderRoot(expand(path, top_), expand(root, top_));
    if (resolved.isEmpty())
      QVERIFY2(!result, qPrintable(*result));
    else
      QCOMPARE(result, std::optional<QString>(expand(resolved, top_)));
  }

  void browserRoot_data() {
    QTest::addColumn<QString>("host");     // "-": none
    QTest::addColumn<QString>("sandbox");  // "-": none
    QTest::addColumn<QString>("repo");     // the selected repository's name; empty: none
    QTest::addColumn<QString>("root");     // empty: refused
    QTest::addColumn<bool>("sandboxPaths");
    const QString m = QStringLiteral("$T/home/halvenor-files");
    QTest::newRow("linked folder") << "$T/linked/proj"
                                   << "-"
                                   << ""
                                   << "$T/linked/proj" << false;
    QTest::newRow("linked folder, trailing slash") << "$T/linked/proj/"
                                                   << "-"
                                                   << ""
                                                   << "$T/linked/proj" << false;
    QTest::newRow("linked folder wins over sandbox") << "$T/linked/proj"
                                                     << "/halvenor-files/projects/x"
                                                     << ""
                                                     << "$T/linked/proj" << false;
    QTest::newRow("linked folder with a repository") << "$T/linked/proj"
                                                     << "-"
                                                     << "web"
                                                     << "$T/linked/proj/web" << false;
    QTest::newRow("linked relative folder") << "linked/proj"
                                            << "-"
                                            << ""
                                            << "" << false;
    QTest::newRow("linked missing folder") << "$T/linked/gone"
                                           << "-"
                                           << ""
                                           << "" << false;
    QTest::newRow("mirror host path") << "/halvenor-files/a//b"
                                      << "-"
                                      << "" << m + "/a/b" << false;
    QTest::newRow("mirror host path, backslashes") << "/halvenor-files/a\\b"
                                                   << "-"
                                                   << "" << m + "/a/b" << false;
    QTest::newRow("mirror itself") << "/halvenor-files"
                                   << "-"
                                   << "" << m << false;
    QTest::newRow("mirror with a repository") << "/halvenor-files/a"
                                              << "-"
                                              << "b" << m + "/a/b" << false;
    QTest::newRow("mirror climbing out") << "/halvenor-files/../../.ssh"
                                         << "-"
                                         << ""
                                         << "" << false;
    QTest::newRow("mirror with a dot") << "/halvenor-files/./a"
                                       << "-"
                                       << ""
                                       << "" << false;
    QTest::newRow("mirror folder linking out") << "/halvenor-files/out"
                                               << "-"
                                               << ""
                                               << "" << false;
    QTest::newRow("mirror missing folder") << "/halvenor-files/new/one"
                                           << "-"
                                           << "" << m + "/new/one" << false;
    QTest::newRow("sandbox path") << "-"
                                  << "/halvenor-files/projects/x"
                                  << "" << m + "/projects/x" << true;
    QTest::newRow("sandbox path, empty host") << ""
                                              << "/halvenor-files/projects//x/"
                                              << "" << m + "/projects/x" << true;
    QTest::newRow("sandbox path elsewhere") << "-"
                                            << "/workspace/shop"
                                            << "" << m + "/workspace/shop" << true;
    QTest::newRow("sandbox path is the mirror") << "-"
                                                << "/halvenor-files"
                                                << "" << m << true;
    QTest::newRow("no paths at all") << "-"
                                     << "-"
                                     << "" << m << true;
    QTest::newRow("sandbox path climbing out") << "-"
                                               << "/halvenor-files/../../etc"
                                               << ""
                                               << "" << false;
    QTest::newRow("sandbox path linking out") << "-"
                                              << "/halvenor-files/out/x"
                                              << ""
                                              << "" << false;
    QTest::newRow("repository named dot dot") << "$T/linked/proj"
                                              << "-"
                                              << ".."
                                              << "" << false;
    QTest::newRow("repository with a slash") << "-"
                                             << "-"
                                             << "a/../../x"
                                             << "" << false;
  }
  void browserRoot() {
    QFETCH(QString, host);
    QFETCH(QString, sandbox);
    QFETCH(QString, repo);
    QFETCH(QString, root);
    QFETCH(bool, sandboxPaths);
    Project project;
    project.projectId = QStringLiteral("p1");
    if (host != QLatin1String("-")) project.hostProjectPath = expand(host, top_);
    if (sandbox != QLatin1String("-")) project.sandboxWorkspacePath = sandbox;
    CodeRepo selected;
    selected.name = repo;
    selected.sandboxPath = std::nullopt;
    const QString mirror = top_ + QStringLiteral("/home/halvenor-files");
    const RepoBrowserRoot result = repoBrowserRoot(project, repo.isEmpty() ? nullptr : &selected, mirror);
    QCOMPARE(result.root, expand(root, top_));
    if (root.isEmpty()) {
      QVERIFY2(!result.refusal.isEmpty(), "a refused folder says why");
    } else {
      QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal));
      QCOMPARE(result.sandboxPaths, sandboxPaths);
    }
  }

  void mirrorCasesUseTheHomeFolder() {
    // "$HOME/halvenor-files" stands for "/halvenor-files" on this machine.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", (top_ + QStringLiteral("/home")).toLocal8Bit());
    Project project;
    project.projectId = QStringLiteral("p1");
    project.hostProjectPath = QStringLiteral("/halvenor-files/a//b");
    const RepoBrowserRoot result = repoBrowserRoot(project);
    qputenv("HOME", home);
    QCOMPARE(result.root, top_ + QStringLiteral("/home/halvenor-files/a/b"));
  }
};

HV_TEST_GUILESS_MAIN(PathRulesTest)
#include "test_path_rules.moc"
