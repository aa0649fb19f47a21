// The project client against the fake server: method, path, query and body of every
// operation; the shared error mapping; the never-raise and none-on-404/204 reads; the
// own status rule of the index and embedding writes; ids kept to one path segment; the
// model choice; and the token rules (missing token raises before sending, a stale one
// is refreshed for the AI create call like for every other call).
#include "../api/api_outcome.h"
#include "api/project_api.h"
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "platform/preferences.h"

#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
namespace ProjectApiApi = hv::ProjectApi;

namespace {

const char* kProjectApiToken = "tok-projects";

using Op = std::function<QCoro::Task<void>()>;

template <typename T>
QCoro::Task<void> projectApiDiscard(QCoro::Task<T> task) {
  (void)(co_await std::move(task));
}

// The call is made outside a coroutine body (GCC 12 rejects some braced arguments there).
#define HV_OP(name, ...)                                                                      \
  {                                                                                           \
    name, []() -> QCoro::Task<void> { return projectApiDiscard(ProjectApiApi::__VA_ARGS__); } \
  }

const std::map<QString, Op>& projectApiOperations() {
  static const std::map<QString, Op> ops{
      HV_OP("listProjects", listProjects()),
      HV_OP("getProject", getProject("p1")),
      HV_OP("getProject slash", getProject("team/p1")),
      HV_OP("deleteProject", deleteProject("p1")),
      HV_OP("ensureDefaultProject", ensureDefaultProject()),
      HV_OP("listClaimableProjects", listClaimableProjects()),
      HV_OP("claimProject", claimProject("p1")),
      HV_OP("linkProject with id", linkProject("/home/u/app", "App", QStringLiteral("p1"))),
      HV_OP("linkProject without id", linkProject("/home/u/app", "App")),
      HV_OP("createProjectWithAi", createProjectWithAi("a shop")),
      HV_OP("listPlans", listPlans("p1")),
      HV_OP("createPlan", createPlan("p1", "Ship")),
      HV_OP("updatePlan status only", updatePlan("p1", "pl1", {.status = "active"})),
      HV_OP("updatePlan all",
            updatePlan("p1", "pl1",
                       {.status = "done", .title = "T", .description = "D", .objectives = QStringList{"o"}})),
      HV_OP("deletePlan", deletePlan("p1", "pl1")),
      HV_OP("approvePlan", approvePlan("p1", "pl1")),
      HV_OP("rejectPlan", rejectPlan("p1", "pl1")),
      HV_OP("regeneratePlan blank", regeneratePlan("p1", "pl1", "   ")),
      HV_OP("regeneratePlan note", regeneratePlan("p1", "pl1", "  less scope ")),
      HV_OP("getLogs", getLogs("p1")),
      HV_OP("getLogsBetween",
            getLogsBetween("p1", QDateTime::fromMSecsSinceEpoch(1000), QDateTime::fromMSecsSinceEpoch(2500))),
      HV_OP("canCreateAgentServiceTemplate", canCreateAgentServiceTemplate()),
      HV_OP("createAgentServiceTemplate bare", createAgentServiceTemplate("svc", QString())),
      HV_OP("createAgentServiceTemplate full", createAgentServiceTemplate("svc", QStringLiteral("pkg"), 8080)),
      HV_OP("getContextDoc", getContextDoc("p1")),
      HV_OP("refreshContext", refreshContext("p1")),
      HV_OP("getVision", getVision("p1")),
      HV_OP("upsertVision", upsertVision("p1", Json{{"visionStatement", "v"}})),
      HV_OP("getScope", getScope("p1")),
      HV_OP("upsertScope", upsertScope("p1", Json{{"boundaries", Json::array()}})),
      HV_OP("getTechStack", getTechStack("p1")),
      HV_OP("upsertTechStack", upsertTechStack("p1", Json{{"summary", "s"}})),
      HV_OP("getMilestones", getMilestones("p1")),
      HV_OP("createMilestone", createMilestone("p1", Json{{"title", "M"}})),
      HV_OP("updateMilestone", updateMilestone("p1", "m1", Json{{"status", "completed"}})),
      HV_OP("freezeSpine", freezeSpine("p1")),
      HV_OP("getBrainstormSessions", getBrainstormSessions("p1")),
      HV_OP("listCodeRepos", listCodeRepos("p1")),
      HV_OP("reindexProject", reindexProject("p1")),
      HV_OP("getIndexStatus", getIndexStatus("p1")),
      HV_OP("resetCodeIntelligence", resetCodeIntelligence("p1")),
      HV_OP("resumeIndexJob", resumeIndexJob("p1", "org/repo")),
      HV_OP("getEmbeddingConfig", getEmbeddingConfig()),
      HV_OP("switchEmbeddingModel url", switchEmbeddingModel("openai", "m", QStringLiteral(" http://e "))),
      HV_OP("switchEmbeddingModel blank url", switchEmbeddingModel("openai", "m", QStringLiteral("  "))),
      HV_OP("getProjectEmbeddingConfig", getProjectEmbeddingConfig("p1")),
      HV_OP("setProjectEmbeddingModel clear",
            setProjectEmbeddingModel("p1", {.api = "a", .model = "m", .clear = true})),
      HV_OP("setProjectEmbeddingModel choice", setProjectEmbeddingModel("p1", {.api = "a", .model = "m", .url = "u"})),
      HV_OP("searchProject", searchProject("p1", "a b&c+d")),
      HV_OP("getCeoStatus", getCeoStatus("p1")),
      HV_OP("startAutopilot", startAutopilot("p1")),
      HV_OP("retryAutopilot", retryAutopilot("p1")),
      HV_OP("approveAutopilotIteration", approveAutopilotIteration("p1")),
      HV_OP("rejectAutopilotIteration", rejectAutopilotIteration("p1", " too big ")),
      HV_OP("approveEnvSetup", approveEnvSetup("p1")),
      HV_OP("approveArchitecture", approveArchitecture("p1")),
      HV_OP("latestTaskPlan", latestTaskPlan("p1")),
      HV_OP("getTaskPlan", getTaskPlan("tp1")),
      HV_OP("getTaskPlanTasks", getTaskPlanTasks("tp1")),
      HV_OP("cancelTaskPlan", cancelTaskPlan("tp1")),
      HV_OP("approveAllTasks", approveAllTasks("tp1")),
      HV_OP("proceedTaskPlan", proceedTaskPlan("tp1")),
      HV_OP("approveTask", approveTask("tp1", "t1")),
      HV_OP("rejectTask", rejectTask("tp1", "t 1")),
  };
  return ops;
}

#undef HV_OP

void projectApiRun(const QString& name) {
  const auto it = projectApiOperations().find(name);
  QVERIFY2(it != projectApiOperations().end(), qPrintable(name));
  await(it->second());
}

QString projectApiOutcome(const QString& name) {
  return outcomeOf([&] {
    projectApiRun(name);
    return QString();
  });
}

}  // namespace

class ProjectApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  std::unique_ptr<MemoryPreferences> prefs_;

  /// Every request answered with `reply` (a JSON text; empty for an empty body).
  void answerAll(int status, const QByteArray& reply) {
    server_->setFallback([status, reply](const FakeRequest&) {
      return reply.isEmpty() ? FakeResponse::empty(status) : FakeResponse::text(status, reply, "application/json");
    });
  }

 private slots:
  void init() {
    prefs_ = std::make_unique<MemoryPreferences>();
    PreferencesStore::setInstance(prefs_.get());
    server_ = new FakeBackend(QString::fromLatin1(kProjectApiToken), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
    PreferencesStore::setInstance(nullptr);
  }

  void requestShapes_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");   // exact body text; empty for none
    QTest::addColumn<QByteArray>("reply");  // what the server answers with 200

    const QByteArray obj = "{}";
    const QByteArray list = "[]";
    const auto row = [](const char* op, const char* method, const char* target, const char* body,
                        const QByteArray& reply) {
      QTest::newRow(op) << QString::fromLatin1(op) << QByteArray(method) << QByteArray(target) << QByteArray(body)
                        << reply;
    };
    row("listProjects", "GET", "/api/v1/project", "", list);
    row("getProject", "GET", "/api/v1/project/p1", "", obj);
    row("getProject slash", "GET", "/api/v1/project/team%2Fp1", "", obj);
    row("deleteProject", "DELETE", "/api/v1/project/p1", "", "");
    row("ensureDefaultProject", "POST", "/api/v1/project/ensure-default", "", obj);
    row("listClaimableProjects", "GET", "/api/v1/project/claimable", "", list);
    row("claimProject", "POST", "/api/v1/project/p1/claim", "", obj);
    row("linkProject with id", "POST", "/api/v1/project/link",
        "{\"projectId\":\"p1\",\"name\":\"App\",\"hostProjectPath\":\"/home/u/app\"}", obj);
    row("linkProject without id", "POST", "/api/v1/project/link",
        "{\"name\":\"App\",\"hostProjectPath\":\"/home/u/app\"}", obj);
    row("createProjectWithAi", "POST", "/api/v1/chat/project/ai-create", "{\"prompt\":\"a shop\"}", obj);
    row("listPlans", "GET", "/api/v1/project/p1/plans", "", list);
    row("createPlan", "POST", "/api/v1/project/p1/plans", "{\"title\":\"Ship\"}", obj);
    row("updatePlan status only", "PUT", "/api/v1/project/p1/plans/pl1", "{\"status\":\"active\"}", obj);
    row("updatePlan all", "PUT", "/api/v1/project/p1/plans/pl1",
        "{\"title\":\"T\",\"description\":\"D\",\"objectives\":[\"o\"],\"status\":\"done\"}", obj);
    row("deletePlan", "DELETE", "/api/v1/project/p1/plans/pl1", "", "");
    row("approvePlan", "POST", "/api/v1/project/p1/plans/pl1/approve", "", "");
    row("rejectPlan", "POST", "/api/v1/project/p1/plans/pl1/reject", "", "");
    row("regeneratePlan blank", "POST", "/api/v1/projects/p1/ceo/plans/pl1/regenerate", "{}", obj);
    row("regeneratePlan note", "POST", "/api/v1/projects/p1/ceo/plans/pl1/regenerate", "{\"note\":\"less scope\"}",
        obj);
    row("getLogs", "GET", "/api/v1/project/p1/logs?limit=50", "", list);
    row("getLogsBetween", "GET", "/api/v1/project/p1/logs?limit=1000&from=1000&to=2500", "", list);
    row("canCreateAgentServiceTemplate", "GET", "/api/v1/project/agent-service-template/can-create", "", obj);
    row("createAgentServiceTemplate bare", "POST", "/api/v1/project/agent-service-template", "{\"name\":\"svc\"}",
        "{\"project\":{}}");
    row("createAgentServiceTemplate full", "POST", "/api/v1/project/agent-service-template",
        "{\"name\":\"svc\",\"package\":\"pkg\",\"port\":8080}", "{\"project\":{}}");
    row("getContextDoc", "GET", "/api/v1/project/p1/context", "", obj);
    row("refreshContext", "GET", "/api/v1/project/p1/context", "", obj);
    row("getVision", "GET", "/api/v1/project/p1/vision", "", obj);
    row("upsertVision", "PUT", "/api/v1/project/p1/vision", "{\"visionStatement\":\"v\"}", obj);
    row("getScope", "GET", "/api/v1/project/p1/scope", "", obj);
    row("upsertScope", "PUT", "/api/v1/project/p1/scope", "{\"boundaries\":[]}", obj);
    row("getTechStack", "GET", "/api/v1/project/p1/tech-stack", "", obj);
    row("upsertTechStack", "PUT", "/api/v1/project/p1/tech-stack", "{\"summary\":\"s\"}", obj);
    row("getMilestones", "GET", "/api/v1/project/p1/milestones", "", list);
    row("createMilestone", "POST", "/api/v1/project/p1/milestones", "{\"title\":\"M\"}", obj);
    row("updateMilestone", "PUT", "/api/v1/project/p1/milestones/m1", "{\"status\":\"completed\"}", obj);
    row("freezeSpine", "POST", "/api/v1/project/p1/spine/freeze", "", "");
    row("getBrainstormSessions", "GET", "/api/v1/project/p1/brainstorm?limit=10", "", list);
    row("listCodeRepos", "GET", "/api/v1/project/p1/repos", "", list);
    row("reindexProject", "POST", "/api/v1/project/p1/reindex", "", "");
    row("getIndexStatus", "GET", "/api/v1/project/p1/index-status", "", obj);
    row("resetCodeIntelligence", "POST", "/api/v1/project/p1/reset-index", "", obj);
    row("resumeIndexJob", "POST", "/api/v1/project/p1/repos/org%2Frepo/index-job/resume", "", obj);
    row("getEmbeddingConfig", "GET", "/api/v1/project/embedding-config", "", obj);
    row("switchEmbeddingModel url", "POST", "/api/v1/project/embedding-config",
        "{\"api\":\"openai\",\"model\":\"m\",\"url\":\"http://e\"}", obj);
    row("switchEmbeddingModel blank url", "POST", "/api/v1/project/embedding-config",
        "{\"api\":\"openai\",\"model\":\"m\"}", obj);
    row("getProjectEmbeddingConfig", "GET", "/api/v1/project/p1/embedding-config", "", obj);
    row("setProjectEmbeddingModel clear", "POST", "/api/v1/project/p1/embedding-config", "{\"clear\":true}", obj);
    row("setProjectEmbeddingModel choice", "POST", "/api/v1/project/p1/embedding-config",
        "{\"api\":\"a\",\"model\":\"m\",\"url\":\"u\"}", obj);
    row("searchProject", "GET", "/api/v1/project/p1/search?q=a+b%26c%2Bd&limit=20", "", obj);
    row("getCeoStatus", "GET", "/api/v1/projects/p1/ceo/status", "", obj);
    row("startAutopilot", "POST", "/api/v1/projects/p1/ceo/start", "{}", obj);
    row("retryAutopilot", "POST", "/api/v1/projects/p1/ceo/retry", "{}", obj);
    row("approveAutopilotIteration", "POST", "/api/v1/projects/p1/ceo/approve", "", obj);
    row("rejectAutopilotIteration", "POST", "/api/v1/projects/p1/ceo/reject", "{\"notes\":\" too big \"}", obj);
    row("approveEnvSetup", "POST", "/api/v1/projects/p1/ceo/setup-env/approve", "", obj);
    row("approveArchitecture", "POST", "/api/v1/projects/p1/ceo/architecture/approve", "", obj);
    row("latestTaskPlan", "GET", "/api/v1/task/project/p1/latest", "", obj);
    row("getTaskPlan", "GET", "/api/v1/task/plan/tp1", "", obj);
    row("getTaskPlanTasks", "GET", "/api/v1/task/plan/tp1/tasks", "", list);
    row("cancelTaskPlan", "POST", "/api/v1/task/plan/tp1/cancel", "", "");
    row("approveAllTasks", "POST", "/api/v1/task/plan/tp1/approve-all", "", "");
    row("proceedTaskPlan", "POST", "/api/v1/task/plan/tp1/proceed?clientExecute=true", "", "");
    row("approveTask", "POST", "/api/v1/task/plan/tp1/tasks/t1/approve", "", "");
    row("rejectTask", "POST", "/api/v1/task/plan/tp1/tasks/t%201/reject", "", "");
  }
  void requestShapes() {
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, reply);
    answerAll(200, reply);
    QCOMPARE(projectApiOutcome(op), QStringLiteral("value:"));
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer ") + kProjectApiToken);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
  }

  void failures_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("404 with a message") << "getProject" << 404 << QByteArray("{\"message\":\"No such project\"}")
                                        << "api:No such project|404";
    QTest::newRow("500 with HTML") << "getProject" << 500 << QByteArray("<html>oops</html>")
                                   << "api:getProject failed (HTTP 500)|500";
    QTest::newRow("blank message falls back to the name")
        << "deletePlan" << 409 << QByteArray("{\"message\":\"  \"}") << "api:deletePlan failed (HTTP 409)|409";
    QTest::newRow("claimable on 403 is empty") << "listClaimableProjects" << 403 << QByteArray("{}") << "value:";
    QTest::newRow("claimable with a broken body is empty")
        << "listClaimableProjects" << 200 << QByteArray("[{") << "value:";
    QTest::newRow("context doc on 500 is none") << "getContextDoc" << 500 << QByteArray("{}") << "value:";
    QTest::newRow("refreshContext on 404 is none") << "refreshContext" << 404 << QByteArray("{}") << "value:";
    QTest::newRow("refreshContext on 500 raises")
        << "refreshContext" << 500 << QByteArray("x") << "api:refreshContext failed (HTTP 500)|500";
    QTest::newRow("vision on 404 is none") << "getVision" << 404 << QByteArray("{}") << "value:";
    QTest::newRow("vision on 500 raises")
        << "getVision" << 500 << QByteArray("{}") << "api:getVision failed (HTTP 500)|500";
    QTest::newRow("CEO status on 500 is none") << "getCeoStatus" << 500 << QByteArray("{}") << "value:";
    QTest::newRow("CEO status malformed is none")
        << "getCeoStatus" << 200 << QByteArray("{\"iterationNumber\":\"x\"}") << "value:";
    QTest::newRow("index status on 201 is none") << "getIndexStatus" << 201 << QByteArray("{}") << "value:";
    QTest::newRow("embedding config on 204 is none") << "getEmbeddingConfig" << 204 << QByteArray() << "value:";
    QTest::newRow("reindex failure is swallowed") << "reindexProject" << 500 << QByteArray("{}") << "value:";
    QTest::newRow("latest task plan on 204 is none") << "latestTaskPlan" << 204 << QByteArray() << "value:";
    QTest::newRow("latest task plan on 404 raises")
        << "latestTaskPlan" << 404 << QByteArray() << "api:latestTaskPlan failed (HTTP 404)|404";
    QTest::newRow("reset answered 202 empty")
        << "resetCodeIntelligence" << 202 << QByteArray() << "plain:reset failed (HTTP 202)";
    QTest::newRow("reset answered 409 with error")
        << "resetCodeIntelligence" << 409 << QByteArray("{\"error\":\"An index job is running\"}")
        << "plain:An index job is running";
    QTest::newRow("reset answered 200 empty is {}") << "resetCodeIntelligence" << 200 << QByteArray() << "value:";
    QTest::newRow("resume answered 500 empty")
        << "resumeIndexJob" << 500 << QByteArray() << "plain:resume failed (HTTP 500)";
    QTest::newRow("resume answered HTML is a format error")
        << "resumeIndexJob" << 500 << QByteArray("<html>") << "plain:invalid JSON*";
    QTest::newRow("switch error in printed form")
        << "switchEmbeddingModel url" << 400 << QByteArray("{\"error\":3}") << "plain:3";
    QTest::newRow("project switch null error uses the prefix")
        << "setProjectEmbeddingModel clear" << 400 << QByteArray("{\"error\":null}")
        << "plain:switch failed (HTTP 400)";
    QTest::newRow("a bad element fails the whole list")
        << "listPlans" << 200 << QByteArray("[{},{\"title\":5}]") << "plain:\"title\": expected text, got integer";
    QTest::newRow("a list where one is expected")
        << "listProjects" << 200 << QByteArray("{}") << "plain:projects: expected a list";
  }
  void failures() {
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    answerAll(status, reply);
    const QString actual = projectApiOutcome(op);
    QVERIFY2(outcomeMatches(actual, expected), qPrintable(actual));
  }

  void transportFailuresPassUnchanged() {
    server_->setFallback([](const FakeRequest&) { return FakeResponse::drop(); });
    QVERIFY_THROWS_EXCEPTION(TransportError, projectApiRun("listProjects"));
    QVERIFY_THROWS_EXCEPTION(TransportError, projectApiRun("createPlan"));
    // The never-raise reads stay quiet.
    QCOMPARE(projectApiOutcome("listClaimableProjects"), QStringLiteral("value:"));
    QCOMPARE(projectApiOutcome("reindexProject"), QStringLiteral("value:"));
  }

  void missingTokenRaisesBeforeSending_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary call") << "getProject"
                                   << "plain:Token not set";
    QTest::newRow("CEO start") << "startAutopilot"
                               << "plain:Token not set";
    QTest::newRow("AI create") << "createProjectWithAi"
                               << "api:Auth token not set|401";
    QTest::newRow("claimable gives empty") << "listClaimableProjects"
                                           << "value:";
    QTest::newRow("CEO status gives none") << "getCeoStatus"
                                           << "value:";
  }
  void missingTokenRaisesBeforeSending() {
    QFETCH(QString, op);
    QFETCH(QString, expected);
    ViRoZedi::resetForTesting();
    answerAll(200, "{}");
    QCOMPARE(projectApiOutcome(op), expected);
    QVERIFY(server_->requests().isEmpty());
  }

  // A token that expired while the app sat idle is refreshed for the AI create call too.
  void aiCreateRefreshesTheToken() {
    ViRoZedi::setTokenProvider([]() -> QCoro::Task<QString> { co_return QStringLiteral("fresh"); });
    answerAll(200, "{\"projectId\":\"new\"}");
    const Project p = await(ProjectApiApi::createProjectWithAi(QStringLiteral("a shop")));
    QCOMPARE(p.projectId, QStringLiteral("new"));
    QCOMPARE(server_->requests().first().header("Authorization"), QByteArray("Bearer fresh"));
    ViRoZedi::setTokenProvider({});
  }

  void idsThatWouldLeaveTheirSegmentAreRefused_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
  }
  void idsThatWouldLeaveTheirSegmentAreRefused() {
    QFETCH(QString, id);
    answerAll(200, "{}");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(ProjectApiApi::getProject(id)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(ProjectApiApi::deletePlan(QStringLiteral("p1"), id)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(ProjectApiApi::approveTask(id, QStringLiteral("t"))));
    QVERIFY(!await(ProjectApiApi::getCeoStatus(id)));
    QVERIFY(server_->requests().isEmpty());
  }

  void modelChoice_data() {
    QTest::addColumn<QString>("model");     // "-" for not stored
    QTest::addColumn<QString>("provider");  // "-" for not stored
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("nothing chosen") << "-"
                                    << "-" << QByteArray("{}");
    QTest::newRow("model, empty provider") << "gpt"
                                           << "" << QByteArray("{\"modelName\":\"gpt\"}");
    QTest::newRow("both") << "gpt"
                          << "openai" << QByteArray("{\"modelName\":\"gpt\",\"provider\":\"openai\"}");
    QTest::newRow("empty model, provider") << ""
                                           << "openai" << QByteArray("{\"provider\":\"openai\"}");
  }
  void modelChoice() {
    QFETCH(QString, model);
    QFETCH(QString, provider);
    QFETCH(QByteArray, body);
    if (model != "-") prefs_->setString(QStringLiteral("selected_model"), model);
    if (provider != "-") prefs_->setString(QStringLiteral("selected_provider"), provider);
    QCOMPARE(json::dump(ProjectApiApi::_modelBody()), body);
    answerAll(200, "{}");
    projectApiRun("retryAutopilot");
    QCOMPARE(server_->requests().first().body, body);
  }

  void repliesAreRead() {
    server_->canned("GET", "/api/v1/project",
                    FakeResponse::json(200, Json::array({Json{{"projectId", "__default__"}, {"isDefault", true}},
                                                         Json{{"projectId", "p1"}, {"name", "One"}}})));
    const auto projects = await(ProjectApiApi::listProjects());
    QCOMPARE(projects.size(), 2);
    QVERIFY(projects[0].isDefault);
    QCOMPARE(projects[1].name, QStringLiteral("One"));

    server_->canned("POST", "/api/v1/project/{id}/reset-index", FakeResponse::json(200, Json{{"status", "reset"}}));
    QVERIFY(await(ProjectApiApi::resetCodeIntelligence(QStringLiteral("p1"))) == (Json{{"status", "reset"}}));
  }
};

HV_TEST_GUILESS_MAIN(ProjectApiTest)
#include "test_project_api.moc"
