// ProjectCubit: linking a local folder, cloning a repository into one, and the git
// and folder helpers they use.
#include "api/vi_ro_zedi_git_credential.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/preferences.h"
#include "platform/process_runner.h"
#include "projects/git_remote.h"
#include "projects/project_cubit.h"
#include "projects/safe_file_write.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kCubitLinkTag = "ProjectCubit";

/// Creates ".hv" in the folder and writes the marker the link reply carries:
/// "localHvFileContent" wins over "hvFileContent"; neither writes no file.
void writeLinkMarker(const QString& folderPath, const Json& reply) {
  const QString hvDir = QDir(folderPath).filePath(QStringLiteral(".hv"));
  ensureRealFolder(hvDir);
  const char* key = nullptr;
  QString fileName;
  if (reply.contains("localHvFileContent")) {
    key = "localHvFileContent";
    fileName = QStringLiteral("project.local.json");
  } else if (reply.contains("hvFileContent")) {
    key = "hvFileContent";
    fileName = QStringLiteral("project.json");
  } else {
    return;
  }
  writeFileReplacing(QDir(hvDir).filePath(fileName), json::dump(reply.at(key)));
}

/// The folders `git init` is never run in: "/", the home folder and any folder above it.
bool isTooHighForGit(const QString& folderPath) {
  const QString folder = QDir::cleanPath(QDir(folderPath).absolutePath());
  if (folder == QStringLiteral("/")) return true;
  const QString home = QDir::cleanPath(QDir::homePath());
  return folder == home || home.startsWith(folder + QLatin1Char('/'));
}

QString homeFromEnvironment() {
  QString home = qEnvironmentVariable("USERPROFILE");
  if (home.isEmpty()) home = qEnvironmentVariable("HOME");
  return home;
}

}  // namespace

QCoro::Task<void> ProjectCubit::linkProject(QString folderPath, QString projectName, std::optional<QString> projectId) {
  QPointer<ProjectCubit> self(this);
  if (std::holds_alternative<ProjectsLoaded>(state())) setProcessing(true);
  std::exception_ptr failure;
  try {
    const Json reply = co_await ProjectApi::linkProject(folderPath, projectName, projectId);
    const Json* project = json::optObject(reply, "project");
    if (!project) throw JsonFormatError("linkProject: the reply has no \"project\"");
    const Project linked = Project::fromJson(*project);
    writeLinkMarker(folderPath, reply);
    co_await maybeAutoGitInit(folderPath);
    if (!self || isClosed()) co_return;
    projects_.removeIf([&](const Project& p) { return p.projectId == linked.projectId; });
    projects_.prepend(linked);
    co_await selectProject(linked.projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (self && !isClosed() && std::holds_alternative<ProjectsLoaded>(state())) setProcessing(false);
  std::rethrow_exception(failure);
}

QCoro::Task<void> ProjectCubit::prepareCreatedProject(const Project& project) {
  co_await maybeAutoGitInit(hostWorkspacePathFor(project));
}

QCoro::Task<QString> ProjectCubit::cloneFromUrl(QString remoteUrl, QString parentPath, std::optional<QString> branch) {
  QPointer<ProjectCubit> self(this);
  const QString url = remoteUrl.trimmed();
  if (url.isEmpty()) throw std::runtime_error("Remote URL is required.");
  if (const auto refused = GitRemote::refusal(url)) throw std::runtime_error(refused->toStdString());
  const QString branchName = branch.value_or(QString()).trimmed();
  if (branchName.startsWith(QLatin1Char('-'))) throw std::runtime_error("A branch name cannot start with \"-\".");
  const QString shownUrl = GitRemote::redactUserInfo(url);

  const QString name = GitRemote::folderName(url);
  if (name.isEmpty()) throw std::runtime_error("Could not derive a repository name from the URL.");
  const QString target = parentPath + QLatin1Char('/') + name;
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
    throw std::runtime_error(
        QStringLiteral("A folder named \"%1\" already exists in the selected location.").arg(name).toStdString());

  ProcessSpec spec{.program = QStringLiteral("git"), .output = ProcessSpec::Output::Capture};
  spec.arguments = {QStringLiteral("clone")};
  if (!branchName.isEmpty()) spec.arguments << QStringLiteral("-b") << branchName;
  spec.arguments << QStringLiteral("--") << url << name;
  spec.workingDirectory = parentPath;
  spec.extraEnvironment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));

  // The credential goes only to https (or http on this machine), and only to the origin
  // of the clone URL: a redirect elsewhere never receives it.
  if (const auto origin = GitRemote::credentialOrigin(url)) {
    QString projectId;
    if (const auto* detail = std::get_if<ProjectDetailLoaded>(&state());
        detail && detail->project.projectId != QLatin1String(kDefaultProjectId))
      projectId = detail->project.projectId;
    const QString host = QUrl(url).host();
    std::optional<ViRoZedi::GitCredential> credential;
    try {
      credential = co_await ViRoZedi::getGitCredential(host, QStringLiteral("https"), projectId);
    } catch (...) {
      credential.reset();
    }
    if (!self) throw std::runtime_error("The project window was closed.");
    if (credential) {
      const auto env = GitRemote::credentialEnvironment(*origin, *credential);
      for (auto it = env.cbegin(); it != env.cend(); ++it) spec.extraEnvironment.insert(it.key(), it.value());
    }
  }

  const ProcessOutcome outcome = co_await runProcess(std::move(spec));
  if (!outcome.started) {
    hvLog(kCubitLinkTag) << "clone failed to start for " << shownUrl << ": " << outcome.errorText;
    throw std::runtime_error(
        QStringLiteral("Could not run git — is it installed and on PATH? (%1)").arg(outcome.errorText).toStdString());
  }
  if (!outcome.exitedWith(0)) {
    hvLog(kCubitLinkTag) << "git clone " << shownUrl << " → exit " << outcome.exitCode;
    const QString stderrText = GitRemote::redactUserInfo(QString::fromUtf8(outcome.standardError).trimmed());
    if (!stderrText.isEmpty()) throw std::runtime_error(("git clone failed: " + stderrText).toStdString());
    throw std::runtime_error(QStringLiteral("git clone failed (exit %1).").arg(outcome.exitCode).toStdString());
  }
  hvLog(kCubitLinkTag) << "git clone " << shownUrl << " → " << target << " (ok)";
  if (!self || isClosed()) co_return target;
  co_await linkProject(target, name, std::nullopt);
  co_return target;
}

QCoro::Task<void> ProjectCubit::maybeAutoGitInit(std::optional<QString> folderPath) {
  if (!folderPath || folderPath->isEmpty()) co_return;
  const QString folder = *folderPath;
  try {
    if (PreferencesStore::instance().getBool(QStringLiteral("gitInitEnabled")) == std::optional<bool>(false)) co_return;
    if (isTooHighForGit(folder)) {
      hvLog(kCubitLinkTag) << "maybeAutoGitInit skipped: " << folder << " is the home folder or above it";
      co_return;
    }
    if (QFileInfo(folder).isSymLink() && !QFileInfo(folder).isDir())
      throw std::runtime_error(QStringLiteral("%1 is a dangling link").arg(folder).toStdString());
    if (!QDir().mkpath(folder)) throw std::runtime_error(QStringLiteral("cannot create %1").arg(folder).toStdString());
    if (isGitRepo(folder)) co_return;
  } catch (...) {
    hvLog(kCubitLinkTag) << "maybeAutoGitInit skipped: " << errorText(std::current_exception());
    co_return;
  }
  co_await initGitRepo(folder);
}

QCoro::Task<bool> ProjectCubit::initGitRepo(QString folderPath) {
  ProcessSpec spec{
      .program = QStringLiteral("git"), .arguments = {QStringLiteral("init")}, .output = ProcessSpec::Output::Capture};
  spec.workingDirectory = folderPath;
  const ProcessOutcome outcome = co_await runProcess(std::move(spec));
  if (!outcome.started) {
    hvLog(kCubitLinkTag) << "git init skipped (git unavailable?): " << outcome.errorText;
    co_return false;
  }
  if (!outcome.exitedWith(0)) {
    hvLog(kCubitLinkTag) << "git init failed (" << outcome.exitCode
                         << "): " << QString::fromUtf8(outcome.standardError).trimmed();
    co_return false;
  }
  hvLog(kCubitLinkTag) << "git init → " << folderPath;
  co_return true;
}

bool ProjectCubit::isGitRepo(const QString& folderPath) {
  return QFileInfo(QDir(folderPath).filePath(QStringLiteral(".git"))).isDir();
}

std::optional<QString> ProjectCubit::hostWorkspacePathFor(const Project& project) {
  if (project.hostProjectPath && !project.hostProjectPath->isEmpty()) return project.hostProjectPath;
  const QString home = homeFromEnvironment();
  if (home.isEmpty()) return std::nullopt;
  static const QString kSandboxRoot = QStringLiteral("/halvenor-files");
  QString sandbox = project.sandboxWorkspacePath.value_or(QString());
  if (sandbox.isEmpty()) sandbox = kSandboxRoot + QStringLiteral("/projects/") + project.projectId;
  // The root must be a whole path segment ("/halvenor-filesX" is elsewhere), and the
  // mapped path must stay under the local root once ".." is resolved.
  if (!sandbox.startsWith(kSandboxRoot)) return std::nullopt;
  const QString rest = sandbox.mid(kSandboxRoot.size());
  if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/'))) return std::nullopt;
  const QString root = QDir::cleanPath(home + kSandboxRoot);
  const QString mapped = QDir::cleanPath(root + rest);
  if (mapped != root && !mapped.startsWith(root + QLatin1Char('/'))) return std::nullopt;
  return mapped;
}

}  // namespace hv
