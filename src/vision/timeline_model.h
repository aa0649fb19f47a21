#pragma once

#include "models/project_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace hv {

/// What a timeline period is: one day, a Sunday-to-Saturday week, a calendar month, or
/// a range of whole days the user picked.
enum class TimelinePeriodKind { day, week, month, custom };

/// A span of whole local days: `start` is the local midnight of the first day, `end`
/// the local midnight after the last one (exclusive). Days are moved by building the
/// date again from its numbers, so a step across a daylight-saving change still lands
/// on midnight.
struct TimelinePeriod {
  TimelinePeriodKind kind = TimelinePeriodKind::day;
  QDateTime start;
  QDateTime end;

  /// Local midnight of the calendar date of `time` (taken in local time).
  [[nodiscard]] static QDateTime _day(const QDateTime& time);
  /// Local midnight of `date`.
  [[nodiscard]] static QDateTime midnight(const QDate& date);
  /// The day, week or month holding `time`'s day; `custom` gives the day.
  [[nodiscard]] static TimelinePeriod containing(TimelinePeriodKind kind, const QDateTime& time);
  /// The custom range from `first` to `last`, both days included (not reordered).
  [[nodiscard]] static TimelinePeriod custom(const QDate& first, const QDate& last);

  /// The period moved by n of its own units (a custom range by its own length).
  [[nodiscard]] TimelinePeriod shift(int n) const;
  [[nodiscard]] bool contains(const QDateTime& time) const { return start <= time && time < end; }
  /// The local midnights of its days, in order.
  [[nodiscard]] QList<QDateTime> days() const;
  [[nodiscard]] int dayCount() const;
  /// True while `now` is before the end: the period has not ended yet.
  [[nodiscard]] bool isCurrent(const QDateTime& now) const { return now < end; }
  /// The date of the last day.
  [[nodiscard]] QDate lastDate() const;

  bool operator==(const TimelinePeriod& other) const {
    return kind == other.kind && start == other.start && end == other.end;
  }
};

enum class TimelineCategory { plan, autopilot, decision, discussion, media, logs };

/// The summary row's filters.
enum class TimelineFilter { done, failed, plans, autopilot, decisions };

/// One card of the timeline: the logs of one plan, of the autopilot, one decision, the
/// group discussions, the logs with links, or the rest. Built fresh on every rebuild.
struct TimelineCard {
  /// "plan:<id>", "autopilot", "decision:<log id>", "discussion", "media" or "logs".
  QString key;
  TimelineCategory category = TimelineCategory::logs;
  QString title;
  /// Never empty, newest first.
  QList<ProgressLog> logs;
  /// The project's plan of a plan card, when the plan list holds it.
  std::optional<ProjectPlan> plan;

  [[nodiscard]] const ProgressLog& latest() const { return logs.front(); }
  [[nodiscard]] QDateTime latestAt() const { return logs.front().createdAt; }
  [[nodiscard]] int doneCount() const;
  [[nodiscard]] int failedCount() const;
  [[nodiscard]] bool hasFailure() const { return failedCount() > 0; }
  /// The first URL of the newest log that has one.
  [[nodiscard]] std::optional<QString> latestUrl() const;
};

/// Counts over a list of logs for the summary row.
struct TimelineSummary {
  int total = 0;
  int done = 0;
  int failed = 0;
  /// Distinct plan ids among the logs that carry one.
  int plans = 0;
  int autopilot = 0;
  int decisions = 0;

  [[nodiscard]] static TimelineSummary of(const QList<ProgressLog>& logs);
  bool operator==(const TimelineSummary&) const = default;
};

[[nodiscard]] bool isDone(const ProgressLog& log);
[[nodiscard]] bool isFailure(const ProgressLog& log);
[[nodiscard]] bool isAutopilot(const ProgressLog& log);
/// The first http(s) URL in `text`, up to a blank or a closing parenthesis.
[[nodiscard]] std::optional<QString> firstUrl(const QString& text);

/// The logs of `period` from both sources, one per id (the host's copy wins), newest first.
[[nodiscard]] QList<ProgressLog> mergeInPeriod(const QList<ProgressLog>& fetched, const QList<ProgressLog>& host,
                                               const TimelinePeriod& period);
/// The logs folded into cards, newest card first.
[[nodiscard]] QList<TimelineCard> buildCards(const QList<ProgressLog>& logs, const QList<ProjectPlan>& plans);
/// Every day of the period (in order) with its number of logs.
[[nodiscard]] std::vector<std::pair<QDateTime, int>> countsByDay(const QList<ProgressLog>& logs,
                                                                 const TimelinePeriod& period);
[[nodiscard]] bool matchesFilter(const ProgressLog& log, TimelineFilter filter);

}  // namespace hv
