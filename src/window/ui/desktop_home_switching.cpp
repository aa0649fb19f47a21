// How the window moves between home and project mode, opens projects on request and
// links folders as projects.
#include "chat/canvas_cubit.h"
#include "chat/chat_cubit.h"
#include "core/error_text.h"
#include "core/log.h"
#include "meetings/board_meeting_cubit.h"
#include "platform/clock.h"
#include "projects/home_cubit.h"
#include "projects/project_cubit.h"
#include "projects/workspace_sync.h"
#include "services/project_ui_callback_server.h"
#include "theme/theme_cubit.h"
#include "window/ui/clone_repo_dialog.h"
#include "window/ui/desktop_home_layout.h"

#include <QFileDialog>
#include <QFileInfo>

#include <qcoro/qcorosignal.h>

namespace hv {

namespace {

constexpr const char* kDesktopHomeSwitchingTag = "DesktopHomeLayout";

/// The platform's picker as a non-blocking dialog: the chosen paths, none when cancelled.
QCoro::Task<std::optional<QStringList>> pickPaths(QWidget* parent, QFileDialog::FileMode mode) {
  // Not deleted on close: the wait for "finished" is a queued call to the dialog, which
  // a deletion on close would cancel, so the choice would never arrive.
  QPointer<QFileDialog> dialog = new QFileDialog(parent);
  dialog->setFileMode(mode);
  if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  dialog->deleteLater();
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return dialog->selectedFiles();
}

QCoro::Task<std::optional<QString>> pickFolderWithDialog(QWidget* parent) {
  const std::optional<QStringList> paths = co_await pickPaths(parent, QFileDialog::Directory);
  if (!paths || paths->isEmpty()) co_return std::nullopt;
  co_return paths->first();
}

QCoro::Task<std::optional<QString>> pickFileWithDialog(QWidget* parent) {
  const std::optional<QStringList> paths = co_await pickPaths(parent, QFileDialog::ExistingFile);
  if (!paths || paths->size() != 1) co_return std::nullopt;
  co_return paths->first();
}

}  // namespace

void DesktopHomeLayout::installActiveProjectProvider() {
  QPointer<ProjectCubit> projects(projectCubit_);
  callbackServer_->setActiveProjectProvider([projects]() -> std::optional<Project> {
    if (!projects) return std::nullopt;
    if (const auto* open = std::get_if<ProjectDetailLoaded>(&projects->state())) return open->project;
    return std::nullopt;
  });
}

void DesktopHomeLayout::onProjectState() {
  const ProjectState& state = projectCubit_->state();
  if (const auto* open = std::get_if<ProjectDetailLoaded>(&state)) {
    const Project project = open->project;
    installActiveProjectProvider();
    const bool projectMode = project.projectId != QLatin1String(kDefaultProjectId);
    c_.home.setActiveProject(project.projectId, project.name);
    if (c_.theme) c_.theme->setProjectMode(projectMode);
    if (!projectMode) c_.chat.setPinnedHostPath(std::nullopt);
    if (projectMode && lastProjectId_ != project.projectId) {
      _handleProjectSwitch(project);
    } else if (!projectMode && lastProjectId_) {
      // Back from a real project: what belonged to it goes.
      c_.canvas.clear();
      meetingCubit_->reset();
      c_.chat.setSelectedAgent(std::nullopt);
      c_.chat.newChat();
      reindexWatcher_->stop();
      watchedHostPath_.clear();
      lastProjectId_.reset();
      setOpenFilePath(std::nullopt);
    } else if (projectMode) {
      // The same project again. When its folder was linked anew, the watcher and the
      // code index follow the new folder at once.
      const QString host = project.hostProjectPath.value_or(QString());
      if (host != watchedHostPath_) {
        reindexWatcher_->stop();
        watchedHostPath_ = host;
        if (!host.isEmpty()) {
          reindexWatcher_->watch(project.projectId, host);
          indexingCubit_->onProjectLinked(project.projectId, project.name);
        }
      }
    }
    render();
    return;
  }
  if (std::holds_alternative<ProjectsLoaded>(state)) {
    installActiveProjectProvider();
    c_.home.setActiveProject(std::nullopt, std::nullopt);
    if (c_.theme) c_.theme->setProjectMode(false);
    c_.chat.setSelectedAgent(std::nullopt);
    c_.chat.newChat();
    c_.chat.setPinnedHostPath(std::nullopt);
    meetingCubit_->reset();
    c_.canvas.clear();
    reindexWatcher_->stop();
    watchedHostPath_.clear();
    lastProjectId_.reset();
    setOpenFilePath(std::nullopt);
  }
  render();
}

void DesktopHomeLayout::_handleProjectSwitch(const Project& project) {
  // An empty chat is kept as it is; one with a session and messages gives way.
  const ChatRepository& chat = c_.chat.getStateRepo();
  if (!chat.messages->isEmpty() && chat.hasSession()) c_.chat.newChat();
  lastProjectId_ = project.projectId;
  setOpenFilePath(std::nullopt);
  indexingCubit_->onProjectSelected(project.projectId, project.name);
  const QString host = project.hostProjectPath.value_or(QString());
  watchedHostPath_ = host;
  if (!host.isEmpty()) {
    reindexWatcher_->watch(project.projectId, host);
  } else {
    reindexWatcher_->stop();
  }
  if (s_.syncWorkspace) {
    s_.syncWorkspace(project.projectId);
  } else {
    (void)ProjectWorkspaceSyncService::instance().syncOnSelection(project.projectId);
  }
}

void DesktopHomeLayout::onOpenProjectRequest(const QString& projectId) {
  // Ids reach the service as one path segment: an empty id, ".", ".." are refused.
  if (!home_rules::isAcceptableProjectId(projectId)) {
    hvWarn(kDesktopHomeSwitchingTag) << "open-project request ignored: not a project id";
    return;
  }
  if (!openRequests_.admit(projectId, clock_->now())) {
    hvLog(kDesktopHomeSwitchingTag) << "open-project request repeated within 3 s, ignored";
    return;
  }
  QCoro::connect(projectCubit_->selectProject(projectId), this, [] {});
}

void DesktopHomeLayout::onProjectDataChanged() {
  if (const auto* open = std::get_if<ProjectDetailLoaded>(&projectCubit_->state())) {
    const QString id = open->project.projectId;
    QPointer<ProjectCubit> projects(projectCubit_);
    QCoro::connect(projectCubit_->refreshDetailSilent(id), this, [projects] {
      if (projects) QCoro::connect(projects->refreshProjectsListSilently(), projects.data(), [] {});
    });
    return;
  }
  QCoro::connect(projectCubit_->loadProjects(), this, [] {});
}

QCoro::Task<void> DesktopHomeLayout::onOpenCanvas(QString projectId) {
  QPointer<DesktopHomeLayout> self(this);
  const auto* open = std::get_if<ProjectDetailLoaded>(&projectCubit_->state());
  if (!open || open->project.projectId != projectId) {
    co_await projectCubit_->selectProject(projectId);
    if (!self) co_return;
  }
  if (settingsOpen_) closeSettings();
  canvasRequest_->set(projectId);
}

QCoro::Task<void> DesktopHomeLayout::_openFolder() {
  QPointer<DesktopHomeLayout> self(this);
  std::function<QCoro::Task<std::optional<QString>>(QWidget*)> pick = s_.pickFolder;
  if (!pick) pick = &pickFolderWithDialog;
  const std::optional<QString> path = co_await pick(this);
  if (!self || !path || path->isEmpty()) co_return;
  co_await _linkAndOpenRepos(*path);
}

QCoro::Task<void> DesktopHomeLayout::_openFile() {
  QPointer<DesktopHomeLayout> self(this);
  std::function<QCoro::Task<std::optional<QString>>(QWidget*)> pick = s_.pickFile;
  if (!pick) pick = &pickFileWithDialog;
  const std::optional<QString> path = co_await pick(this);
  if (!self || !path || path->isEmpty()) co_return;
  // The folder that holds the file is linked and opened as a project; the file then
  // shows in the workspace's file view, as the menu item says.
  co_await _linkAndOpenRepos(QFileInfo(*path).absolutePath());
  if (!self || !home_rules::openRealProject(projectCubit_->state())) co_return;
  setOpenFilePath(*path);
}

QCoro::Task<void> DesktopHomeLayout::_linkAndOpenRepos(QString hostPath) {
  QPointer<DesktopHomeLayout> self(this);
  QPointer<ChatCubit> chat(&c_.chat);
  const std::optional<Project> real = home_rules::openRealProject(projectCubit_->state());
  const QString name = home_rules::linkNameFor(hostPath, real);
  std::optional<QString> projectId;
  if (real) projectId = real->projectId;
  try {
    co_await projectCubit_->linkProject(hostPath, name, projectId);
  } catch (...) {
    const QString why = errorText(std::current_exception());
    hvWarn(kDesktopHomeSwitchingTag) << "linking a folder failed: " << why;
    if (self) self->showSnack(QStringLiteral("⚠️ Could not open folder: ") + why);
    co_return;
  }
  if (chat) chat->setPinnedHostPath(hostPath);
  if (self) self->setFilesOpen(true);
}

QCoro::Task<void> DesktopHomeLayout::_cloneFromUrl() {
  QPointer<ChatCubit> chat(&c_.chat);
  QPointer<DesktopHomeLayout> self(this);
  CloneFlow flow{.ask = s_.askClone,
                 .clone = cloneWith(*projectCubit_),
                 .pinHostPath =
                     [chat](const QString& path) {
                       if (chat) chat->setPinnedHostPath(path);
                     },
                 .openFilesRail =
                     [self] {
                       if (self) self->setFilesOpen(true);
                     }};
  co_await cloneFromUrl(QPointer<QWidget>(this), std::move(flow));
}

}  // namespace hv
