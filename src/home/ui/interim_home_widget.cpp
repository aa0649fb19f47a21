#include "home/ui/interim_home_widget.h"

#include "chat/chat_cubit.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_window/chat_widget.h"
#include "core/error_text.h"
#include "core/log.h"
#include "home/ui/chat_agents_panel.h"
#include "home/ui/chat_history_surface.h"
#include "home/ui/interim_projects_page.h"
#include "home/ui/lan_file_share_dialog.h"
#include "notifications/ui/notification_bell.h"
#include "project/agent_group_api.h"
#include "project/board_meeting_cubit.h"
#include "project/project_cubit.h"
#include "project/project_indexing_cubit.h"
#include "project/project_reindex_watcher.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace hv {

namespace {

// The content column never grows wider than this, so lines stay readable on wide screens.
constexpr int kColumnMaxWidth = 880;

/// The user's groups for the meetings menu; none when they cannot be read.
QCoro::Task<QList<AgentGroup>> groupsOrNone() {
  try {
    co_return co_await AgentGroupApi::listGroups();
  } catch (...) {
    hvWarn("InterimHome") << "listing groups failed: " << errorText(std::current_exception());
    co_return QList<AgentGroup>{};
  }
}

QToolButton* barButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setProperty("hvRole", QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

InterimHomeWidget::InterimHomeWidget(InterimHomeContainers containers, QWidget* parent)
    : QWidget(parent),
      c_(containers),
      meeting_(c_.meeting ? c_.meeting : new BoardMeetingCubit({}, this)),
      panel_(nullptr),
      expand_(barButton(tr("Show chat"), tr("Show the chat panel"), this)),
      meetingsMenu_(new QMenu(this)),
      historyButton_(barButton(tr("History"), tr("Past chats"), this)),
      signOutButton_(barButton(tr("Sign out"), tr("Sign out of Halvenor"), this)),
      projects_(new ProjectCubit(nullptr, this)),
      indexing_(new ProjectIndexingCubit(nullptr, {}, this)),
      watcher_(new ProjectReindexWatcher({}, this)),
      projectsButton_(barButton(tr("Projects"), tr("Your projects"), this)) {
  setObjectName(QStringLiteral("InterimHome"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* column = new QWidget(this);
  column->setMaximumWidth(kColumnMaxWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(16, 8, 0, 0);
  layout->setSpacing(8);
  outer->addStretch(1);
  outer->addWidget(column, 100);
  outer->addStretch(1);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(4);
  bar->addWidget(historyButton_);
  bar->addStretch(1);
  auto* newChat = barButton(tr("New chat"), tr("Start a new chat"), this);
  auto* meetings = barButton(tr("Board meeting"), tr("Start a board meeting of one of your groups"), this);
  meetings->setMenu(meetingsMenu_);
  meetings->setPopupMode(QToolButton::InstantPopup);
  auto* share = barButton(tr("Share to phone"), tr("Share a folder with a phone on this network"), this);
  bar->addWidget(newChat);
  bar->addWidget(meetings);
  bar->addWidget(projectsButton_);
  if (c_.notifications) {
    // Until the title bar exists: runs say where their canvas will be; updates open the
    // settings at "updates".
    bell_ =
        new NotificationBell(*c_.notifications,
                             {.onOpenCanvas =
                                  [this](const QString&) {
                                    SnackBarHost* host = SnackBarHost::of(this);
                                    if (!host) host = new SnackBarHost(this);
                                    host->showMessage(tr(
                                        "The autopilot canvas opens in the project workspace, which this window does "
                                        "not have yet."));
                                  },
                              .onOpenUpdates = [this] { openSettings(QStringLiteral("updates")); }},
                             nullptr, this);
    bar->addWidget(bell_);
  }
  bar->addWidget(share);
  bar->addWidget(signOutButton_);
  bar->addWidget(expand_);
  expand_->hide();
  bar->addSpacing(12);
  layout->addLayout(bar);

  // The side panel stands in for the whole window's right column until that exists.
  panel_ = new ChatAgentsPanel(
      {.chat = c_.chat,
       .agents = c_.agents,
       .home = c_.home,
       .meeting = *meeting_,
       .project = projects_,
       .settings = c_.settings,
       .userId = c_.userId,
       .userNames = c_.userNames,
       .focusNav = nullptr},
      c_.history, [this] { setCollapsed(true); }, column);
  layout->addWidget(panel_, 1);

  // Tab follows the bar from left to right (its buttons were made in another order),
  // then goes on into the panel.
  QList<QWidget*> barOrder{historyButton_, newChat, meetings, projectsButton_};
  if (bell_) barOrder << bell_;
  barOrder << share << signOutButton_ << expand_;
  for (qsizetype i = 1; i < barOrder.size(); ++i) QWidget::setTabOrder(barOrder[i - 1], barOrder[i]);

  connect(historyButton_, &QToolButton::clicked, this, &InterimHomeWidget::toggleHistory);
  connect(newChat, &QToolButton::clicked, this, [this] { c_.chat.newChat(); });
  connect(expand_, &QToolButton::clicked, this, [this] { setCollapsed(false); });
  connect(meetingsMenu_, &QMenu::aboutToShow, this, &InterimHomeWidget::fillMeetingsMenu);
  connect(share, &QToolButton::clicked, this, &InterimHomeWidget::openShareDialog);
  connect(projectsButton_, &QToolButton::clicked, this, &InterimHomeWidget::openProjects);
  connect(projects_, &CubitBase::changed, this,
          [this] { followedProjectId_ = followOpenProject(*projects_, *indexing_, *watcher_, followedProjectId_); });
  connect(signOutButton_, &QToolButton::clicked, this, &InterimHomeWidget::signOutRequested);
  // The desktop's keys for the bar's actions.
  auto shortcut = [this](const QKeySequence& keys, QToolButton* button) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, button, &QToolButton::click);
    button->setToolTip(button->toolTip() + QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText)));
  };
  shortcut(QKeySequence::New, newChat);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_H), historyButton_);
  (void)c_.chat.initChat();
}

void InterimHomeWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Ready to type: the screen it replaces (the sign-in) took the focus with it.
  if (!event->spontaneous() && composer()) composer()->textBox()->setFocus(Qt::OtherFocusReason);
}

ChatInputField* InterimHomeWidget::composer() const { return panel_->chatSurface()->chatWidget()->composer(); }
FloatingInputSwitch* InterimHomeWidget::floatingSwitch() const {
  return panel_->chatSurface()->chatWidget()->floatingSwitch();
}
QWidget* InterimHomeWidget::transcript() const { return panel_->chatSurface()->chatWidget()->transcript(); }
TranscriptModel* InterimHomeWidget::transcriptModel() const {
  return panel_->chatSurface()->chatWidget()->transcriptModel();
}
ChatHistorySurface* InterimHomeWidget::historyPane() const { return panel_->historySurface(); }

void InterimHomeWidget::toggleHistory() {
  setCollapsed(false);
  // The bar's button goes back and forth; the rail's icons fold the panel instead.
  panel_->switchTo(panel_->mode() == 1 ? 0 : 1);
  if (panel_->mode() == 1 && panel_->historySurface())
    panel_->historySurface()->listView()->setFocus(Qt::ShortcutFocusReason);
}

void InterimHomeWidget::setCollapsed(bool collapsed) {
  panel_->setVisible(!collapsed);
  expand_->setVisible(collapsed);
}

void InterimHomeWidget::fillMeetingsMenu() {
  meetingsMenu_->clear();
  meetingsMenu_->addAction(tr("Loading groups…"))->setEnabled(false);
  QCoro::connect(groupsOrNone(), this, [this](const QList<AgentGroup>& groups) {
    meetingsMenu_->clear();
    if (groups.isEmpty()) meetingsMenu_->addAction(tr("No groups yet"))->setEnabled(false);
    for (const AgentGroup& group : groups) {
      connect(meetingsMenu_->addAction(group.name), &QAction::triggered, this, [this, group] {
        setCollapsed(false);
        meeting_->selectGroup(group, group.projectId);
      });
    }
  });
}

SettingsPage* InterimHomeWidget::settingsPage() const { return settingsPage_; }

InterimProjectsPage* InterimHomeWidget::projectsPage() const { return projectsPage_; }

void InterimHomeWidget::openProjects() {
  // The title bar above may have started the container already.
  if (std::holds_alternative<ProjectsInitial>(projects_->state())) {
    (void)projects_->startupInit();
  } else if (std::holds_alternative<ProjectsError>(projects_->state())) {
    (void)projects_->loadProjects();
  }
  if (projectsPage_) projectsPage_->deleteLater();
  auto* page = new InterimProjectsPage(*projects_, *indexing_, *watcher_, this);
  page->setGeometry(rect());
  connect(page, &InterimProjectsPage::closed, page, &QObject::deleteLater);
  projectsPage_ = page;
  page->show();
  page->raise();
  page->setFocus();
}

void InterimHomeWidget::openSettings(const QString& section) {
  if (settingsPage_) settingsPage_->deleteLater();
  auto* page = new SettingsPage(SettingsPageOptions{.initialSection = section}, this);
  page->setAutoFillBackground(true);
  page->setGeometry(rect());
  connect(page, &SettingsPage::closed, page, &QObject::deleteLater);
  settingsPage_ = page;
  page->show();
  page->raise();
  page->setFocus();
}

void InterimHomeWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (settingsPage_) settingsPage_->setGeometry(rect());
  if (projectsPage_) projectsPage_->setGeometry(rect());
}

void InterimHomeWidget::openShareDialog() {
  auto* dialog = new LanFileShareDialog({}, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);  // sharing stops with the dialog
  dialog->open();
}

}  // namespace hv
