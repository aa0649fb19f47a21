#include "vision/timeline_model.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <algorithm>

namespace hv {

namespace {

constexpr int kPlanTitleMax = 60;

bool newerFirst(const ProgressLog& a, const ProgressLog& b) { return a.createdAt > b.createdAt; }

const QRegularExpression& _urlRe() {
  static const QRegularExpression re(QStringLiteral("https?://[^\\s)]+"));
  return re;
}

std::optional<QString> _planTitleFromLogs(const QList<ProgressLog>& newestFirst) {
  for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
    if (it->type != ProgressLogType::planCreated) continue;
    const QString text = it->content.trimmed();
    if (text.isEmpty()) continue;
    return text.size() <= kPlanTitleMax ? text : text.left(kPlanTitleMax) + QChar(0x2026);
  }
  return std::nullopt;
}

QString fixedTitle(TimelineCategory category) {
  switch (category) {
    case TimelineCategory::autopilot:
      return QStringLiteral("Autopilot");
    case TimelineCategory::decision:
      return QStringLiteral("Decision");
    case TimelineCategory::discussion:
      return QStringLiteral("Group discussions");
    case TimelineCategory::media:
      return QStringLiteral("Media and links");
    case TimelineCategory::logs:
    case TimelineCategory::plan:
      break;
  }
  return QStringLiteral("Activity log");
}

}  // namespace

// ---- TimelinePeriod ----------------------------------------------------------------------

QDateTime TimelinePeriod::midnight(const QDate& date) { return QDateTime(date, QTime(0, 0), Qt::LocalTime); }

QDateTime TimelinePeriod::_day(const QDateTime& time) { return midnight(time.toLocalTime().date()); }

TimelinePeriod TimelinePeriod::containing(TimelinePeriodKind kind, const QDateTime& time) {
  const QDate d = time.toLocalTime().date();
  switch (kind) {
    case TimelinePeriodKind::week: {
      const int back = d.dayOfWeek() % 7;  // Sunday 0 … Saturday 6
      const QDate first = d.addDays(-back);
      return {kind, midnight(first), midnight(first.addDays(7))};
    }
    case TimelinePeriodKind::month: {
      const QDate first(d.year(), d.month(), 1);
      return {kind, midnight(first), midnight(first.addMonths(1))};
    }
    case TimelinePeriodKind::day:
    case TimelinePeriodKind::custom:
      break;
  }
  return {TimelinePeriodKind::day, midnight(d), midnight(d.addDays(1))};
}

TimelinePeriod TimelinePeriod::custom(const QDate& first, const QDate& last) {
  return {TimelinePeriodKind::custom, midnight(first), midnight(last.addDays(1))};
}

TimelinePeriod TimelinePeriod::shift(int n) const {
  const QDate s = start.toLocalTime().date();
  const QDate e = end.toLocalTime().date();
  switch (kind) {
    case TimelinePeriodKind::day:
      return {kind, midnight(s.addDays(n)), midnight(e.addDays(n))};
    case TimelinePeriodKind::week:
      return {kind, midnight(s.addDays(7LL * n)), midnight(e.addDays(7LL * n))};
    case TimelinePeriodKind::month: {
      const QDate first = QDate(s.year(), s.month(), 1).addMonths(n);
      return {kind, midnight(first), midnight(first.addMonths(1))};
    }
    case TimelinePeriodKind::custom: {
      const qint64 c = dayCount();
      return {kind, midnight(s.addDays(n * c)), midnight(e.addDays(n * c))};
    }
  }
  return *this;
}

QList<QDateTime> TimelinePeriod::days() const {
  QList<QDateTime> out;
  if (!start.isValid() || !end.isValid()) return out;
  // Whole days: counted on dates, so a 23- or 25-hour day is one day all the same.
  QDate d = start.toLocalTime().date();
  for (QDateTime at = midnight(d); at < end; d = d.addDays(1), at = midnight(d)) out << at;
  return out;
}

int TimelinePeriod::dayCount() const { return int(days().size()); }

QDate TimelinePeriod::lastDate() const { return end.toLocalTime().date().addDays(-1); }

// ---- Cards and counts --------------------------------------------------------------------

int TimelineCard::doneCount() const { return int(std::count_if(logs.begin(), logs.end(), isDone)); }

int TimelineCard::failedCount() const { return int(std::count_if(logs.begin(), logs.end(), isFailure)); }

std::optional<QString> TimelineCard::latestUrl() const {
  for (const ProgressLog& log : logs)
    if (auto url = firstUrl(log.content)) return url;
  return std::nullopt;
}

TimelineSummary TimelineSummary::of(const QList<ProgressLog>& logs) {
  TimelineSummary s;
  QSet<QString> plans;
  for (const ProgressLog& log : logs) {
    ++s.total;
    s.done += isDone(log) ? 1 : 0;
    s.failed += isFailure(log) ? 1 : 0;
    s.autopilot += isAutopilot(log) ? 1 : 0;
    s.decisions += log.type == ProgressLogType::decisionMade ? 1 : 0;
    if (log.planId) plans.insert(*log.planId);
  }
  s.plans = int(plans.size());
  return s;
}

bool isDone(const ProgressLog& log) {
  return log.type == ProgressLogType::taskCompleted || log.type == ProgressLogType::planCompleted;
}

bool isFailure(const ProgressLog& log) {
  return log.type == ProgressLogType::taskFailed || log.type == ProgressLogType::planFailed ||
         log.type == ProgressLogType::ceoRejected;
}

bool isAutopilot(const ProgressLog& log) {
  switch (log.type) {
    case ProgressLogType::autopilotStarted:
    case ProgressLogType::ceoReview:
    case ProgressLogType::ceoAwaitingApproval:
    case ProgressLogType::ceoApproved:
    case ProgressLogType::ceoRejected:
    case ProgressLogType::autopilotCompleted:
    case ProgressLogType::unattendedDecision:
      return true;
    default:
      return false;
  }
}

std::optional<QString> firstUrl(const QString& text) {
  const QRegularExpressionMatch m = _urlRe().match(text);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(0);
}

QList<ProgressLog> mergeInPeriod(const QList<ProgressLog>& fetched, const QList<ProgressLog>& host,
                                 const TimelinePeriod& period) {
  QHash<QString, qsizetype> at;
  QList<ProgressLog> out;
  out.reserve(fetched.size() + host.size());
  const auto take = [&](const ProgressLog& log) {
    if (!period.contains(log.createdAt)) return;
    const QString key = !log.logId.isEmpty() ? log.logId
                                             : QString::number(log.createdAt.toMSecsSinceEpoch() * 1000) +
                                                   QLatin1Char('|') + log.content;
    const auto found = at.constFind(key);
    if (found != at.cend()) {
      out[*found] = log;  // the later source (the host) wins
      return;
    }
    at.insert(key, out.size());
    out << log;
  };
  for (const ProgressLog& log : fetched) take(log);
  for (const ProgressLog& log : host) take(log);
  std::stable_sort(out.begin(), out.end(), newerFirst);
  return out;
}

QList<TimelineCard> buildCards(const QList<ProgressLog>& logs, const QList<ProjectPlan>& plans) {
  QHash<QString, ProjectPlan> planById;
  for (const ProjectPlan& plan : plans) planById.insert(plan.projectPlanId, plan);

  QHash<QString, qsizetype> groupOf;
  QList<TimelineCard> cards;
  for (const ProgressLog& log : logs) {
    QString key;
    TimelineCategory category = TimelineCategory::logs;
    if (log.planId && !log.planId->isEmpty()) {
      key = QStringLiteral("plan:") + *log.planId;
      category = TimelineCategory::plan;
    } else if (isAutopilot(log)) {
      key = QStringLiteral("autopilot");
      category = TimelineCategory::autopilot;
    } else if (log.type == ProgressLogType::decisionMade) {
      key = QStringLiteral("decision:") + log.logId;
      category = TimelineCategory::decision;
    } else if (log.type == ProgressLogType::strategyTriggered || log.type == ProgressLogType::strategyCompleted ||
               log.type == ProgressLogType::strategySkipped) {
      key = QStringLiteral("discussion");
      category = TimelineCategory::discussion;
    } else if (firstUrl(log.content)) {
      key = QStringLiteral("media");
      category = TimelineCategory::media;
    } else {
      key = QStringLiteral("logs");
    }
    const auto found = groupOf.constFind(key);
    if (found != groupOf.cend()) {
      cards[*found].logs << log;
      continue;
    }
    groupOf.insert(key, cards.size());
    cards << TimelineCard{.key = key, .category = category, .title = {}, .logs = {log}, .plan = std::nullopt};
  }

  for (TimelineCard& card : cards) {
    std::stable_sort(card.logs.begin(), card.logs.end(), newerFirst);
    if (card.category != TimelineCategory::plan) {
      card.title = fixedTitle(card.category);
      continue;
    }
    const auto plan = planById.constFind(card.key.mid(5));
    if (plan != planById.cend()) {
      card.plan = *plan;
      card.title = plan->title;
    } else {
      card.title = _planTitleFromLogs(card.logs).value_or(QStringLiteral("Plan"));
    }
  }
  std::stable_sort(cards.begin(), cards.end(),
                   [](const TimelineCard& a, const TimelineCard& b) { return a.latestAt() > b.latestAt(); });
  return cards;
}

std::vector<std::pair<QDateTime, int>> countsByDay(const QList<ProgressLog>& logs, const TimelinePeriod& period) {
  std::vector<std::pair<QDateTime, int>> out;
  QHash<QDate, size_t> index;
  for (const QDateTime& day : period.days()) {
    index.insert(day.date(), out.size());
    out.emplace_back(day, 0);
  }
  for (const ProgressLog& log : logs) {
    const auto found = index.constFind(log.createdAt.toLocalTime().date());
    if (found != index.cend()) ++out[*found].second;
  }
  return out;
}

bool matchesFilter(const ProgressLog& log, TimelineFilter filter) {
  switch (filter) {
    case TimelineFilter::done:
      return isDone(log);
    case TimelineFilter::failed:
      return isFailure(log);
    case TimelineFilter::plans:
      return log.planId.has_value();
    case TimelineFilter::autopilot:
      return isAutopilot(log);
    case TimelineFilter::decisions:
      return log.type == ProgressLogType::decisionMade;
  }
  return false;
}

}  // namespace hv
