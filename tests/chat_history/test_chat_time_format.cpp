// The history's relative times and clock labels.
#include "chat_history/chat_time_format.h"

#include <QTest>

#include "test_main.h"

using namespace hv::chat_history;

class ChatTimeFormatTest : public QObject {
  Q_OBJECT
  const QDateTime now_ = QDateTime(QDate(2026, 12, 14), QTime(15, 30));

 private slots:
  void timeSince_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("36 h: one whole day") << 36LL * 3600 << "yesterday";
    QTest::newRow("24 h") << 24LL * 3600 << "yesterday";
    QTest::newRow("48 h") << 48LL * 3600 << "2 days ago";
    QTest::newRow("10 days") << 10LL * 86400 + 5 << "10 days ago";
    QTest::newRow("90 min") << 90LL * 60 << "1 hour ago";
    QTest::newRow("23 h 59 min") << 23LL * 3600 + 59 * 60 << "23 hours ago";
    QTest::newRow("1 min") << 60LL << "1 minute ago";
    QTest::newRow("59 min 59 s") << 59LL * 60 + 59 << "59 minutes ago";
    QTest::newRow("59 s") << 59LL << "Just now";
    QTest::newRow("now") << 0LL << "Just now";
    QTest::newRow("future, 5 min") << -300LL << "Just now";
    QTest::newRow("future, 3 days") << -3LL * 86400 << "Just now";
  }
  void timeSince() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    QCOMPARE(formatTimeSince(now_.addSecs(-secondsAgo), now_), expected);
  }

  void clock_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("today: time alone") << 3600LL << "2:30 PM";
    QTest::newRow("a day and a bit: time alone") << 40LL * 3600 << "11:30 PM";
    QTest::newRow("two days: date and time") << 48LL * 3600 << "Dec 12, 2026 3:30 PM";
    QTest::newRow("months ago") << 200LL * 86400 << "May 28, 2026 3:30 PM";
  }
  void clock() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString got = formatChatClock(now_.addSecs(-secondsAgo), now_, us);
    got.replace(QChar(0x202F), QLatin1Char(' '));  // some locale data puts a narrow space before AM/PM
    QCOMPARE(got, expected);
  }

  void clockHasNoSeconds() {
    const QString got = formatChatClock(now_.addSecs(-65), now_, QLocale::c());
    QCOMPARE(got, QStringLiteral("15:28"));
  }

  void clockFollowsTheLocale() {
    const QLocale de(QLocale::German, QLocale::Germany);
    const QString got = formatChatClock(now_.addDays(-5), now_, de);
    QVERIFY2(got.startsWith(QStringLiteral("9. Dez")), qPrintable(got));
    QVERIFY2(got.endsWith(QStringLiteral("15:30")), qPrintable(got));
  }
};

HV_TEST_APPLESS_MAIN(ChatTimeFormatTest)
#include "test_chat_time_format.moc"
