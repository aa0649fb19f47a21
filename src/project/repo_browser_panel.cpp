#include "project/repo_browser_panel.h"

#include "project/project_cubit.h"
#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace hv {

namespace {
const QString kSettingsIcon = QStringLiteral(
    R"(<circle class="s" cx="12" cy="12" r="3"/>)"
    R"(<path class="s" d="M12 3l1.6 2.3 2.7-.6.6 2.7L19.2 9 18 11.5l1.2 2.5-2.3 1.6-.6 2.7-2.7-.6L12 20l-1.6-2.3-2.7.6-.6-2.7L4.8 14 6 11.5 4.8 9l2.3-1.6.6-2.7 2.7.6z"/>)");
const QString kSidebarIcon =
    QStringLiteral(R"(<rect class="s" x="3" y="4" width="18" height="16" rx="2"/><path class="s" d="M9 4v16"/>)");
}  // namespace

QString RepoBrowserPanel::keyFor(const QString& projectId) { return QStringLiteral("left-repos-") + projectId; }

RepoBrowserPanel::RepoBrowserPanel(RepoBrowserPanelOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(keyFor(options_.project.projectId));
  const bool dark = options_.isDark;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 8);
  column->setSpacing(6);

  // The 34 px bar: the project's name, its settings and the way to fold the rail.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  auto* title = new QLabel(options_.project.name, this);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  title->setMinimumHeight(34);
  settings_ = new QToolButton(this);
  settings_->setIcon(lineIcon(kSettingsIcon, 16, AppTheme::iconMuted(dark)));
  settings_->setToolTip(tr("Project settings"));
  settings_->setAccessibleName(tr("Project settings"));
  settings_->setAutoRaise(true);
  collapse_ = new QToolButton(this);
  collapse_->setIcon(lineIcon(kSidebarIcon, 16, AppTheme::iconMuted(dark)));
  collapse_->setToolTip(tr("Hide project files"));
  collapse_->setAccessibleName(tr("Hide project files"));
  collapse_->setAutoRaise(true);
  bar->addWidget(title, 1);
  bar->addWidget(settings_);
  bar->addWidget(collapse_);
  column->addLayout(bar);
  connect(settings_, &QToolButton::clicked, this, [this] {
    if (options_.onOpenProjectSettings) options_.onOpenProjectSettings();
  });
  connect(collapse_, &QToolButton::clicked, this, [this] {
    if (options_.onCollapse) options_.onCollapse();
  });

  if (options_.showRepositories && !options_.project.codeRepos.isEmpty()) {
    repos_ = new QListWidget(this);
    repos_->setAccessibleName(tr("Repositories"));
    for (const CodeRepo& repo : options_.project.codeRepos) repos_->addItem(repo.displayName.value_or(repo.name));
    repos_->setMaximumHeight(qMin(120, 26 * static_cast<int>(options_.project.codeRepos.size()) + 6));
    column->addWidget(repos_);
  }

  root_ = ProjectCubit::hostWorkspacePathFor(options_.project).value_or(QString());
  if (options_.showHostFolder && !root_.isEmpty() && QFileInfo(root_).isDir()) {
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    model->setRootPath(root_);
    tree_ = new QTreeView(this);
    tree_->setModel(model);
    tree_->setRootIndex(model->index(root_));
    tree_->setHeaderHidden(true);
    for (int c = 1; c < model->columnCount(); ++c) tree_->hideColumn(c);
    tree_->setAccessibleName(tr("Project files"));
    tree_->setFrameShape(QFrame::NoFrame);
    column->addWidget(tree_, 1);
    connect(tree_, &QTreeView::activated, this, [this, model](const QModelIndex& index) {
      if (model->isDir(index)) return;
      if (options_.onOpenFile) options_.onOpenFile(model->filePath(index));
    });
    setSelectedFilePath(options_.selectedFilePath);
  } else {
    empty_ = new QLabel(tr("No folder on this machine is linked to this project. Drop one on the workspace."), this);
    empty_->setWordWrap(true);
    empty_->setProperty("hvTone", QStringLiteral("muted"));
    column->addWidget(empty_);
    column->addStretch(1);
  }
}

void RepoBrowserPanel::setSelectedFilePath(const std::optional<QString>& path) {
  options_.selectedFilePath = path;
  if (!tree_ || !path) return;
  auto* model = static_cast<QFileSystemModel*>(tree_->model());
  const QModelIndex index = model->index(*path);
  if (index.isValid()) tree_->setCurrentIndex(index);
}

}  // namespace hv
