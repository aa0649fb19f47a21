#include "chat_history/chat_time_format.h"

#include <QRegularExpression>

namespace hv::chat_history {

namespace {

constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

QString counted(qint64 n, const char* unit) {
  return QStringLiteral("%1 %2%3 ago").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// The locale's date with an abbreviated month name ("Dec 14, 2026", "14. Dez. 2026"):
// its long date format without the weekday and with the month name shortened.
QString shortMonthDateFormat(const QLocale& locale) {
  QString format = locale.dateFormat(QLocale::LongFormat);
  static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy']*"));
  format.remove(weekday);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  return format.trimmed();
}

// Hours and minutes in the locale's order and words, without seconds ("3:05 PM", "15:05").
QString hourMinuteFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::ShortFormat);
  static const QRegularExpression seconds(QStringLiteral("[.:]?s+"));
  format.remove(seconds);
  return format.trimmed();
}

}  // namespace

QString formatTimeSince(const QDateTime& time, const QDateTime& now) {
  // Integer division truncates toward zero, so a future time gives no whole unit.
  const qint64 ms = time.msecsTo(now);
  const qint64 days = ms / kDay;
  const qint64 hours = ms / kHour;
  const qint64 minutes = ms / kMinute;
  if (days > 1) return QStringLiteral("%1 days ago").arg(days);
  if (days == 1) return QStringLiteral("yesterday");
  if (hours >= 1) return counted(hours, "hour");
  if (minutes >= 1) return counted(minutes, "minute");
  return QStringLiteral("Just now");
}

QString formatChatClock(const QDateTime& time, const QDateTime& now, const QLocale& locale) {
  const QDateTime local = time.toLocalTime();
  const qint64 days = time.msecsTo(now) / kDay;
  const QString clock = locale.toString(local.time(), hourMinuteFormat(locale));
  if (days == 0 || days == 1) return clock;
  return locale.toString(local.date(), shortMonthDateFormat(locale)) + QLatin1Char(' ') + clock;
}

}  // namespace hv::chat_history
