#include "projects/project_cubit.h"

#include "api/api_exception.h"
#include "api/vi_ro_zedi.h"
#include "core/error_text.h"
#include "core/log.h"
#include "projects/project_recent_store.h"

#include <QPointer>

namespace hv {

namespace {
bool isHome(const QString& projectId) { return projectId == QLatin1String(kDefaultProjectId); }
}  // namespace

ProjectCubit::ProjectCubit(ProjectRecentStore* recent, QObject* parent)
    : Cubit<ProjectState>(ProjectsInitial{}, parent), recent_(recent ? recent : &ProjectRecentStore::instance()) {}

void ProjectCubit::close() {
  ++lifeGeneration_;
  Cubit<ProjectState>::close();
}

bool ProjectCubit::haveTokenOrReplay(std::function<void(ProjectCubit&)> replay) {
  if (ViRoZedi::currentToken()) return true;
  ViRoZedi::onceTokenReady([self = QPointer<ProjectCubit>(this), life = lifeGeneration_, replay = std::move(replay)] {
    if (!self || self->isClosed() || self->lifeGeneration_ != life) return;
    replay(*self);
  });
  return false;
}

QCoro::Task<ProjectCubit::Detail> ProjectCubit::fetchDetail(QString projectId) {
  // All four start at once; each co_await below only collects a result.
  auto project = ProjectApi::getProject(projectId);
  auto plans = ProjectApi::listPlans(projectId);
  auto logs = ProjectApi::getLogs(projectId);
  auto status = ProjectApi::getCeoStatus(projectId);
  Detail detail;
  detail.project = co_await std::move(project);
  detail.plans = co_await std::move(plans);
  detail.logs = co_await std::move(logs);
  detail.status = co_await std::move(status);
  co_return detail;
}

bool ProjectCubit::isDetailState() const {
  return std::holds_alternative<ProjectDetailLoaded>(state()) || std::holds_alternative<ProjectDetailLoading>(state());
}

bool ProjectCubit::showsDetailOf(const QString& projectId) const {
  const auto* detail = std::get_if<ProjectDetailLoaded>(&state());
  return detail && detail->project.projectId == projectId;
}

void ProjectCubit::putHomeFirstIfMissing() {
  if (!defaultProject_) return;
  for (const auto& p : projects_)
    if (p.projectId == defaultProject_->projectId) return;
  projects_.prepend(*defaultProject_);
}

std::optional<OpenProject> ProjectCubit::loadedProject() const {
  const auto* detail = std::get_if<ProjectDetailLoaded>(&state());
  if (!detail) return std::nullopt;
  return OpenProject{detail->project.projectId, detail->project.name};
}

QCoro::Task<void> ProjectCubit::startupInit() {
  if (!haveTokenOrReplay([](ProjectCubit& c) { (void)c.startupInit(); })) co_return;
  QPointer<ProjectCubit> self(this);
  publish(ProjectsLoading{});
  QString homeId;
  std::exception_ptr failure;
  try {
    // The switcher sorts by the recent store, so it is loaded before anything is shown.
    recent_->_ensureLoaded();
    const Project home = co_await ProjectApi::ensureDefaultProject();
    if (!self || isClosed()) co_return;
    defaultProject_ = home;
    homeId = home.projectId;
    QList<Project> listed = co_await ProjectApi::listProjects();
    if (!self || isClosed()) co_return;
    projects_ = std::move(listed);
    putHomeFirstIfMissing();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || isClosed()) co_return;
  if (failure) {
    hvLog("ProjectCubit") << "start-up failed: " << errorText(failure);
    publish(ProjectsError{errorText(failure)});
    co_return;
  }
  co_await selectProject(homeId);
}

QCoro::Task<void> ProjectCubit::loadProjects() {
  if (!haveTokenOrReplay([](ProjectCubit& c) { (void)c.loadProjects(); })) co_return;
  QPointer<ProjectCubit> self(this);
  publish(ProjectsLoading{});
  std::exception_ptr failure;
  QList<Project> listed;
  try {
    listed = co_await ProjectApi::listProjects();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || isClosed()) co_return;
  // A project selected while the list loaded wins over the list (and over its failure).
  if (failure) {
    if (!isDetailState()) publish(ProjectsError{errorText(failure)});
    co_return;
  }
  projects_ = std::move(listed);
  if (!defaultProject_) {
    for (const auto& p : projects_)
      if (p.isDefault) {
        defaultProject_ = p;
        break;
      }
  }
  if (!isDetailState()) publish(ProjectsLoaded{projects_, false});
}

QCoro::Task<void> ProjectCubit::selectProject(QString projectId) {
  if (!haveTokenOrReplay([projectId](ProjectCubit& c) { (void)c.selectProject(projectId); })) co_return;
  QPointer<ProjectCubit> self(this);
  const std::uint64_t generation = ++selectGeneration_;
  publish(ProjectDetailLoading{projectId});
  std::optional<Detail> detail;
  std::exception_ptr failure;
  try {
    detail = co_await fetchDetail(projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  // A later selection replaced this one: its result is stale.
  if (!self || isClosed() || generation != selectGeneration_) co_return;
  if (failure) {
    publish(ProjectDetailError{projectId, errorText(failure)});
    co_return;
  }
  publish(ProjectDetailLoaded{std::move(detail->project), std::move(detail->plans), std::move(detail->logs), false,
                              std::move(detail->status), true});
  if (!isHome(projectId)) {
    try {
      recent_->markOpened(projectId);
    } catch (const std::exception& e) {
      hvLog("ProjectCubit") << "could not record the opening of " << projectId << ": " << e.what();
    }
  }
}

QCoro::Task<void> ProjectCubit::refreshDetailSilent(QString projectId) {
  if (!std::holds_alternative<ProjectDetailLoaded>(state())) co_return;
  QPointer<ProjectCubit> self(this);
  std::optional<Detail> detail;
  bool gone = false;
  try {
    detail = co_await fetchDetail(projectId);
  } catch (const ApiException& e) {
    gone = e.status() == 404;
  } catch (const std::exception&) {
    // Quiet: the next poll tries again.
  }
  if (!self || isClosed() || !showsDetailOf(projectId)) co_return;
  if (gone) {
    // The project no longer exists. Leave it for the home project (or the list), so the
    // window does not stay on a project that is gone.
    hvLog("ProjectCubit") << "project " << projectId << " is gone; closing it";
    publish(ProjectsInitial{});
    co_await closeProject();
    co_return;
  }
  if (!detail) co_return;
  const auto& current = std::get<ProjectDetailLoaded>(state());
  publish(current.copyWith({.project = std::move(detail->project),
                            .plans = std::move(detail->plans),
                            .logs = std::move(detail->logs),
                            .autopilotStatus = std::move(detail->status)}));
}

QCoro::Task<void> ProjectCubit::refreshLogs(QString projectId) {
  if (!std::holds_alternative<ProjectDetailLoaded>(state())) co_return;
  QPointer<ProjectCubit> self(this);
  std::optional<QList<ProgressLog>> logs;
  try {
    logs = co_await ProjectApi::getLogs(projectId);
  } catch (const std::exception&) {
  }
  if (!self || isClosed() || !logs || !showsDetailOf(projectId)) co_return;
  publish(std::get<ProjectDetailLoaded>(state()).copyWith({.logs = std::move(*logs)}));
}

QCoro::Task<void> ProjectCubit::refreshProjectsListSilently() {
  QPointer<ProjectCubit> self(this);
  std::optional<QList<Project>> listed;
  try {
    listed = co_await ProjectApi::listProjects();
  } catch (const std::exception&) {
  }
  if (!self || isClosed() || !listed) co_return;
  projects_ = std::move(*listed);
  putHomeFirstIfMissing();
  // Views that read cachedProjects rebuild on the re-emitted detail.
  if (const auto* detail = std::get_if<ProjectDetailLoaded>(&state())) publish(detail->copyWith());
}

QCoro::Task<void> ProjectCubit::closeProject() {
  if (defaultProject_)
    co_await selectProject(defaultProject_->projectId);
  else
    co_await loadProjects();
}

QCoro::Task<void> ProjectCubit::ensureDefaultProject() {
  if (!haveTokenOrReplay([](ProjectCubit& c) { (void)c.ensureDefaultProject(); })) co_return;
  QPointer<ProjectCubit> self(this);
  std::optional<Project> home;
  try {
    home = co_await ProjectApi::ensureDefaultProject();
  } catch (const std::exception& e) {
    hvLog("ProjectCubit") << "ensureDefaultProject failed: " << e.what();
  }
  if (!self || isClosed() || !home) co_return;
  defaultProject_ = home;
  putHomeFirstIfMissing();
  if (!isDetailState()) (void)selectProject(home->projectId);
}

QCoro::Task<void> ProjectCubit::deleteProject(QString projectId) {
  QPointer<ProjectCubit> self(this);
  co_await ProjectApi::deleteProject(projectId);
  if (!self || isClosed()) co_return;
  projects_.removeIf([&](const Project& p) { return p.projectId == projectId; });
  if (showsDetailOf(projectId)) {
    co_await closeProject();
    co_return;
  }
  if (const auto* list = std::get_if<ProjectsLoaded>(&state()))
    publish(list->copyWith(projects_));
  else
    publish(ProjectsLoaded{projects_, false});
}

void ProjectCubit::setProcessing(bool value) {
  if (const auto* list = std::get_if<ProjectsLoaded>(&state()))
    publish(list->copyWith(std::nullopt, value));
  else if (const auto* detail = std::get_if<ProjectDetailLoaded>(&state()))
    publish(detail->copyWith({.isProcessing = value}));
}

QCoro::Task<void> ProjectCubit::createProjectWithAi(QString prompt) {
  QPointer<ProjectCubit> self(this);
  if (std::holds_alternative<ProjectsLoaded>(state())) setProcessing(true);
  std::exception_ptr failure;
  try {
    const Project created = co_await ProjectApi::createProjectWithAi(prompt);
    if (!self || isClosed()) co_return;
    projects_.prepend(created);
    co_await prepareCreatedProject(created);
    if (!self || isClosed()) co_return;
    co_await selectProject(created.projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (self && std::holds_alternative<ProjectsLoaded>(state())) setProcessing(false);
  std::rethrow_exception(failure);
}

QCoro::Task<void> ProjectCubit::createPlan(QString projectId, QString title) {
  QPointer<ProjectCubit> self(this);
  if (std::holds_alternative<ProjectDetailLoaded>(state())) setProcessing(true);
  std::exception_ptr failure;
  try {
    (void)co_await ProjectApi::createPlan(projectId, title);
    if (self && !isClosed()) co_await refreshDetailSilent(projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self && std::holds_alternative<ProjectDetailLoaded>(state())) setProcessing(false);
  if (failure) std::rethrow_exception(failure);
}

namespace {
// Lets one helper take every command, whatever its result type.
template <typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task) {
  (void)co_await std::move(task);
}
}  // namespace

QCoro::Task<void> ProjectCubit::afterCommand(QString projectId, std::function<QCoro::Task<void>()> command) {
  QPointer<ProjectCubit> self(this);
  co_await command();
  if (!self || isClosed()) co_return;
  co_await refreshDetailSilent(projectId);
}

QCoro::Task<void> ProjectCubit::deletePlan(QString projectId, QString planId) {
  return afterCommand(projectId, [=] { return ProjectApi::deletePlan(projectId, planId); });
}
QCoro::Task<void> ProjectCubit::approvePlan(QString projectId, QString planId) {
  return afterCommand(projectId, [=] { return ProjectApi::approvePlan(projectId, planId); });
}
QCoro::Task<void> ProjectCubit::rejectPlan(QString projectId, QString planId) {
  return afterCommand(projectId, [=] { return ProjectApi::rejectPlan(projectId, planId); });
}
QCoro::Task<void> ProjectCubit::updatePlan(QString projectId, QString planId, ProjectApi::PlanUpdate update) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::updatePlan(projectId, planId, update)); });
}
QCoro::Task<void> ProjectCubit::regeneratePlan(QString projectId, QString planId, QString note) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::regeneratePlan(projectId, planId, note)); });
}
QCoro::Task<void> ProjectCubit::startAutopilot(QString projectId) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::startAutopilot(projectId)); });
}
QCoro::Task<void> ProjectCubit::retryAutopilot(QString projectId) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::retryAutopilot(projectId)); });
}
QCoro::Task<void> ProjectCubit::approveEnvSetup(QString projectId) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::approveEnvSetup(projectId)); });
}
QCoro::Task<void> ProjectCubit::approveArchitecture(QString projectId) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::approveArchitecture(projectId)); });
}
QCoro::Task<void> ProjectCubit::approveAutopilotIteration(QString projectId) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::approveAutopilotIteration(projectId)); });
}
QCoro::Task<void> ProjectCubit::rejectAutopilotIteration(QString projectId, QString notes) {
  return afterCommand(projectId, [=] { return discardResult(ProjectApi::rejectAutopilotIteration(projectId, notes)); });
}

}  // namespace hv
