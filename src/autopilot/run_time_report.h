#pragma once

#include "core/json.h"
#include "theme/app_theme.h"

#include <QList>
#include <QString>

namespace hv::run_time {

// The run-time ledger's reading of the service's report ("/ceo/time"): durations and
// clock times as text, the one-line cut of labels, and the rows of its sections.

/// A duration: "850ms" below a second, "89s" below 90 s, "3m07s" below an hour, else
/// "1h05m" (seconds rounded half away from zero).
[[nodiscard]] QString _dur(double ms);
/// Local "HH:mm" of epoch milliseconds; "--:--" for 0 or less.
[[nodiscard]] QString _clock(double ms);
/// The first line of a value's text, trimmed, cut to `max` characters with "…".
[[nodiscard]] QString _oneLine(const Json& value, int max = 52);
/// Red for "FAIL" and "REFUSED", amber for "UNREACHABLE" and "STOOD", else muted (exact
/// upper-case texts only).
[[nodiscard]] CanvasTone _outcomeTone(const QString& outcome);

/// Time no step claims above this is a warning.
inline constexpr double kUnaccountedWarnMs = 60'000;

/// 100 × part / whole rounded; 0 when whole is not above 0.
[[nodiscard]] int percentOf(double part, double whole);
/// The bar of a kind: its share of the available width, at least 2 px, at most all.
[[nodiscard]] double barWidth(double totalMs, double wallMs, double available);

/// One entry of "WHERE THE TIME WENT".
struct KindRow {
  QString kind;
  double count = 0;
  double totalMs = 0;
};
/// The entries of "byKind", largest total first (ties keep the report's order).
[[nodiscard]] QList<KindRow> kindRows(const Json& report);

/// The second line of the header: "<p>% attributed · <dur> UNACCOUNTED — …" or
/// "… unaccounted".
[[nodiscard]] QString attributionLine(const Json& report);
/// Whether the header warns about unaccounted time.
[[nodiscard]] bool warnsUnaccounted(const Json& report);
/// The muted part of the header's first line: "HH:mm – HH:mm   ·   N steps".
[[nodiscard]] QString windowLine(const Json& report);
/// A blind spot's second line: did NOT get  <kind> "<label>" (<outcome>).
[[nodiscard]] QString missedLine(const Json& blindSpot);
/// A gap's last column: "after <a> · before <b>".
[[nodiscard]] QString gapNeighbours(const Json& gap);

}  // namespace hv::run_time
