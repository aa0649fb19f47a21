// The project summary on disk: the five files against golden copies, the empty-list
// forms, what a 404 and a failing write do, and a project id that is no folder name.
#include "async_test.h"
#include "fake_backend.h"
#include "log_capture.h"
#include "projects/workspace_sync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QStringList kFiles = {"project.json", "recent-logs.md", "plans-summary.md", "open-tasks.md", "notes.md"};

QByteArray workspaceSyncReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden(const QString& name) {
  return hv::test::sourceDir() + QStringLiteral("/projects/workspace_sync_golden/") + name;
}

/// The golden context document, its log dated 7 March, 09:05 local time.
Json goldenContext() {
  QByteArray text = workspaceSyncReadAll(golden("context.json"));
  const qint64 at = QDateTime(QDate(2026, 3, 7), QTime(9, 5)).toMSecsSinceEpoch();
  text.replace("\"LOCAL_0905\"", QByteArray::number(at));
  return json::parse(text);
}

}  // namespace

class WorkspaceSyncTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<ProjectWorkspaceSyncService> service_;
  int contextStatus_ = 200;
  Json context_;

  [[nodiscard]] QString folder(const QString& id = "p1") const { return tmp_->filePath("projects/" + id); }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    service_ = std::make_unique<ProjectWorkspaceSyncService>(LocalWorkspaceSyncStrategy(tmp_->filePath("projects")));
    contextStatus_ = 200;
    context_ = goldenContext();
    server_->route("GET", "/api/v1/project/{id}/context", [this](const FakeRequest&) {
      return FakeResponse::json(contextStatus_, contextStatus_ == 200 ? context_ : Json{{"message", "no"}});
    });
  }
  void cleanup() {
    service_.reset();
    server_.reset();
  }

  void goldenFiles() {
    LogCapture logs;
    await(service_->syncOnSelection("p1"));
    for (const QString& name : kFiles)
      QCOMPARE(workspaceSyncReadAll(folder() + "/" + name), workspaceSyncReadAll(golden(name)));
    QVERIFY(logs.contains("[WorkspaceSync] synced p1 to " + folder()));
  }

  void emptyLists() {
    context_ = Json{{"projectId", "p1"}};
    await(service_->syncOnSelection("p1"));
    QCOMPARE(workspaceSyncReadAll(folder() + "/open-tasks.md"), QByteArray("# Open Tasks\n\n"));
    QCOMPARE(workspaceSyncReadAll(folder() + "/notes.md"), QByteArray("# Notes\n\n(no notes)\n"));
    QCOMPARE(workspaceSyncReadAll(folder() + "/plans-summary.md"), QByteArray("# Plans\n\n"));
    QCOMPARE(workspaceSyncReadAll(folder() + "/recent-logs.md"), QByteArray("# Recent Activity\n\n"));
    QVERIFY(workspaceSyncReadAll(folder() + "/project.json").contains("\"goals\": [],\n"));
  }

  void notFoundWritesNothing_data() {
    QTest::addColumn<bool>("viaRefresh");
    QTest::newRow("selection") << false;
    QTest::newRow("refresh") << true;
  }
  void notFoundWritesNothing() {
    QFETCH(bool, viaRefresh);
    contextStatus_ = 404;
    if (viaRefresh)
      QVERIFY(!await(service_->refresh("p1")).has_value());
    else
      await(service_->syncOnSelection("p1"));
    QVERIFY(!QFileInfo::exists(folder()));
  }

  void refreshReportsAWriteFailure() {
    // A folder where "notes.md" should be: the last write fails.
    QDir().mkpath(folder() + "/notes.md");
    LogCapture logs;
    QVERIFY_THROWS_EXCEPTION(std::exception, (void)await(service_->refresh("p1")));
    QVERIFY(logs.contains("[WorkspaceSync] failed to sync p1: "));
    // The files before it were written; selection only logs the same failure.
    QCOMPARE(workspaceSyncReadAll(folder() + "/open-tasks.md"), workspaceSyncReadAll(golden("open-tasks.md")));
    await(service_->syncOnSelection("p1"));
    QVERIFY(logs.contains("[ProjectWorkspaceSyncService] syncOnSelection failed: "));
  }

  void failedWriteKeepsThePreviousFile() {
    await(service_->syncOnSelection("p1"));
    const QByteArray before = workspaceSyncReadAll(folder() + "/project.json");
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(folder()).isWritable()) QSKIP("running as a user who can write anywhere");
    context_["name"] = "Renamed";
    QVERIFY_THROWS_EXCEPTION(std::exception, (void)await(service_->refresh("p1")));
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(workspaceSyncReadAll(folder() + "/project.json"), before);
  }

  void symlinkedFileIsNotWrittenThrough() {
    // The same guarantee as above, for a user who can write anywhere (root): a file
    // replaced by a link is refused, and what it points at is untouched.
    QDir().mkpath(folder());
    QFile victim(tmp_->filePath("victim"));
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    QVERIFY(QFile::link(tmp_->filePath("victim"), folder() + "/notes.md"));
    QVERIFY_THROWS_EXCEPTION(std::exception, (void)await(service_->refresh("p1")));
    QCOMPARE(workspaceSyncReadAll(tmp_->filePath("victim")), QByteArray("keep"));
  }

  void unsafeProjectIds_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("slash") << "../../evil";
    QTest::newRow("backslash") << "a\\b";
  }
  void unsafeProjectIds() {
    QFETCH(QString, id);
    LogCapture logs;
    LocalWorkspaceSyncStrategy(tmp_->filePath("projects")).sync(id, ProjectContextDoc{});
    QVERIFY(!QFileInfo::exists(tmp_->filePath("projects")));
    QVERIFY(logs.contains("not a safe folder name"));
  }

  void timeFormat() {
    ProjectContextDoc doc;
    LogEntry log;
    log.content = "x";
    log.createdAt = QDateTime(QDate(2026, 12, 25), QTime(23, 59));
    doc.recentLogs = {log};
    QCOMPARE(LocalWorkspaceSyncStrategy::recentLogsMarkdown(doc),
             QByteArray("# Recent Activity\n\n- 12/25 23:59 — x\n"));
  }
};

HV_TEST_MAIN(WorkspaceSyncTest)
#include "test_workspace_sync.moc"
