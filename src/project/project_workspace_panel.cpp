#include "project/project_workspace_panel.h"

#include "core/error_text.h"
#include "core/log.h"
#include "models/project_search_result.h"
#include "project/agent_group_api.h"
#include "project/board_meeting_cubit.h"
#include "project/project_cubit.h"
#include "project/ui/project_embedding_selector.h"
#include "project/ui/project_search_overlay.h"
#include "project/ui/projects_panel.h"
#include "shared/ui/snack_bar_host.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace hv {

namespace {

constexpr const char* kTag = "ProjectWorkspacePanel";
/// The file view shows at most this much of a file.
constexpr qint64 kFileViewBytes = 1 << 20;

QCoro::Task<QList<AgentGroup>> groupsOrNone() {
  try {
    co_return co_await AgentGroupApi::listGroups();
  } catch (...) {
    hvWarn(kTag) << "listing groups failed: " << errorText(std::current_exception());
    co_return QList<AgentGroup>{};
  }
}

QPushButton* pageButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(tip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("hvText", QStringLiteral("titleSmall"));
  return label;
}

}  // namespace

ProjectWorkspacePanel::ProjectWorkspacePanel(ProjectWorkspacePanelOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), stack_(new QStackedWidget(this)) {
  Q_ASSERT(options_.projects);
  setObjectName(QStringLiteral("ProjectWorkspacePanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(stack_);

  // Home: the projects list with its create form and the board meetings.
  auto* home = new QWidget(stack_);
  auto* homeColumn = new QVBoxLayout(home);
  homeColumn->setContentsMargins(16, 10, 16, 8);
  auto* homeBar = new QHBoxLayout;
  homeBar->addWidget(heading(tr("Projects"), home), 1);
  if (options_.meeting) {
    auto* meetings = new QToolButton(home);
    meetings->setText(tr("Board meeting"));
    meetings->setToolTip(tr("Start a board meeting of one of your groups"));
    meetings->setAutoRaise(true);
    meetings->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(meetings);
    meetings->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillMeetingsMenu(menu); });
    homeBar->addWidget(meetings);
  }
  auto* add = new QToolButton(home);
  add->setText(tr("+ New project"));
  add->setAutoRaise(true);
  homeBar->addWidget(add);
  homeColumn->addLayout(homeBar);
  addTrigger_ = new Observable<int>(0, this);
  projectsPanel_ = new ProjectsPanel(*options_.projects, {.isDark = options_.isDark, .addTrigger = addTrigger_}, home);
  homeColumn->addWidget(projectsPanel_, 1);
  connect(add, &QToolButton::clicked, this, [this] { addTrigger_->set(addTrigger_->value() + 1); });
  stack_->addWidget(home);

  projectPage_ = buildProjectPage();
  stack_->addWidget(projectPage_);

  // The project settings: the embedding model of the open project.
  settingsPage_ = new QWidget(stack_);
  settingsLayout_ = new QVBoxLayout(settingsPage_);
  settingsLayout_->setContentsMargins(16, 10, 16, 8);
  auto* settingsBar = new QHBoxLayout;
  auto* settingsBack = new QToolButton(settingsPage_);
  settingsBack->setText(tr("← Back"));
  settingsBack->setToolTip(tr("Back to the project"));
  settingsBack->setAutoRaise(true);
  settingsBar->addWidget(settingsBack);
  settingsBar->addWidget(heading(tr("Project settings"), settingsPage_), 1);
  settingsLayout_->addLayout(settingsBar);
  settingsLayout_->addWidget(new QLabel(tr("Embedding model"), settingsPage_));
  settingsLayout_->addStretch(1);
  connect(settingsBack, &QToolButton::clicked, this, [this] { showPage(Page::Project); });
  stack_->addWidget(settingsPage_);

  filePage_ = buildFilePage();
  stack_->addWidget(filePage_);

  if (options_.settingsRequests)
    connect(options_.settingsRequests, &ObservableBase::changed, this, &ProjectWorkspacePanel::openSettings);
  if (options_.canvasRequest)
    connect(options_.canvasRequest, &ObservableBase::changed, this, &ProjectWorkspacePanel::answerCanvasRequest);
  connect(options_.projects, &CubitBase::changed, this, &ProjectWorkspacePanel::render);
  auto* find = new QShortcut(QKeySequence::Find, this);
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, &ProjectWorkspacePanel::openSearch);
  render();
  answerCanvasRequest();
}

QWidget* ProjectWorkspacePanel::buildProjectPage() {
  auto* page = new QWidget(stack_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 10, 16, 8);
  column->setSpacing(8);
  auto* bar = new QHBoxLayout;
  title_ = heading({}, page);
  search_ = pageButton(tr("Search project"),
                       tr("Search this project's logs, plans, tasks, decisions, notes and chats (Ctrl+F)"), page);
  settings_ = pageButton(tr("Project settings"), tr("The project's embedding model"), page);
  bar->addWidget(title_, 1);
  bar->addWidget(search_);
  bar->addWidget(settings_);
  column->addLayout(bar);
  summary_ = new QLabel(page);
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  column->addWidget(summary_);
  column->addStretch(1);
  connect(search_, &QPushButton::clicked, this, &ProjectWorkspacePanel::openSearch);
  connect(settings_, &QPushButton::clicked, this, &ProjectWorkspacePanel::openSettings);
  return page;
}

QWidget* ProjectWorkspacePanel::buildFilePage() {
  auto* page = new QWidget(stack_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(12, 8, 12, 8);
  auto* bar = new QHBoxLayout;
  fileTitle_ = new QLabel(page);
  fileTitle_->setProperty("hvText", QStringLiteral("titleSmall"));
  auto* close = new QToolButton(page);
  close->setText(tr("Close"));
  close->setToolTip(tr("Close the file"));
  close->setAutoRaise(true);
  bar->addWidget(fileTitle_, 1);
  bar->addWidget(close);
  column->addLayout(bar);
  fileText_ = new QPlainTextEdit(page);
  fileText_->setReadOnly(true);
  fileText_->setAccessibleName(tr("File"));
  column->addWidget(fileText_, 1);
  connect(close, &QToolButton::clicked, this, [this] {
    if (options_.onCloseFile) options_.onCloseFile();
  });
  return page;
}

void ProjectWorkspacePanel::render() {
  const auto* open = std::get_if<ProjectDetailLoaded>(&options_.projects->state());
  const bool real = open && open->project.projectId != QLatin1String(kDefaultProjectId);
  if (!real) {
    // Loading states keep what shows; the home project and the list show the projects.
    if (open || std::holds_alternative<ProjectsLoaded>(options_.projects->state())) {
      shownProjectId_.clear();
      if (selector_) selector_->deleteLater();
      if (page_ != Page::File) showPage(Page::Projects);
    }
    return;
  }
  const Project& project = open->project;
  title_->setText(project.name);
  QStringList lines;
  lines << tr("Status: %1").arg(project.status);
  if (project.description && !project.description->isEmpty()) lines << *project.description;
  if (project.hostProjectPath && !project.hostProjectPath->isEmpty())
    lines << tr("Folder: %1").arg(*project.hostProjectPath);
  if (!project.codeRepos.isEmpty()) lines << tr("Repositories: %1").arg(project.codeRepos.size());
  summary_->setText(lines.join(QStringLiteral("\n\n")));
  if (shownProjectId_ != project.projectId) {
    shownProjectId_ = project.projectId;
    if (selector_) selector_->deleteLater();
    selector_ = new ProjectEmbeddingSelector(shownProjectId_, settingsPage_);
    selector_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    settingsLayout_->insertWidget(settingsLayout_->count() - 1, selector_);
    if (page_ != Page::File) showPage(Page::Project);
  }
  if (page_ == Page::Projects) showPage(Page::Project);
}

void ProjectWorkspacePanel::showPage(Page page) {
  page_ = page;
  switch (page) {
    case Page::Projects:
      stack_->setCurrentIndex(0);
      break;
    case Page::Project:
      stack_->setCurrentWidget(projectPage_);
      break;
    case Page::Settings:
      stack_->setCurrentWidget(settingsPage_);
      break;
    case Page::File:
      stack_->setCurrentWidget(filePage_);
      break;
  }
}

void ProjectWorkspacePanel::setOpenFilePath(const std::optional<QString>& path) {
  options_.openFilePath = path;
  if (!path || path->isEmpty()) {
    if (page_ == Page::File) showPage(shownProjectId_.isEmpty() ? Page::Projects : Page::Project);
    return;
  }
  fileTitle_->setText(QFileInfo(*path).fileName());
  fileTitle_->setToolTip(*path);
  QFile file(*path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.read(kFileViewBytes);
    fileText_->setPlainText(QString::fromUtf8(bytes));
  } else {
    fileText_->setPlainText(tr("This file cannot be read: %1").arg(file.errorString()));
  }
  showPage(Page::File);
}

void ProjectWorkspacePanel::openSettings() {
  if (shownProjectId_.isEmpty()) return;
  showPage(Page::Settings);
}

void ProjectWorkspacePanel::openSearch() {
  if (shownProjectId_.isEmpty()) return;
  QPointer<ProjectWorkspacePanel> self(this);
  showProjectSearchOverlay(this, shownProjectId_, [self](const ProjectSearchResult& hit) {
    if (self) self->_navigateTo(hit);
  });
}

void ProjectWorkspacePanel::_navigateTo(const ProjectSearchResult& hit) {
  const QString type = hit.type.toUpper();
  if (type == QLatin1String("SESSION")) {
    showSnack(tr("Session: %1").arg(hit.title));
    return;
  }
  static const QStringList tabs{"LOG", "DECISION", "PLAN", "NOTE", "TASK"};
  if (tabs.contains(type))
    showSnack(
        tr("%1: \"%2\" opens in the workspace's tabs, which this window does not have yet.").arg(hit.type, hit.title));
}

void ProjectWorkspacePanel::answerCanvasRequest() {
  if (!options_.canvasRequest || !options_.canvasRequest->value()) return;
  const QString projectId = *options_.canvasRequest->value();
  options_.canvasRequest->set(std::nullopt);
  hvLog(kTag) << "canvas requested for " << projectId;
  showSnack(tr("The autopilot canvas is not in this window yet."));
}

void ProjectWorkspacePanel::fillMeetingsMenu(QMenu* menu) {
  menu->clear();
  menu->addAction(tr("Loading groups…"))->setEnabled(false);
  QPointer<QMenu> menuGuard(menu);
  QCoro::connect(groupsOrNone(), this, [this, menuGuard](const QList<AgentGroup>& groups) {
    if (!menuGuard) return;
    menuGuard->clear();
    if (groups.isEmpty()) menuGuard->addAction(tr("No groups yet"))->setEnabled(false);
    for (const AgentGroup& group : groups) {
      connect(menuGuard->addAction(group.name), &QAction::triggered, this, [this, group] {
        if (options_.meeting) options_.meeting->selectGroup(group, group.projectId);
      });
    }
  });
}

void ProjectWorkspacePanel::showSnack(const QString& text) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(window());
  host->showMessage(text);
}

}  // namespace hv
