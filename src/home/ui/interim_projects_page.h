#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class ProjectCubit;
class ProjectEmbeddingSelector;
class ProjectIndexingCubit;
class ProjectReindexWatcher;
class ProjectsPanel;
class RepoBrowserPanel;
struct Project;

/// The project screens until the project workspace exists: the projects panel, and for
/// the open project its search, the embedding model and the code-index line. It keeps
/// the open project's code-index status followed, its linked folder watched for
/// re-indexing and its summary synced to disk on every switch, as the main window will.
/// Beside them, the open project's files rail (the repository browser) until the main
/// window has one. Escape or the back arrow closes it (closed()).
class InterimProjectsPage : public QWidget {
  Q_OBJECT
 public:
  InterimProjectsPage(ProjectCubit& projects, ProjectIndexingCubit& indexing, ProjectReindexWatcher& watcher,
                      QWidget* parent = nullptr);

  [[nodiscard]] ProjectsPanel* panel() const { return panel_; }
  [[nodiscard]] QPushButton* searchButton() const { return search_; }
  /// The open real project's files rail; null at home.
  [[nodiscard]] RepoBrowserPanel* filesRail() const { return files_; }

 signals:
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void openSearch();
  void showFilesRail(const Project* project);

  ProjectCubit& projects_;
  ProjectIndexingCubit& indexing_;
  ProjectReindexWatcher& watcher_;
  QString shownProjectId_;
  ProjectsPanel* panel_;
  QWidget* detail_;
  QVBoxLayout* detailLayout_;
  QLabel* projectTitle_;
  QLabel* indexLine_;
  QPushButton* search_;
  QPointer<ProjectEmbeddingSelector> selector_;
  QWidget* filesArea_;
  QPushButton* filesToggle_;
  RepoBrowserPanel* files_ = nullptr;
};

/// Points the code-index follower, the re-index watcher and the summary on disk at the
/// project the container shows (home: nothing followed), as the main window does on a
/// switch. Returns the id now followed.
QString followOpenProject(ProjectCubit& projects, ProjectIndexingCubit& indexing, ProjectReindexWatcher& watcher,
                          const QString& followedId);

/// The footer's code-index line for a state ("Indexing Atlas… 42% · ~1m left", ...).
QString indexingLine(const struct IndexingState& state);

}  // namespace hv
