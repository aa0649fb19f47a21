#include "files/ui/workspace_file_view.h"

#include "core/log.h"
#include "files/path_rules.h"
#include "files/repo_browser_root.h"
#include "files/ui/host_file_preview.h"
#include "projects/ui/workspace_icons.h"
#include "theme/app_theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kWorkspaceFileViewTag = "ProjectWorkspacePanel";

QWidget* framed(const QString& title, bool isDark, const std::function<void()>& onClose, QWidget* body,
                QWidget* parent) {
  auto* frame = new QWidget(parent);
  frame->setAutoFillBackground(true);
  QPalette pal = frame->palette();
  pal.setColor(QPalette::Window, AppTheme::bg(isDark));
  frame->setPalette(pal);
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(8, 6, 8, 8);
  auto* bar = new QHBoxLayout();
  auto* name = new QLabel(title, frame);
  QFont f = name->font();
  f.setBold(true);
  name->setFont(f);
  bar->addWidget(name, 1);
  auto* close = new QToolButton(frame);
  close->setAutoRaise(true);
  close->setIcon(workspaceIcon(WorkspaceIcon::Close, 14, AppTheme::iconMuted(isDark)));
  close->setToolTip(QObject::tr("Close file"));
  close->setAccessibleName(QObject::tr("Close file"));
  QObject::connect(close, &QToolButton::clicked, frame, [onClose] {
    if (onClose) onClose();
  });
  bar->addWidget(close);
  col->addLayout(bar);
  body->setParent(frame);
  col->addWidget(body, 1);
  return frame;
}

QLabel* notice(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setObjectName(QStringLiteral("fileNotice"));
  return l;
}

}  // namespace

bool isExistingFolder(const QString& path) {
  const QFileInfo info(path);
  return info.isAbsolute() && info.isDir();
}

bool workspacePathUnder(const QString& path, const QString& root) { return _isPathUnder(path, root); }

QString workspaceBrowseRoot(const Project& project) { return repoBrowserRoot(project).root; }

QWidget* makeWorkspaceFilePreview(const QString& path, bool isDark, std::function<void()> onClose, QWidget* parent) {
  auto* panel = new HostFilePreviewPanel({.path = path, .isDark = isDark, .onClose = std::move(onClose)}, parent);
  panel->setAccessibleName(QFileInfo(path).fileName());
  return panel;
}

QWidget* makeWorkspaceFileView(WorkspaceFileViewOptions options, QWidget* parent) {
  std::optional<QString> resolved;
  if (options.project) {
    const QString root = workspaceBrowseRoot(*options.project);
    if (!root.isEmpty()) resolved = resolveUnderRoot(options.path, root);
  }
  if (!resolved) {
    hvLog(kWorkspaceFileViewTag) << "file outside the project's folder not shown";
    auto* body = notice(QObject::tr("This file is outside the project's folder and is not shown here."), parent);
    return framed(QFileInfo(options.path).fileName(), options.isDark, options.onClose, body, parent);
  }
  if (options.preview) return options.preview(*resolved, options.isDark, options.onClose, parent);
  return makeWorkspaceFilePreview(*resolved, options.isDark, options.onClose, parent);
}

}  // namespace hv
