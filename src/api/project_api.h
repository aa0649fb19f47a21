#pragma once

#include "core/json.h"
#include "models/project_context_doc.h"
#include "models/project_models.h"
#include "models/project_search_result.h"
#include "models/vision_models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// The backend client of projects: plans, logs, vision, milestones, code index,
/// embeddings, search, the CEO loop and task plans. Static operations with no state.
///
/// Every request carries the headers of ViRoZedi::_headers (fetched anew, so a token
/// near expiry is refreshed); a missing token throws "Token not set" before anything is
/// sent. Every id put into a path is one percent-encoded segment (ViRoZedi::pathSegment:
/// "/" travels as "%2F"; ".", ".." and empty are refused before sending). Unless an
/// operation says otherwise, a non-2xx answer throws ApiException named after the
/// operation, and transport and format failures pass through unchanged.
namespace ProjectApi {

// --- Projects ---------------------------------------------------------------------------
QCoro::Task<QList<Project>> listProjects();
QCoro::Task<Project> getProject(QString projectId);
QCoro::Task<void> deleteProject(QString projectId);
/// The home project, created by the service when missing.
QCoro::Task<Project> ensureDefaultProject();
/// Projects the user may claim. Never throws: anything but exactly 200, and any error
/// (the missing token included), gives an empty list.
QCoro::Task<QList<Project>> listClaimableProjects();
QCoro::Task<Project> claimProject(QString projectId);
/// The raw reply (its "project" and the link-marker contents are read by the caller).
QCoro::Task<Json> linkProject(QString hostProjectPath, QString name, std::optional<QString> projectId = std::nullopt);
/// Before any sign-in (no token held) throws ApiException "Auth token not set" (401)
/// without sending; otherwise uses the ordinary headers.
QCoro::Task<Project> createProjectWithAi(QString prompt);

// --- Plans ------------------------------------------------------------------------------
QCoro::Task<QList<ProjectPlan>> listPlans(QString projectId);
QCoro::Task<ProjectPlan> createPlan(QString projectId, QString title);

/// The fields of a plan update; only `status` is always sent.
struct PlanUpdate {
  QString status;
  std::optional<QString> title;
  std::optional<QString> description;
  std::optional<QStringList> objectives;
};
QCoro::Task<ProjectPlan> updatePlan(QString projectId, QString planId, PlanUpdate update);
QCoro::Task<void> deletePlan(QString projectId, QString planId);
QCoro::Task<void> approvePlan(QString projectId, QString planId);
QCoro::Task<void> rejectPlan(QString projectId, QString planId);
/// A blank note sends {} (never an empty "note").
QCoro::Task<ProjectPlan> regeneratePlan(QString projectId, QString planId, QString note);

// --- Activity log -----------------------------------------------------------------------
/// The latest 50 entries in the service's order.
QCoro::Task<QList<ProgressLog>> getLogs(QString projectId);
/// Entries between the two instants (whole epoch milliseconds), at most 1000.
QCoro::Task<QList<ProgressLog>> getLogsBetween(QString projectId, QDateTime from, QDateTime to);

// --- Agent-service template -------------------------------------------------------------
QCoro::Task<Json> canCreateAgentServiceTemplate();
QCoro::Task<Project> createAgentServiceTemplate(QString name, std::optional<QString> package = std::nullopt,
                                                std::optional<int> port = std::nullopt);

// --- Context document -------------------------------------------------------------------
/// None on any failure; never throws.
QCoro::Task<std::optional<ProjectContextDoc>> getContextDoc(QString projectId);
/// None on 404; other failures thrown.
QCoro::Task<std::optional<ProjectContextDoc>> refreshContext(QString projectId);

// --- Vision, scope, stack, milestones, brainstorms (none on 404 for the three reads) ---
QCoro::Task<std::optional<ProjectVision>> getVision(QString projectId);
QCoro::Task<ProjectVision> upsertVision(QString projectId, Json body);
QCoro::Task<std::optional<ProjectScope>> getScope(QString projectId);
QCoro::Task<ProjectScope> upsertScope(QString projectId, Json body);
QCoro::Task<std::optional<ProjectTechStack>> getTechStack(QString projectId);
QCoro::Task<ProjectTechStack> upsertTechStack(QString projectId, Json body);
QCoro::Task<QList<ProjectMilestone>> getMilestones(QString projectId);
QCoro::Task<ProjectMilestone> createMilestone(QString projectId, Json body);
/// `body` holds only the keys that change.
QCoro::Task<ProjectMilestone> updateMilestone(QString projectId, QString milestoneId, Json body);
QCoro::Task<void> freezeSpine(QString projectId);
QCoro::Task<QList<BrainstormSession>> getBrainstormSessions(QString projectId);

// --- Code index and repositories --------------------------------------------------------
QCoro::Task<QList<CodeRepo>> listCodeRepos(QString projectId);
/// Asks for a re-index; the answer is not looked at and no failure is reported.
QCoro::Task<void> reindexProject(QString projectId);
/// The raw status; none unless the answer is exactly 200. Never throws.
QCoro::Task<std::optional<Json>> getIndexStatus(QString projectId);
// The next four answer by their own rule: exactly 200 gives the reply object (an empty
// body stands for {}); any other status throws a plain error with the reply's "error",
// else "<reset|resume|switch> failed (HTTP <status>)". A body that is not a JSON object
// fails as a format error whatever the status.
QCoro::Task<Json> resetCodeIntelligence(QString projectId);
QCoro::Task<Json> resumeIndexJob(QString projectId, QString repoId);

// --- Embedding model --------------------------------------------------------------------
/// The global setting; none unless exactly 200. Never throws.
QCoro::Task<std::optional<Json>> getEmbeddingConfig();
/// "url" is trimmed and sent only when not blank.
QCoro::Task<Json> switchEmbeddingModel(QString api, QString model, std::optional<QString> url = std::nullopt);
/// The project's setting; none unless exactly 200. Never throws.
QCoro::Task<std::optional<Json>> getProjectEmbeddingConfig(QString projectId);

/// A project's embedding model; `clear` makes the project follow the global setting.
struct ProjectEmbeddingChoice {
  std::optional<QString> api;
  std::optional<QString> model;
  std::optional<QString> url;
  bool clear = false;
};
QCoro::Task<Json> setProjectEmbeddingModel(QString projectId, ProjectEmbeddingChoice choice);

// --- Search -----------------------------------------------------------------------------
/// "q" is the text as typed, form-encoded; "limit" 20.
QCoro::Task<ProjectSearchResponse> searchProject(QString projectId, QString query);

// --- CEO loop ---------------------------------------------------------------------------
/// None on any failure (readers treat it as idle); never throws.
QCoro::Task<std::optional<AutopilotState>> getCeoStatus(QString projectId);
/// Both send the model chosen in the composer (see _modelBody).
QCoro::Task<Json> startAutopilot(QString projectId);
QCoro::Task<Json> retryAutopilot(QString projectId);
QCoro::Task<Json> approveAutopilotIteration(QString projectId);
/// The notes are sent as given, not trimmed.
QCoro::Task<Json> rejectAutopilotIteration(QString projectId, QString notes);
QCoro::Task<Json> approveEnvSetup(QString projectId);
QCoro::Task<Json> approveArchitecture(QString projectId);

// --- Task plans -------------------------------------------------------------------------
/// None on 204 (no plan yet).
QCoro::Task<std::optional<TaskPlan>> latestTaskPlan(QString projectId);
QCoro::Task<TaskPlan> getTaskPlan(QString taskPlanId);
QCoro::Task<QList<Task>> getTaskPlanTasks(QString taskPlanId);
QCoro::Task<void> cancelTaskPlan(QString taskPlanId);
QCoro::Task<void> approveAllTasks(QString taskPlanId);
QCoro::Task<void> proceedTaskPlan(QString taskPlanId);
QCoro::Task<void> approveTask(QString taskPlanId, QString taskId);
QCoro::Task<void> rejectTask(QString taskPlanId, QString taskId);

// --- Helpers ----------------------------------------------------------------------------
/// {"modelName", "provider"} from the preferences "selected_model" and
/// "selected_provider", each only when set and not empty; {} when they cannot be read
/// (the service's default model applies).
[[nodiscard]] Json _modelBody();
/// Base URL + "/api/v1/task" + path.
[[nodiscard]] QUrl _taskUri(const QString& path, const QList<QPair<QString, QString>>& query = {});
/// Query values form-encoded: unreserved characters as they are, space as "+",
/// everything else as %XX of its UTF-8 bytes.
[[nodiscard]] QString formQuery(const QList<QPair<QString, QString>>& items);

}  // namespace ProjectApi
}  // namespace hv
