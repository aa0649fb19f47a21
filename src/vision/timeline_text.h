#pragma once

#include "models/project_context_ref.h"
#include "vision/timeline_model.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace hv {

// The words and small rules of the timeline's views, kept apart from the widgets so each
// can be checked on its own. Month and weekday names are English whatever the locale.

/// "day", "week", "month" or "range".
[[nodiscard]] QString timelineUnitWord(TimelinePeriodKind kind);
/// The period bar's label: "Today", "Mar 1 – 7", "March 2026", "Dec 28 – Jan 3, 2026" ...
[[nodiscard]] QString timelinePeriodLabel(const TimelinePeriod& period, const QDateTime& now);
/// The end of "No activity …": "this week", "in March", "on Mar 5", "in this range" ...
[[nodiscard]] QString timelinePeriodPhrase(const TimelinePeriod& period, const QDateTime& now);
/// "3 events", "1 event".
[[nodiscard]] QString timelineEvents(int count);

/// The text shown for a log: its first URL taken out (with the punctuation that led up
/// to it); the URL's last path segment when nothing else is left.
[[nodiscard]] QString timelineClean(const QString& text);
/// The short age of `time`: "just now", "5m ago", "2h ago", "yesterday", "Tue", "Mar 2".
[[nodiscard]] QString timelineRelative(const QDateTime& time, const QDateTime& now);
/// The URL names a picture by its extension (png, jpg, jpeg, gif, webp, bmp).
[[nodiscard]] bool timelineIsImageUrl(const QString& url);
/// Whether a picture may be fetched from the log's URL: https only, since the address
/// comes from outside text and a plain-http fetch would be readable and changeable on
/// the way. Other pictures show as a link.
[[nodiscard]] bool timelineMayPreview(const QString& url);
/// The URL, when it parses and its scheme is http, https or mailto; none otherwise.
[[nodiscard]] std::optional<QUrl> timelineOpenableUrl(const QString& url);
/// The label of a link chip: the URL's last path segment, or the whole URL.
[[nodiscard]] QString timelineLinkLabel(const QString& url);
/// The weekday span of a card ("Mon – Wed") when its logs fall on different days.
[[nodiscard]] std::optional<QString> timelineDaySpan(const TimelineCard& card);
/// What dragging the card carries: its plan, or its newest log.
[[nodiscard]] ProjectContextRef timelineCardRef(const TimelineCard& card);
/// The detail view's rows, newest first: a date heading before each new day, then logs.
using TimelineDetailRow = std::variant<QDate, ProgressLog>;
[[nodiscard]] QList<TimelineDetailRow> timelineDetailRows(const TimelineCard& card);
/// A log's tags as labels: the first four that do not start with "type:".
[[nodiscard]] QStringList timelineShownTags(const ProgressLog& log);

/// The range picker's choice while it is open: first and last day, and the month shown
/// last. Days after today cannot be picked and the months stop at the current one.
class TimelineRangeSelection {
 public:
  /// Set up from the period being shown: its first day up to its last day or today.
  TimelineRangeSelection(const TimelinePeriod& period, const QDateTime& now);

  /// A day tapped: starts a new range, moves the start back or sets the end.
  void tap(const QDate& day);
  /// The first and last day of the preset "last n days" (today included).
  [[nodiscard]] std::pair<QDate, QDate> preset(int n) const;
  [[nodiscard]] bool canForward() const;
  void stepMonth(int n);
  [[nodiscard]] bool canApply() const { return start_.has_value(); }
  /// The range Apply would give (a single day while no end is picked).
  [[nodiscard]] std::pair<QDate, QDate> applied() const;
  /// "Pick a start day", "Mar 2 – pick an end day" or "Mar 2, 2026 – Mar 9, 2026 · 8 days".
  [[nodiscard]] QString status() const;

  [[nodiscard]] std::optional<QDate> start() const { return start_; }
  [[nodiscard]] std::optional<QDate> end() const { return end_; }
  [[nodiscard]] QDate month() const { return month_; }
  [[nodiscard]] QDate today() const { return today_; }

 private:
  std::optional<QDate> start_;
  std::optional<QDate> end_;
  QDate month_;
  QDate today_;
};

}  // namespace hv
