// The timeline's words and small rules, in a pinned time zone (New York) with English
// names: period labels and phrases, text cleaning, relative age, which URLs preview or
// open, the drag reference of a card, the detail rows, and the range picker's choice.
#include "timeline_test_types.h"
#include "vision/timeline_text.h"

#include <QTest>

#include <ctime>

#include "test_main.h"

using namespace hv;

namespace {

QDateTime ttAt(const QString& iso) { return QDateTime::fromString(iso, Qt::ISODate); }

ProgressLog ttLog(const QString& id, ProgressLogType type, const QString& iso, const QString& content = {},
                  std::optional<QString> planId = std::nullopt) {
  ProgressLog log;
  log.logId = id;
  log.type = type;
  log.createdAt = ttAt(iso);
  log.content = content;
  log.planId = std::move(planId);
  return log;
}

TimelinePeriod ttPeriod(TimelinePeriodKind kind, const QDate& first, const QDate& last = {}) {
  return kind == TimelinePeriodKind::custom ? TimelinePeriod::custom(first, last)
                                            : TimelinePeriod::containing(kind, TimelinePeriod::midnight(first));
}

const QString kDash = QStringLiteral(" \u2013 ");

}  // namespace

class TimelineTextTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qputenv("TZ", "America/New_York");
    tzset();
    QLocale::setDefault(QLocale(QLocale::German));  // names stay English all the same
  }

  void labels_data() {
    QTest::addColumn<TimelinePeriodKind>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("phrase");
    using K = TimelinePeriodKind;
    const QString now = QStringLiteral("2026-03-11T10:00:00");
    QTest::newRow("today") << K::day << QDate(2026, 3, 11) << QDate() << now << "Today"
                           << "today";
    QTest::newRow("yesterday") << K::day << QDate(2026, 3, 10) << QDate() << now << "Yesterday"
                               << "on Mar 10";
    QTest::newRow("an older day") << K::day << QDate(2026, 3, 3) << QDate() << now << "Tue, Mar 3"
                                  << "on Mar 3";
    QTest::newRow("this week") << K::week << QDate(2026, 3, 11) << QDate() << now << "Mar 8" + kDash + "14"
                               << "this week";
    QTest::newRow("week over a month end")
        << K::week << QDate(2026, 3, 30) << QDate() << now << "Mar 29" + kDash + "Apr 4"
        << "that week";
    QTest::newRow("week over a year end, seen later")
        << K::week << QDate(2026, 1, 1) << QDate() << now << "Dec 28" + kDash + "Jan 3, 2026"
        << "that week";
    QTest::newRow("a month") << K::month << QDate(2026, 3, 5) << QDate() << now << "March 2026"
                             << "this month";
    QTest::newRow("an earlier month") << K::month << QDate(2026, 1, 5) << QDate() << now << "January 2026"
                                      << "in January";
    QTest::newRow("one custom day") << K::custom << QDate(2026, 3, 4) << QDate(2026, 3, 4) << now << "Mar 4"
                                    << "in this range";
    QTest::newRow("custom range in an earlier year")
        << K::custom << QDate(2024, 12, 28) << QDate(2025, 1, 3) << now << "Dec 28" + kDash + "Jan 3, 2025"
        << "in this range";
  }
  void labels() {
    QFETCH(TimelinePeriodKind, kind);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, now);
    QFETCH(QString, label);
    QFETCH(QString, phrase);
    const TimelinePeriod p = ttPeriod(kind, first, last);
    QCOMPARE(timelinePeriodLabel(p, ttAt(now)), label);
    QCOMPARE(timelinePeriodPhrase(p, ttAt(now)), phrase);
  }

  void clean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("word, colon, URL") << "Screenshot: https://cdn.io/shots/home.png"
                                      << "Screenshot";
    QTest::newRow("only a URL") << "https://cdn.io/docs/spec.pdf"
                                << "spec.pdf";
    QTest::newRow("URL ending in a slash") << "https://cdn.io/docs/"
                                           << "https://cdn.io/docs/";
    QTest::newRow("dash and dot before it") << "Release notes \u2014 \u00B7 - https://a.io/n"
                                            << "Release notes";
    QTest::newRow("URL inside") << "Read https://a.io/x first"
                                << "Read  first";
    QTest::newRow("no URL, trimmed") << "  Built it \n"
                                     << "Built it";
  }
  void clean() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(timelineClean(text), shown);
  }

  void relative_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("age");
    const QString now = QStringLiteral("2026-03-11T13:00:00");  // a Wednesday
    QTest::newRow("30 s ahead") << "2026-03-11T13:00:30"
                                << "just now";
    QTest::newRow("59 s") << "2026-03-11T12:59:01"
                          << "just now";
    QTest::newRow("5 min") << "2026-03-11T12:55:00"
                           << "5m ago";
    QTest::newRow("90 min, same day") << "2026-03-11T11:30:00"
                                      << "1h ago";
    QTest::newRow("yesterday") << "2026-03-10T20:00:00"
                               << "yesterday";
    QTest::newRow("five days") << "2026-03-06T13:00:00"
                               << "Fri";
    QTest::newRow("six days") << "2026-03-05T12:00:00"
                              << "Mar 5";
  }
  void relative() {
    QFETCH(QString, time);
    QFETCH(QString, age);
    QCOMPARE(timelineRelative(ttAt(time), ttAt("2026-03-11T13:00:00")), age);
  }

  void urls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("opens");
    QTest::newRow("upper-case PNG with a query") << "https://cdn.io/a.PNG?x=1" << true << true << true;
    QTest::newRow("jpeg with a fragment") << "https://cdn.io/a.jpeg#top" << true << true << true;
    QTest::newRow("plain-http picture: link only") << "http://cdn.io/a.png" << true << false << true;
    QTest::newRow("pdf") << "https://cdn.io/a.pdf" << false << false << true;
    QTest::newRow("mail") << "mailto:team@example.com" << false << false << true;
    QTest::newRow("file") << "file:///etc/passwd.png" << true << false << false;
    QTest::newRow("custom scheme") << "steam://run/1" << false << false << false;
    QTest::newRow("does not parse") << "https://exa mple.com/a.png" << true << false << false;
  }
  void urls() {
    QFETCH(QString, url);
    QFETCH(bool, image);
    QFETCH(bool, preview);
    QFETCH(bool, opens);
    QCOMPARE(timelineIsImageUrl(url), image);
    QCOMPARE(timelineMayPreview(url), preview);
    QCOMPARE(timelineOpenableUrl(url).has_value(), opens);
  }

  void refsAndRows() {
    using T = ProgressLogType;
    const QList<ProgressLog> logs{ttLog("d", T::decisionMade, "2026-03-11T09:00:00", QString(70, QLatin1Char('y'))),
                                  ttLog("c", T::planCreated, "2026-03-09T09:00:00", "Plan it", "p1"),
                                  ttLog("s", T::taskStarted, "2026-03-11T08:00:00", "Go", "p1"),
                                  ttLog("x", T::taskCompleted, "2026-03-10T23:30:00", "Done", "p1")};
    const QList<TimelineCard> cards = buildCards(logs, {});
    QCOMPARE(cards.size(), 2);
    const ProjectContextRef decision = timelineCardRef(cards[0]);
    QCOMPARE(decision.type, QStringLiteral("LOG"));
    QCOMPARE(decision.id, QStringLiteral("d"));
    QCOMPARE(decision.title, QString(60, QLatin1Char('y')) + QChar(0x2026));
    const ProjectContextRef plan = timelineCardRef(cards[1]);
    QCOMPARE(plan.type, QStringLiteral("PLAN"));
    QCOMPARE(plan.id, QStringLiteral("p1"));
    QCOMPARE(plan.title, QStringLiteral("Plan it"));
    QCOMPARE(timelineDaySpan(cards[1]), std::optional<QString>("Mon" + kDash + "Wed"));
    QCOMPARE(timelineDaySpan(cards[0]), std::nullopt);

    // Three days, newest first, each with its heading.
    const QList<TimelineDetailRow> rows = timelineDetailRows(cards[1]);
    QStringList shape;
    for (const TimelineDetailRow& r : rows)
      shape << (std::holds_alternative<QDate>(r) ? std::get<QDate>(r).toString(Qt::ISODate)
                                                 : std::get<ProgressLog>(r).logId);
    QCOMPARE(shape, (QStringList{"2026-03-11", "s", "2026-03-10", "x", "2026-03-09", "c"}));

    ProgressLog tagged = logs[0];
    tagged.tags = {"type:decision", "storage", "type:x", "db", "a", "b", "c"};
    QCOMPARE(timelineShownTags(tagged), (QStringList{"storage", "db", "a", "b"}));
  }

  void pickerSetUp_data() {
    QTest::addColumn<TimelinePeriodKind>("kind");
    QTest::addColumn<QDate>("in");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("month");
    QTest::addColumn<bool>("forward");
    using K = TimelinePeriodKind;
    QTest::newRow("current week: Sunday to today")
        << K::week << QDate(2026, 3, 11) << QDate(2026, 3, 8) << QDate(2026, 3, 11) << QDate(2026, 3, 1) << false;
    QTest::newRow("current month: 1st to today")
        << K::month << QDate(2026, 3, 2) << QDate(2026, 3, 1) << QDate(2026, 3, 11) << QDate(2026, 3, 1) << false;
    QTest::newRow("past month: all of it")
        << K::month << QDate(2026, 1, 20) << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QDate(2026, 1, 1) << true;
  }
  void pickerSetUp() {
    QFETCH(TimelinePeriodKind, kind);
    QFETCH(QDate, in);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, month);
    QFETCH(bool, forward);
    const TimelineRangeSelection s(ttPeriod(kind, in), ttAt("2026-03-11T10:00:00"));
    QCOMPARE(s.start(), std::optional<QDate>(start));
    QCOMPARE(s.end(), std::optional<QDate>(end));
    QCOMPARE(s.month(), month);
    QCOMPARE(s.canForward(), forward);
  }

  void pickerTaps() {
    TimelineRangeSelection s(ttPeriod(TimelinePeriodKind::week, QDate(2026, 3, 11)), ttAt("2026-03-11T10:00:00"));
    // A third tap (after start and end) begins a new range.
    s.tap(QDate(2026, 3, 5));
    QCOMPARE(s.start(), std::optional<QDate>(QDate(2026, 3, 5)));
    QCOMPARE(s.end(), std::nullopt);
    QVERIFY(s.canApply());
    QCOMPARE(s.applied(), std::make_pair(QDate(2026, 3, 5), QDate(2026, 3, 5)));
    QCOMPARE(s.status(), QStringLiteral("Mar 5") + kDash + "pick an end day");
    s.tap(QDate(2026, 3, 2));  // before the start: moves it
    QCOMPARE(s.start(), std::optional<QDate>(QDate(2026, 3, 2)));
    QCOMPARE(s.end(), std::nullopt);
    s.tap(QDate(2026, 3, 20));  // after today: not pickable
    QCOMPARE(s.end(), std::nullopt);
    s.tap(QDate(2026, 3, 9));
    QCOMPARE(s.applied(), std::make_pair(QDate(2026, 3, 2), QDate(2026, 3, 9)));
    // Calendar days, also over the spring change (the 8th is 23 hours long).
    QCOMPARE(s.status(), "Mar 2, 2026" + kDash + "Mar 9, 2026 \u00B7 8 days");
    s.tap(QDate(2026, 3, 4));
    s.tap(QDate(2026, 3, 4));
    QCOMPARE(s.status(), "Mar 4, 2026" + kDash + "Mar 4, 2026 \u00B7 1 days");
    QCOMPARE(s.preset(7), std::make_pair(QDate(2026, 3, 5), QDate(2026, 3, 11)));
    QCOMPARE(s.preset(90), std::make_pair(QDate(2025, 12, 12), QDate(2026, 3, 11)));
    s.stepMonth(1);  // already the current month
    QCOMPARE(s.month(), QDate(2026, 3, 1));
    s.stepMonth(-1);
    QVERIFY(s.canForward());
    s.stepMonth(1);
    QVERIFY(!s.canForward());
  }
};

HV_TEST_MAIN(TimelineTextTest)
#include "test_timeline_text.moc"
