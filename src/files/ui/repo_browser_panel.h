#pragma once

#include "files/repo_browser_root.h"
#include "models/project_models.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace hv {

class HostFileBrowser;

/// What the files rail gives the repository browser.
struct RepoBrowserPanelOptions {
  /// The open real project; its host and sandbox paths decide the folder browsed.
  Project project;
  bool isDark = false;
  /// The two display options; the main window always turns both on. Off, the folder
  /// is not browsed, or the repository list not loaded.
  bool showHostFolder = true;
  bool showRepositories = true;
  /// Handed to the file browser's collapse button (the window folds its files rail).
  std::function<void()> onCollapse;
  /// Handed to the file browser: a file the user opened.
  std::function<void(const QString& path)> onOpenFile;
  /// Handed to the file browser: "Set as agent workspace" of a folder's menu.
  std::function<void(const QString& path)> onPinFolder;
  /// The "Project settings" button of the bottom bar.
  std::function<void()> onOpenProjectSettings;
  /// The file open in the workspace; the browser reveals it whenever it changes.
  std::optional<QString> selectedFilePath;
  /// This machine's mirror of the sandbox's shared folder; DockerSandboxManager's when
  /// empty (tests give their own).
  QString mirror;
};

/// The left-hand files panel of an open project: a browser of the project's folder on
/// this machine (compact, always active) over a 34 px bar with "Project settings". Keyed
/// "left-repos-" + project id (its object name): the window makes a new one when the
/// project changes. It also keeps the project's code repositories: the record's, else
/// those one quiet listCodeRepos call returns. No control selects a repository yet, so
/// the selection stays none (-1) and the list has no visible use.
class RepoBrowserPanel : public QWidget {
  Q_OBJECT
 public:
  explicit RepoBrowserPanel(RepoBrowserPanelOptions options, QWidget* parent = nullptr);
  ~RepoBrowserPanel() override;

  /// "left-repos-" followed by the project id.
  [[nodiscard]] static QString keyFor(const QString& projectId);
  [[nodiscard]] QString key() const { return objectName(); }

  /// A project with another id (without a new panel) copies its repositories again and
  /// clears the selection; the browser starts afresh when its root changes.
  void setProject(const Project& project);
  void setDark(bool isDark);
  void setSelectedFilePath(const std::optional<QString>& path);

  /// The folder browsed; empty when the project's folder is refused.
  [[nodiscard]] QString rootPath() const { return root_.root; }
  [[nodiscard]] const RepoBrowserRoot& root() const { return root_; }
  /// "browser-" + project id + "-" + selected index + "-" + root: the browser is made
  /// anew whenever it changes.
  [[nodiscard]] QString browserKey() const;
  [[nodiscard]] const QList<CodeRepo>& codeRepos() const { return repos_; }
  [[nodiscard]] int selectedRepoIndex() const { return selectedRepo_; }

  [[nodiscard]] HostFileBrowser* browser() const { return browser_; }
  /// The notice shown instead of the browser when the folder is refused; null otherwise.
  [[nodiscard]] QLabel* notice() const { return notice_; }
  [[nodiscard]] QToolButton* settingsButton() const { return settings_; }
  /// The browser's collapse button; null while no folder is browsed.
  [[nodiscard]] QToolButton* collapseButton() const;

 signals:
  /// The repository list changed (copied from a project or loaded).
  void codeReposChanged();

 private:
  void loadRepos();
  void rebuildBrowser();
  void makeSettingsButton();
  void restyle();

  RepoBrowserPanelOptions options_;
  QList<CodeRepo> repos_;
  int selectedRepo_ = -1;
  /// Counts repository loads; a later project's answer replaces an earlier one's.
  quint64 reposGeneration_ = 0;
  RepoBrowserRoot root_;
  QString shownKey_;
  QWidget* body_;
  HostFileBrowser* browser_ = nullptr;
  QLabel* notice_ = nullptr;
  QWidget* bar_;
  QToolButton* settings_ = nullptr;
};

}  // namespace hv
