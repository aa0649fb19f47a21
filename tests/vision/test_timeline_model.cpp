// The timeline's model, in a pinned time zone with a daylight-saving change (New York,
// 8 March and 1 November 2026): periods and their arithmetic across the change and month
// ends, the merge of fetched and host logs, grouping into cards, the summary, the counts
// per day and the filters.
#include "timeline_test_types.h"
#include "vision/timeline_model.h"

#include <QTest>

#include <ctime>

#include "test_main.h"

using namespace hv;

namespace {

QDateTime tmLocal(const QString& iso) { return QDateTime::fromString(iso, Qt::ISODate); }

ProgressLog tmLog(const QString& id, ProgressLogType type, const QString& iso, const QString& content = {},
                  std::optional<QString> planId = std::nullopt) {
  ProgressLog log;
  log.logId = id;
  log.type = type;
  log.createdAt = tmLocal(iso);
  log.content = content;
  log.planId = std::move(planId);
  return log;
}

ProjectPlan tmPlan(const QString& id, const QString& title) {
  ProjectPlan plan;
  plan.projectPlanId = id;
  plan.title = title;
  return plan;
}

QStringList tmIds(const QList<ProgressLog>& logs) {
  QStringList out;
  for (const ProgressLog& l : logs) out << l.logId;
  return out;
}

void tmVerifyMidnight(const QDateTime& t, const QDate& date) {
  QCOMPARE(t.toLocalTime().date(), date);
  QCOMPARE(t.toLocalTime().time(), QTime(0, 0));
}

}  // namespace

class TimelineModelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qputenv("TZ", "America/New_York");
    tzset();
    // 2026-03-08 02:00 skips to 03:00: that day is 23 hours long.
    QCOMPARE(tmLocal("2026-03-08T00:00:00").secsTo(tmLocal("2026-03-09T00:00:00")), 23 * 3600);
  }

  void containing_data() {
    QTest::addColumn<TimelinePeriodKind>("kind");
    QTest::addColumn<QString>("at");
    QTest::addColumn<TimelinePeriodKind>("resultKind");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    using K = TimelinePeriodKind;
    QTest::newRow("week of a Sunday starts that Sunday")
        << K::week << "2026-03-08T15:00:00" << K::week << QDate(2026, 3, 8) << QDate(2026, 3, 15);
    QTest::newRow("week of a Saturday starts six days back, over the change")
        << K::week << "2026-03-07T23:59:00" << K::week << QDate(2026, 3, 1) << QDate(2026, 3, 8);
    QTest::newRow("week over the autumn change")
        << K::week << "2026-11-02T09:00:00" << K::week << QDate(2026, 11, 1) << QDate(2026, 11, 8);
    QTest::newRow("week over a year end")
        << K::week << "2026-01-01T12:00:00" << K::week << QDate(2025, 12, 28) << QDate(2026, 1, 4);
    QTest::newRow("month of December 15")
        << K::month << "2026-12-15T08:00:00" << K::month << QDate(2026, 12, 1) << QDate(2027, 1, 1);
    QTest::newRow("month of a month's last day")
        << K::month << "2026-01-31T23:30:00" << K::month << QDate(2026, 1, 1) << QDate(2026, 2, 1);
    QTest::newRow("day of the spring change")
        << K::day << "2026-03-08T12:00:00" << K::day << QDate(2026, 3, 8) << QDate(2026, 3, 9);
    QTest::newRow("custom gives the day")
        << K::custom << "2026-05-05T05:05:00" << K::day << QDate(2026, 5, 5) << QDate(2026, 5, 6);
  }
  void containing() {
    QFETCH(TimelinePeriodKind, kind);
    QFETCH(QString, at);
    QFETCH(TimelinePeriodKind, resultKind);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const TimelinePeriod p = TimelinePeriod::containing(kind, tmLocal(at));
    QCOMPARE(p.kind, resultKind);
    tmVerifyMidnight(p.start, start);
    tmVerifyMidnight(p.end, end);
    QVERIFY(p.contains(tmLocal(at)));
  }

  void shift_data() {
    QTest::addColumn<TimelinePeriodKind>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");  // custom only
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    using K = TimelinePeriodKind;
    QTest::newRow("day onto the spring change")
        << K::day << QDate(2026, 3, 7) << QDate() << 1 << QDate(2026, 3, 8) << QDate(2026, 3, 9);
    QTest::newRow("day back over the autumn change")
        << K::day << QDate(2026, 11, 2) << QDate() << -1 << QDate(2026, 11, 1) << QDate(2026, 11, 2);
    QTest::newRow("week forward over the change")
        << K::week << QDate(2026, 3, 1) << QDate() << 1 << QDate(2026, 3, 8) << QDate(2026, 3, 15);
    QTest::newRow("week back two") << K::week << QDate(2026, 3, 8) << QDate() << -2 << QDate(2026, 2, 22)
                                   << QDate(2026, 3, 1);
    QTest::newRow("January back to December")
        << K::month << QDate(2026, 1, 1) << QDate() << -1 << QDate(2025, 12, 1) << QDate(2026, 1, 1);
    QTest::newRow("December on to January")
        << K::month << QDate(2026, 12, 1) << QDate() << 1 << QDate(2027, 1, 1) << QDate(2027, 2, 1);
    QTest::newRow("month over the spring change")
        << K::month << QDate(2026, 2, 1) << QDate() << 1 << QDate(2026, 3, 1) << QDate(2026, 4, 1);
    QTest::newRow("ten days back, not a leap year")
        << K::custom << QDate(2026, 3, 1) << QDate(2026, 3, 10) << -1 << QDate(2026, 2, 19) << QDate(2026, 3, 1);
    QTest::newRow("ten days forward over the change")
        << K::custom << QDate(2026, 3, 1) << QDate(2026, 3, 10) << 1 << QDate(2026, 3, 11) << QDate(2026, 3, 21);
    QTest::newRow("one custom day") << K::custom << QDate(2026, 3, 8) << QDate(2026, 3, 8) << 1 << QDate(2026, 3, 9)
                                    << QDate(2026, 3, 10);
  }
  void shift() {
    QFETCH(TimelinePeriodKind, kind);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, n);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const TimelinePeriod p = kind == TimelinePeriodKind::custom
                                 ? TimelinePeriod::custom(first, last)
                                 : TimelinePeriod::containing(kind, TimelinePeriod::midnight(first));
    const TimelinePeriod s = p.shift(n);
    QCOMPARE(s.kind, kind);
    tmVerifyMidnight(s.start, start);
    tmVerifyMidnight(s.end, end);
    QCOMPARE(s.shift(-n), p);
  }

  void days_data() {
    QTest::addColumn<TimelinePeriodKind>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("count");
    using K = TimelinePeriodKind;
    QTest::newRow("a day") << K::day << QDate(2026, 3, 8) << QDate() << 1;
    QTest::newRow("the week of the change") << K::week << QDate(2026, 3, 8) << QDate() << 7;
    QTest::newRow("February") << K::month << QDate(2026, 2, 10) << QDate() << 28;
    QTest::newRow("a leap February") << K::month << QDate(2028, 2, 10) << QDate() << 29;
    QTest::newRow("November, over the autumn change") << K::month << QDate(2026, 11, 3) << QDate() << 30;
    QTest::newRow("custom ten") << K::custom << QDate(2026, 3, 1) << QDate(2026, 3, 10) << 10;
    QTest::newRow("custom one") << K::custom << QDate(2026, 3, 1) << QDate(2026, 3, 1) << 1;
  }
  void days() {
    QFETCH(TimelinePeriodKind, kind);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, count);
    const TimelinePeriod p = kind == TimelinePeriodKind::custom
                                 ? TimelinePeriod::custom(first, last)
                                 : TimelinePeriod::containing(kind, TimelinePeriod::midnight(first));
    const QList<QDateTime> days = p.days();
    QCOMPARE(p.dayCount(), count);
    QCOMPARE(days.size(), count);
    for (int i = 0; i < days.size(); ++i) tmVerifyMidnight(days[i], p.start.date().addDays(i));
  }

  void boundaries() {
    const TimelinePeriod week = TimelinePeriod::containing(TimelinePeriodKind::week, tmLocal("2026-03-10T10:00:00"));
    QVERIFY(week.contains(week.start));
    QVERIFY(!week.contains(week.end));
    QVERIFY(week.contains(week.end.addMSecs(-1)));
    QVERIFY(week.isCurrent(week.end.addMSecs(-1)));
    QVERIFY(!week.isCurrent(week.end));
    QCOMPARE(week, TimelinePeriod::containing(TimelinePeriodKind::week, tmLocal("2026-03-14T23:59:59")));
    QVERIFY(!(week == week.shift(1)));
  }

  void merge_data() {
    QTest::addColumn<QList<ProgressLog>>("fetched");
    QTest::addColumn<QList<ProgressLog>>("host");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("contents");
    const QString inside = QStringLiteral("2026-03-10T10:00:00");
    QTest::newRow("host copy wins") << QList<ProgressLog>{tmLog("a", ProgressLogType::microLog, inside, "fetched")}
                                    << QList<ProgressLog>{tmLog("a", ProgressLogType::microLog, inside, "host")}
                                    << QStringList{"a"} << QStringList{"host"};
    QTest::newRow("no ids, same time and text collapse")
        << QList<ProgressLog>{tmLog("", ProgressLogType::microLog, inside, "same")}
        << QList<ProgressLog>{tmLog("", ProgressLogType::microLog, inside, "same"),
                              tmLog("", ProgressLogType::microLog, inside, "other")}
        << QStringList{"", ""} << QStringList{"same", "other"};
    QTest::newRow("start in, end out, newest first")
        << QList<ProgressLog>{tmLog("start", ProgressLogType::microLog, "2026-03-08T00:00:00"),
                              tmLog("end", ProgressLogType::microLog, "2026-03-15T00:00:00"),
                              tmLog("mid", ProgressLogType::microLog, "2026-03-12T00:00:00")}
        << QList<ProgressLog>{tmLog("before", ProgressLogType::microLog, "2026-03-07T23:59:59")}
        << QStringList{"mid", "start"} << QStringList{"", ""};
  }
  void merge() {
    QFETCH(QList<ProgressLog>, fetched);
    QFETCH(QList<ProgressLog>, host);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, contents);
    const TimelinePeriod week = TimelinePeriod::containing(TimelinePeriodKind::week, tmLocal("2026-03-10T10:00:00"));
    const QList<ProgressLog> out = mergeInPeriod(fetched, host, week);
    QCOMPARE(tmIds(out), ids);
    QStringList texts;
    for (const ProgressLog& l : out) texts << l.content;
    QCOMPARE(texts, contents);
  }

  void cards_data() {
    QTest::addColumn<QList<ProgressLog>>("logs");
    QTest::addColumn<QList<ProjectPlan>>("plans");
    QTest::addColumn<QStringList>("keys");    // newest card first
    QTest::addColumn<QStringList>("titles");  // same order
    using T = ProgressLogType;
    QTest::newRow("decision in a plan joins it")
        << QList<ProgressLog>{tmLog("d1", T::decisionMade, "2026-03-10T10:00:00", "Use SQLite", "p1"),
                              tmLog("c1", T::planCreated, "2026-03-09T10:00:00", "Storage", "p1")}
        << QList<ProjectPlan>{tmPlan("p1", "Offline storage")} << QStringList{"plan:p1"}
        << QStringList{"Offline storage"};
    QTest::newRow("two decisions, two cards")
        << QList<ProgressLog>{tmLog("d1", T::decisionMade, "2026-03-10T10:00:00", "One"),
                              tmLog("d2", T::decisionMade, "2026-03-11T10:00:00", "Two")}
        << QList<ProjectPlan>{} << QStringList{"decision:d2", "decision:d1"} << QStringList{"Decision", "Decision"};
    QTest::newRow("each kind its card")
        << QList<ProgressLog>{tmLog("a", T::ceoRejected, "2026-03-10T10:00:00"),
                              tmLog("s", T::strategySkipped, "2026-03-10T11:00:00"),
                              tmLog("m", T::microLog, "2026-03-10T12:00:00", "See (https://x.io/a.png) now"),
                              tmLog("l", T::microLog, "2026-03-10T13:00:00", "plain"),
                              tmLog("t", T::strategyTriggered, "2026-03-10T09:00:00")}
        << QList<ProjectPlan>{} << QStringList{"logs", "media", "discussion", "autopilot"}
        << QStringList{"Activity log", "Media and links", "Group discussions", "Autopilot"};
    const QString long61 = QString(61, QLatin1Char('x'));
    QTest::newRow("missing plan titled by its oldest created log")
        << QList<ProgressLog>{tmLog("n", T::planCreated, "2026-03-10T10:00:00", "Newer title", "p9"),
                              tmLog("o", T::planCreated, "2026-03-09T10:00:00", "  " + long61 + " ", "p9"),
                              tmLog("b", T::planCreated, "2026-03-08T10:00:00", "   ", "p9")}
        << QList<ProjectPlan>{} << QStringList{"plan:p9"} << QStringList{QString(60, QLatin1Char('x')) + QChar(0x2026)};
    QTest::newRow("missing plan without a created log")
        << QList<ProgressLog>{tmLog("t", T::taskStarted, "2026-03-10T10:00:00", "Go", "p8")} << QList<ProjectPlan>{}
        << QStringList{"plan:p8"} << QStringList{"Plan"};
    QTest::newRow("empty plan id is no plan")
        << QList<ProgressLog>{tmLog("t", T::taskCompleted, "2026-03-10T10:00:00", "Done", "")} << QList<ProjectPlan>{}
        << QStringList{"logs"} << QStringList{"Activity log"};
    QTest::newRow("none") << QList<ProgressLog>{} << QList<ProjectPlan>{} << QStringList{} << QStringList{};
  }
  void cards() {
    QFETCH(QList<ProgressLog>, logs);
    QFETCH(QList<ProjectPlan>, plans);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, titles);
    const QList<TimelineCard> cards = buildCards(logs, plans);
    QStringList gotKeys, gotTitles;
    for (const TimelineCard& c : cards) {
      gotKeys << c.key;
      gotTitles << c.title;
      QVERIFY(!c.logs.isEmpty());
      for (int i = 1; i < c.logs.size(); ++i) QVERIFY(c.logs[i - 1].createdAt >= c.logs[i].createdAt);
      QCOMPARE(c.plan.has_value(), c.category == TimelineCategory::plan &&
                                       std::any_of(plans.begin(), plans.end(), [&](const ProjectPlan& p) {
                                         return c.key == "plan:" + p.projectPlanId;
                                       }));
    }
    QCOMPARE(gotKeys, keys);
    QCOMPARE(gotTitles, titles);
  }

  void cardCounts() {
    using T = ProgressLogType;
    const QList<ProgressLog> logs{tmLog("1", T::taskCompleted, "2026-03-10T10:00:00", "a", "p"),
                                  tmLog("2", T::taskCompleted, "2026-03-10T11:00:00", "b https://h.io/x.pdf", "p"),
                                  tmLog("3", T::planCompleted, "2026-03-10T12:00:00", "c", "p"),
                                  tmLog("4", T::taskFailed, "2026-03-10T09:00:00", "see https://h.io/y.png", "p")};
    const TimelineCard card = buildCards(logs, {}).front();
    QCOMPARE(card.doneCount(), 3);
    QCOMPARE(card.failedCount(), 1);
    QVERIFY(card.hasFailure());
    QCOMPARE(card.latest().logId, QStringLiteral("3"));
    QCOMPARE(card.latestUrl(), std::optional<QString>("https://h.io/x.pdf"));
  }

  void summaryAndDays() {
    using T = ProgressLogType;
    const QList<ProgressLog> logs{tmLog("1", T::taskCompleted, "2026-03-08T00:30:00", "", "p1"),
                                  tmLog("2", T::ceoRejected, "2026-03-08T23:30:00"),
                                  tmLog("3", T::decisionMade, "2026-03-10T10:00:00", "", ""),
                                  tmLog("4", T::planFailed, "2026-03-14T23:59:00", "", "p2"),
                                  tmLog("5", T::autopilotStarted, "2026-03-20T10:00:00"),
                                  tmLog("6", T::planCompleted, "2026-03-09T01:00:00", "", "p1")};
    const TimelineSummary s = TimelineSummary::of(logs);
    QCOMPARE(s, (TimelineSummary{.total = 6, .done = 2, .failed = 2, .plans = 3, .autopilot = 2, .decisions = 1}));
    const TimelinePeriod week = TimelinePeriod::containing(TimelinePeriodKind::week, tmLocal("2026-03-08T12:00:00"));
    const auto counts = countsByDay(logs, week);
    QCOMPARE(int(counts.size()), 7);
    QList<int> n;
    for (const auto& [day, c] : counts) n << c;
    QCOMPARE(n, (QList<int>{2, 1, 1, 0, 0, 0, 1}));
    QCOMPARE(TimelineSummary::of({}), TimelineSummary{});
    for (const auto& [day, c] : countsByDay({}, week)) QCOMPARE(c, 0);
  }

  void filters_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasPlan");
    QTest::addColumn<QList<TimelineFilter>>("passes");
    using T = ProgressLogType;
    using F = TimelineFilter;
    QTest::newRow("task completed") << int(T::taskCompleted) << false << QList<F>{F::done};
    QTest::newRow("plan completed in a plan") << int(T::planCompleted) << true << QList<F>{F::done, F::plans};
    QTest::newRow("rejected: failure and autopilot")
        << int(T::ceoRejected) << false << QList<F>{F::failed, F::autopilot};
    QTest::newRow("task failed") << int(T::taskFailed) << false << QList<F>{F::failed};
    QTest::newRow("unattended decision") << int(T::unattendedDecision) << false << QList<F>{F::autopilot};
    QTest::newRow("decision") << int(T::decisionMade) << false << QList<F>{F::decisions};
    QTest::newRow("micro log") << int(T::microLog) << false << QList<F>{};
  }
  void filters() {
    QFETCH(int, type);
    QFETCH(bool, hasPlan);
    QFETCH(QList<TimelineFilter>, passes);
    const ProgressLog log =
        tmLog("x", ProgressLogType(type), "2026-03-10T10:00:00", "", hasPlan ? "p" : std::optional<QString>());
    for (TimelineFilter f : {TimelineFilter::done, TimelineFilter::failed, TimelineFilter::plans,
                             TimelineFilter::autopilot, TimelineFilter::decisions})
      QCOMPARE(matchesFilter(log, f), passes.contains(f));
  }

  void urls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");  // empty: none
    QTest::newRow("in parentheses") << "Shot (https://cdn.io/a.png) here"
                                    << "https://cdn.io/a.png";
    QTest::newRow("first of two") << "http://a.io/x then https://b.io/y"
                                  << "http://a.io/x";
    QTest::newRow("up to a blank") << "see https://a.io/p?q=1\tnext"
                                   << "https://a.io/p?q=1";
    QTest::newRow("scheme is case-sensitive") << "HTTPS://A.IO/x"
                                              << "";
    QTest::newRow("other schemes") << "ftp://a.io/x file:///etc/passwd"
                                   << "";
    QTest::newRow("nothing") << "plain words"
                             << "";
  }
  void urls() {
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(firstUrl(text).value_or(QString()), url);
  }
};

HV_TEST_MAIN(TimelineModelTest)
#include "test_timeline_model.moc"
