#include "projects/workspace_sync.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/standard_dirs.h"
#include "projects/safe_file_write.h"

#include <QDir>

namespace hv {

namespace {

bool isSafeFolderName(const QString& id) {
  return !id.isEmpty() && id != QStringLiteral(".") && id != QStringLiteral("..") && !id.contains(QLatin1Char('/')) &&
         !id.contains(QLatin1Char('\\'));
}

/// "3/7 9:05": month, day and hour without a leading zero, in local time.
QString shortTime(const std::optional<QDateTime>& at) {
  if (!at) return QStringLiteral("?");
  const QDateTime local = at->toLocalTime();
  return QStringLiteral("%1/%2 %3:%4")
      .arg(local.date().month())
      .arg(local.date().day())
      .arg(local.time().hour())
      .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QByteArray lines(const QStringList& list) { return (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

}  // namespace

LocalWorkspaceSyncStrategy::LocalWorkspaceSyncStrategy(QString projectsRoot) : projectsRoot_(std::move(projectsRoot)) {}

QString LocalWorkspaceSyncStrategy::folderFor(const QString& projectId) const {
  const QString root =
      projectsRoot_.isEmpty() ? StandardDirs::appSupportDir() + QStringLiteral("/projects") : projectsRoot_;
  return root + QLatin1Char('/') + projectId;
}

QByteArray LocalWorkspaceSyncStrategy::projectJson(const ProjectContextDoc& doc) {
  return QByteArray::fromStdString(doc.toJson().dump(2));
}

QByteArray LocalWorkspaceSyncStrategy::recentLogsMarkdown(const ProjectContextDoc& doc) {
  QStringList out = {QStringLiteral("# Recent Activity"), QString()};
  for (const LogEntry& log : doc.recentLogs)
    out << QStringLiteral("- %1 — %2")
               .arg(shortTime(log.createdAt), log.content.value_or(QStringLiteral("(no content)")));
  return lines(out);
}

QByteArray LocalWorkspaceSyncStrategy::plansSummaryMarkdown(const ProjectContextDoc& doc) {
  QStringList out = {QStringLiteral("# Plans"), QString()};
  for (const PlanSummary& plan : doc.activePlans) {
    out << QStringLiteral("## %1 [%2]")
               .arg(plan.title.value_or(QStringLiteral("(untitled)")), plan.status.value_or(QStringLiteral("?")));
    for (const QString& objective : plan.objectives) out << QStringLiteral("- ") + objective;
    out << QString();
  }
  return lines(out);
}

QByteArray LocalWorkspaceSyncStrategy::openTasksMarkdown(const ProjectContextDoc& doc) {
  QStringList out = {QStringLiteral("# Open Tasks"), QString()};
  for (const TaskSummary& task : doc.openTasks)
    out << QStringLiteral("- [ ] [%1] %2")
               .arg(task.priority ? task.priority->toUpper() : QStringLiteral("?"),
                    task.text.value_or(QStringLiteral("(no text)")));
  return lines(out);
}

QByteArray LocalWorkspaceSyncStrategy::notesMarkdown(const ProjectContextDoc& doc) {
  QStringList out = {QStringLiteral("# Notes"), QString()};
  for (const QString& title : doc.recentNoteTitles) out << QStringLiteral("- ") + title;
  if (doc.recentNoteTitles.isEmpty()) out << QStringLiteral("(no notes)");
  return lines(out);
}

void LocalWorkspaceSyncStrategy::sync(const QString& projectId, const ProjectContextDoc& doc) const {
  if (!isSafeFolderName(projectId)) {
    hvLog("WorkspaceSync") << "not syncing project " << projectId << ": its id is not a safe folder name";
    return;
  }
  const QString folder = folderFor(projectId);
  try {
    ensureRealFolder(folder);
    const QDir dir(folder);
    writeFileReplacing(dir.filePath(QStringLiteral("project.json")), projectJson(doc));
    writeFileReplacing(dir.filePath(QStringLiteral("recent-logs.md")), recentLogsMarkdown(doc));
    writeFileReplacing(dir.filePath(QStringLiteral("plans-summary.md")), plansSummaryMarkdown(doc));
    writeFileReplacing(dir.filePath(QStringLiteral("open-tasks.md")), openTasksMarkdown(doc));
    writeFileReplacing(dir.filePath(QStringLiteral("notes.md")), notesMarkdown(doc));
  } catch (...) {
    hvLog("WorkspaceSync") << "failed to sync " << projectId << ": " << errorText(std::current_exception());
    throw;
  }
  hvLog("WorkspaceSync") << "synced " << projectId << " to " << folder;
}

ProjectWorkspaceSyncService& ProjectWorkspaceSyncService::instance() {
  static ProjectWorkspaceSyncService service;
  return service;
}

ProjectWorkspaceSyncService::ProjectWorkspaceSyncService(LocalWorkspaceSyncStrategy strategy)
    : strategy_(std::move(strategy)) {}

QCoro::Task<void> ProjectWorkspaceSyncService::syncOnSelection(QString projectId) {
  try {
    const std::optional<ProjectContextDoc> doc = co_await ProjectApi::getContextDoc(projectId);
    if (doc) strategy_.sync(projectId, *doc);
  } catch (...) {
    hvLog("ProjectWorkspaceSyncService") << "syncOnSelection failed: " << errorText(std::current_exception());
  }
}

QCoro::Task<std::optional<ProjectContextDoc>> ProjectWorkspaceSyncService::refresh(QString projectId) {
  std::optional<ProjectContextDoc> doc = co_await ProjectApi::refreshContext(projectId);
  if (doc) strategy_.sync(projectId, *doc);
  co_return doc;
}

}  // namespace hv
