// The project container against the fake backend: start-up with the home project,
// opening and the recent store, selections racing list loads and each other, quiet
// refreshes (a failed CEO status keeps the known one; a 404 returns to home), deleting,
// creating with AI, and the wait for the first token.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kHome = QString::fromLatin1(kDefaultProjectId);

Json project(const QString& id, const QString& name = {}) {
  Json p = {{"projectId", id.toStdString()}, {"name", (name.isEmpty() ? id : name).toStdString()}};
  if (id == kDefaultProjectId) p["isDefault"] = true;
  return p;
}

QString projectCubitDescribe(const ProjectState& s) {
  return std::visit(
      [](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ProjectsInitial>) return QStringLiteral("initial");
        if constexpr (std::is_same_v<T, ProjectsLoading>) return QStringLiteral("loading");
        if constexpr (std::is_same_v<T, ProjectsLoaded>)
          return QStringLiteral("list(%1)%2").arg(v.projects.size()).arg(v.isProcessing ? "*" : "");
        if constexpr (std::is_same_v<T, ProjectsError>) return QStringLiteral("error");
        if constexpr (std::is_same_v<T, ProjectDetailLoading>) return QStringLiteral("opening:") + v.projectId;
        if constexpr (std::is_same_v<T, ProjectDetailLoaded>)
          return QStringLiteral("detail:") + v.project.projectId + (v.isProcessing ? "*" : "");
        if constexpr (std::is_same_v<T, ProjectDetailError>) return QStringLiteral("failed:") + v.projectId;
      },
      s);
}

QStringList projectCubitIds(const QList<Project>& projects) {
  QStringList out;
  for (const auto& p : projects) out << p.projectId;
  return out;
}

}  // namespace

class ProjectCubitTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<MemoryPreferences> prefs_;
  std::unique_ptr<ProjectRecentStore> recent_;
  std::unique_ptr<ProjectCubit> cubit_;
  QStringList states_;

  // What the fake service holds.
  QList<Json> listed_;
  std::map<QString, Json> projects_;
  std::map<QString, int> projectStatus_;  // answers other than 200 for GET project
  Json ceo_ = Json{{"status", "running"}};
  int ceoStatus_ = 200;
  QList<Json> logs_;

  void makeCubit() {
    cubit_ = std::make_unique<ProjectCubit>(recent_.get());
    states_.clear();
    connect(cubit_.get(), &CubitBase::changed, this, [this] { states_ << projectCubitDescribe(cubit_->state()); });
  }

  void installRoutes() {
    server_->route("GET", "/api/v1/project",
                   [this](const FakeRequest&) { return FakeResponse::json(200, Json(listed_)); });
    server_->route("POST", "/api/v1/project/ensure-default",
                   [](const FakeRequest&) { return FakeResponse::json(200, project(kHome, "Home")); });
    server_->route("GET", "/api/v1/project/{id}", [this](const FakeRequest& r) {
      const QString id = r.params.value("id");
      if (projectStatus_.count(id)) return FakeResponse::json(projectStatus_[id], Json{{"message", "gone"}});
      return FakeResponse::json(200, projects_.count(id) ? projects_[id] : project(id));
    });
    server_->route("DELETE", "/api/v1/project/{id}", [](const FakeRequest&) { return FakeResponse::empty(204); });
    server_->route("GET", "/api/v1/project/{id}/plans",
                   [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server_->route("POST", "/api/v1/project/{id}/plans", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"projectPlanId", "new"}});
    });
    server_->route("GET", "/api/v1/project/{id}/logs",
                   [this](const FakeRequest&) { return FakeResponse::json(200, Json(logs_)); });
    server_->route("GET", "/api/v1/projects/{id}/ceo/status",
                   [this](const FakeRequest&) { return FakeResponse::json(ceoStatus_, ceo_); });
  }

  [[nodiscard]] const ProjectDetailLoaded* detail() const { return std::get_if<ProjectDetailLoaded>(&cubit_->state()); }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    QVERIFY(server_->isListening());
    prefs_ = std::make_unique<MemoryPreferences>();
    recent_ = std::make_unique<ProjectRecentStore>(prefs_.get());
    listed_ = {project("p1"), project("p2")};
    projects_.clear();
    projectStatus_.clear();
    ceo_ = Json{{"status", "running"}};
    ceoStatus_ = 200;
    logs_.clear();
    installRoutes();
    makeCubit();
  }
  void cleanup() {
    cubit_.reset();
    server_.reset();
  }

  void startupPutsHomeFirstOnlyWhenMissing_data() {
    QTest::addColumn<QStringList>("serverList");
    QTest::addColumn<QStringList>("cached");
    QTest::newRow("list without home") << QStringList{"p1", "p2"} << QStringList{kHome, "p1", "p2"};
    QTest::newRow("list with home kept as it is") << QStringList{"p1", kHome, "p2"} << QStringList{"p1", kHome, "p2"};
  }
  void startupPutsHomeFirstOnlyWhenMissing() {
    QFETCH(QStringList, serverList);
    QFETCH(QStringList, cached);
    listed_.clear();
    for (const auto& id : serverList) listed_ << project(id);
    await(cubit_->startupInit());
    QCOMPARE(projectCubitIds(cubit_->cachedProjects()), cached);
    QCOMPARE(states_, (QStringList{"loading", "opening:" + kHome, "detail:" + kHome}));
    QCOMPARE(cubit_->defaultProject()->name, QStringLiteral("Home"));
    QCOMPARE(cubit_->loadedProject()->projectId, kHome);
  }

  void startupFailureIsAnError() {
    server_->route("POST", "/api/v1/project/ensure-default", [](const FakeRequest&) {
      return FakeResponse::json(503, Json{{"message", "Down for maintenance"}});
    });
    await(cubit_->startupInit());
    QCOMPARE(std::get<ProjectsError>(cubit_->state()).message,
             QStringLiteral("ApiException: Down for maintenance (Status: 503)"));
  }

  void openingRecordsOnlyRealProjects_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("home is never recorded") << kHome << false;
    QTest::newRow("a project is") << "p1" << true;
  }
  void openingRecordsOnlyRealProjects() {
    QFETCH(QString, projectId);
    QFETCH(bool, recorded);
    await(cubit_->selectProject(projectId));
    QCOMPARE(detail()->project.projectId, projectId);
    QVERIFY(detail()->autopilotStatusLoaded);
    QCOMPARE(prefs_->contains(ProjectRecentStore::kPreferenceKey), recorded);
    QCOMPARE(recent_->lastOpened(projectId) > 0, recorded);
  }

  void openingFailureNamesTheProject() {
    projectStatus_["p1"] = 500;
    await(cubit_->selectProject("p1"));
    QCOMPARE(std::get<ProjectDetailError>(cubit_->state()).projectId, QStringLiteral("p1"));
    // A failed CEO status alone does not fail the opening.
    projectStatus_.clear();
    ceoStatus_ = 500;
    await(cubit_->selectProject("p1"));
    QVERIFY(detail() && !detail()->autopilotStatus);
  }

  void aSelectionMadeDuringAListLoadWins() {
    std::shared_ptr<DeferredReply> held;
    server_->route("GET", "/api/v1/project", [&held](const FakeRequest&) {
      return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> r) { held = std::move(r); });
    });
    auto load = cubit_->loadProjects();
    QTRY_VERIFY(held);
    await(cubit_->selectProject("p2"));
    held->send(FakeResponse::json(200, Json(listed_)));
    await(std::move(load));
    QCOMPARE(states_, (QStringList{"loading", "opening:p2", "detail:p2"}));
    QCOMPARE(projectCubitIds(cubit_->cachedProjects()), (QStringList{"p1", "p2"}));
  }

  void aStaleSelectionIsDropped() {
    std::shared_ptr<DeferredReply> held;
    server_->route("GET", "/api/v1/project/{id}", [&held](const FakeRequest& r) {
      if (r.params.value("id") == "slow")
        return FakeResponse::deferred([&held](std::shared_ptr<DeferredReply> d) { held = std::move(d); });
      return FakeResponse::json(200, project(r.params.value("id")));
    });
    auto slow = cubit_->selectProject("slow");
    QTRY_VERIFY(held);
    await(cubit_->selectProject("p2"));
    held->send(FakeResponse::json(200, project("slow")));
    await(std::move(slow));
    QCOMPARE(states_, (QStringList{"opening:slow", "opening:p2", "detail:p2"}));
  }

  void aRefreshWhoseStatusFailsKeepsTheKnownStatus() {
    await(cubit_->selectProject("p1"));
    QCOMPARE(detail()->autopilotStatus->status, QStringLiteral("running"));
    ceoStatus_ = 500;
    logs_ = {Json{{"logId", "l1"}, {"createdAt", 1}}};
    await(cubit_->refreshDetailSilent("p1"));
    QCOMPARE(detail()->logs.size(), 1);
    QCOMPARE(detail()->autopilotStatus->status, QStringLiteral("running"));
  }

  void aRefreshForAnotherProjectIsDropped() {
    await(cubit_->selectProject("p1"));
    states_.clear();
    await(cubit_->refreshDetailSilent("p2"));
    await(cubit_->refreshLogs("p2"));
    QVERIFY(states_.isEmpty());
  }

  // The window reacts only to loaded states: a project that vanished is left for home.
  void aRefreshFindingTheProjectGoneReturnsHome() {
    await(cubit_->startupInit());
    await(cubit_->selectProject("p1"));
    states_.clear();
    projectStatus_["p1"] = 404;
    await(cubit_->refreshDetailSilent("p1"));
    QCOMPARE(states_, (QStringList{"initial", "opening:" + kHome, "detail:" + kHome}));
  }

  void otherRefreshFailuresKeepTheState() {
    await(cubit_->selectProject("p1"));
    states_.clear();
    projectStatus_["p1"] = 500;
    await(cubit_->refreshDetailSilent("p1"));
    QVERIFY(states_.isEmpty());
  }

  void deletingTheOpenProject_data() {
    QTest::addColumn<bool>("homeKnown");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("home known: reopens home") << true << QStringList{"opening:" + kHome, "detail:" + kHome};
    QTest::newRow("home unknown: reloads the list") << false << QStringList{"loading", "list(2)"};
  }
  void deletingTheOpenProject() {
    QFETCH(bool, homeKnown);
    QFETCH(QStringList, after);
    if (homeKnown) await(cubit_->ensureDefaultProject());
    await(cubit_->selectProject("p1"));
    states_.clear();
    await(cubit_->deleteProject("p1"));
    QCOMPARE(states_, after);
  }

  void deletingFromTheListKeepsProcessing() {
    await(cubit_->loadProjects());
    await(cubit_->deleteProject("p1"));
    QCOMPARE(projectCubitIds(std::get<ProjectsLoaded>(cubit_->state()).projects), QStringList{"p2"});
  }

  void aFailedAiCreateResetsProcessingAndPassesTheError() {
    server_->route("POST", "/api/v1/chat/project/ai-create", [](const FakeRequest&) {
      return FakeResponse::json(500, Json{{"message", "Model unavailable"}});
    });
    await(cubit_->loadProjects());
    states_.clear();
    try {
      await(cubit_->createProjectWithAi("a shop"));
      QFAIL("expected the error");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), QStringLiteral("Model unavailable"));
    }
    QCOMPARE(states_, (QStringList{"list(2)*", "list(2)"}));
  }

  void anAiCreateOpensTheNewProject() {
    server_->route("POST", "/api/v1/chat/project/ai-create",
                   [](const FakeRequest&) { return FakeResponse::json(200, project("made")); });
    await(cubit_->loadProjects());
    await(cubit_->createProjectWithAi("a shop"));
    QCOMPARE(detail()->project.projectId, QStringLiteral("made"));
    QCOMPARE(cubit_->cachedProjects().first().projectId, QStringLiteral("made"));
  }

  void createPlanMarksProcessingAndRefreshes() {
    await(cubit_->selectProject("p1"));
    states_.clear();
    await(cubit_->createPlan("p1", "Ship"));
    QCOMPARE(states_, (QStringList{"detail:p1*", "detail:p1*", "detail:p1"}));
  }

  void cachedProjectsIsACopy() {
    await(cubit_->loadProjects());
    QList<Project> copy = cubit_->cachedProjects();
    copy.clear();
    QCOMPARE(cubit_->cachedProjects().size(), 2);
  }

  void theTokenWaitReplaysOnce_data() {
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<int>("requests");
    QTest::newRow("replays once when the token comes") << false << 1;
    QTest::newRow("never after close") << true << 0;
  }
  void theTokenWaitReplaysOnce() {
    QFETCH(bool, closeFirst);
    QFETCH(int, requests);
    ViRoZedi::resetForTesting();
    await(cubit_->startupInit());
    QVERIFY(states_.isEmpty());
    QVERIFY(server_->requests().isEmpty());
    if (closeFirst) cubit_->close();
    ViRoZedi::setToken("first");
    ViRoZedi::setToken("second");
    QTRY_COMPARE_WITH_TIMEOUT(server_->requestCount("POST", "/api/v1/project/ensure-default"), requests, 2000);
    if (!closeFirst) QTRY_VERIFY(detail());
    QCOMPARE(server_->requestCount("POST", "/api/v1/project/ensure-default"), requests);
  }

  void aDestroyedContainerIgnoresALateToken() {
    ViRoZedi::resetForTesting();
    await(cubit_->selectProject("p1"));
    cubit_.reset();
    ViRoZedi::setToken("late");
    QCoreApplication::processEvents();
    QVERIFY(server_->requests().isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(ProjectCubitTest)
#include "test_project_cubit.moc"
