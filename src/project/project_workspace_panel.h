#pragma once

#include "core/observable.h"
#include "project/ui/project_embedding_selector.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hv {

class BoardMeetingCubit;
class ProjectCubit;
class ProjectsPanel;
struct ProjectSearchResult;

/// What the window gives the workspace.
struct ProjectWorkspacePanelOptions {
  bool isDark = false;
  /// The file the workspace's file view shows; none: no file view.
  std::optional<QString> openFilePath;
  /// The file view was closed.
  std::function<void()> onCloseFile;
  /// Each change opens the project settings view.
  Observable<int>* settingsRequests = nullptr;
  /// A project id opens that project's autopilot canvas; the panel sets it back to none.
  Observable<std::optional<QString>>* canvasRequest = nullptr;
  bool floatingInput = false;
  /// Provided by the window (required).
  ProjectCubit* projects = nullptr;
  /// Provided by the window; without it there is no board-meeting entry.
  BoardMeetingCubit* meeting = nullptr;
};

/// The middle of the window: the projects list at home, and for an open project its
/// workspace.
///
/// For now a plain stand-in until the workspace with its tabs exists: at home the
/// projects panel; for a project its summary, the project search, the project settings
/// (the embedding model) and a view of the file the rail opened. A canvas request is
/// answered with a notice and reset.
class ProjectWorkspacePanel : public QWidget {
  Q_OBJECT
 public:
  explicit ProjectWorkspacePanel(ProjectWorkspacePanelOptions options, QWidget* parent = nullptr);

  /// The window hands in a new file path (none closes the file view).
  void setOpenFilePath(const std::optional<QString>& path);
  void setFloatingInput(bool floating) { options_.floatingInput = floating; }

  /// Which page shows.
  enum class Page { Projects, Project, Settings, File };
  [[nodiscard]] Page page() const { return page_; }
  [[nodiscard]] ProjectsPanel* projectsPanel() const { return projectsPanel_; }
  [[nodiscard]] ProjectEmbeddingSelector* embeddingSelector() const { return selector_; }
  [[nodiscard]] QPushButton* searchButton() const { return search_; }
  [[nodiscard]] QString shownProjectId() const { return shownProjectId_; }
  /// How the search's hits navigate (the workspace's tabs).
  void _navigateTo(const ProjectSearchResult& hit);
  /// Opens the project search of the open project.
  void openSearch();

 private:
  void render();
  void showPage(Page page);
  void openSettings();
  void answerCanvasRequest();
  void fillMeetingsMenu(QMenu* menu);
  void showSnack(const QString& text);
  QWidget* buildProjectPage();
  QWidget* buildFilePage();

  ProjectWorkspacePanelOptions options_;
  Page page_ = Page::Projects;
  QString shownProjectId_;
  QStackedWidget* stack_;
  ProjectsPanel* projectsPanel_;
  Observable<int>* addTrigger_;
  QWidget* projectPage_;
  QLabel* title_;
  QLabel* summary_;
  QPushButton* search_;
  QPushButton* settings_;
  QWidget* settingsPage_;
  QVBoxLayout* settingsLayout_;
  QPointer<ProjectEmbeddingSelector> selector_;
  QWidget* filePage_;
  QLabel* fileTitle_;
  QPlainTextEdit* fileText_;
};

}  // namespace hv
