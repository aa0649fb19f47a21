#pragma once

#include "models/project_models.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace hv {

/// True when `path` is an existing folder of this machine (links followed).
[[nodiscard]] bool isExistingFolder(const QString& path);

/// True when `path` is `root` or below it, by the project-folder path rules.
[[nodiscard]] bool workspacePathUnder(const QString& path, const QString& root);

/// Where a file of the files rail may be previewed from: the project's browse root
/// (the repository browser's), empty when the project has none.
[[nodiscard]] QString workspaceBrowseRoot(const Project& project);

struct WorkspaceFileViewOptions {
  QString path;
  /// The open project; none: nothing is previewed.
  std::optional<Project> project;
  bool isDark = false;
  std::function<void()> onClose;
  /// The preview; makeWorkspaceFilePreview when empty.
  std::function<QWidget*(const QString& path, bool isDark, std::function<void()> onClose, QWidget* parent)> preview;
};

/// The file tab's body: the preview of `path` when it lies under the project's browse
/// root (links resolved), else a notice with a close button. Paths come from the
/// window's files rail, but the panel never shows a file outside the project's folder.
[[nodiscard]] QWidget* makeWorkspaceFileView(WorkspaceFileViewOptions options, QWidget* parent);

/// The built-in preview: a HostFilePreviewPanel of the file (read on a worker, at most
/// 2 MiB; larger files are offered to the desktop).
[[nodiscard]] QWidget* makeWorkspaceFilePreview(const QString& path, bool isDark, std::function<void()> onClose,
                                                QWidget* parent);

}  // namespace hv
