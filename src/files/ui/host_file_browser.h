#pragma once

#include "diagrams/mermaid_renderer.h"
#include "files/host_file_listing.h"
#include "models/project_context_ref.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace hv {

class FilePreview;
class HostFileListModel;
class ProgressRing;

/// What a host file browser is given.
struct HostFileBrowserOptions {
  /// The folder at the start of the breadcrumb; navigation never goes above it.
  QString rootPath;
  bool isDark = false;
  /// Turning it from false to true lists the current folder again.
  bool active = true;
  /// Paths handed out (copied) are in their sandbox form ("/halvenor-files/...").
  bool sandboxPaths = false;
  /// The file list alone; files go to onOpenFile. Off: the list in a resizable column
  /// beside a preview of the selected file.
  bool compact = true;
  /// Receives the host path of a file the user opens in the compact layout. When not
  /// given there, opening a file only selects it.
  std::function<void(const QString& path)> onOpenFile;
  /// "Set as agent workspace" of a folder's menu (the chat's pinned folder); offered only
  /// when given and paths are not in their sandbox form.
  std::function<void(const QString& path)> onPinFolder;
  /// When given, the bar shows a collapse button that calls it.
  std::function<void()> onCollapse;
  /// A file to select and scroll to; when given, the bar shows a reveal button.
  std::optional<QString> revealPath;
  /// Lists one folder on a worker thread; listFolder when not given (tests slow it down).
  HostFolderLister lister;
  /// This machine's mirror of the sandbox's shared folder; DockerSandboxManager's when
  /// empty.
  QString mirror;
  /// Where the preview's diagrams come from; the headless browser when empty.
  MermaidPngSource mermaid;
};

/// A browser of a local folder below a fixed root: a breadcrumb bar (collapse, up, the
/// trail, reveal, copy, refresh) over the entries of the current folder, folders first,
/// and in the split layout a preview of the selected file beside them. Rows drag into the
/// chat as file and folder references; their menu copies a path or pins a folder.
/// Each folder is read, stat'ed and sorted on a worker and handed over whole; a newer
/// listing supersedes an older one still running. No timers and no watching: the list
/// changes only by navigation, refresh, reveal, a new root or turning active.
class HostFileBrowser : public QWidget {
  Q_OBJECT
 public:
  /// What the body shows.
  enum class Body { list, empty, loading, error };

  explicit HostFileBrowser(HostFileBrowserOptions options, QWidget* parent = nullptr);
  ~HostFileBrowser() override;

  /// A new root clears the folder and the selection, lists the root, then reveals
  /// `revealPath` if given.
  void setRootPath(const QString& rootPath);
  /// Reveals the file when it is given and differs from the one before.
  void setRevealPath(const std::optional<QString>& path);
  void setActive(bool active);
  void setDark(bool isDark);

  /// Lists the current folder again.
  void refresh();
  /// Opens the row: a folder is entered, a file goes to onOpenFile.
  void open(int row);
  /// One folder up; nothing at the root.
  void navigateUp();
  /// To the folder of the crumb at `index` (0: the first folder below the root).
  void navigateToCrumb(int index);
  void navigateToRoot();
  /// Shows `path`: enters its folder when needed, then selects its row and centres it.
  /// Nothing when the path does not lie below the root.
  void revealPath(const QString& path);
  /// Puts the current folder's path (in its sandbox form when asked) on the clipboard.
  void copyDirectoryPath();
  /// Puts the row's path (in its sandbox form when asked) on the clipboard.
  void copyPath(int row);
  /// Hands the row's folder to onPinFolder.
  void pinFolder(int row);
  /// The values of the row's menu: "copy_path", and "set_workspace" for a folder when
  /// pinning is offered.
  [[nodiscard]] QStringList menuChoices(int row) const;
  /// What dragging the row carries: a "FILE" or "FOLDER" reference, id the handed-out path;
  /// none when the path has no sandbox form.
  [[nodiscard]] std::optional<ProjectContextRef> dragPayload(int row) const;
  /// Clears the selection and the preview.
  void closePreview();

  /// The split layout's list column: 220 at the start, kept within 120 and 400.
  [[nodiscard]] int listWidth() const { return listWidth_; }
  void dragListDivider(double dx);
  /// The split layout's preview of the selected file; null in the compact layout or while
  /// nothing is selected.
  [[nodiscard]] FilePreview* preview() const;
  [[nodiscard]] bool isPreviewLoading() const { return previewLoading_; }

  [[nodiscard]] QString rootPath() const { return options_.rootPath; }
  [[nodiscard]] QString currentPath() const;
  [[nodiscard]] QStringList segments() const { return segments_; }
  [[nodiscard]] QString errorText() const { return error_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] Body body() const;
  [[nodiscard]] QString selectedPath() const { return selectedPath_; }
  [[nodiscard]] HostFileListModel* model() const { return model_; }
  [[nodiscard]] QListView* listView() const { return list_; }
  [[nodiscard]] QToolButton* collapseButton() const { return collapse_; }
  [[nodiscard]] QToolButton* upButton() const { return up_; }
  [[nodiscard]] QToolButton* revealButton() const { return reveal_; }
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  [[nodiscard]] QToolButton* refreshButton() const { return refresh_; }
  /// The trail's buttons: the root label, then one per segment.
  [[nodiscard]] QList<QAbstractButton*> crumbButtons() const { return crumbs_; }

  /// The text of the body's message ("Empty directory", the error), for tests.
  [[nodiscard]] QString messageText() const;

 signals:
  /// A listing was shown (or a failure reported); for tests and benchmarks.
  void listed();
  /// A file read for the preview ended and is shown.
  void previewLoaded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct RevealTarget {
    QStringList folders;
    QString path;
  };
  /// Where `path` lies below the root: its folders and its path as a listing names it.
  [[nodiscard]] std::optional<RevealTarget> revealTarget(const QString& path) const;
  void listRootAndReveal();
  void _fetch();
  void apply(const FolderListing& listing, const std::optional<QString>& reveal);
  void enter(QStringList segments);
  void selectRow(int row, bool centre);
  void rebuildTrail();
  void restyle();
  void updateBody();
  void updateButtons();
  [[nodiscard]] QString mirror() const;
  [[nodiscard]] std::optional<QString> handedOut(const QString& path) const;
  void showMenu(int row, const QPoint& globalPos);
  void readIntoPreview(const HostFileEntry& entry);
  void updatePreview();
  void startRowDrag(int row);
  void refused(const QString& path);

  HostFileBrowserOptions options_;
  QStringList segments_;
  QString error_;
  bool loading_ = false;
  QString selectedPath_;
  /// Counts listings; only the latest one's result is taken.
  quint64 generation_ = 0;
  /// The file to select once the listing under way arrives.
  std::optional<QString> pendingReveal_;

  HostFileListModel* model_;
  QWidget* bar_;
  QToolButton* collapse_;
  QToolButton* up_;
  QScrollArea* trailArea_;
  QWidget* trail_;
  QHBoxLayout* trailLayout_;
  QList<QAbstractButton*> crumbs_;
  QToolButton* reveal_;
  QToolButton* copy_;
  QToolButton* refresh_;
  QStackedWidget* stack_;
  QListView* list_;
  QLabel* message_;
  ProgressRing* spinner_;
  /// Shows the spinner only when a listing takes long enough to notice, so quick ones
  /// do not flash it.
  QTimer* spinnerDelay_;
  // The split layout.
  int listWidth_ = 220;
  QWidget* listColumn_ = nullptr;
  QStackedWidget* previewPane_ = nullptr;
  QLabel* emptyPreview_ = nullptr;
  FilePreview* preview_ = nullptr;
  bool previewLoading_ = false;
  /// Counts preview reads; only the latest one's result is shown.
  quint64 previewGeneration_ = 0;
};

}  // namespace hv
