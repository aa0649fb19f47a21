// The project settings tab over a fake service: the index status line, when the
// statistics reload, the repository rows (Resume, counts, times), reset, resume and
// delete with their dialogs and messages, and the home project's missing integrations.
#include "dialog_driver.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/index_stats.h"
#include "projects/project_cubit.h"
#include "projects/project_indexing_cubit.h"
#include "projects/project_recent_store.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "workspace/project_settings_tab.h"

#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kStatusPath = QStringLiteral("/api/v1/project/p1/index-status");
constexpr qint64 kProjectSettingsTabNow = 1'750'000'000'000;  // the manual clock's "now"

Json repo(const char* id, const char* status, Json files, Json chunks, std::optional<qint64> updatedAt) {
  Json r = Json::object();
  if (id) r["repoId"] = id;
  if (status) r["status"] = status;
  if (!files.is_null()) r["fileCount"] = files;
  if (!chunks.is_null()) r["chunkCount"] = chunks;
  if (updatedAt) r["updatedAt"] = *updatedAt;
  return r;
}

}  // namespace

class ProjectSettingsTabTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  MemoryPreferences prefs_;
  std::unique_ptr<ProjectRecentStore> recent_;
  std::unique_ptr<ProjectCubit> projects_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<ProjectIndexingCubit> indexing_;
  std::unique_ptr<QWidget> window_;
  Json stats_;
  std::optional<Json> indexingReply_;
  int resetStatus_ = 200;
  Json resetReply_;
  int resumeStatus_ = 200;
  int deleteStatus_ = 200;

  _ProjectSettingsTab* makeTab(const QString& id = QStringLiteral("p1"), bool integrations = true) {
    window_ = std::make_unique<QWidget>();
    window_->resize(760, 900);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* tab = new _ProjectSettingsTab({.projectId = id,
                                         .projectName = QStringLiteral("Field Notes"),
                                         .isDark = AppTheme::current().isDark,
                                         .showIntegrations = integrations,
                                         .chatSessionId = QStringLiteral("s1"),
                                         .projects = projects_.get(),
                                         .indexing = indexing_.get(),
                                         .clock = clock_.get()},
                                        window_.get());
    column->addWidget(tab);
    new SnackBarHost(window_.get());
    window_->show();
    QTest::qWaitFor([tab] { return !tab->isLoadingStats(); }, 5000);
    return tab;
  }

  int statusReads() const { return server_->requestsTo(kStatusPath).size(); }

  /// Drives the indexing container's polls until it settles.
  void settleIndexing() {
    for (int i = 0; i < 8; ++i) {
      clock_->advance(2000);
      QTest::qWait(20);
    }
  }

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }

  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    recent_ = std::make_unique<ProjectRecentStore>(&prefs_);
    projects_ = std::make_unique<ProjectCubit>(recent_.get());
    clock_ = std::make_unique<ManualClock>(kProjectSettingsTabNow);
    indexingReply_ = Json{{"indexing", true}};
    indexing_ = std::make_unique<ProjectIndexingCubit>(
        clock_.get(), [this](QString) -> QCoro::Task<std::optional<Json>> { co_return indexingReply_; });
    stats_ = Json{{"repos", Json::array({repo("r-fresh", "FRESH", 10, 200, kProjectSettingsTabNow - 59'000),
                                         repo("r-err", "ERROR", 3, 40, std::nullopt),
                                         repo(nullptr, "ERROR", 1, 2, std::nullopt)})}};
    resetStatus_ = 200;
    resetReply_ = Json{{"repos", 2}};
    resumeStatus_ = 200;
    deleteStatus_ = 200;
    server_->route("GET", "/api/v1/project/{id}/index-status",
                   [this](const FakeRequest&) { return FakeResponse::json(200, stats_); });
    server_->route("POST", "/api/v1/project/{id}/reset-index", [this](const FakeRequest&) {
      return FakeResponse::json(resetStatus_, resetStatus_ == 200 ? resetReply_ : Json::object());
    });
    server_->route("POST", "/api/v1/project/{id}/repos/{repo}/index-job/resume", [this](const FakeRequest&) {
      if (resumeStatus_ == 200) return FakeResponse::json(200, Json{{"status", "resumed"}});
      return FakeResponse::json(resumeStatus_, Json{{"error", "job is gone"}});
    });
    server_->route("DELETE", "/api/v1/project/{id}", [this](const FakeRequest&) {
      return deleteStatus_ == 200 ? FakeResponse::json(200, Json::object())
                                  : FakeResponse::json(deleteStatus_, Json{{"message", "Project is locked"}});
    });
    server_->route("GET", "/api/v1/project/{id}/embedding-config", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"source", "default"},
                                          {"api", "openai"},
                                          {"model", "text-embedding-3-small"},
                                          {"options", Json::array({Json{{"id", "small"},
                                                                        {"label", "OpenAI small"},
                                                                        {"api", "openai"},
                                                                        {"model", "text-embedding-3-small"}}})}});
    });
  }

  void cleanup() {
    closeOpenDialogs();
    window_.reset();
    indexing_.reset();
    projects_.reset();
    server_.reset();
  }

  void statusLine_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("text");
    QTest::newRow("hidden") << int(IndexPhase::hidden) << "Not indexed yet.";
    QTest::newRow("preparing") << int(IndexPhase::preparing) << "Re-indexing… this can take a moment.";
    QTest::newRow("built") << int(IndexPhase::built) << "Knowledge base ready.";
    QTest::newRow("failed") << int(IndexPhase::failed)
                            << "Indexing stopped — use Resume below to continue from where it left off.";
  }
  void statusLine() {
    QFETCH(int, phase);
    QFETCH(QString, text);
    _IndexStatusLine line;
    line.show(IndexPhase(phase), false);
    QCOMPARE(line.text(), text);
  }

  void relTime_data() {
    QTest::addColumn<qint64>("ago");  // milliseconds; -1: no "updatedAt"
    QTest::addColumn<QString>("text");
    const QDateTime twoDaysAgo =
        QDateTime::fromMSecsSinceEpoch(kProjectSettingsTabNow - 2 * 86'400'000LL).toLocalTime();
    QTest::newRow("59 s") << qint64(59'000) << "59s ago";
    QTest::newRow("60 s") << qint64(60'000) << "1m ago";
    QTest::newRow("90 min") << qint64(90 * 60'000) << "1h ago";
    QTest::newRow("23 h 59") << qint64(24 * 3'600'000 - 60'000) << "23h ago";
    QTest::newRow("2 days") << qint64(2 * 86'400'000LL) << QLocale::c().toString(twoDaysAgo, "MMM d");
    QTest::newRow("ahead of this clock") << qint64(-5'000) << "0s ago";
  }
  void relTime() {
    QFETCH(qint64, ago);
    QFETCH(QString, text);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kProjectSettingsTabNow);
    QCOMPARE(_relTime(kProjectSettingsTabNow - ago, now), text);
    RepoIndexStat repo{.repoId = "r", .status = "STALE", .updatedAtMs = kProjectSettingsTabNow - ago};
    QCOMPARE(repoStatTimeText(repo, now), text);
    repo.updatedAtMs.reset();
    QCOMPARE(repoStatTimeText(repo, now), QStringLiteral("stale"));
  }

  void answerParsing() {
    const auto repos =
        repoStatsOf(Json{{"repos", Json::array({Json{{"repoId", 42}, {"fileCount", 12.9}}, Json("not an object"),
                                                Json{{"repoId", nullptr}, {"status", "FRESH"}}})}});
    QCOMPARE(repos.size(), 2);
    QCOMPARE(repos[0].repoId, std::optional<QString>("42"));
    QCOMPARE(repos[0].fileCount, 12);  // truncated
    QCOMPARE(repos[0].status, QString());
    QCOMPARE(repoStatusWord(repoIndexStatus(repos[0].status)), QStringLiteral("unknown"));
    QVERIFY(!repos[1].repoId);
    QVERIFY(!repos[1].offersResume());
    QVERIFY(repoStatsOf(std::nullopt).isEmpty());
    QVERIFY(repoStatsOf(Json{{"repos", "x"}}).isEmpty());
  }

  // A run that ends reloads the statistics once, however it ended; starting one does not.
  void reloadsWhenPreparingEnds_data() {
    QTest::addColumn<Json>("settle");
    QTest::addColumn<int>("phase");
    QTest::newRow("built") << Json{{"status", "FRESH"}} << int(IndexPhase::built);
    QTest::newRow("failed") << Json{{"status", "ERROR"}} << int(IndexPhase::failed);
    QTest::newRow("hidden") << Json{{"status", "NONE"}} << int(IndexPhase::hidden);
  }
  void reloadsWhenPreparingEnds() {
    QFETCH(Json, settle);
    QFETCH(int, phase);
    auto* tab = makeTab();
    QCOMPARE(statusReads(), 1);  // on creation
    indexing_->onProjectLinked("p1", "Field Notes");
    QCOMPARE(indexing_->state().phase, IndexPhase::preparing);
    QCOMPARE(tab->statusLineText(), QStringLiteral("Re-indexing… this can take a moment."));
    clock_->advance(2000);
    QTest::qWait(50);
    QCOMPARE(statusReads(), 1);  // hidden → preparing, preparing → preparing
    indexingReply_ = settle;
    settleIndexing();
    QCOMPARE(int(indexing_->state().phase), phase);
    QTRY_COMPARE(statusReads(), 2);
    QTest::qWait(50);
    QCOMPARE(statusReads(), 2);
  }

  void rows() {
    auto* tab = makeTab();
    QCOMPARE(tab->totalsText(), QStringLiteral("14 files · 242 chunks"));
    const auto rows = tab->rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0]->idText(), QStringLiteral("r-fresh"));
    QCOMPARE(rows[0]->timeText(), QStringLiteral("59s ago"));
    QVERIFY(!rows[0]->resumeButton());
    QCOMPARE(rows[1]->idText(), QStringLiteral("r-err"));
    QVERIFY(rows[1]->resumeButton());
    QCOMPARE(rows[1]->timeText(), QStringLiteral("error"));
    QCOMPARE(rows[2]->idText(), QStringLiteral("—"));  // ERROR without an id: never Resume
    QVERIFY(!rows[2]->resumeButton());
    QCOMPARE(rows[2]->countsText(), QStringLiteral("1 files · 2 chunks"));
  }

  void zeroCounts() {
    stats_ = Json{{"repos", Json::array({repo("a", "STALE", 0, 0, std::nullopt),
                                         repo("b", "INDEXING", Json(), Json(), std::nullopt)})}};
    auto* tab = makeTab();
    QCOMPARE(tab->totalsText(), QStringLiteral("0 files · 0 chunks"));
    for (auto* row : tab->rows()) QCOMPARE(row->countsText(), QStringLiteral("0 files · 0 chunks"));
    QCOMPARE(tab->rows()[0]->timeText(), QStringLiteral("stale"));
    QCOMPARE(tab->rows()[1]->timeText(), QStringLiteral("indexing"));
  }

  void emptyAndFailedAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<Json>("body");
    QTest::newRow("no repos key") << 200 << Json::object();
    QTest::newRow("empty list") << 200 << Json{{"repos", Json::array()}};
    QTest::newRow("service error") << 500 << Json{{"error", "down"}};
  }
  void emptyAndFailedAnswers() {
    QFETCH(int, status);
    QFETCH(Json, body);
    server_->route("GET", "/api/v1/project/{id}/index-status",
                   [status, body](const FakeRequest&) { return FakeResponse::json(status, body); });
    auto* tab = makeTab();
    QCOMPARE(tab->statsBodyText(), QStringLiteral("No repos indexed yet for this project."));
    QCOMPARE(tab->totalsText(), QString());
    QVERIFY(tab->rows().isEmpty());
  }

  void resume_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("resumed") << 200 << "Resuming r-err from where it stopped…";
    QTest::newRow("refused") << 409 << "Resume failed: job is gone";
  }
  void resume() {
    QFETCH(int, status);
    QFETCH(QString, message);
    resumeStatus_ = status;
    std::shared_ptr<DeferredReply> pending;
    server_->route("POST", "/api/v1/project/{id}/repos/{repo}/index-job/resume", [&pending](const FakeRequest&) {
      return FakeResponse::deferred([&pending](std::shared_ptr<DeferredReply> r) { pending = std::move(r); });
    });
    auto* tab = makeTab();
    QSignalSpy messages(tab, &_ProjectSettingsTab::messageShown);
    tab->rows()[1]->resumeButton()->click();
    QTRY_VERIFY(pending);
    // The spinner shows in that row only.
    QCOMPARE(tab->resumingRepoId(), std::optional<QString>("r-err"));
    QTRY_VERIFY(tab->rows().size() == 3 && tab->rows()[1]->showsSpinner());
    QVERIFY(!tab->rows()[0]->showsSpinner());
    QVERIFY(!tab->rows()[2]->showsSpinner());
    QCOMPARE(server_->requestsTo("/api/v1/project/p1/repos/r-err/index-job/resume").size(), 1);
    pending->send(status == 200 ? FakeResponse::json(200, Json::object())
                                : FakeResponse::json(status, Json{{"error", "job is gone"}}));
    QTRY_COMPARE(statusReads(), 2);  // reloaded whichever way it went
    QTRY_VERIFY(!tab->isLoadingStats());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), message);
    QVERIFY(!tab->resumingRepoId());
    QVERIFY(tab->rows()[1]->resumeButton());
    QCOMPARE(indexing_->state().phase, status == 200 ? IndexPhase::preparing : IndexPhase::hidden);
  }

  void reset_data() {
    QTest::addColumn<QString>("answer");  // "yes", "no", "dismiss"
    QTest::addColumn<int>("status");
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("reset") << "yes" << 200 << Json{{"repos", 2}} << "Reset — re-indexing Field Notes (2 repo(s))…";
    QTest::newRow("no count") << "yes" << 200 << Json::object() << "Reset — re-indexing Field Notes (? repo(s))…";
    QTest::newRow("failed") << "yes" << 500 << Json::object() << "Reset failed: reset failed (HTTP 500)";
    QTest::newRow("cancelled") << "no" << 200 << Json::object() << "";
    QTest::newRow("dismissed") << "dismiss" << 200 << Json::object() << "";
  }
  void reset() {
    QFETCH(QString, answer);
    QFETCH(int, status);
    QFETCH(Json, reply);
    QFETCH(QString, message);
    resetStatus_ = status;
    resetReply_ = reply;
    auto* tab = makeTab();
    QSignalSpy messages(tab, &_ProjectSettingsTab::messageShown);
    tab->resetButton()->click();
    ChoiceDialog* dialog = waitForChoice("Reset code intelligence?");
    QVERIFY(dialog);
    QVERIFY(
        labelTexts(dialog).contains("This deletes this project's code knowledge (RAG + graph) and re-indexes "
                                    "\"Field Notes\" from scratch. Other projects are unaffected."));
    if (answer == "yes") QVERIFY(press(dialog, "Reset && re-index"));
    if (answer == "no") QVERIFY(press(dialog, "Cancel"));
    if (answer == "dismiss") dialog->reject();
    if (message.isEmpty()) {
      QTest::qWait(100);
      QCOMPARE(server_->requestsTo("/api/v1/project/p1/reset-index").size(), 0);
      QCOMPARE(messages.count(), 0);
      QCOMPARE(indexing_->state().phase, IndexPhase::hidden);
      QVERIFY(!tab->isResetting());
      return;
    }
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), message);
    QTRY_VERIFY(!tab->isResetting());
    QVERIFY(tab->resetButton()->isEnabled());
    QCOMPARE(indexing_->state().phase, status == 200 ? IndexPhase::preparing : IndexPhase::hidden);
  }

  void deleteProject_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stillDeleting");
    QTest::newRow("deleted") << "yes" << 200 << "Deleted \"Field Notes\"." << true;
    QTest::newRow("failed") << "yes" << 409 << "Delete failed: ApiException: Project is locked (Status: 409)" << false;
    QTest::newRow("cancelled") << "no" << 200 << "" << false;
    QTest::newRow("dismissed") << "dismiss" << 200 << "" << false;
  }
  void deleteProject() {
    QFETCH(QString, answer);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, stillDeleting);
    deleteStatus_ = status;
    auto* tab = makeTab();
    QSignalSpy messages(tab, &_ProjectSettingsTab::messageShown);
    tab->deleteButton()->click();
    ChoiceDialog* dialog = waitForChoice("Delete this project?");
    QVERIFY(dialog);
    QVERIFY(labelTexts(dialog).contains(
        "If this project was linked to a folder you dragged in, your source code is left intact (only the Halvenor "
        "link marker is removed)."));
    if (answer == "yes") QVERIFY(press(dialog, "Delete everything"));
    if (answer == "no") QVERIFY(press(dialog, "Cancel"));
    if (answer == "dismiss") dialog->reject();
    if (message.isEmpty()) {
      QTest::qWait(100);
      QCOMPARE(server_->requestsTo("/api/v1/project/p1").size(), 0);
      QVERIFY(tab->deleteButton()->isEnabled());
      return;
    }
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), message);
    QCOMPARE(SnackBarHost::of(tab)->currentText(), message);
    QCOMPARE(tab->isDeleting(), stillDeleting);
    QCOMPARE(tab->deleteButton()->isEnabled(), !stillDeleting);
  }

  void integrationsOnlyForProjects() {
    QVERIFY(makeTab("p1", true)->hasIntegrations());
    QVERIFY(!makeTab("__default__", false)->hasIntegrations());
  }

  void keyboard() {
    auto* tab = makeTab();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const auto findings = auditKeyboard(tab);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(AppTheme::build(dark));
    auto* tab = makeTab();
    QVERIFY(tab->rows().size() == 3);
    QVERIFY(saveRender(window_.get(), "screenshots/workspace", dark ? "settings_dark" : "settings_light"));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_MAIN(ProjectSettingsTabTest)
#include "test_project_settings_tab.moc"
