#pragma once

#include "models/project_models.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QTreeView;
class QToolButton;

namespace hv {

/// What the files rail gives the repository browser.
struct RepoBrowserPanelOptions {
  /// The open real project.
  Project project;
  bool isDark = false;
  /// The two display options; the main window always turns both on.
  bool showHostFolder = true;
  bool showRepositories = true;
  /// The rail's collapse button.
  std::function<void()> onCollapse;
  /// A file was chosen in the browser.
  std::function<void(const QString& path)> onOpenFile;
  /// The "Project settings" button.
  std::function<void()> onOpenProjectSettings;
  /// The file the workspace shows, if any.
  std::optional<QString> selectedFilePath;
};

/// The left-hand files panel of an open project: its code repositories and a browser of
/// its host folder. Keyed "left-repos-" + project id (its object name): the window makes
/// a new one when the project changes.
///
/// For now a plain stand-in: the repositories the project record lists and the host
/// folder as a file tree; activating a file opens it in the workspace.
class RepoBrowserPanel : public QWidget {
  Q_OBJECT
 public:
  explicit RepoBrowserPanel(RepoBrowserPanelOptions options, QWidget* parent = nullptr);

  /// "left-repos-" followed by the project id.
  [[nodiscard]] static QString keyFor(const QString& projectId);
  [[nodiscard]] QString key() const { return objectName(); }
  /// The folder browsed; empty when the project has none on this machine.
  [[nodiscard]] QString rootPath() const { return root_; }
  void setSelectedFilePath(const std::optional<QString>& path);

  [[nodiscard]] QToolButton* settingsButton() const { return settings_; }
  [[nodiscard]] QToolButton* collapseButton() const { return collapse_; }
  [[nodiscard]] QTreeView* tree() const { return tree_; }

 private:
  RepoBrowserPanelOptions options_;
  QString root_;
  QToolButton* collapse_;
  QToolButton* settings_;
  QListWidget* repos_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace hv
