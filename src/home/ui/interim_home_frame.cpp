#include "home/ui/interim_home_frame.h"

#include "chat/chat_cubit.h"
#include "home/ui/clone_repo_dialog.h"
#include "home/ui/title_bar.h"
#include "project/project_cubit.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/theme_cubit.h"

#include <QPointer>
#include <QVBoxLayout>

namespace hv {

InterimHomeFrame::InterimHomeFrame(InterimHomeContainers containers, ThemeCubit* theme, QWidget* parent)
    : QWidget(parent), projects_(std::make_unique<ProjectCubit>()) {
  setObjectName(QStringLiteral("InterimHomeFrame"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  NotificationsCubit* notifications = containers.notifications;
  containers.notifications = nullptr;  // the bell lives in the title bar
  bar_ = new TitleBar({.projects = *projects_, .theme = theme, .notifications = notifications}, this);
  column->addWidget(bar_);
  home_ = new InterimHomeWidget(containers, this);
  column->addWidget(home_, 1);
  connect(home_, &InterimHomeWidget::signOutRequested, this, &InterimHomeFrame::signOutRequested);

  connect(bar_, &TitleBar::settingsRequested, home_, [this] { home_->openSettings({}); });
  connect(bar_, &TitleBar::openUpdatesRequested, home_, [this] { home_->openSettings(QStringLiteral("updates")); });
  connect(bar_, &TitleBar::openCanvasRequested, this, [this] {
    showNotYet(tr("The autopilot canvas opens in the project workspace, which this window does not have yet."));
  });
  const auto notYet = [this] { showNotYet(tr("Opening files and folders comes with the project workspace.")); };
  connect(bar_, &TitleBar::openFileRequested, this, notYet);
  connect(bar_, &TitleBar::openFolderRequested, this, notYet);
  ChatCubit* chat = &containers.chat;
  connect(bar_, &TitleBar::cloneRequested, this, [this, chat] {
    QPointer<ChatCubit> chatGuard(chat);
    QCoro::connect(cloneFromUrl(this, {.clone = cloneWith(*projects_),
                                       .pinHostPath =
                                           [chatGuard](const QString& path) {
                                             if (chatGuard) chatGuard->setPinnedHostPath(path);
                                           }}),
                   this, [] {});
  });

  // Until the main window switches projects itself, the bar's tint follows the open project.
  if (theme) {
    QPointer<ThemeCubit> themeGuard(theme);
    connect(projects_.get(), &CubitBase::changed, this, [this, themeGuard] {
      const bool real = ProjectSwitcher::_activeRealProject(projects_->state()).has_value();
      if (themeGuard && themeGuard->state().isProjectMode != real) themeGuard->setProjectMode(real);
    });
  }
  QCoro::connect(projects_->startupInit(), this, [] {});
}

InterimHomeFrame::~InterimHomeFrame() {
  // The views read the container: they go first.
  delete bar_;
  delete home_;
  projects_->close();
}

void InterimHomeFrame::showNotYet(const QString& text) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(this);
  host->showMessage(text);
}

}  // namespace hv
