#pragma once

#include "core/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// One repository of a project's index-status answer.
struct RepoIndexStat {
  /// "repoId" as text; none when missing.
  std::optional<QString> repoId;
  /// "status" as given ("FRESH", "INDEXING", "ERROR", "STALE", ...); empty when missing.
  QString status;
  /// "fileCount" and "chunkCount", truncated to integers; missing is 0.
  qint64 fileCount = 0;
  qint64 chunkCount = 0;
  /// "updatedAt", epoch milliseconds.
  std::optional<qint64> updatedAtMs;

  /// Only a repository in "ERROR" that can be named may resume its index job.
  [[nodiscard]] bool offersResume() const { return status == QLatin1String("ERROR") && repoId.has_value(); }
  bool operator==(const RepoIndexStat&) const = default;
};

/// The repositories of an index-status answer, in its order: its "repos" list (missing,
/// or no answer at all, is empty; elements that are not objects are skipped).
[[nodiscard]] QList<RepoIndexStat> repoStatsOf(const std::optional<Json>& answer);

/// The status of a repository's index as the statistics card shows it.
enum class RepoIndexStatus { fresh, indexing, error, stale, unknown };
[[nodiscard]] RepoIndexStatus repoIndexStatus(const QString& status);
/// "ready", "indexing", "error", "stale", "unknown".
[[nodiscard]] QString repoStatusWord(RepoIndexStatus status);
/// The dot's colour: green, primary, error, orange or the hint colour.
[[nodiscard]] QColor repoStatusColour(RepoIndexStatus status, bool isDark);

/// How long ago `updatedAtMs` was, seen at `now`: "<n>s ago" under a minute, "<n>m ago"
/// under an hour, "<n>h ago" under a day (units cut, not rounded), else the local date
/// as "MMM d".
[[nodiscard]] QString _relTime(qint64 updatedAtMs, const QDateTime& now);

/// What the last column of a repository's row reads: the relative time, or the status
/// word when the answer gave no time.
[[nodiscard]] QString repoStatTimeText(const RepoIndexStat& repo, const QDateTime& now);

/// The sums over all repositories.
struct RepoStatTotals {
  qint64 files = 0;
  qint64 chunks = 0;
};
[[nodiscard]] RepoStatTotals repoStatTotals(const QList<RepoIndexStat>& repos);

}  // namespace hv
