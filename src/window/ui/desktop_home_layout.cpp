#include "window/ui/desktop_home_layout.h"

#include "notifications/notifications_cubit.h"
#include "window/ui/notifications_section.h"
#include "window/ui/workspace_panel_binding.h"

#include "chat/chat_cubit.h"
#include "chat/ui/chat_input_binding.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/floating_chat_input.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_window/chat_widget.h"
#include "files/ui/repo_browser_panel.h"
#include "files/workspace_file_opener.h"
#include "meetings/board_meeting_cubit.h"
#include "platform/clock.h"
#include "projects/project_change_notifier.h"
#include "projects/project_cubit.h"
#include "services/project_ui_callback_server.h"
#include "services/vision_chat_callback_server.h"
#include "settings/settings_cubit.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/resize_divider.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "window/ui/chat_agents_panel.h"
#include "window/ui/home_footer.h"
#include "window/ui/home_rails.h"
#include "window/ui/title_bar.h"
#include "workspace/project_workspace_panel.h"
#include "workspace/workspace_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

/// The window's background: the palette's background colour in both modes.
class BodyBackground : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg(AppTheme::isDark(this)));
  }
};

}  // namespace

DesktopHomeLayout::DesktopHomeLayout(HomeContainers containers, HomeServices services, QWidget* parent)
    : QWidget(parent),
      c_(containers),
      s_(std::move(services)),
      clock_(s_.clock ? s_.clock : &Clock::system()),
      callbackServer_(s_.callbackServer ? s_.callbackServer : &ProjectUiCallbackServer::instance()),
      projectCubit_(new ProjectCubit(s_.recent, this)),
      meetingCubit_(new BoardMeetingCubit({}, this)),
      indexingCubit_(new ProjectIndexingCubit(clock_, s_.indexStatus, this)),
      reindexWatcher_(new ProjectReindexWatcher(s_.watcher, this)),
      settingsRequests_(new Observable<int>(0, this)),
      canvasRequest_(new Observable<std::optional<QString>>(std::nullopt, this)) {
  setObjectName(QStringLiteral("DesktopHomeLayout"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  titleBar_ = new TitleBar({.projects = *projectCubit_,
                            .theme = c_.theme,
                            .notifications = c_.notifications,
                            .lifecycle = s_.lifecycle,
                            .setupButton = s_.setupButton},
                           this);
  column->addWidget(titleBar_);
  body_ = new BodyBackground(this);
  body_->setObjectName(QStringLiteral("HomeBody"));
  column->addWidget(body_, 1);
  buildBody();

  connect(titleBar_, &TitleBar::openFileRequested, this, [this] { QCoro::connect(_openFile(), this, [] {}); });
  connect(titleBar_, &TitleBar::openFolderRequested, this, [this] { QCoro::connect(_openFolder(), this, [] {}); });
  connect(titleBar_, &TitleBar::cloneRequested, this, [this] { QCoro::connect(_cloneFromUrl(), this, [] {}); });
  // Settings from the bar or the menu keep the section last asked for.
  connect(titleBar_, &TitleBar::settingsRequested, this, [this] { openSettings(settingsSection_); });
  connect(titleBar_, &TitleBar::openUpdatesRequested, this, [this] { openSettings(QStringLiteral("updates")); });
  connect(titleBar_, &TitleBar::openCanvasRequested, this,
          [this](const QString& projectId) { QCoro::connect(onOpenCanvas(projectId), this, [] {}); });

  // The three subscriptions and the callback binder.
  projectChangeSub_ = connect(&ProjectChangeNotifier::instance(), &ProjectChangeNotifier::onChanged, this,
                              &DesktopHomeLayout::onProjectDataChanged);
  visionAgentSub_ = connect(&VisionChatCallbackServer::instance().onOpenVisionAgent(), &Notifier::notified, this,
                            [this] { setChatOpen(true); });
  WorkspaceFileOpener* opener = s_.fileOpener ? s_.fileOpener : &WorkspaceFileOpener::instance();
  fileOpenSub_ = connect(opener, &WorkspaceFileOpener::onOpen, this, [this](const QString& path) {
    if (path.isEmpty()) return;
    setOpenFilePath(path);
    setFilesOpen(true);
  });
  openProjectSub_ = callbackServer_->onOpenProjectRequest().listen(
      this, [this](const OpenProjectRequest& request) { onOpenProjectRequest(request.projectId); });

  connect(projectCubit_, &CubitBase::changed, this, &DesktopHomeLayout::onProjectState);
  if (c_.settings) connect(c_.settings, &CubitBase::changed, this, &DesktopHomeLayout::followFloatingMode);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    // The files rail takes the look as a value; the workspace follows by itself.
    if (repoBrowser_) repoBrowser_->setDark(AppTheme::current().isDark);
    update();
  });

  // After the first frame: the past chats; at once: the projects (home first).
  QPointer<ChatHistoryCubit> history(&c_.history);
  QTimer::singleShot(0, this, [history] {
    if (history) QCoro::connect(history->initChatHistory(), history.data(), [] {});
  });
  QCoro::connect(projectCubit_->startupInit(), this, [] {});
  followFloatingMode();
  render();
}

DesktopHomeLayout::~DesktopHomeLayout() {
  // The subscriptions first, then the containers the window owns, each closed before it goes.
  disconnect(projectChangeSub_);
  disconnect(visionAgentSub_);
  disconnect(fileOpenSub_);
  callbackServer_->onOpenProjectRequest().unlisten(openProjectSub_);
  callbackServer_->setActiveProjectProvider({});
  projectCubit_->close();
  meetingCubit_->close();
  indexingCubit_->close();
  reindexWatcher_->stop();
  if (notesCubit_) notesCubit_->close();
  // The views read the containers: they go before them.
  delete floatingInput_.data();
  delete titleBar_;
  delete body_;
}

void DesktopHomeLayout::buildBody() {
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(0);

  workspaceBody_ = new QWidget(body_);
  workspaceBody_->setObjectName(QStringLiteral("WorkspaceBody"));
  auto* workspaceColumn = new QVBoxLayout(workspaceBody_);
  workspaceColumn->setContentsMargins(0, 0, 0, 0);
  workspaceColumn->setSpacing(0);
  bodyColumn->addWidget(workspaceBody_, 1);

  auto* row = new QWidget(workspaceBody_);
  contentRow_ = new QHBoxLayout(row);
  contentRow_->setContentsMargins(6, 6, 6, 0);
  contentRow_->setSpacing(0);
  workspaceColumn->addWidget(row, 1);

  // 1. The files rail (rebuilt from the project state).
  filesBox_ = new PanelBox(nullptr, {}, row);
  filesDivider_ = ResizeDivider::windowHandle([this](double dx) { dragFilesDivider(dx); }, row);
  // Each box first, its content built inside it: a styled tree that moves is restyled whole.
  filesRailBox_ = new PanelBox(nullptr, {}, row);
  collapsedFilesRail_ =
      new CollapsedFilesRail([this] { setFilesOpen(true); },
                             [this] { settingsRequests_->set(settingsRequests_->value() + 1); }, filesRailBox_);
  filesRailBox_->setContent(collapsedFilesRail_);
  filesRailBox_->setFixedWidth(int(home_rules::kRailWidth));
  // Nothing of the rail shows until a real project is open.
  filesBox_->hide();
  filesDivider_->hide();
  filesRailBox_->hide();
  contentRow_->addWidget(filesBox_);
  contentRow_->addWidget(filesDivider_);
  contentRow_->addWidget(filesRailBox_);
  contentRow_->addSpacing(0);

  // 2. The workspace, the drop target for folders and files.
  const ChatPanelContainers chatContainers{.chat = c_.chat,
                                           .agents = c_.agents,
                                           .home = c_.home,
                                           .meeting = *meetingCubit_,
                                           .project = projectCubit_,
                                           .indexing = indexingCubit_,
                                           // The window floats the composer itself, over the whole body.
                                           .settings = nullptr,
                                           .userId = c_.userId,
                                           .userNames = c_.userNames,
                                           .focusNav = nullptr,
                                           // Under the title bar, as from the bar's own Settings.
                                           .openSettings = [this](const QString& section) { openSettings(section); },
                                           // A pinned answer shows on the workspace notes without a reload's flicker.
                                           .reloadNotes =
                                               [this] {
                                                 if (notesCubit_)
                                                   QCoro::connect(notesCubit_->refreshNotes(), notesCubit_, [] {});
                                               }};
  // The workspace's focus chat, pin, notices and navigation come from the window.
  WorkspacePanelHost workspaceHost;
  if (c_.notifications)
    workspaceHost = workspacePanelHostFor({.chat = chatContainers,
                                           .history = c_.history,
                                           .notifications = *c_.notifications,
                                           .preferences = s_.preferences});
  workspaceHost.tabViews.settings = projectSettingsTabView(indexingCubit_);
  // Each project's notes; the home project shows the window's workspace notes.
  workspaceHost.makeNotes = [](const QString& projectId) -> std::unique_ptr<WorkspaceContainer> {
    if (projectId == QLatin1String(kDefaultProjectId)) return nullptr;
    return std::make_unique<ProjectNotesCubit>(projectId);
  };
  workspaceHost.tabViews.notes =
      projectNotesTabView(notesBoardView([this]() -> NotesBaseCubit* { return notesCubit_; }, notesReplaced_));
  workspaceBox_ = new PanelBox(
      nullptr,
      {.filled = false, .acceptsDrops = true, .onDrop = [this](const QList<QUrl>& urls) { _handleBodyDrop(urls); }},
      row);
  workspace_ = new ProjectWorkspacePanel({.isDark = AppTheme::current().isDark,
                                          .openFilePath = openFilePath_,
                                          .onCloseFile = [this] { setOpenFilePath(std::nullopt); },
                                          .settingsRequests = settingsRequests_,
                                          .canvasRequest = canvasRequest_,
                                          .floatingInput = false,
                                          .projects = projectCubit_,
                                          .meeting = meetingCubit_,
                                          .host = std::move(workspaceHost)},
                                         workspaceBox_);
  workspaceBox_->setContent(workspace_);
  workspaceBox_->setObjectName(QStringLiteral("WorkspaceBox"));
  contentRow_->addWidget(workspaceBox_, 1);

  // 3. The chat column: divider, then the side panel or its folded rail.
  chatColumn_ = new QWidget(row);
  chatColumn_->setObjectName(QStringLiteral("ChatColumn"));
  auto* chatRow = new QHBoxLayout(chatColumn_);
  chatRow->setContentsMargins(0, 0, 0, 0);
  chatRow->setSpacing(0);
  chatRow->addWidget(ResizeDivider::windowHandle([this](double dx) { dragChatDivider(dx); }, chatColumn_));
  chatBox_ = new PanelBox(nullptr, {}, chatColumn_);
  chatPanel_ = new ChatAgentsPanel(
      chatContainers, c_.history, [this] { setChatOpen(false); }, chatBox_);
  chatBox_->setContent(chatPanel_);
  railBox_ = new PanelBox(nullptr, {}, chatColumn_);
  collapsedRail_ = new CollapsedRail([this] { setChatOpen(true); }, railBox_);
  railBox_->setContent(collapsedRail_);
  railBox_->setFixedWidth(int(home_rules::kRailWidth));
  chatRow->addWidget(chatBox_);
  chatRow->addWidget(railBox_);
  contentRow_->addWidget(chatColumn_);

  footer_ = new FooterBar(*indexingCubit_, workspaceBody_);
  workspaceColumn->addWidget(footer_);
  ensureNotes();
}

void DesktopHomeLayout::render() {
  renderFilesRail();
  chatBox_->setVisible(chatOpen_);
  chatBox_->setFixedWidth(qRound(chatWidth_));
  railBox_->setVisible(!chatOpen_);
}

void DesktopHomeLayout::renderFilesRail() {
  const std::optional<Project> real = home_rules::openRealProject(projectCubit_->state());
  // Loading states keep the rail as it was; the home project or the list remove it.
  const bool loading = std::holds_alternative<ProjectDetailLoading>(projectCubit_->state()) ||
                       std::holds_alternative<ProjectsLoading>(projectCubit_->state());
  if (loading) return;
  if (!real) {
    filesBox_->hide();
    filesDivider_->hide();
    filesRailBox_->hide();
    if (repoBrowser_) filesBox_->setContent(nullptr);
    contentRow_->setSpacing(0);
    return;
  }
  const QString key = RepoBrowserPanel::keyFor(real->projectId);
  if (filesOpen_) {
    if (!repoBrowser_ || repoBrowser_->key() != key) {
      auto* browser = new RepoBrowserPanel(
          {.project = *real,
           .isDark = AppTheme::current().isDark,
           .showHostFolder = true,
           .showRepositories = true,
           .onCollapse = [this] { setFilesOpen(false); },
           .onOpenFile = [this](const QString& path) { setOpenFilePath(path); },
           .onPinFolder = [this](const QString& path) { c_.chat.setPinnedHostPath(path); },
           .onOpenProjectSettings = [this] { settingsRequests_->set(settingsRequests_->value() + 1); },
           .selectedFilePath = openFilePath_});
      filesBox_->setContent(browser);
      repoBrowser_ = browser;
    } else {
      repoBrowser_->setSelectedFilePath(openFilePath_);
    }
  } else if (repoBrowser_) {
    filesBox_->setContent(nullptr);
  }
  filesBox_->setFixedWidth(qRound(filesWidth_));
  filesBox_->setVisible(filesOpen_);
  filesDivider_->setVisible(filesOpen_);
  filesRailBox_->setVisible(!filesOpen_);
  // The collapsed rail keeps 6 px to the workspace.
  contentRow_->setStretch(0, 0);
  filesRailBox_->setContentsMargins(0, 0, 0, 0);
  contentRow_->setSpacing(0);
  if (auto* spacer = contentRow_->itemAt(3)->spacerItem())
    spacer->changeSize(filesOpen_ ? 0 : 6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  contentRow_->invalidate();
}

bool DesktopHomeLayout::showsChatColumn() const { return !chatColumn_->isHidden() && !workspaceBody_->isHidden(); }

bool DesktopHomeLayout::showsFilesRail() const { return !filesBox_->isHidden() || !filesRailBox_->isHidden(); }

void DesktopHomeLayout::followFloatingMode() {
  const bool floating = c_.settings && c_.settings->state().floatingInputMode;
  chatColumn_->setVisible(!floating);
  workspace_->setFloatingInput(floating);
  // The docked composer is put away too, so text for the composer lands in the card.
  if (ChatInputField* docked = chatPanel_->chatSurface()->chatWidget()->composer()) docked->setVisible(!floating);
  if (floating && !floatingInput_) {
    QPointer<ProjectCubit> projects(projectCubit_);
    QPointer<ProjectIndexingCubit> indexing(indexingCubit_);
    floatingInput_ = new FloatingChatInput(
        {.chat = &c_.chat,
         .userId = c_.userId,
         .focusNav = nullptr,
         .bindComposer =
             [chat = &c_.chat, agents = &c_.agents, projects, indexing](ChatInputField& field) {
               new ChatInputBinding(field, *chat, *agents, {.projects = projects.data(), .indexing = indexing.data()});
             }},
        body_);
    floatingInput_->show();
    floatingInput_->raise();
  }
  if (!floating && floatingInput_) delete floatingInput_.data();
}

void DesktopHomeLayout::dragChatDivider(double delta) {
  chatWidth_ = home_rules::chatWidthAfterDrag(chatWidth_, delta, window()->width());
  render();
}

void DesktopHomeLayout::dragFilesDivider(double delta) {
  filesWidth_ = home_rules::filesWidthAfterDrag(filesWidth_, delta, window()->width());
  render();
}

void DesktopHomeLayout::setChatOpen(bool open) {
  if (chatOpen_ == open) return;
  chatOpen_ = open;
  render();
}

void DesktopHomeLayout::setFilesOpen(bool open) {
  if (filesOpen_ == open) return;
  filesOpen_ = open;
  render();
}

void DesktopHomeLayout::setOpenFilePath(std::optional<QString> path) {
  openFilePath_ = std::move(path);
  workspace_->setOpenFilePath(openFilePath_);
  render();
}

void DesktopHomeLayout::openSettings(std::optional<QString> section) {
  settingsSection_ = std::move(section);
  if (settingsPage_) settingsPage_->deleteLater();
  settingsOpen_ = true;
  // The workspace body leaves the view, and its notes container with it.
  workspaceBody_->hide();
  if (notesCubit_) {
    notesCubit_->close();
    notesCubit_->deleteLater();
    notesCubit_ = nullptr;
    notesReplaced_->set(notesReplaced_->value() + 1);
  }
  SettingsAccount account;
  if (c_.userNames) {
    account.user = [names = c_.userNames]() -> std::optional<SettingsUser> {
      const std::optional<ChatUserNames> user = names();
      if (!user) return std::nullopt;
      return SettingsUser{user->email, user->displayName};
    };
  }
  auto* page = new SettingsPage({.onBack = [this] { closeSettings(); },
                                 .initialSection = settingsSection_.value_or(QString()),
                                 .onSignOut = [this] { emit signOutRequested(); },
                                 .theme = c_.theme,
                                 .settings = c_.settings,
                                 .account = std::move(account),
                                 .makeSection = [notifications = QPointer<NotificationsCubit>(c_.notifications)](
                                                    _Section section, QWidget* parent) -> QWidget* {
                                   if (section != _Section::notifications) return nullptr;
                                   return new _NotificationsSection(notifications, parent);
                                 }},
                                body_);
  page->setObjectName(QStringLiteral("settings:") + settingsSection_.value_or(QStringLiteral("null")));
  body_->layout()->addWidget(page);
  settingsPage_ = page;
  page->show();
  page->setFocus();
  if (floatingInput_) floatingInput_->raise();
}

void DesktopHomeLayout::closeSettings() {
  settingsOpen_ = false;
  settingsSection_.reset();
  if (settingsPage_) {
    settingsPage_->hide();
    settingsPage_->deleteLater();
  }
  workspaceBody_->show();
  ensureNotes();
  render();
}

void DesktopHomeLayout::ensureNotes() {
  if (notesCubit_ || settingsOpen_) return;
  notesCubit_ = new NotesCubit(s_.notes, this);
  QCoro::connect(notesCubit_->loadNotes(), notesCubit_, [] {});
  notesReplaced_->set(notesReplaced_->value() + 1);
}

void DesktopHomeLayout::_handleBodyDrop(const QList<QUrl>& urls) {
  const std::optional<QString> folder = home_rules::folderForDrop(urls);
  if (!folder) return;
  QCoro::connect(_linkAndOpenRepos(*folder), this, [] {});
}

void DesktopHomeLayout::showSnack(const QString& text, int durationMs) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(window());
  host->showMessage(text, durationMs);
}

}  // namespace hv
