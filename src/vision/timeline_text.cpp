#include "vision/timeline_text.h"

#include <QLocale>
#include <QRegularExpression>

namespace hv {

namespace {

constexpr int kRefTitleMax = 60;
const QChar kEnDash(0x2013);
const QChar kEllipsis(0x2026);

QString fmt(const QDate& date, const QString& pattern) { return QLocale::c().toString(date, pattern); }

QString fmt(const QDateTime& time, const QString& pattern) {
  return QLocale::c().toString(time.toLocalTime(), pattern);
}

QString lastPathSegment(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return url;
  const QString path = parsed.path();
  if (path.isEmpty()) return url;
  return path.section(QLatin1Char('/'), -1);
}

}  // namespace

QString timelineUnitWord(TimelinePeriodKind kind) {
  switch (kind) {
    case TimelinePeriodKind::day:
      return QStringLiteral("day");
    case TimelinePeriodKind::week:
      return QStringLiteral("week");
    case TimelinePeriodKind::month:
      return QStringLiteral("month");
    case TimelinePeriodKind::custom:
      break;
  }
  return QStringLiteral("range");
}

QString timelinePeriodLabel(const TimelinePeriod& period, const QDateTime& now) {
  const QDate start = period.start.toLocalTime().date();
  const QDate last = period.end.addSecs(-24 * 3600).toLocalTime().date();
  const QDate today = now.toLocalTime().date();
  switch (period.kind) {
    case TimelinePeriodKind::month:
      return fmt(start, QStringLiteral("MMMM yyyy"));
    case TimelinePeriodKind::day:
      if (start == today) return QStringLiteral("Today");
      if (start == now.addSecs(-24 * 3600).toLocalTime().date()) return QStringLiteral("Yesterday");
      return fmt(start, QStringLiteral("ddd, MMM d"));
    case TimelinePeriodKind::week:
    case TimelinePeriodKind::custom:
      break;
  }
  if (start == last) return fmt(start, QStringLiteral("MMM d"));
  const QString suffix = start.year() == today.year() && last.year() == today.year()
                             ? QString()
                             : QStringLiteral(", ") + QString::number(last.year());
  const QString dash = QStringLiteral(" ") + kEnDash + QStringLiteral(" ");
  if (start.year() == last.year() && start.month() == last.month())
    return fmt(start, QStringLiteral("MMM d")) + dash + QString::number(last.day()) + suffix;
  return fmt(start, QStringLiteral("MMM d")) + dash + fmt(last, QStringLiteral("MMM d")) + suffix;
}

QString timelinePeriodPhrase(const TimelinePeriod& period, const QDateTime& now) {
  const bool holdsNow = period.contains(now);
  switch (period.kind) {
    case TimelinePeriodKind::custom:
      return QStringLiteral("in this range");
    case TimelinePeriodKind::month:
      return holdsNow ? QStringLiteral("this month")
                      : QStringLiteral("in ") + fmt(period.start, QStringLiteral("MMMM"));
    case TimelinePeriodKind::week:
      return holdsNow ? QStringLiteral("this week") : QStringLiteral("that week");
    case TimelinePeriodKind::day:
      break;
  }
  return holdsNow ? QStringLiteral("today") : QStringLiteral("on ") + fmt(period.start, QStringLiteral("MMM d"));
}

QString timelineEvents(int count) {
  return QString::number(count) + (count == 1 ? QStringLiteral(" event") : QStringLiteral(" events"));
}

QString timelineClean(const QString& text) {
  const std::optional<QString> url = firstUrl(text);
  if (!url) return text.trimmed();
  QString rest = text;
  rest.remove(rest.indexOf(*url), url->size());
  static const QRegularExpression trailing(QStringLiteral("[\\s\\x{2014}\\-\\x{00B7}:]+$"));
  rest.remove(trailing);
  rest = rest.trimmed();
  if (!rest.isEmpty()) return rest;
  // A URL whose path ends in "/" has an empty last segment: show the URL rather than
  // an entry without any text.
  const QString segment = lastPathSegment(*url);
  return segment.isEmpty() ? *url : segment;
}

QString timelineRelative(const QDateTime& time, const QDateTime& now) {
  const qint64 seconds = time.secsTo(now);
  const qint64 minutes = seconds / 60;
  if (minutes < 1) return QStringLiteral("just now");
  if (minutes < 60) return QString::number(minutes) + QStringLiteral("m ago");
  const QDate day = time.toLocalTime().date();
  if (day == now.toLocalTime().date()) return QString::number(minutes / 60) + QStringLiteral("h ago");
  if (day == now.addSecs(-24 * 3600).toLocalTime().date()) return QStringLiteral("yesterday");
  if (seconds / (24 * 3600) > 5) return fmt(time, QStringLiteral("MMM d"));
  return fmt(time, QStringLiteral("ddd"));
}

bool timelineIsImageUrl(const QString& url) {
  QString path = url;
  const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (cut >= 0) path.truncate(cut);
  path = path.toLower();
  for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"})
    if (path.endsWith(QLatin1String(ext))) return true;
  return false;
}

bool timelineMayPreview(const QString& url) {
  if (!timelineIsImageUrl(url)) return false;
  const QUrl parsed(url, QUrl::StrictMode);
  return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

std::optional<QUrl> timelineOpenableUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return std::nullopt;
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return parsed;
  if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty()) return parsed;
  return std::nullopt;
}

QString timelineLinkLabel(const QString& url) {
  const QString segment = lastPathSegment(url);
  return segment.isEmpty() ? url : segment;
}

std::optional<QString> timelineDaySpan(const TimelineCard& card) {
  const QDateTime newest = card.logs.front().createdAt;
  const QDateTime oldest = card.logs.back().createdAt;
  if (newest.toLocalTime().date() == oldest.toLocalTime().date()) return std::nullopt;
  return fmt(oldest, QStringLiteral("ddd")) + QStringLiteral(" ") + kEnDash + QStringLiteral(" ") +
         fmt(newest, QStringLiteral("ddd"));
}

ProjectContextRef timelineCardRef(const TimelineCard& card) {
  if (card.category == TimelineCategory::plan)
    return {QStringLiteral("PLAN"), card.key.mid(int(QStringLiteral("plan:").size())), card.title};
  const ProgressLog& log = card.latest();
  const QString title = log.content.size() > kRefTitleMax ? log.content.left(kRefTitleMax) + kEllipsis : log.content;
  return {QStringLiteral("LOG"), log.logId, title};
}

QList<TimelineDetailRow> timelineDetailRows(const TimelineCard& card) {
  QList<TimelineDetailRow> rows;
  std::optional<QDate> day;
  for (const ProgressLog& log : card.logs) {
    const QDate d = log.createdAt.toLocalTime().date();
    if (day != d) rows << TimelineDetailRow(d);
    day = d;
    rows << TimelineDetailRow(log);
  }
  return rows;
}

QStringList timelineShownTags(const ProgressLog& log) {
  QStringList out;
  for (const QString& tag : log.tags) {
    if (tag.startsWith(QLatin1String("type:"))) continue;
    out << tag;
    if (out.size() == 4) break;
  }
  return out;
}

// ---- TimelineRangeSelection --------------------------------------------------------------

TimelineRangeSelection::TimelineRangeSelection(const TimelinePeriod& period, const QDateTime& now)
    : today_(now.toLocalTime().date()) {
  start_ = period.start.toLocalTime().date();
  QDate e = period.end.addSecs(-24 * 3600).toLocalTime().date();
  if (e > today_) e = today_;
  end_ = e;
  month_ = QDate(e.year(), e.month(), 1);
}

void TimelineRangeSelection::tap(const QDate& day) {
  if (day > today_) return;
  if (!start_ || end_) {
    start_ = day;
    end_.reset();
  } else if (day < *start_) {
    start_ = day;
  } else {
    end_ = day;
  }
}

std::pair<QDate, QDate> TimelineRangeSelection::preset(int n) const { return {today_.addDays(-(n - 1)), today_}; }

bool TimelineRangeSelection::canForward() const { return month_ < QDate(today_.year(), today_.month(), 1); }

void TimelineRangeSelection::stepMonth(int n) {
  if (n > 0 && !canForward()) return;
  month_ = month_.addMonths(n);
}

std::pair<QDate, QDate> TimelineRangeSelection::applied() const {
  const QDate first = start_.value_or(today_);
  return {first, end_.value_or(first)};
}

QString TimelineRangeSelection::status() const {
  if (!start_) return QStringLiteral("Pick a start day");
  const QString dash = QStringLiteral(" ") + kEnDash + QStringLiteral(" ");
  if (!end_) return fmt(*start_, QStringLiteral("MMM d")) + dash + QStringLiteral("pick an end day");
  // Counted on the calendar: a range over a daylight-saving change is 23 or 25 hours
  // short or long, and counting whole 24-hour spans would lose a day.
  const qint64 days = start_->daysTo(*end_) + 1;
  return fmt(*start_, QStringLiteral("MMM d, yyyy")) + dash + fmt(*end_, QStringLiteral("MMM d, yyyy")) +
         QStringLiteral(" \u00B7 ") + QString::number(days) + QStringLiteral(" days");
}

}  // namespace hv
