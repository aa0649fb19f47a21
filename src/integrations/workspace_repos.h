#pragma once

#include "integrations/integration_forms.h"

#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace hv {

/// The git repositories of a project's linked folder, asked of the local bridge's
/// `git_repositories` tool (depth 2) over its loopback event stream. Empty when the
/// project has no linked folder. Throws on a failed project fetch or bridge call.
using WorkspaceRepoLookup = std::function<QCoro::Task<QList<_WorkspaceRepo>>(QString projectId)>;

/// The lookup through ProjectApi::getProject and the running bridge (with the bridge's
/// token when it asks local callers for one).
[[nodiscard]] WorkspaceRepoLookup liveWorkspaceRepoLookup();

/// The bridge call alone: `git_repositories` at `sseUrl` for `path`.
QCoro::Task<QList<_WorkspaceRepo>> gitRepositoriesAt(QString sseUrl, QString path, QByteArray authorization);

}  // namespace hv
