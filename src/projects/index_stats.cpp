#include "projects/index_stats.h"

#include "models/wire_values.h"
#include "theme/app_theme.h"

#include <QLocale>

#include <cmath>

namespace hv {

namespace {

/// Green and orange of the status dots (the primary shades of the Material palette).
constexpr QRgb kIndexStatsGreen = 0xFF4CAF50;
constexpr QRgb kOrange = 0xFFFF9800;

qint64 countOf(const Json& repo, const char* key) {
  const auto it = repo.find(key);
  if (it == repo.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return 0;
  return static_cast<qint64>(std::trunc(value));
}

}  // namespace

QList<RepoIndexStat> repoStatsOf(const std::optional<Json>& answer) {
  QList<RepoIndexStat> out;
  if (!answer || !answer->is_object()) return out;
  const auto repos = answer->find("repos");
  if (repos == answer->end() || !repos->is_array()) return out;
  for (const Json& repo : *repos) {
    if (!repo.is_object()) continue;
    RepoIndexStat stat;
    if (const auto id = repo.find("repoId"); id != repo.end() && !id->is_null()) stat.repoId = wire::textOf(*id);
    if (const auto s = repo.find("status"); s != repo.end() && s->is_string())
      stat.status = json::toQ(s->get<std::string>());
    stat.fileCount = countOf(repo, "fileCount");
    stat.chunkCount = countOf(repo, "chunkCount");
    if (const auto t = repo.find("updatedAt"); t != repo.end() && t->is_number()) {
      const double ms = t->get<double>();
      if (std::isfinite(ms)) stat.updatedAtMs = static_cast<qint64>(ms);
    }
    out << stat;
  }
  return out;
}

RepoIndexStatus repoIndexStatus(const QString& status) {
  if (status == QLatin1String("FRESH")) return RepoIndexStatus::fresh;
  if (status == QLatin1String("INDEXING")) return RepoIndexStatus::indexing;
  if (status == QLatin1String("ERROR")) return RepoIndexStatus::error;
  if (status == QLatin1String("STALE")) return RepoIndexStatus::stale;
  return RepoIndexStatus::unknown;
}

QString repoStatusWord(RepoIndexStatus status) {
  switch (status) {
    case RepoIndexStatus::fresh:
      return QStringLiteral("ready");
    case RepoIndexStatus::indexing:
      return QStringLiteral("indexing");
    case RepoIndexStatus::error:
      return QStringLiteral("error");
    case RepoIndexStatus::stale:
      return QStringLiteral("stale");
    case RepoIndexStatus::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

QColor repoStatusColour(RepoIndexStatus status, bool isDark) {
  switch (status) {
    case RepoIndexStatus::fresh:
      return QColor::fromRgba(kIndexStatsGreen);
    case RepoIndexStatus::indexing:
      return AppTheme::primary(isDark);
    case RepoIndexStatus::error:
      return AppTheme::danger(isDark);
    case RepoIndexStatus::stale:
      return QColor::fromRgba(kOrange);
    case RepoIndexStatus::unknown:
      break;
  }
  return AppTheme::faint(isDark);
}

QString _relTime(qint64 updatedAtMs, const QDateTime& now) {
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(updatedAtMs).toLocalTime();
  // A time ahead of this machine's clock reads as just now.
  const qint64 seconds = std::max<qint64>(0, at.secsTo(now));
  if (seconds < 60) return QStringLiteral("%1s ago").arg(seconds);
  if (seconds < 60 * 60) return QStringLiteral("%1m ago").arg(seconds / 60);
  if (seconds < 24 * 60 * 60) return QStringLiteral("%1h ago").arg(seconds / 3600);
  return QLocale::c().toString(at, QStringLiteral("MMM d"));
}

QString repoStatTimeText(const RepoIndexStat& repo, const QDateTime& now) {
  if (repo.updatedAtMs) return _relTime(*repo.updatedAtMs, now);
  return repoStatusWord(repoIndexStatus(repo.status));
}

RepoStatTotals repoStatTotals(const QList<RepoIndexStat>& repos) {
  RepoStatTotals totals;
  for (const RepoIndexStat& r : repos) {
    totals.files += r.fileCount;
    totals.chunks += r.chunkCount;
  }
  return totals;
}

}  // namespace hv
