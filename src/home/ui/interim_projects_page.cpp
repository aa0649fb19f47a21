#include "home/ui/interim_projects_page.h"

#include "project/project_cubit.h"
#include "project/project_indexing_cubit.h"
#include "project/project_reindex_watcher.h"
#include "project/repo_browser_panel.h"
#include "project/ui/project_embedding_selector.h"
#include "project/ui/project_search_overlay.h"
#include "project/ui/projects_panel.h"
#include "project/workspace_sync.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

QString indexingLine(const IndexingState& state) {
  switch (state.phase) {
    case IndexPhase::hidden:
      return {};
    case IndexPhase::built:
      return QObject::tr("%1 is indexed").arg(state.projectName);
    case IndexPhase::failed:
      return QObject::tr("Indexing %1 failed").arg(state.projectName);
    case IndexPhase::preparing:
      break;
  }
  QString line = QObject::tr("Indexing %1…").arg(state.projectName);
  if (state.percent >= 0) line += QStringLiteral(" %1%").arg(state.percent);
  if (state.filesTotal > 0) line += QObject::tr(" · %1 of %2 files").arg(state.filesDone).arg(state.filesTotal);
  if (!state.etaLabel().isEmpty()) line += QStringLiteral(" · ") + state.etaLabel();
  return line;
}

QString followOpenProject(ProjectCubit& projects, ProjectIndexingCubit& indexing, ProjectReindexWatcher& watcher,
                          const QString& followedId) {
  const auto* detail = std::get_if<ProjectDetailLoaded>(&projects.state());
  if (!detail) return followedId;  // on the way somewhere: keep following
  const Project& project = detail->project;
  if (project.projectId == QLatin1String(kDefaultProjectId)) {
    watcher.stop();
    return {};
  }
  if (project.projectId == followedId) return followedId;
  indexing.onProjectSelected(project.projectId, project.name);
  const QString host = project.hostProjectPath.value_or(QString());
  if (host.isEmpty())
    watcher.stop();
  else
    watcher.watch(project.projectId, host);
  (void)ProjectWorkspaceSyncService::instance().syncOnSelection(project.projectId);
  return project.projectId;
}

InterimProjectsPage::InterimProjectsPage(ProjectCubit& projects, ProjectIndexingCubit& indexing,
                                         ProjectReindexWatcher& watcher, QWidget* parent)
    : QWidget(parent), projects_(projects), indexing_(indexing), watcher_(watcher) {
  setAutoFillBackground(true);
  const bool dark = AppTheme::isDark(parent ? parent : this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);

  auto* bar = new QHBoxLayout;
  auto* back = new QToolButton(this);
  back->setIcon(glyphIcon(GlyphIcon::ArrowBack, 18, AppTheme::onBg(dark)));
  back->setToolTip(tr("Back to the chat"));
  back->setAutoRaise(true);
  auto* title = new QLabel(tr("Projects"), this);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  auto* add = new QToolButton(this);
  add->setText(tr("+ New project"));
  add->setAutoRaise(true);
  bar->addWidget(back);
  bar->addWidget(title, 1);
  bar->addWidget(add);
  column->addLayout(bar);

  // The projects (and the open project's details) on the left, its files on the right.
  auto* content = new QHBoxLayout;
  auto* main = new QVBoxLayout;
  content->addLayout(main, 1);
  filesArea_ = new QWidget(this);
  filesArea_->setFixedWidth(280);
  auto* filesLayout = new QVBoxLayout(filesArea_);
  filesLayout->setContentsMargins(0, 0, 0, 0);
  content->addWidget(filesArea_);
  filesArea_->hide();
  column->addLayout(content, 1);

  auto* trigger = new Observable<int>(0, this);
  panel_ = new ProjectsPanel(projects_, {.isDark = dark, .addTrigger = trigger}, this);
  main->addWidget(panel_, 3);

  // The open project: its search, code-index line and embedding model.
  detail_ = new QWidget(this);
  detailLayout_ = new QVBoxLayout(detail_);
  detailLayout_->setContentsMargins(0, 8, 0, 0);
  auto* detailBar = new QHBoxLayout;
  projectTitle_ = new QLabel(detail_);
  projectTitle_->setProperty("hvText", QStringLiteral("titleSmall"));
  search_ = new QPushButton(glyphIcon(GlyphIcon::Search, 16, AppTheme::primary(dark)), tr("Search project"), detail_);
  search_->setToolTip(tr("Search this project's logs, plans, tasks, decisions, notes and chats (Ctrl+F)"));
  filesToggle_ = new QPushButton(glyphIcon(GlyphIcon::Folder, 16, AppTheme::primary(dark)), tr("Files"), detail_);
  filesToggle_->setCheckable(true);
  filesToggle_->setChecked(true);
  filesToggle_->setToolTip(tr("Show or hide the project's files"));
  detailBar->addWidget(projectTitle_, 1);
  detailBar->addWidget(filesToggle_);
  detailBar->addWidget(search_);
  detailLayout_->addLayout(detailBar);
  indexLine_ = new QLabel(detail_);
  indexLine_->setProperty("hvText", QStringLiteral("bodySmall"));
  indexLine_->setProperty("hvTone", QStringLiteral("muted"));
  detailLayout_->addWidget(indexLine_);
  auto* heading = new QLabel(tr("Embedding model"), detail_);
  detailLayout_->addWidget(heading);
  main->addWidget(detail_, 0);
  detail_->hide();

  connect(back, &QToolButton::clicked, this, &InterimProjectsPage::closed);
  connect(add, &QToolButton::clicked, this, [trigger] { trigger->set(trigger->value() + 1); });
  connect(search_, &QPushButton::clicked, this, &InterimProjectsPage::openSearch);
  connect(filesToggle_, &QPushButton::toggled, this, [this](bool shown) { filesArea_->setVisible(shown && files_); });
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, &InterimProjectsPage::openSearch);
  connect(&projects_, &CubitBase::changed, this, &InterimProjectsPage::render);
  connect(&indexing_, &CubitBase::changed, this, &InterimProjectsPage::render);
  render();
}

void InterimProjectsPage::render() {
  const auto* open = std::get_if<ProjectDetailLoaded>(&projects_.state());
  const bool real = open && open->project.projectId != QLatin1String(kDefaultProjectId);
  detail_->setVisible(real);
  showFilesRail(real ? &open->project : nullptr);
  if (!real) return;
  projectTitle_->setText(open->project.name);
  const QString line = indexingLine(indexing_.state());
  indexLine_->setText(line);
  indexLine_->setVisible(!line.isEmpty());
  if (shownProjectId_ != open->project.projectId) {
    shownProjectId_ = open->project.projectId;
    if (selector_) selector_->deleteLater();
    selector_ = new ProjectEmbeddingSelector(shownProjectId_, detail_);
    selector_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    detailLayout_->addWidget(selector_);
  }
}

void InterimProjectsPage::showFilesRail(const Project* project) {
  if (!project) {
    delete files_;
    files_ = nullptr;
    filesArea_->hide();
    return;
  }
  if (files_ && files_->key() == RepoBrowserPanel::keyFor(project->projectId)) {
    files_->setProject(*project);  // a quiet refresh
    return;
  }
  delete files_;
  // Until the workspace can show files, say where an opened file would go.
  const auto notify = [this](const QString& text) {
    SnackBarHost* host = SnackBarHost::of(this);
    if (!host) host = new SnackBarHost(this);
    host->showMessage(text);
  };
  files_ = new RepoBrowserPanel(
      RepoBrowserPanelOptions{
          .project = *project,
          .isDark = AppTheme::isDark(this),
          .onCollapse = [this] { filesToggle_->setChecked(false); },
          .onOpenFile =
              [notify](const QString& path) {
                notify(tr("%1 opens in the project workspace, which this window does not have yet.").arg(path));
              },
          .onOpenProjectSettings =
              [this] {
                if (selector_) selector_->setFocus(Qt::OtherFocusReason);
              },
      },
      filesArea_);
  filesArea_->layout()->addWidget(files_);
  filesArea_->setVisible(filesToggle_->isChecked());
}

void InterimProjectsPage::openSearch() {
  if (shownProjectId_.isEmpty() || !detail_->isVisible()) return;
  showProjectSearchOverlay(this, shownProjectId_, [this](const ProjectSearchResult& hit) {
    // Until the workspace has its tabs, say where the hit would open.
    SnackBarHost* host = SnackBarHost::of(this);
    if (!host) host = new SnackBarHost(this);
    host->showMessage(tr("%1: %2 opens in the project workspace, which this window does not have yet.")
                          .arg(hit.type.toUpper(), hit.title));
  });
}

void InterimProjectsPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit closed();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hv
