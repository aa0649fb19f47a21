#include "window/ui/project_switcher_ranking.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace hv {

std::int64_t switcherRank(const Project& project, const LastOpenedLookup& lastOpened) {
  const std::int64_t opened = lastOpened ? lastOpened(project.projectId) : 0;
  if (opened > 0) return opened;
  if (project.updatedAt && project.updatedAt->isValid()) return project.updatedAt->toMSecsSinceEpoch();
  if (project.createdAt && project.createdAt->isValid()) return project.createdAt->toMSecsSinceEpoch();
  return 0;
}

QList<Project> switcherProjects(const QList<Project>& projects, const std::optional<QString>& homeProjectId,
                                const QString& query, const LastOpenedLookup& lastOpened) {
  const QString q = query.trimmed().toLower();
  // Rank once per project: the lookup may read preferences, and typing re-runs this.
  std::vector<std::pair<std::int64_t, const Project*>> kept;
  kept.reserve(projects.size());
  for (const Project& p : projects) {
    if (p.isDefault || p.projectId == QLatin1String(kDefaultProjectId)) continue;
    if (homeProjectId && p.projectId == *homeProjectId) continue;
    if (!q.isEmpty() && !p.name.toLower().contains(q)) continue;
    kept.emplace_back(switcherRank(p, lastOpened), &p);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<Project> out;
  out.reserve(static_cast<qsizetype>(kept.size()));
  for (const auto& entry : kept) out.append(*entry.second);
  return out;
}

QString switcherEmptyNote(const QString& query) {
  if (query.isEmpty()) return QStringLiteral("No projects yet.");
  return QStringLiteral("No projects match \"%1\".").arg(query);
}

QString switcherAvatarLetter(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  // A letter outside the basic plane is two UTF-16 units; keep it whole.
  const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
  return trimmed.left(length).toUpper();
}

}  // namespace hv
