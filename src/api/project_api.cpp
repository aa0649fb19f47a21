#include "api/project_api.h"

#include "api/api_exception.h"
#include "api/http.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "core/log.h"
#include "models/wire_values.h"
#include "platform/preferences.h"

#include <stdexcept>

namespace hv::ProjectApi {

namespace {

using Query = QList<QPair<QString, QString>>;

QString seg(const QString& id) { return QLatin1Char('/') + ViRoZedi::pathSegment(id); }

QUrl withQuery(QString address, const Query& query) {
  QUrl url(address);
  if (!query.isEmpty()) url.setQuery(formQuery(query), QUrl::StrictMode);
  return url;
}

/// Base URL + "/api/v1/project" + path.
QUrl projectUri(const QString& path, const Query& query = {}) {
  return withQuery(Env::baseUrl() + QStringLiteral("/api/v1/project") + path, query);
}
/// Base URL + "/api/v1/projects/{id}/ceo" + path (the CEO loop's root).
QUrl ceoUri(const QString& projectId, const QString& path) {
  return QUrl(Env::baseUrl() + QStringLiteral("/api/v1/projects") + seg(projectId) + QStringLiteral("/ceo") + path);
}

QByteArray bodyBytes(const std::optional<Json>& body) { return body ? json::dump(*body) : QByteArray(); }

/// One authorised request, any status.
QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, std::optional<Json> body = std::nullopt) {
  const HeaderMap headers = co_await ViRoZedi::_headers();
  co_return co_await Http::send(ViRoZedi::http(), method, url, headers, bodyBytes(body));
}

/// One authorised request under the shared response check.
QCoro::Task<HttpResponse> call(const char* operation, QByteArray method, QUrl url,
                               std::optional<Json> body = std::nullopt) {
  HttpResponse response = co_await send(std::move(method), std::move(url), std::move(body));
  checkResponse(response, QString::fromLatin1(operation));
  co_return response;
}

template <typename Record>
QList<Record> listOf(const HttpResponse& r, const char* what) {
  return wire::recordList<Record>(json::parse(r.body), what);
}

template <typename Record>
Record recordOf(const HttpResponse& r) {
  return Record::fromJson(json::parseObject(r.body));
}

Json objectOrEmpty(const QByteArray& body) { return body.isEmpty() ? Json::object() : json::parseObject(body); }

/// The own status rule of the code-index and embedding writes.
Json ownStatus(const HttpResponse& r, const char* prefix) {
  const Json reply = objectOrEmpty(r.body);
  if (r.status == 200) return reply;
  if (const auto it = reply.find("error"); it != reply.end() && !it->is_null())
    throw std::runtime_error(wire::textOf(*it).toStdString());
  throw std::runtime_error(
      QStringLiteral("%1 failed (HTTP %2)").arg(QLatin1String(prefix)).arg(r.status).toStdString());
}

/// A read whose result is optional for the screens: exactly 200 gives the object,
/// anything else (and any error) none. `url` is none when the address was refused.
QCoro::Task<std::optional<Json>> quietObject(std::optional<QUrl> url) {
  if (!url) co_return std::nullopt;
  try {
    const HttpResponse r = co_await send("GET", *url);
    if (r.status != 200) co_return std::nullopt;
    co_return json::parseObject(r.body);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

/// The project address of `path` under the project, or none when the id is refused.
std::optional<QUrl> projectUriOrNone(const QString& projectId, const QString& path) {
  try {
    return projectUri(seg(projectId) + path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

/// A read that gives none on `noneStatus` and checks everything else.
template <typename Record>
QCoro::Task<std::optional<Record>> readOrNone(const char* operation, QUrl url, int noneStatus = 404) {
  const HttpResponse r = co_await send("GET", std::move(url));
  if (r.status == noneStatus) co_return std::nullopt;
  checkResponse(r, QString::fromLatin1(operation));
  co_return recordOf<Record>(r);
}

Json embeddingBody(const QString& api, const QString& model, const std::optional<QString>& url) {
  Json body = {{"api", json::toStd(api)}, {"model", json::toStd(model)}};
  if (url && !url->trimmed().isEmpty()) body["url"] = json::toStd(url->trimmed());
  return body;
}

}  // namespace

QString formQuery(const QList<QPair<QString, QString>>& items) {
  QStringList pairs;
  for (const auto& [key, value] : items) {
    const auto encode = [](const QString& s) {
      return QString::fromLatin1(QUrl::toPercentEncoding(s).replace("%20", "+"));
    };
    pairs << encode(key) + QLatin1Char('=') + encode(value);
  }
  return pairs.join(QLatin1Char('&'));
}

QUrl _taskUri(const QString& path, const QList<QPair<QString, QString>>& query) {
  return withQuery(Env::baseUrl() + QStringLiteral("/api/v1/task") + path, query);
}

Json _modelBody() {
  Json body = Json::object();
  try {
    const auto& prefs = PreferencesStore::instance();
    const auto model = prefs.getString(QStringLiteral("selected_model"));
    const auto provider = prefs.getString(QStringLiteral("selected_provider"));
    if (model && !model->isEmpty()) body["modelName"] = json::toStd(*model);
    if (provider && !provider->isEmpty()) body["provider"] = json::toStd(*provider);
  } catch (const std::exception& e) {
    hvLog("ProjectApi") << "could not read model prefs (" << e.what()
                        << ") — sending no model override; the service default applies.";
    return Json::object();
  }
  return body;
}

// --- Projects ---------------------------------------------------------------------------

QCoro::Task<QList<Project>> listProjects() {
  co_return listOf<Project>(co_await call("listProjects", "GET", projectUri({})), "projects");
}

QCoro::Task<Project> getProject(QString projectId) {
  co_return recordOf<Project>(co_await call("getProject", "GET", projectUri(seg(projectId))));
}

QCoro::Task<void> deleteProject(QString projectId) {
  co_await call("deleteProject", "DELETE", projectUri(seg(projectId)));
}

QCoro::Task<Project> ensureDefaultProject() {
  co_return recordOf<Project>(
      co_await call("ensureDefaultProject", "POST", projectUri(QStringLiteral("/ensure-default"))));
}

QCoro::Task<QList<Project>> listClaimableProjects() {
  try {
    const HttpResponse r = co_await send("GET", projectUri(QStringLiteral("/claimable")));
    if (r.status != 200) co_return QList<Project>{};
    co_return listOf<Project>(r, "claimable projects");
  } catch (const std::exception&) {
    co_return QList<Project>{};
  }
}

QCoro::Task<Project> claimProject(QString projectId) {
  co_return recordOf<Project>(
      co_await call("claimProject", "POST", projectUri(seg(projectId) + QStringLiteral("/claim"))));
}

QCoro::Task<Json> linkProject(QString hostProjectPath, QString name, std::optional<QString> projectId) {
  Json body = Json::object();
  if (projectId) body["projectId"] = json::toStd(*projectId);
  body["name"] = json::toStd(name);
  body["hostProjectPath"] = json::toStd(hostProjectPath);
  const HttpResponse r = co_await call("linkProject", "POST", projectUri(QStringLiteral("/link")), body);
  co_return json::parseObject(r.body);
}

QCoro::Task<Project> createProjectWithAi(QString prompt) {
  // Before any sign-in there is nothing to refresh; later the ordinary headers refresh a
  // token that expired while the app sat idle.
  if (!ViRoZedi::currentToken()) throw ApiException(QStringLiteral("Auth token not set"), 401, QString());
  const Json body = {{"prompt", json::toStd(prompt)}};
  const HttpResponse r = co_await call("createProjectWithAi", "POST",
                                       QUrl(Env::baseUrl() + QStringLiteral("/api/v1/chat/project/ai-create")), body);
  co_return recordOf<Project>(r);
}

// --- Plans ------------------------------------------------------------------------------

QCoro::Task<QList<ProjectPlan>> listPlans(QString projectId) {
  co_return listOf<ProjectPlan>(
      co_await call("listPlans", "GET", projectUri(seg(projectId) + QStringLiteral("/plans"))), "plans");
}

QCoro::Task<ProjectPlan> createPlan(QString projectId, QString title) {
  const Json body = {{"title", json::toStd(title)}};
  co_return recordOf<ProjectPlan>(
      co_await call("createPlan", "POST", projectUri(seg(projectId) + QStringLiteral("/plans")), body));
}

QCoro::Task<ProjectPlan> updatePlan(QString projectId, QString planId, PlanUpdate update) {
  Json body = Json::object();
  wire::putOptional(body, "title", update.title);
  wire::putOptional(body, "description", update.description);
  if (update.objectives) body["objectives"] = wire::textArray(*update.objectives);
  body["status"] = json::toStd(update.status);
  co_return recordOf<ProjectPlan>(
      co_await call("updatePlan", "PUT", projectUri(seg(projectId) + QStringLiteral("/plans") + seg(planId)), body));
}

QCoro::Task<void> deletePlan(QString projectId, QString planId) {
  co_await call("deletePlan", "DELETE", projectUri(seg(projectId) + QStringLiteral("/plans") + seg(planId)));
}

QCoro::Task<void> approvePlan(QString projectId, QString planId) {
  co_await call("approvePlan", "POST",
                projectUri(seg(projectId) + QStringLiteral("/plans") + seg(planId) + QStringLiteral("/approve")));
}

QCoro::Task<void> rejectPlan(QString projectId, QString planId) {
  co_await call("rejectPlan", "POST",
                projectUri(seg(projectId) + QStringLiteral("/plans") + seg(planId) + QStringLiteral("/reject")));
}

QCoro::Task<ProjectPlan> regeneratePlan(QString projectId, QString planId, QString note) {
  const QString trimmed = note.trimmed();
  Json body = Json::object();
  if (!trimmed.isEmpty()) body["note"] = json::toStd(trimmed);
  co_return recordOf<ProjectPlan>(
      co_await call("regeneratePlan", "POST",
                    ceoUri(projectId, QStringLiteral("/plans") + seg(planId) + QStringLiteral("/regenerate")), body));
}

// --- Activity log -----------------------------------------------------------------------

QCoro::Task<QList<ProgressLog>> getLogs(QString projectId) {
  const Query query{{QStringLiteral("limit"), QStringLiteral("50")}};
  const QUrl url = projectUri(seg(projectId) + QStringLiteral("/logs"), query);
  co_return listOf<ProgressLog>(co_await call("getLogs", "GET", url), "logs");
}

QCoro::Task<QList<ProgressLog>> getLogsBetween(QString projectId, QDateTime from, QDateTime to) {
  const Query query{{QStringLiteral("limit"), QStringLiteral("1000")},
                    {QStringLiteral("from"), QString::number(from.toMSecsSinceEpoch())},
                    {QStringLiteral("to"), QString::number(to.toMSecsSinceEpoch())}};
  co_return listOf<ProgressLog>(
      co_await call("getLogsBetween", "GET", projectUri(seg(projectId) + QStringLiteral("/logs"), query)), "logs");
}

// --- Agent-service template -------------------------------------------------------------

QCoro::Task<Json> canCreateAgentServiceTemplate() {
  const HttpResponse r = co_await call("canCreateAgentServiceTemplate", "GET",
                                       projectUri(QStringLiteral("/agent-service-template/can-create")));
  co_return json::parseObject(r.body);
}

QCoro::Task<Project> createAgentServiceTemplate(QString name, std::optional<QString> package, std::optional<int> port) {
  Json body = {{"name", json::toStd(name)}};
  if (package && !package->isEmpty()) body["package"] = json::toStd(*package);
  if (port) body["port"] = *port;
  const HttpResponse r =
      co_await call("createAgentServiceTemplate", "POST", projectUri(QStringLiteral("/agent-service-template")), body);
  const Json reply = json::parseObject(r.body);
  const Json* project = json::optObject(reply, "project");
  if (!project) throw JsonFormatError("createAgentServiceTemplate: the reply has no \"project\"");
  co_return Project::fromJson(*project);
}

// --- Context document -------------------------------------------------------------------

QCoro::Task<std::optional<ProjectContextDoc>> getContextDoc(QString projectId) {
  try {
    const HttpResponse r = co_await send("GET", projectUri(seg(projectId) + QStringLiteral("/context")));
    if (r.status < 200 || r.status > 299) co_return std::nullopt;
    co_return recordOf<ProjectContextDoc>(r);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<ProjectContextDoc>> refreshContext(QString projectId) {
  co_return co_await readOrNone<ProjectContextDoc>("refreshContext",
                                                   projectUri(seg(projectId) + QStringLiteral("/context")));
}

// --- Vision -----------------------------------------------------------------------------

QCoro::Task<std::optional<ProjectVision>> getVision(QString projectId) {
  co_return co_await readOrNone<ProjectVision>("getVision", projectUri(seg(projectId) + QStringLiteral("/vision")));
}

QCoro::Task<ProjectVision> upsertVision(QString projectId, Json body) {
  co_return recordOf<ProjectVision>(
      co_await call("upsertVision", "PUT", projectUri(seg(projectId) + QStringLiteral("/vision")), body));
}

QCoro::Task<std::optional<ProjectScope>> getScope(QString projectId) {
  co_return co_await readOrNone<ProjectScope>("getScope", projectUri(seg(projectId) + QStringLiteral("/scope")));
}

QCoro::Task<ProjectScope> upsertScope(QString projectId, Json body) {
  co_return recordOf<ProjectScope>(
      co_await call("upsertScope", "PUT", projectUri(seg(projectId) + QStringLiteral("/scope")), body));
}

QCoro::Task<std::optional<ProjectTechStack>> getTechStack(QString projectId) {
  co_return co_await readOrNone<ProjectTechStack>("getTechStack",
                                                  projectUri(seg(projectId) + QStringLiteral("/tech-stack")));
}

QCoro::Task<ProjectTechStack> upsertTechStack(QString projectId, Json body) {
  co_return recordOf<ProjectTechStack>(
      co_await call("upsertTechStack", "PUT", projectUri(seg(projectId) + QStringLiteral("/tech-stack")), body));
}

QCoro::Task<QList<ProjectMilestone>> getMilestones(QString projectId) {
  co_return listOf<ProjectMilestone>(
      co_await call("getMilestones", "GET", projectUri(seg(projectId) + QStringLiteral("/milestones"))), "milestones");
}

QCoro::Task<ProjectMilestone> createMilestone(QString projectId, Json body) {
  co_return recordOf<ProjectMilestone>(
      co_await call("createMilestone", "POST", projectUri(seg(projectId) + QStringLiteral("/milestones")), body));
}

QCoro::Task<ProjectMilestone> updateMilestone(QString projectId, QString milestoneId, Json body) {
  co_return recordOf<ProjectMilestone>(co_await call(
      "updateMilestone", "PUT", projectUri(seg(projectId) + QStringLiteral("/milestones") + seg(milestoneId)), body));
}

QCoro::Task<void> freezeSpine(QString projectId) {
  co_await call("freezeSpine", "POST", projectUri(seg(projectId) + QStringLiteral("/spine/freeze")));
}

QCoro::Task<QList<BrainstormSession>> getBrainstormSessions(QString projectId) {
  const Query query{{QStringLiteral("limit"), QStringLiteral("10")}};
  const QUrl url = projectUri(seg(projectId) + QStringLiteral("/brainstorm"), query);
  co_return listOf<BrainstormSession>(co_await call("getBrainstormSessions", "GET", url), "brainstorm sessions");
}

// --- Code index -------------------------------------------------------------------------

QCoro::Task<QList<CodeRepo>> listCodeRepos(QString projectId) {
  co_return listOf<CodeRepo>(
      co_await call("listCodeRepos", "GET", projectUri(seg(projectId) + QStringLiteral("/repos"))), "repositories");
}

QCoro::Task<void> reindexProject(QString projectId) {
  try {
    (void)co_await send("POST", projectUri(seg(projectId) + QStringLiteral("/reindex")));
  } catch (const std::exception&) {
    // A missed re-index is caught up by the next change; nothing to tell the user.
  }
}

QCoro::Task<std::optional<Json>> getIndexStatus(QString projectId) {
  const auto url = projectUriOrNone(projectId, QStringLiteral("/index-status"));
  co_return co_await quietObject(url);
}

QCoro::Task<Json> resetCodeIntelligence(QString projectId) {
  const HttpResponse r = co_await send("POST", projectUri(seg(projectId) + QStringLiteral("/reset-index")));
  co_return ownStatus(r, "reset");
}

QCoro::Task<Json> resumeIndexJob(QString projectId, QString repoId) {
  const HttpResponse r = co_await send("POST", projectUri(seg(projectId) + QStringLiteral("/repos") + seg(repoId) +
                                                          QStringLiteral("/index-job/resume")));
  co_return ownStatus(r, "resume");
}

// --- Embedding model --------------------------------------------------------------------

QCoro::Task<std::optional<Json>> getEmbeddingConfig() {
  const std::optional<QUrl> url = projectUri(QStringLiteral("/embedding-config"));
  co_return co_await quietObject(url);
}

QCoro::Task<Json> switchEmbeddingModel(QString api, QString model, std::optional<QString> url) {
  const HttpResponse r =
      co_await send("POST", projectUri(QStringLiteral("/embedding-config")), embeddingBody(api, model, url));
  co_return ownStatus(r, "switch");
}

QCoro::Task<std::optional<Json>> getProjectEmbeddingConfig(QString projectId) {
  const auto url = projectUriOrNone(projectId, QStringLiteral("/embedding-config"));
  co_return co_await quietObject(url);
}

QCoro::Task<Json> setProjectEmbeddingModel(QString projectId, ProjectEmbeddingChoice choice) {
  const Json body = choice.clear
                        ? Json{{"clear", true}}
                        : embeddingBody(choice.api.value_or(QString()), choice.model.value_or(QString()), choice.url);
  const HttpResponse r = co_await send("POST", projectUri(seg(projectId) + QStringLiteral("/embedding-config")), body);
  co_return ownStatus(r, "switch");
}

// --- Search -----------------------------------------------------------------------------

QCoro::Task<ProjectSearchResponse> searchProject(QString projectId, QString query) {
  const Query items{{QStringLiteral("q"), query}, {QStringLiteral("limit"), QStringLiteral("20")}};
  const QUrl url = projectUri(seg(projectId) + QStringLiteral("/search"), items);
  co_return recordOf<ProjectSearchResponse>(co_await call("searchProject", "GET", url));
}

// --- CEO loop ---------------------------------------------------------------------------

QCoro::Task<std::optional<AutopilotState>> getCeoStatus(QString projectId) {
  try {
    const HttpResponse r = co_await send("GET", ceoUri(projectId, QStringLiteral("/status")));
    if (r.status < 200 || r.status > 299) co_return std::nullopt;
    co_return recordOf<AutopilotState>(r);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

namespace {
QCoro::Task<Json> ceoCommand(const char* operation, QString projectId, QString path, std::optional<Json> body) {
  const HttpResponse r = co_await call(operation, "POST", ceoUri(projectId, path), std::move(body));
  co_return objectOrEmpty(r.body);
}

// The headers are fetched (and the token refreshed) before the model choice is read.
QCoro::Task<Json> ceoWithModel(const char* operation, QString projectId, QString path) {
  const QUrl url = ceoUri(projectId, path);
  const HeaderMap headers = co_await ViRoZedi::_headers();
  const HttpResponse r = co_await Http::send(ViRoZedi::http(), "POST", url, headers, json::dump(_modelBody()));
  checkResponse(r, QString::fromLatin1(operation));
  co_return objectOrEmpty(r.body);
}
}  // namespace

QCoro::Task<Json> startAutopilot(QString projectId) {
  co_return co_await ceoWithModel("startAutopilot", projectId, QStringLiteral("/start"));
}

QCoro::Task<Json> retryAutopilot(QString projectId) {
  co_return co_await ceoWithModel("retryAutopilot", projectId, QStringLiteral("/retry"));
}

QCoro::Task<Json> approveAutopilotIteration(QString projectId) {
  co_return co_await ceoCommand("approveAutopilotIteration", projectId, QStringLiteral("/approve"), std::nullopt);
}

QCoro::Task<Json> rejectAutopilotIteration(QString projectId, QString notes) {
  const Json body = {{"notes", json::toStd(notes)}};
  co_return co_await ceoCommand("rejectAutopilotIteration", projectId, QStringLiteral("/reject"), body);
}

QCoro::Task<Json> approveEnvSetup(QString projectId) {
  co_return co_await ceoCommand("approveEnvSetup", projectId, QStringLiteral("/setup-env/approve"), std::nullopt);
}

QCoro::Task<Json> approveArchitecture(QString projectId) {
  co_return co_await ceoCommand("approveArchitecture", projectId, QStringLiteral("/architecture/approve"),
                                std::nullopt);
}

// --- Task plans -------------------------------------------------------------------------

QCoro::Task<std::optional<TaskPlan>> latestTaskPlan(QString projectId) {
  co_return co_await readOrNone<TaskPlan>(
      "latestTaskPlan", _taskUri(QStringLiteral("/project") + seg(projectId) + QStringLiteral("/latest")), 204);
}

QCoro::Task<TaskPlan> getTaskPlan(QString taskPlanId) {
  co_return recordOf<TaskPlan>(
      co_await call("getTaskPlan", "GET", _taskUri(QStringLiteral("/plan") + seg(taskPlanId))));
}

QCoro::Task<QList<Task>> getTaskPlanTasks(QString taskPlanId) {
  co_return listOf<Task>(co_await call("getTaskPlanTasks", "GET",
                                       _taskUri(QStringLiteral("/plan") + seg(taskPlanId) + QStringLiteral("/tasks"))),
                         "tasks");
}

QCoro::Task<void> cancelTaskPlan(QString taskPlanId) {
  co_await call("cancelTaskPlan", "POST",
                _taskUri(QStringLiteral("/plan") + seg(taskPlanId) + QStringLiteral("/cancel")));
}

QCoro::Task<void> approveAllTasks(QString taskPlanId) {
  co_await call("approveAllTasks", "POST",
                _taskUri(QStringLiteral("/plan") + seg(taskPlanId) + QStringLiteral("/approve-all")));
}

QCoro::Task<void> proceedTaskPlan(QString taskPlanId) {
  const Query query{{QStringLiteral("clientExecute"), QStringLiteral("true")}};
  const QUrl url = _taskUri(QStringLiteral("/plan") + seg(taskPlanId) + QStringLiteral("/proceed"), query);
  co_await call("proceedTaskPlan", "POST", url);
}

QCoro::Task<void> approveTask(QString taskPlanId, QString taskId) {
  co_await call("approveTask", "POST",
                _taskUri(QStringLiteral("/plan") + seg(taskPlanId) + QStringLiteral("/tasks") + seg(taskId) +
                         QStringLiteral("/approve")));
}

QCoro::Task<void> rejectTask(QString taskPlanId, QString taskId) {
  co_await call("rejectTask", "POST",
                _taskUri(QStringLiteral("/plan") + seg(taskPlanId) + QStringLiteral("/tasks") + seg(taskId) +
                         QStringLiteral("/reject")));
}

}  // namespace hv::ProjectApi
