// The development service's projects, driven through the project client: the home
// project and the demo projects list, open with their plans, logs, CEO status,
// context, vision and milestones, and answer searches.
#include "api/api_exception.h"
#include "api/project_api.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace hv;
using test::await;
namespace Api = hv::ProjectApi;

class DevProjectsTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void listsHomeFirstAndDemos() {
    const auto projects = await(Api::listProjects());
    QVERIFY(projects.size() >= 4);
    QCOMPARE(projects.first().projectId, QString::fromLatin1(kDefaultProjectId));
    QVERIFY(projects.first().isDefault);
    QCOMPARE(await(Api::ensureDefaultProject()).projectId, QString::fromLatin1(kDefaultProjectId));
  }

  // The settings tab's statistics, the refused and the accepted autopilot start, and the
  // notes, tasks and decisions of the idle demo project.
  void settingsAndStartDemo() {
    const auto status = await(Api::getIndexStatus(QStringLiteral("demo-webshop")));
    QVERIFY(status && status->contains("repos"));
    QStringList states;
    for (const Json& r : (*status)["repos"]) states << QString::fromStdString(r.value("status", std::string()));
    QCOMPARE(states, (QStringList{"FRESH", "ERROR", "STALE", "INDEXING", "ERROR"}));
    QVERIFY(!(*status)["repos"].back().contains("repoId"));
    QCOMPARE(await(Api::resumeIndexJob("demo-webshop", "repo-shop-api")).value("status", std::string()), "resumed");
    try {
      (void)await(Api::startAutopilot(QStringLiteral("demo-garden")));
      QFAIL("the garden planner is not ready");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 422);
      const Json body = json::parse(e.body().toUtf8());
      QCOMPARE(body["issues"].size(), 3u);
      QVERIFY(body["issues"][1].is_number());
    }
    (void)await(Api::startAutopilot(QStringLiteral("demo-recipes")));
    QCOMPARE(await(Api::getCeoStatus(QStringLiteral("demo-recipes")))->status, QStringLiteral("running"));
    const Project garden = await(Api::getProject(QStringLiteral("demo-garden")));
    QCOMPARE(garden.openTasks.size(), 3);
    QCOMPARE(garden.keyDecisions.size(), 2);
    int notes = 0;
    for (const ProgressLog& l : await(Api::getLogs(QStringLiteral("demo-garden"))))
      if (l.sourceType == QStringLiteral("NOTE")) ++notes;
    QCOMPARE(notes, 8);
  }

  void opensEveryDemoProject() {
    for (const Project& listed : await(Api::listProjects())) {
      const QString id = listed.projectId;
      QCOMPARE(await(Api::getProject(id)).name, listed.name);
      (void)await(Api::listPlans(id));
      QVERIFY(!await(Api::getLogs(id)).isEmpty());
      QVERIFY(await(Api::getCeoStatus(id)));
      QVERIFY(await(Api::getContextDoc(id)));
      (void)await(Api::getMilestones(id));
      (void)await(Api::listCodeRepos(id));
      QVERIFY(await(Api::getIndexStatus(id)));
      (void)await(Api::latestTaskPlan(id));
    }
  }

  void aDemoProjectIsFull() {
    const QString id = QStringLiteral("demo-webshop");
    QCOMPARE(await(Api::listPlans(id)).size(), 3);
    QVERIFY(await(Api::getCeoStatus(id))->isAwaitingApproval());
    const auto vision = await(Api::getVision(id));
    QVERIFY(vision && vision->visionStatement);
    const auto stack = await(Api::getTechStack(id));
    QVERIFY(stack && stack->frozen && !stack->stack.empty());
    QVERIFY(await(Api::getScope(id)));
    QCOMPARE(await(Api::getMilestones(id)).size(), 3);
    QCOMPARE(await(Api::listCodeRepos(id)).size(), 2);
    QVERIFY(!await(Api::getBrainstormSessions(id)).isEmpty());
    QVERIFY(await(Api::getProjectEmbeddingConfig(id)));
    QVERIFY(await(Api::getEmbeddingConfig()));
    const auto plan = await(Api::latestTaskPlan(id));
    QVERIFY(plan);
    QCOMPARE(await(Api::getTaskPlanTasks(plan->taskPlanId)).size(), 2);
    QVERIFY(await(Api::getCeoStatus(QStringLiteral("demo-budget")))->isEnvSetup());
  }

  void demoProjectsHaveFoldersToBrowse() {
    // Linked to a folder the service made: nested folders, dot files, a link leading out.
    const Project shop = await(Api::getProject(QStringLiteral("demo-webshop")));
    QVERIFY(shop.hostProjectPath);
    const QDir linked(*shop.hostProjectPath);
    QVERIFY(QDir::isAbsolutePath(linked.path()) && linked.exists());
    QVERIFY(QFileInfo::exists(linked.filePath(QStringLiteral("src/pages/index.astro"))));
    QVERIFY(QFileInfo::exists(linked.filePath(QStringLiteral(".gitignore"))));
    QVERIFY(QFileInfo(linked.filePath(QStringLiteral("outside-docs"))).isSymLink());
    // A host path inside the sandbox mirror, made in "$HOME/halvenor-files".
    const Project notes = await(Api::getProject(QStringLiteral("demo-field-notes")));
    QCOMPARE(notes.hostProjectPath, std::optional<QString>(QStringLiteral("/halvenor-files/demo/field-notes")));
    QVERIFY(QFileInfo(QDir::homePath() + QStringLiteral("/halvenor-files/demo/field-notes/app/lib")).isDir());
    // Only a sandbox path, and repositories only from the listing.
    const Project budget = await(Api::getProject(QStringLiteral("demo-budget")));
    QVERIFY(!budget.hostProjectPath);
    QCOMPARE(budget.sandboxWorkspacePath, std::optional<QString>(QStringLiteral("/halvenor-files/demo/budget")));
    QVERIFY(budget.codeRepos.isEmpty());
    QCOMPARE(await(Api::listCodeRepos(QStringLiteral("demo-budget"))).size(), 1);
  }

  void searches() {
    const auto hits = await(Api::searchProject(QStringLiteral("demo-webshop"), QStringLiteral("hosted checkout")));
    QVERIFY(hits.totalResults > 0);
    QVERIFY(!hits.results.isEmpty());
    QCOMPARE(await(Api::searchProject(QStringLiteral("demo-webshop"), QStringLiteral("zebra crossing"))).totalResults,
             0);
  }

  void activeWorkEndsAfterAFewReads() {
    // The demo's running work ends after a few detail reads, so the workspace's poll
    // can be watched stopping; it has no task plan (204), unlike the web shop.
    const QString id = QStringLiteral("demo-field-notes");
    const auto working = [&] {
      for (const auto& p : await(Api::listPlans(id)))
        if (p.status == QLatin1String("active")) return true;
      return false;
    };
    int reads = 0;
    while (working() && reads < 10) {
      (void)await(Api::getProject(id));
      ++reads;
    }
    QVERIFY2(reads >= 1 && reads <= 5, qPrintable(QString::number(reads)));
    QCOMPARE(await(Api::getCeoStatus(id))->status, QStringLiteral("completed"));
    QVERIFY(!await(Api::latestTaskPlan(id)));
  }

  // The trip planner's plans carry every section of the plan viewer; a plan a run is
  // executing refuses changes with the lock code; a redo rewrites a plan in place and sends
  // it back for review; an approved proposal becomes a draft.
  void tripPlannerPlansForTheViewer() {
    const QString id = QStringLiteral("demo-trip-planner");
    const auto plans = await(Api::listPlans(id));
    const auto byId = [&](const QString& planId) {
      for (const auto& p : plans)
        if (p.projectPlanId == planId) return p;
      return ProjectPlan{};
    };
    const ProjectPlan routes = byId(QStringLiteral("plan-trip-routes"));
    QVERIFY(!routes.files.isEmpty() && routes.definitionOfDone && !routes.acceptanceCriteria.isEmpty() &&
            !routes.dependsOn.isEmpty() && !routes.tags.isEmpty());

    try {
      (void)await(Api::updatePlan(id, QStringLiteral("plan-trip-sync"), {.status = QStringLiteral("draft")}));
      QFAIL("a plan held by a run was changed");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 409);
      QVERIFY(e.isPlanLocked());
      QVERIFY(!e.message().isEmpty());
    }

    const ProjectPlan redone = await(Api::regeneratePlan(id, QStringLiteral("plan-trip-photos"), QString()));
    QCOMPARE(redone.projectPlanId, QStringLiteral("plan-trip-photos"));
    QCOMPARE(redone.status, QStringLiteral("ai-proposed"));
    QVERIFY(redone.description && redone.description->contains(QStringLiteral("rewritten")));

    await(Api::approvePlan(id, QStringLiteral("plan-trip-photos")));
    for (const auto& p : await(Api::listPlans(id)))
      if (p.projectPlanId == QStringLiteral("plan-trip-photos")) QCOMPARE(p.status, QStringLiteral("draft"));
  }

  void writesAreKept() {
    const QString id = QStringLiteral("demo-field-notes");
    const ProjectPlan created = await(Api::createPlan(id, QStringLiteral("Export to CSV")));
    const ProjectPlan updated = await(Api::updatePlan(id, created.projectPlanId, {.status = QStringLiteral("active")}));
    QCOMPARE(updated.status, QStringLiteral("active"));
    QCOMPARE(await(Api::regeneratePlan(id, created.projectPlanId, QStringLiteral("smaller"))).description,
             std::optional<QString>(QStringLiteral("smaller")));

    const Json linked = await(Api::linkProject(QStringLiteral("/tmp/linked"), QStringLiteral("Linked")));
    const Project project = Project::fromJson(linked.at("project"));
    QCOMPARE(project.hostProjectPath, std::optional<QString>(QStringLiteral("/tmp/linked")));
    await(Api::deleteProject(project.projectId));
    QVERIFY_THROWS_EXCEPTION(ApiException, await(Api::getProject(project.projectId)));

    QCOMPARE(await(Api::createProjectWithAi(QStringLiteral("A recipe box for the family"))).description,
             std::optional<QString>(QStringLiteral("A recipe box for the family")));
  }
};

QTEST_GUILESS_MAIN(DevProjectsTest)
#include "test_dev_projects.moc"
