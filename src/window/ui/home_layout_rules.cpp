#include "window/ui/home_layout_rules.h"

#include "api/vi_ro_zedi.h"
#include "projects/project_indexing_cubit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace hv::home_rules {

namespace {

double clampOrKeep(double width, double next, double low, double high) {
  // Bounds that cross (a window too narrow for the minimum) leave the width alone.
  if (high < low) return width;
  return std::clamp(next, low, high);
}

}  // namespace

double chatWidthAfterDrag(double width, double delta, double windowWidth) {
  return clampOrKeep(width, width - delta, kChatMinWidth, kChatMaxShare * windowWidth);
}

double filesWidthAfterDrag(double width, double delta, double windowWidth) {
  return clampOrKeep(width, width + delta, kFilesMinWidth, kFilesMaxShare * windowWidth);
}

std::optional<Project> openRealProject(const ProjectState& state) {
  const auto* open = std::get_if<ProjectDetailLoaded>(&state);
  if (!open || open->project.projectId == QLatin1String(kDefaultProjectId)) return std::nullopt;
  return open->project;
}

QString linkNameFor(const QString& hostPath, const std::optional<Project>& openReal) {
  if (openReal) return openReal->name;
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList segments = hostPath.split(separators, Qt::SkipEmptyParts);
  if (!segments.isEmpty()) return segments.last();
  return QStringLiteral("Project");
}

std::optional<QString> folderForDrop(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return std::nullopt;
  const QString path = urls.first().toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  if (info.isDir()) return QDir::cleanPath(info.absoluteFilePath());
  return QDir::cleanPath(info.absolutePath());
}

bool OpenRequestFilter::admit(const QString& projectId, const QDateTime& now) {
  if (lastId_ == projectId && lastAt_ && lastAt_->secsTo(now) < 3 && lastAt_->msecsTo(now) > -3000) {
    return false;
  }
  lastId_ = projectId;
  lastAt_ = now;
  return true;
}

bool isAcceptableProjectId(const QString& projectId) {
  if (projectId.isEmpty()) return false;
  try {
    (void)ViRoZedi::pathSegment(projectId);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

IndexingLook indexingLook(const IndexingState& state) {
  IndexingLook look;
  const QString& name = state.projectName;
  switch (state.phase) {
    case IndexPhase::hidden:
      return look;
    case IndexPhase::built:
      look.mark = IndexingLook::Mark::Ready;
      look.tooltip = QStringLiteral("Knowledge base ready for ") + name;
      return look;
    case IndexPhase::failed:
      look.mark = IndexingLook::Mark::Failed;
      look.tooltip = QStringLiteral("Indexing failed for ") + name +
                     QStringLiteral(
                         ". The host file helper (HalvenorBridge on port 8811) may not be running — it's what lets "
                         "indexing read your folder. Re-drop the folder once it is up.");
      look.snackMs = 6000;
      return look;
    case IndexPhase::preparing:
      break;
  }
  look.mark = IndexingLook::Mark::Pulse;
  if (state.percent < 0) {
    look.label = QStringLiteral("Preparing knowledge base…");
    look.tooltip = QStringLiteral("Preparing knowledge base for ") + name;
    return look;
  }
  const QString eta = state.etaLabel();
  look.label = QStringLiteral("Indexing %1%").arg(state.percent);
  if (!eta.isEmpty()) look.label += QStringLiteral(" · ") + eta;
  look.tooltip = QStringLiteral("Indexing %1: %2 / %3 files (%4%)")
                     .arg(name)
                     .arg(state.filesDone)
                     .arg(state.filesTotal)
                     .arg(state.percent);
  if (!eta.isEmpty()) look.tooltip += QStringLiteral(", ") + eta;
  look.progress = state.percent / 100.0;
  return look;
}

}  // namespace hv::home_rules
