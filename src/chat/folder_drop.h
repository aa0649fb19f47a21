#pragma once

#include "projects/project_link.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// Who takes part in linking a dropped folder.
struct FolderDropTargets {
  ProjectLinker* projects = nullptr;
  ProjectIndexingTracker* indexing = nullptr;
  /// Pins the folder for the chat (ChatCubit::setPinnedHostPath).
  std::function<void(const QString&)> pin;
  /// Whether the composer is still shown (the indexing line is only started then).
  std::function<bool()> stillShown;
};

/// Links a dropped folder as a project (under the id of its marker file when there is
/// one), pins it for the chat, and starts the indexing line of the opened project.
/// A failed link is thrown and nothing is pinned.
QCoro::Task<void> linkDroppedFolder(QString path, FolderDropTargets targets);

}  // namespace hv
