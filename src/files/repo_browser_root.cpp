#include "files/repo_browser_root.h"

#include "files/path_rules.h"
#include "services/docker_sandbox_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace hv {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RepoBrowserPanel", text); }

RepoBrowserRoot refused(const QString& why) { return RepoBrowserRoot{.refusal = why}; }

bool isDotPiece(const QString& piece) { return piece == QLatin1String(".") || piece == QLatin1String(".."); }

/// One folder name: not empty, no "/", not "." or "..".
bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !isDotPiece(name);
}

}  // namespace

RepoBrowserRoot repoBrowserRoot(const Project& project, const CodeRepo* selectedRepo, const QString& mirror) {
  static const QString kMirrorPath = QString::fromLatin1(kSandboxFilesPath);
  const QString host = project.hostProjectPath.value_or(QString());
  const bool hostInMirror = host == kMirrorPath || host.startsWith(kMirrorPath + QLatin1Char('/'));
  if (selectedRepo && !isPlainName(selectedRepo->name))
    return refused(tr("The repository name \"%1\" is not a folder name.").arg(selectedRepo->name));

  if (!host.isEmpty() && !hostInMirror) {
    // A folder the user linked on this machine: it has to be one.
    if (!QDir::isAbsolutePath(host)) return refused(tr("The project's folder is not an absolute path: %1").arg(host));
    if (!QFileInfo(host).isDir()) return refused(tr("The project's folder was not found: %1").arg(host));
    QString root = QDir::cleanPath(host);
    if (selectedRepo) root += QLatin1Char('/') + selectedRepo->name;
    return RepoBrowserRoot{.root = root};
  }

  QStringList pieces;
  bool sandboxPaths = false;
  if (hostInMirror) {
    static const QRegularExpression kSeparators(QStringLiteral("[/\\\\]"));
    pieces = host.mid(kMirrorPath.size()).split(kSeparators, Qt::SkipEmptyParts);
  } else {
    QString sandbox = selectedRepo && selectedRepo->sandboxPath ? *selectedRepo->sandboxPath
                                                                : project.sandboxWorkspacePath.value_or(QString());
    // "/halvenor-files" alone is the mirror itself, not a folder of that name inside it.
    if (sandbox == kMirrorPath)
      sandbox.clear();
    else if (sandbox.startsWith(kMirrorPath + QLatin1Char('/')))
      sandbox = sandbox.mid(kMirrorPath.size() + 1);
    pieces = sandbox.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    sandboxPaths = true;
  }
  if (selectedRepo) pieces.append(selectedRepo->name);
  const QString original = hostInMirror ? host : project.sandboxWorkspacePath.value_or(QString());
  // The pieces come from the service: a ".." would climb out of the mirror folder.
  if (std::any_of(pieces.cbegin(), pieces.cend(), isDotPiece))
    return refused(tr("The project's folder may not contain \".\" or \"..\": %1").arg(original));

  const QString base = QDir::cleanPath(mirror);
  const QString root = pieces.isEmpty() ? base : base + QLatin1Char('/') + pieces.join(QLatin1Char('/'));
  // And a link inside the mirror may lead anywhere.
  if (!resolveUnderRoot(root, base))
    return refused(tr("The project's folder leads outside %1: %2").arg(base, original));
  return RepoBrowserRoot{.root = root, .sandboxPaths = sandboxPaths};
}

RepoBrowserRoot repoBrowserRoot(const Project& project, const CodeRepo* selectedRepo) {
  return repoBrowserRoot(project, selectedRepo, DockerSandboxManager::hostFilesPath());
}

}  // namespace hv
