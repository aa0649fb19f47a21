// The development service's projects, driven through the project client: the home
// project and the demo projects list, open with their plans, logs, CEO status,
// context, vision and milestones, and answer searches.
#include "api/api_exception.h"
#include "api/http.h"
#include "api/project_api.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "projects/host_folder_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;
namespace ProjectsApi = hv::ProjectApi;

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
    const auto projects = await(ProjectsApi::listProjects());
    QVERIFY(projects.size() >= 4);
    QCOMPARE(projects.first().projectId, QString::fromLatin1(kDefaultProjectId));
    QVERIFY(projects.first().isDefault);
    QCOMPARE(await(ProjectsApi::ensureDefaultProject()).projectId, QString::fromLatin1(kDefaultProjectId));
  }

  // The settings tab's statistics, the refused and the accepted autopilot start, and the
  // notes, tasks and decisions of the idle demo project.
  void settingsAndStartDemo() {
    const auto status = await(ProjectsApi::getIndexStatus(QStringLiteral("demo-webshop")));
    QVERIFY(status && status->contains("repos"));
    QStringList states;
    for (const Json& r : (*status)["repos"]) states << QString::fromStdString(r.value("status", std::string()));
    QCOMPARE(states, (QStringList{"FRESH", "ERROR", "STALE", "INDEXING", "ERROR"}));
    QVERIFY(!(*status)["repos"].back().contains("repoId"));
    QCOMPARE(await(ProjectsApi::resumeIndexJob("demo-webshop", "repo-shop-api")).value("status", std::string()),
             "resumed");
    try {
      (void)await(ProjectsApi::startAutopilot(QStringLiteral("demo-garden")));
      QFAIL("the garden planner is not ready");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 422);
      const Json body = json::parse(e.body().toUtf8());
      QCOMPARE(body["issues"].size(), 3u);
      QVERIFY(body["issues"][1].is_number());
    }
    (void)await(ProjectsApi::startAutopilot(QStringLiteral("demo-recipes")));
    QCOMPARE(await(ProjectsApi::getCeoStatus(QStringLiteral("demo-recipes")))->status, QStringLiteral("running"));
    const Project garden = await(ProjectsApi::getProject(QStringLiteral("demo-garden")));
    QCOMPARE(garden.openTasks.size(), 3);
    QCOMPARE(garden.keyDecisions.size(), 2);
    int notes = 0;
    for (const ProgressLog& l : await(ProjectsApi::getLogs(QStringLiteral("demo-garden"))))
      if (l.sourceType == QStringLiteral("NOTE")) ++notes;
    QCOMPARE(notes, 8);
  }

  void opensEveryDemoProject() {
    for (const Project& listed : await(ProjectsApi::listProjects())) {
      const QString id = listed.projectId;
      QCOMPARE(await(ProjectsApi::getProject(id)).name, listed.name);
      (void)await(ProjectsApi::listPlans(id));
      QVERIFY(!await(ProjectsApi::getLogs(id)).isEmpty());
      QVERIFY(await(ProjectsApi::getCeoStatus(id)));
      QVERIFY(await(ProjectsApi::getContextDoc(id)));
      (void)await(ProjectsApi::getMilestones(id));
      (void)await(ProjectsApi::listCodeRepos(id));
      QVERIFY(await(ProjectsApi::getIndexStatus(id)));
      (void)await(ProjectsApi::latestTaskPlan(id));
    }
  }

  void aDemoProjectIsFull() {
    const QString id = QStringLiteral("demo-webshop");
    QCOMPARE(await(ProjectsApi::listPlans(id)).size(), 3);
    QVERIFY(await(ProjectsApi::getCeoStatus(id))->isAwaitingApproval());
    const auto vision = await(ProjectsApi::getVision(id));
    QVERIFY(vision && vision->visionStatement);
    const auto stack = await(ProjectsApi::getTechStack(id));
    QVERIFY(stack && stack->frozen && !stack->stack.empty());
    QVERIFY(await(ProjectsApi::getScope(id)));
    QCOMPARE(await(ProjectsApi::getMilestones(id)).size(), 3);
    QCOMPARE(await(ProjectsApi::listCodeRepos(id)).size(), 2);
    QVERIFY(!await(ProjectsApi::getBrainstormSessions(id)).isEmpty());
    QVERIFY(await(ProjectsApi::getProjectEmbeddingConfig(id)));
    QVERIFY(await(ProjectsApi::getEmbeddingConfig()));
    const auto plan = await(ProjectsApi::latestTaskPlan(id));
    QVERIFY(plan);
    QCOMPARE(await(ProjectsApi::getTaskPlanTasks(plan->taskPlanId)).size(), 4);
    QVERIFY(await(ProjectsApi::getCeoStatus(QStringLiteral("demo-budget")))->isEnvSetup());
  }

  void demoProjectsHaveFoldersToBrowse() {
    // Linked to a folder the service made: nested folders, dot files, a link leading out.
    const Project shop = await(ProjectsApi::getProject(QStringLiteral("demo-webshop")));
    QVERIFY(shop.hostProjectPath);
    const QDir linked(*shop.hostProjectPath);
    QVERIFY(QDir::isAbsolutePath(linked.path()) && linked.exists());
    QVERIFY(QFileInfo::exists(linked.filePath(QStringLiteral("src/pages/index.astro"))));
    QVERIFY(QFileInfo::exists(linked.filePath(QStringLiteral(".gitignore"))));
    QVERIFY(QFileInfo(linked.filePath(QStringLiteral("outside-docs"))).isSymLink());
    // The app browses a folder the service names only where a project may live.
    QVERIFY2(host_folders::allowed(linked.path(), host_folders::Use::Browse), qPrintable(linked.path()));
    // A host path inside the sandbox mirror, made in "$HOME/halvenor-files".
    const Project notes = await(ProjectsApi::getProject(QStringLiteral("demo-field-notes")));
    QCOMPARE(notes.hostProjectPath, std::optional<QString>(QStringLiteral("/halvenor-files/demo/field-notes")));
    QVERIFY(QFileInfo(QDir::homePath() + QStringLiteral("/halvenor-files/demo/field-notes/app/lib")).isDir());
    // Only a sandbox path, and repositories only from the listing.
    const Project budget = await(ProjectsApi::getProject(QStringLiteral("demo-budget")));
    QVERIFY(!budget.hostProjectPath);
    QCOMPARE(budget.sandboxWorkspacePath, std::optional<QString>(QStringLiteral("/halvenor-files/demo/budget")));
    QVERIFY(budget.codeRepos.isEmpty());
    QCOMPARE(await(ProjectsApi::listCodeRepos(QStringLiteral("demo-budget"))).size(), 1);
  }

  void searches() {
    const auto hits =
        await(ProjectsApi::searchProject(QStringLiteral("demo-webshop"), QStringLiteral("hosted checkout")));
    QVERIFY(hits.totalResults > 0);
    QVERIFY(!hits.results.isEmpty());
    QCOMPARE(await(ProjectsApi::searchProject(QStringLiteral("demo-webshop"), QStringLiteral("zebra crossing")))
                 .totalResults,
             0);
  }

  void activeWorkEndsAfterAFewReads() {
    // The demo's running work ends after a few detail reads, so the workspace's poll
    // can be watched stopping; it has no task plan (204), unlike the web shop.
    const QString id = QStringLiteral("demo-field-notes");
    const auto working = [&] {
      for (const auto& p : await(ProjectsApi::listPlans(id)))
        if (p.status == QLatin1String("active")) return true;
      return false;
    };
    int reads = 0;
    while (working() && reads < 10) {
      (void)await(ProjectsApi::getProject(id));
      ++reads;
    }
    QVERIFY2(reads >= 1 && reads <= 5, qPrintable(QString::number(reads)));
    QCOMPARE(await(ProjectsApi::getCeoStatus(id))->status, QStringLiteral("completed"));
    QVERIFY(!await(ProjectsApi::latestTaskPlan(id)));
  }

  // The trip planner's plans carry every section of the plan viewer; a plan a run is
  // executing refuses changes with the lock code; a redo rewrites a plan in place and sends
  // it back for review; an approved proposal becomes a draft.
  void tripPlannerPlansForTheViewer() {
    const QString id = QStringLiteral("demo-trip-planner");
    const auto plans = await(ProjectsApi::listPlans(id));
    const auto byId = [&](const QString& planId) {
      for (const auto& p : plans)
        if (p.projectPlanId == planId) return p;
      return ProjectPlan{};
    };
    const ProjectPlan routes = byId(QStringLiteral("plan-trip-routes"));
    QVERIFY(!routes.files.isEmpty() && routes.definitionOfDone && !routes.acceptanceCriteria.isEmpty() &&
            !routes.dependsOn.isEmpty() && !routes.tags.isEmpty());

    try {
      (void)await(ProjectsApi::updatePlan(id, QStringLiteral("plan-trip-sync"), {.status = QStringLiteral("draft")}));
      QFAIL("a plan held by a run was changed");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 409);
      QVERIFY(e.isPlanLocked());
      QVERIFY(!e.message().isEmpty());
    }

    const ProjectPlan redone = await(ProjectsApi::regeneratePlan(id, QStringLiteral("plan-trip-photos"), QString()));
    QCOMPARE(redone.projectPlanId, QStringLiteral("plan-trip-photos"));
    QCOMPARE(redone.status, QStringLiteral("ai-proposed"));
    QVERIFY(redone.description && redone.description->contains(QStringLiteral("rewritten")));

    await(ProjectsApi::approvePlan(id, QStringLiteral("plan-trip-photos")));
    for (const auto& p : await(ProjectsApi::listPlans(id)))
      if (p.projectPlanId == QStringLiteral("plan-trip-photos")) QCOMPARE(p.status, QStringLiteral("draft"));
  }

  void writesAreKept() {
    const QString id = QStringLiteral("demo-field-notes");
    const ProjectPlan created = await(ProjectsApi::createPlan(id, QStringLiteral("Export to CSV")));
    const ProjectPlan updated =
        await(ProjectsApi::updatePlan(id, created.projectPlanId, {.status = QStringLiteral("active")}));
    QCOMPARE(updated.status, QStringLiteral("active"));
    QCOMPARE(await(ProjectsApi::regeneratePlan(id, created.projectPlanId, QStringLiteral("smaller"))).description,
             std::optional<QString>(QStringLiteral("smaller")));

    const Json linked = await(ProjectsApi::linkProject(QStringLiteral("/tmp/linked"), QStringLiteral("Linked")));
    const Project project = Project::fromJson(linked.at("project"));
    QCOMPARE(project.hostProjectPath, std::optional<QString>(QStringLiteral("/tmp/linked")));
    await(ProjectsApi::deleteProject(project.projectId));
    QVERIFY_THROWS_EXCEPTION(ApiException, await(ProjectsApi::getProject(project.projectId)));

    QCOMPARE(await(ProjectsApi::createProjectWithAi(QStringLiteral("A recipe box for the family"))).description,
             std::optional<QString>(QStringLiteral("A recipe box for the family")));
  }

  // The edit sheets' writes read back as the vision view reads them, and each vision call
  // can be made to fail on purpose.
  void visionWritesAndFaults() {
    const QString id = QStringLiteral("demo-recipes");
    QVERIFY(!await(ProjectsApi::getVision(id)));  // a project with none
    (void)await(ProjectsApi::upsertTechStack(id, Json{{"techStack", Json{{"Language", "Go"}, {"DB", "SQLite"}}}}));
    const auto stack = await(ProjectsApi::getTechStack(id));
    QVERIFY(stack);
    QCOMPARE(stack->stack, (std::vector<std::pair<QString, QString>>{{"Language", "Go"}, {"DB", "SQLite"}}));
    (void)await(ProjectsApi::upsertScope(
        id, Json{{"inScope", Json::array({Json{{"id", "kept"}, {"description", "a"}}, Json{{"description", "b"}}})}}));
    const auto scope = await(ProjectsApi::getScope(id));
    QCOMPARE(scope->inScope[0].id, std::optional<QString>("kept"));
    QVERIFY(scope->inScope[1].id);
    // Ticks and completions of a milestone that a scripted run also follows read back.
    const QString shop = QStringLiteral("demo-webshop");
    (void)await(ProjectsApi::updateMilestone(
        shop, "ms-shop-3", Json{{"checklistItems", Json::array({Json{{"id", "x"}, {"text", "t"}, {"done", true}}})}}));
    (void)await(ProjectsApi::updateMilestone(shop, "ms-shop-3", Json{{"status", "completed"}}));
    const ProjectMilestone launch = await(ProjectsApi::getMilestones(shop)).at(2);
    QCOMPARE(launch.status, std::optional<QString>("completed"));
    QCOMPARE(launch.checklistItems.size(), 1);
    QVERIFY(launch.checklistItems[0].done);
    await(ProjectsApi::freezeSpine(shop));
    for (const ProjectMilestone& m : await(ProjectsApi::getMilestones(shop))) QVERIFY(m.frozenAt);

    const auto faults = [this](const Json& names) {
      QNetworkAccessManager net;
      QNetworkRequest request(QUrl(service_.baseUrl() + "/dev/vision-faults"));
      request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
      QNetworkReply* reply = net.post(request, QByteArray::fromStdString(Json{{"fail", names}}.dump()));
      QSignalSpy done(reply, &QNetworkReply::finished);
      QVERIFY(done.wait());
      QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
      reply->deleteLater();
    };
    faults(Json::array({"scope", "milestones", "write"}));
    const auto status = [](auto call) {
      try {
        (void)await(call());
      } catch (const ApiException& e) {
        return e.status();
      }
      return 200;
    };
    QCOMPARE(status([&] { return ProjectsApi::getScope(id); }), 500);
    QCOMPARE(status([&] { return ProjectsApi::getMilestones(id); }), 500);
    QCOMPARE(status([&] { return ProjectsApi::getTechStack(id); }), 200);
    QCOMPARE(status([&] { return ProjectsApi::createMilestone(id, Json{{"title", "x"}}); }), 500);
    QCOMPARE(status([&] { return ProjectsApi::upsertVision(id, Json{{"visionStatement", "x"}}); }), 500);
    faults(Json::array());
    QCOMPARE(status([&] { return ProjectsApi::getScope(id); }), 200);
  }

  // The timeline's period reads: months of the web shop's history, only the logs of
  // [from, to) in each period, of several kinds, with links and https pictures; and the
  // switch that makes them fail while the host's own read keeps working.
  void timelinePeriodsAndFailure() {
    const QString shop = QStringLiteral("demo-webshop");
    const QDateTime now = QDateTime::currentDateTime();
    QSet<QString> ids;
    QSet<int> kinds;
    int links = 0;
    int pictures = 0;
    int periodsWithLogs = 0;
    for (int back = 1; back <= 4; ++back) {
      const QDateTime from = now.addMonths(-back);
      const QDateTime to = now.addMonths(-back + 1);
      const QList<ProgressLog> logs = await(ProjectsApi::getLogsBetween(shop, from, to));
      QVERIFY(logs.size() <= 1000);
      periodsWithLogs += logs.isEmpty() ? 0 : 1;
      for (const ProgressLog& l : logs) {
        QVERIFY2(l.createdAt >= from && l.createdAt < to, qPrintable(l.createdAt.toString(Qt::ISODate)));
        QVERIFY2(!ids.contains(l.logId), "a log in two adjacent periods");
        ids.insert(l.logId);
        kinds.insert(int(l.type));
        links += l.content.contains("https://") ? 1 : 0;
        pictures += l.content.contains(QRegularExpression("https://\\S+\\.(png|jpg)")) ? 1 : 0;
      }
    }
    QCOMPARE(periodsWithLogs, 4);
    QVERIFY(kinds.size() >= 10);
    QVERIFY(links > 10);
    QVERIFY(pictures > 5);
    // An end that lands exactly on a log leaves it to the next period.
    const QList<ProgressLog> recent = await(ProjectsApi::getLogs(shop));
    QVERIFY(!recent.isEmpty());
    const QDateTime at = recent.first().createdAt;
    for (const ProgressLog& l : await(ProjectsApi::getLogsBetween(shop, at.addDays(-3), at))) QVERIFY(l.createdAt < at);

    const auto setFailing = [this](bool fail) {
      QNetworkAccessManager net;
      QNetworkRequest request(QUrl(service_.baseUrl() + "/dev/timeline-fail"));
      request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
      QNetworkReply* reply = net.post(request, QByteArray::fromStdString(Json{{"fail", fail}}.dump()));
      QSignalSpy done(reply, &QNetworkReply::finished);
      QVERIFY(done.wait());
      QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
      reply->deleteLater();
    };
    setFailing(true);
    try {
      (void)await(ProjectsApi::getLogsBetween(shop, now.addDays(-7), now));
      QFAIL("the period read should fail");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 503);
    }
    QVERIFY(!await(ProjectsApi::getLogs(shop)).isEmpty());
    setFailing(false);
    QVERIFY(!await(ProjectsApi::getLogsBetween(shop, now.addDays(-7), now)).isEmpty());
  }

  // The autopilot tour walks every status of the CEO-loop panel through its commands and
  // a few status reads per working stage; /dev/ceo-loop jumps to a stage by name.
  void autopilotTourWalksEveryStatus() {
    const QString id = QStringLiteral("demo-ceo-tour");
    const auto status = [&] { return *await(ProjectsApi::getCeoStatus(id)); };
    // Working stages move on after three reads (the third read answers the next stage).
    const auto readsUntilNext = [&] {
      (void)status();
      (void)status();
      return status();
    };
    try {
      (void)await(ProjectsApi::startAutopilot(id));
      QFAIL("the tour's first start is refused");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 422);
      QCOMPARE(json::parse(e.body().toUtf8())["issues"].size(), 3u);
    }
    (void)await(ProjectsApi::startAutopilot(id));
    QCOMPARE(status().status, QStringLiteral("running"));
    AutopilotState s = readsUntilNext();
    QCOMPARE(s.status, QStringLiteral("awaiting_approval"));
    QVERIFY(!s.spineFrozen);
    QCOMPARE(s.parkingLotCount, 2);
    (void)await(ProjectsApi::rejectAutopilotIteration(id, QStringLiteral("More on payments")));
    s = status();
    QCOMPARE(s.status, QStringLiteral("running"));
    QCOMPARE(s.lastRejectionNotes, std::optional<QString>("More on payments"));
    QCOMPARE(readsUntilNext().status, QStringLiteral("awaiting_approval"));
    (void)await(ProjectsApi::approveAutopilotIteration(id));
    QCOMPARE(status().status, QStringLiteral("executing"));
    QCOMPARE(readsUntilNext().status, QStringLiteral("running"));
    s = readsUntilNext();
    QCOMPARE(s.status, QStringLiteral("awaiting_approval"));
    QVERIFY(s.spineFrozen);
    QVERIFY(!s.architectureDone);
    (void)await(ProjectsApi::approveArchitecture(id));
    QVERIFY(status().architectureDone);
    (void)await(ProjectsApi::approveAutopilotIteration(id));
    s = readsUntilNext();
    QCOMPARE(s.status, QStringLiteral("failed"));
    QVERIFY(!s.failureReason.value_or(QString()).trimmed().isEmpty());
    (void)await(ProjectsApi::retryAutopilot(id));
    s = readsUntilNext();
    QCOMPARE(s.status, QStringLiteral("failed"));
    QVERIFY(s.failureReason.value_or(QString()).trimmed().isEmpty());
    (void)await(ProjectsApi::retryAutopilot(id));
    s = readsUntilNext();
    QVERIFY(s.isEnvSetup());
    QCOMPARE(s.pendingEnvSetup->installables.size(), 2);
    (void)await(ProjectsApi::approveEnvSetup(id));
    s = readsUntilNext();
    QVERIFY(s.isEnvSetup());
    QVERIFY(s.pendingEnvSetup->installables.isEmpty());
    try {
      (void)await(ProjectsApi::approveEnvSetup(id));
      QFAIL("nothing listed, nothing to approve");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), 409);
    }
    (void)await(ProjectsApi::retryAutopilot(id));
    s = readsUntilNext();
    QCOMPARE(s.status, QStringLiteral("blocked"));
    QVERIFY(!s.isEnvSetup());
    (void)await(ProjectsApi::retryAutopilot(id));
    QCOMPARE(status().status, QStringLiteral("completed"));
    QVERIFY(status().completedAt.has_value());
    // Any stage by hand.
    QNetworkAccessManager nam;
    const auto jump = await(Http::send(nam, "POST", QUrl(service_.baseUrl() + "/dev/ceo-loop"),
                                       {{"Content-Type", "application/json"}},
                                       R"({"projectId":"demo-ceo-tour","stage":"awaiting-2"})"));
    QCOMPARE(jump.status, 200);
    QCOMPARE(status().status, QStringLiteral("awaiting_approval"));
    const auto unknown = await(Http::send(nam, "POST", QUrl(service_.baseUrl() + "/dev/ceo-loop"),
                                          {{"Content-Type", "application/json"}},
                                          R"({"projectId":"demo-ceo-tour","stage":"sleeping"})"));
    QCOMPARE(unknown.status, 400);
  }
};

HV_TEST_GUILESS_MAIN(DevProjectsTest)
#include "test_dev_projects.moc"
