#pragma once

#include "api/project_api.h"
#include "core/cubit.h"
#include "projects/project_link.h"
#include "projects/project_state.h"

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
  /// Links the folder on the service, writes the folder's marker (".hv/project.local.json"
  /// or ".hv/project.json", as the reply says), makes the folder a git repository when
  /// that is on, puts the project first in the list and opens it. Service and file
  /// failures go to the caller once `isProcessing` is reset; the git step never fails.
  QCoro::Task<void> linkProject(QString folderPath, QString projectName, std::optional<QString> projectId) override;

  /// Clones `remoteUrl` with git into a new folder under `parentPath` (named after the
  /// repository), then links it. Yields the new folder. Fails with a message for the user.
  QCoro::Task<QString> cloneFromUrl(QString remoteUrl, QString parentPath,
                                    std::optional<QString> branch = std::nullopt);

  // Folder and repository helpers; they use no container state.

  /// Runs `git init` in the folder (created when missing) unless the preference
  /// "gitInitEnabled" is stored as false, the folder already holds ".git", or the folder
  /// is "/", the home folder or above it. Never fails; problems are logged.
  static QCoro::Task<void> maybeAutoGitInit(std::optional<QString> folderPath);
  /// True when `git init` in the folder exited with 0.
  static QCoro::Task<bool> initGitRepo(QString folderPath);
  /// True when the folder holds a ".git" directory.
  [[nodiscard]] static bool isGitRepo(const QString& folderPath);
  /// The project's local folder: its `hostProjectPath` as given, else its sandbox path
  /// mapped under "$HOME/halvenor-files"; none when there is no home folder or the
  /// sandbox path lies outside "/halvenor-files".
  [[nodiscard]] static std::optional<QString> hostWorkspacePathFor(const Project& project);

  /// Ends pending token waits; nothing is emitted afterwards.
  void close() override;

 protected:
  /// Prepares the new project's local folder (git init) before it is opened.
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
