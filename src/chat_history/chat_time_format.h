#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace hv::chat_history {

/// How long ago `time` was, seen at `now`, in whole truncated units: "3 days ago",
/// "yesterday" (exactly one whole day), "2 hours ago", "1 minute ago", else "Just now"
/// (also for a time in the future).
[[nodiscard]] QString formatTimeSince(const QDateTime& time, const QDateTime& now);

/// The clock label of `time` in local time: the time of day alone when it is less than
/// two whole days before `now`, else the short date with month name and the time of day,
/// both in the order and words of `locale`.
[[nodiscard]] QString formatChatClock(const QDateTime& time, const QDateTime& now, const QLocale& locale = QLocale());

}  // namespace hv::chat_history
