#pragma once

#include "chat/ui/floating_chat_input.h"
#include "chat_window/chat_widget.h"
#include "core/observable.h"
#include "files/ui/repo_browser_panel.h"
#include "notes/notes_cubit.h"
#include "projects/project_indexing_cubit.h"
#include "projects/project_reindex_watcher.h"
#include "settings/ui/settings_page.h"
#include "window/ui/clone_repo_dialog.h"
#include "window/ui/home_layout_rules.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace hv {

class AgentsCubit;
class AppLifecycleService;
class BoardMeetingCubit;
class CanvasCubit;
class ChatAgentsPanel;
class ChatCubit;
class ChatHistoryCubit;
class Clock;
class CollapsedFilesRail;
class CollapsedRail;
class FooterBar;
class HomeCubit;
class NotificationsCubit;
class PanelBox;
class ProjectCubit;
class ProjectRecentStore;
class ProjectUiCallbackServer;
class ProjectWorkspacePanel;
class ResizeDivider;
class PreferencesStore;
class SettingsCubit;
class ThemeCubit;
class TitleBar;
class WorkspaceFileOpener;

/// The app-wide containers the signed-in window reads.
struct HomeContainers {
  ChatCubit& chat;
  AgentsCubit& agents;
  ChatHistoryCubit& history;
  HomeCubit& home;
  CanvasCubit& canvas;
  /// Its "floatingInputMode" floats the composer over the body.
  SettingsCubit* settings = nullptr;
  /// Its project-mode flag is set on every project change and tints the title bar.
  ThemeCubit* theme = nullptr;
  /// The title bar's bell shows only with the notification centre.
  NotificationsCubit* notifications = nullptr;
  /// The signed-in user's uid, for the floating card's last-message bar.
  std::function<QString()> userId;
  /// The signed-in user's names, for the chat's greeting and message headers.
  std::function<std::optional<ChatUserNames>()> userNames;
};

/// The process's services the window uses; each empty field takes the real one.
struct HomeServices {
  ProjectUiCallbackServer* callbackServer = nullptr;
  WorkspaceFileOpener* fileOpener = nullptr;
  AppLifecycleService* lifecycle = nullptr;
  /// The drivable clock of the open-project repeat filter and the indexing poll.
  Clock* clock = nullptr;
  ProjectRecentStore* recent = nullptr;
  ProjectIndexingCubit::StatusFetcher indexStatus;
  ReindexWatcherOptions watcher;
  /// Writes the project's summary to disk (not awaited).
  std::function<void(const QString& projectId)> syncWorkspace;
  /// The platform's pickers; none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)> pickFolder;
  std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)> pickFile;
  /// The clone dialog (CloneRepoDialog::ask when empty).
  std::function<QCoro::Task<std::optional<CloneRequest>>(QWidget* parent)> askClone;
  NotesCubit::Fetch notes;
  /// The title bar's setup button (the real one over the setup registry when empty).
  std::function<QWidget*(const QColor& color, QWidget* parent)> setupButton;
  /// Remembers that the workspace intro was shown; none: the intro never shows.
  PreferencesStore* preferences = nullptr;
};

/// The signed-in window: the title bar over the body and a 26 px footer. The body is the
/// settings page, or a row of the project files rail (only with a real project open),
/// the workspace and the chat side panel (in floating-input mode a floating composer
/// over the body instead). It owns the project, board-meeting and indexing containers
/// and the re-index watcher, moves the window between home and project mode as the
/// project container changes, opens projects the callback server asks for and links
/// folders picked, cloned or dropped on the workspace.
class DesktopHomeLayout : public QWidget {
  Q_OBJECT
 public:
  DesktopHomeLayout(HomeContainers containers, HomeServices services = {}, QWidget* parent = nullptr);
  ~DesktopHomeLayout() override;

  [[nodiscard]] ProjectCubit& projects() const { return *projectCubit_; }
  [[nodiscard]] BoardMeetingCubit& meeting() const { return *meetingCubit_; }
  [[nodiscard]] ProjectIndexingCubit& indexing() const { return *indexingCubit_; }
  [[nodiscard]] ProjectReindexWatcher& watcher() const { return *reindexWatcher_; }
  /// The notes container of the workspace body; none while the settings page shows.
  [[nodiscard]] NotesBaseCubit* notes() const { return notesCubit_; }

  [[nodiscard]] double chatWidth() const { return chatWidth_; }
  [[nodiscard]] double filesWidth() const { return filesWidth_; }
  [[nodiscard]] bool chatOpen() const { return chatOpen_; }
  [[nodiscard]] bool filesOpen() const { return filesOpen_; }
  [[nodiscard]] const std::optional<QString>& openFilePath() const { return openFilePath_; }
  [[nodiscard]] bool settingsOpen() const { return settingsOpen_; }
  [[nodiscard]] const std::optional<QString>& settingsSection() const { return settingsSection_; }
  [[nodiscard]] const std::optional<QString>& lastProjectId() const { return lastProjectId_; }
  [[nodiscard]] Observable<int>& settingsRequests() const { return *settingsRequests_; }
  [[nodiscard]] Observable<std::optional<QString>>& canvasRequest() const { return *canvasRequest_; }

  [[nodiscard]] TitleBar* titleBar() const { return titleBar_; }
  [[nodiscard]] ChatAgentsPanel* chatPanel() const { return chatPanel_; }
  [[nodiscard]] CollapsedRail* collapsedRail() const { return collapsedRail_; }
  [[nodiscard]] CollapsedFilesRail* collapsedFilesRail() const { return collapsedFilesRail_; }
  /// The files panel; none without a real project.
  [[nodiscard]] RepoBrowserPanel* repoBrowser() const { return repoBrowser_; }
  [[nodiscard]] ProjectWorkspacePanel* workspace() const { return workspace_; }
  [[nodiscard]] PanelBox* workspaceBox() const { return workspaceBox_; }
  [[nodiscard]] FooterBar* footer() const { return footer_; }
  [[nodiscard]] SettingsPage* settingsPage() const { return settingsPage_; }
  /// The floating composer while floating-input mode is on.
  [[nodiscard]] FloatingChatInput* floatingInput() const { return floatingInput_; }
  /// The chat column shows (not floating, not under the settings page).
  [[nodiscard]] bool showsChatColumn() const;
  /// The files rail shows (open or collapsed).
  [[nodiscard]] bool showsFilesRail() const;

  // What the dividers, the menu, the bell and the drop target do.
  void dragChatDivider(double delta);
  void dragFilesDivider(double delta);
  void openSettings(std::optional<QString> section);
  void closeSettings();
  void setChatOpen(bool open);
  void setFilesOpen(bool open);
  void setOpenFilePath(std::optional<QString> path);
  void _handleBodyDrop(const QList<QUrl>& urls);
  QCoro::Task<void> _linkAndOpenRepos(QString hostPath);
  QCoro::Task<void> onOpenCanvas(QString projectId);
  QCoro::Task<void> _openFolder();
  QCoro::Task<void> _openFile();
  QCoro::Task<void> _cloneFromUrl();

 signals:
  /// The user asked to sign out (from the settings page).
  void signOutRequested();

 private:
  void buildBody();
  void render();
  void renderFilesRail();
  void followFloatingMode();
  void onProjectState();
  void _handleProjectSwitch(const Project& project);
  void onOpenProjectRequest(const QString& projectId);
  void onProjectDataChanged();
  void installActiveProjectProvider();
  void ensureNotes();
  void showSnack(const QString& text, int durationMs = 4000);

  HomeContainers c_;
  HomeServices s_;
  Clock* clock_;
  ProjectUiCallbackServer* callbackServer_;

  // Owned for the life of the window.
  ProjectCubit* projectCubit_;
  BoardMeetingCubit* meetingCubit_;
  ProjectIndexingCubit* indexingCubit_;
  ProjectReindexWatcher* reindexWatcher_;
  NotesCubit* notesCubit_ = nullptr;
  /// Counts the workspace notes containers made, so the home notes board follows a new one.
  Observable<int>* notesReplaced_ = new Observable<int>(0, this);

  double chatWidth_ = home_rules::kChatWidth;
  bool chatOpen_ = true;
  double filesWidth_ = home_rules::kFilesWidth;
  bool filesOpen_ = false;
  std::optional<QString> openFilePath_;
  Observable<int>* settingsRequests_;
  bool settingsOpen_ = false;
  std::optional<QString> settingsSection_;
  Observable<std::optional<QString>>* canvasRequest_;
  std::optional<QString> lastProjectId_;
  /// The folder the watcher follows, so a re-link of the open project is noticed.
  QString watchedHostPath_;
  home_rules::OpenRequestFilter openRequests_;

  QMetaObject::Connection projectChangeSub_;
  QMetaObject::Connection visionAgentSub_;
  QMetaObject::Connection fileOpenSub_;
  int openProjectSub_ = 0;

  TitleBar* titleBar_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* workspaceBody_ = nullptr;
  QHBoxLayout* contentRow_ = nullptr;
  PanelBox* filesBox_ = nullptr;
  ResizeDivider* filesDivider_ = nullptr;
  PanelBox* filesRailBox_ = nullptr;
  CollapsedFilesRail* collapsedFilesRail_ = nullptr;
  QPointer<RepoBrowserPanel> repoBrowser_;
  PanelBox* workspaceBox_ = nullptr;
  ProjectWorkspacePanel* workspace_ = nullptr;
  QWidget* chatColumn_ = nullptr;
  PanelBox* chatBox_ = nullptr;
  PanelBox* railBox_ = nullptr;
  ChatAgentsPanel* chatPanel_ = nullptr;
  CollapsedRail* collapsedRail_ = nullptr;
  FooterBar* footer_ = nullptr;
  QPointer<SettingsPage> settingsPage_;
  QPointer<FloatingChatInput> floatingInput_;
};

}  // namespace hv
