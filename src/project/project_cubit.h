#pragma once

#include "api/project_api.h"
#include "core/cubit.h"
#include "project/project_link.h"
#include "project/project_state.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace hv {

class ProjectRecentStore;

/// The window's one container of the project list and the open project. It opens a
/// project by loading its record, plans, latest logs and CEO-loop status in parallel,
/// refreshes the open project quietly while screens poll, and runs the plan and
/// autopilot commands of the workspace (each one call followed by a quiet refresh).
///
/// startupInit, loadProjects, selectProject and ensureDefaultProject wait for the first
/// token: without one they return at once and run again, once, when it arrives (never
/// after close()). Results that arrive for a project that is no longer the one being
/// opened or shown are dropped.
class ProjectCubit : public Cubit<ProjectState>, public ProjectLinker {
  Q_OBJECT
 public:
  /// `recent` is the process-wide store when none is given.
  explicit ProjectCubit(ProjectRecentStore* recent = nullptr, QObject* parent = nullptr);

  QCoro::Task<void> startupInit();
  QCoro::Task<void> loadProjects();
  QCoro::Task<void> selectProject(QString projectId);
  QCoro::Task<void> refreshDetailSilent(QString projectId);
  QCoro::Task<void> refreshProjectsListSilently();
  QCoro::Task<void> refreshLogs(QString projectId);
  /// Opens the home project when it is known, else reloads the list.
  QCoro::Task<void> closeProject();
  QCoro::Task<void> ensureDefaultProject();
  /// Failures go to the caller and change nothing.
  QCoro::Task<void> deleteProject(QString projectId);
  /// Creates a project from a description and opens it; failures go to the caller.
  QCoro::Task<void> createProjectWithAi(QString prompt);

  // Plan and autopilot commands: the client call, then a quiet refresh of the project.
  // A failure of the call goes to the caller and skips the refresh.
  QCoro::Task<void> createPlan(QString projectId, QString title);
  QCoro::Task<void> deletePlan(QString projectId, QString planId);
  QCoro::Task<void> approvePlan(QString projectId, QString planId);
  QCoro::Task<void> rejectPlan(QString projectId, QString planId);
  QCoro::Task<void> updatePlan(QString projectId, QString planId, ProjectApi::PlanUpdate update);
  QCoro::Task<void> regeneratePlan(QString projectId, QString planId, QString note);
  QCoro::Task<void> startAutopilot(QString projectId);
  QCoro::Task<void> retryAutopilot(QString projectId);
  QCoro::Task<void> approveEnvSetup(QString projectId);
  QCoro::Task<void> approveArchitecture(QString projectId);
  QCoro::Task<void> approveAutopilotIteration(QString projectId);
  QCoro::Task<void> rejectAutopilotIteration(QString projectId, QString notes);

  /// A copy of the cached list; changing it changes nothing here.
  [[nodiscard]] QList<Project> cachedProjects() const { return projects_; }
  /// The home project once known.
  [[nodiscard]] const std::optional<Project>& defaultProject() const { return defaultProject_; }

  // ProjectLinker
  [[nodiscard]] std::optional<OpenProject> loadedProject() const override;
  QCoro::Task<void> linkProject(QString folderPath, QString projectName, std::optional<QString> projectId) override;

  /// Ends pending token waits; nothing is emitted afterwards.
  void close() override;

 protected:
  /// Prepares the new project's local folder (git) before it is opened. Does nothing
  /// here; the linking layer provides it.
  virtual QCoro::Task<void> prepareCreatedProject(const Project& project);

 private:
  /// True when a token is held. Otherwise queues `replay` for the first token (dropped
  /// when this container is closed or gone by then) and returns false.
  bool haveTokenOrReplay(std::function<void(ProjectCubit&)> replay);

  /// The four requests of an opening or a quiet refresh, in parallel.
  struct Detail {
    Project project;
    QList<ProjectPlan> plans;
    QList<ProgressLog> logs;
    std::optional<AutopilotState> status;
  };
  static QCoro::Task<Detail> fetchDetail(QString projectId);

  /// Puts the home project first when the list lacks it.
  void putHomeFirstIfMissing();
  [[nodiscard]] bool showsDetailOf(const QString& projectId) const;
  [[nodiscard]] bool isDetailState() const;
  void setProcessing(bool value);
  QCoro::Task<void> afterCommand(QString projectId, std::function<QCoro::Task<void>()> command);

  ProjectRecentStore* recent_;
  QList<Project> projects_;
  std::optional<Project> defaultProject_;
  /// Raised by every selectProject; a select applies its result only when still latest.
  std::uint64_t selectGeneration_ = 0;
  /// Raised by close(); token waits registered before it do nothing.
  std::uint64_t lifeGeneration_ = 0;
};

}  // namespace hv
