#include "files/ui/repo_browser_panel.h"
#include "files/ui/panel_strip.h"

#include "api/project_api.h"
#include "core/log.h"
#include "files/ui/host_file_browser.h"
#include "files/ui/host_file_icons.h"
#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace hv {

namespace {

constexpr int kRepoBrowserPanelBarHeight = 34;

/// The project's repositories from the service, or none after a failure (logged only:
/// the list is optional for this panel).
QCoro::Task<std::optional<QList<CodeRepo>>> fetchRepos(QString projectId) {
  try {
    co_return co_await ProjectApi::listCodeRepos(projectId);
  } catch (const std::exception& error) {
    hvLog("RepoBrowserPanel") << "listCodeRepos failed: " << error.what();
  }
  co_return std::nullopt;
}

}  // namespace

QString RepoBrowserPanel::keyFor(const QString& projectId) { return QStringLiteral("left-repos-") + projectId; }

RepoBrowserPanel::RepoBrowserPanel(RepoBrowserPanelOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(keyFor(options_.project.projectId));
  setAccessibleName(tr("Project files"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  body_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);

  auto* bar = new PanelStrip(kRepoBrowserPanelBarHeight, PanelStrip::Line::Top, this);
  bar_ = bar;
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(6, 0, 6, 0);
  row->addStretch(1);
  column->addWidget(bar_);

  repos_ = options_.project.codeRepos;
  makeSettingsButton();
  restyle();
  rebuildBrowser();
  loadRepos();
}

RepoBrowserPanel::~RepoBrowserPanel() = default;

QString RepoBrowserPanel::browserKey() const {
  return QStringLiteral("browser-%1-%2-%3").arg(options_.project.projectId).arg(selectedRepo_).arg(root_.root);
}

QToolButton* RepoBrowserPanel::collapseButton() const { return browser_ ? browser_->collapseButton() : nullptr; }

void RepoBrowserPanel::setProject(const Project& project) {
  const bool otherProject = project.projectId != options_.project.projectId;
  options_.project = project;
  if (otherProject) {
    setObjectName(keyFor(project.projectId));
    repos_ = project.codeRepos;
    selectedRepo_ = -1;
    emit codeReposChanged();
    loadRepos();
  }
  rebuildBrowser();
}

void RepoBrowserPanel::setDark(bool isDark) {
  if (isDark == options_.isDark) return;
  options_.isDark = isDark;
  restyle();
  if (browser_) browser_->setDark(isDark);
}

void RepoBrowserPanel::setSelectedFilePath(const std::optional<QString>& path) {
  options_.selectedFilePath = path;
  if (browser_) browser_->setRevealPath(path);
}

void RepoBrowserPanel::loadRepos() {
  const quint64 generation = ++reposGeneration_;
  if (!options_.showRepositories || !repos_.isEmpty()) return;
  QCoro::connect(fetchRepos(options_.project.projectId), this,
                 [this, generation](std::optional<QList<CodeRepo>> repos) {
                   // Another project came meanwhile: the answer is not its.
                   if (generation != reposGeneration_ || !repos) return;
                   repos_ = std::move(*repos);
                   emit codeReposChanged();
                 });
}

void RepoBrowserPanel::rebuildBrowser() {
  const CodeRepo* selected = selectedRepo_ >= 0 && selectedRepo_ < repos_.size() ? &repos_[selectedRepo_] : nullptr;
  root_ = options_.mirror.isEmpty() ? repoBrowserRoot(options_.project, selected)
                                    : repoBrowserRoot(options_.project, selected, options_.mirror);
  const QString key = options_.showHostFolder ? browserKey() : QString();
  if (key == shownKey_ && (browser_ || notice_)) return;
  shownKey_ = key;
  delete browser_;
  browser_ = nullptr;
  delete notice_;
  notice_ = nullptr;
  if (!options_.showHostFolder) return;
  if (!root_.refusal.isEmpty()) {
    hvWarn("RepoBrowserPanel") << "not browsing the folder of project " << options_.project.projectId << ": "
                               << root_.refusal;
    notice_ = new QLabel(root_.refusal, body_);
    notice_->setTextFormat(Qt::PlainText);  // names a path the service gave
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setContentsMargins(16, 16, 16, 16);
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->layout()->addWidget(notice_);
    restyle();
    return;
  }
  browser_ = new HostFileBrowser(HostFileBrowserOptions{
                                     .rootPath = root_.root,
                                     .isDark = options_.isDark,
                                     .active = true,
                                     .sandboxPaths = root_.sandboxPaths,
                                     .compact = true,
                                     .onOpenFile =
                                         [this](const QString& path) {
                                           if (options_.onOpenFile) options_.onOpenFile(path);
                                         },
                                     .onPinFolder = options_.onPinFolder,
                                     .onCollapse =
                                         [this] {
                                           if (options_.onCollapse) options_.onCollapse();
                                         },
                                     .revealPath = options_.selectedFilePath,
                                     .mirror = options_.mirror,
                                 },
                                 body_);
  browser_->setObjectName(key);
  body_->layout()->addWidget(browser_);
  // Tab goes through the browser first, then the bar below it. setTabOrder cannot move
  // the older button behind the new browser here, so the button is made anew after it.
  makeSettingsButton();
}

void RepoBrowserPanel::makeSettingsButton() {
  delete settings_;
  settings_ = new QToolButton(bar_);
  settings_->setAutoRaise(true);
  settings_->setToolTip(tr("Project settings"));
  settings_->setAccessibleName(tr("Project settings"));
  settings_->setFocusPolicy(Qt::TabFocus);
  settings_->setFixedSize(26, 26);
  settings_->setIconSize(QSize(16, 16));
  settings_->setIcon(lineIcon(HostFileBrowserIcons::settings(), 16, AppTheme::iconMuted(options_.isDark)));
  static_cast<QHBoxLayout*>(bar_->layout())->insertWidget(0, settings_);
  connect(settings_, &QToolButton::clicked, this, [this] {
    if (options_.onOpenProjectSettings) options_.onOpenProjectSettings();
  });
}

void RepoBrowserPanel::restyle() {
  const bool dark = options_.isDark;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::bg(dark));
  setPalette(palette);
  static_cast<PanelStrip*>(bar_)->isDark = dark;
  bar_->update();
  settings_->setIcon(lineIcon(HostFileBrowserIcons::settings(), 16, AppTheme::iconMuted(dark)));
  if (notice_) {
    QPalette noticePalette = notice_->palette();
    noticePalette.setColor(QPalette::WindowText, AppTheme::muted(dark));
    notice_->setPalette(noticePalette);
    notice_->setFont(AppTheme::ui(AppTheme::muted(dark), 12).font());
  }
}

}  // namespace hv
