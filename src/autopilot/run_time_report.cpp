#include "autopilot/run_time_report.h"

#include "autopilot/report_values.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace hv::run_time {

namespace {

// A report's numbers are the service's; beyond these no duration or instant means
// anything, and rounding them to whole numbers would overflow.
constexpr double kRunTimeMaxMs = 8.64e15;

double clampedMs(double ms) {
  if (!std::isfinite(ms)) return 0;
  return std::clamp(ms, -kRunTimeMaxMs, kRunTimeMaxMs);
}

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString _dur(double msIn) {
  const double ms = clampedMs(msIn);
  if (ms < 1000) return QString::number(std::llround(ms)) + QStringLiteral("ms");
  const qint64 s = std::llround(ms / 1000.0);
  if (s < 90) return QString::number(s) + QStringLiteral("s");
  const qint64 m = s / 60;
  if (m < 60) return QString::number(m) + QStringLiteral("m") + twoDigits(s % 60) + QStringLiteral("s");
  return QString::number(m / 60) + QStringLiteral("h") + twoDigits(m % 60) + QStringLiteral("m");
}

QString _clock(double msIn) {
  const double ms = clampedMs(msIn);
  if (ms <= 0) return QStringLiteral("--:--");
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString _oneLine(const Json& value, int max) {
  QString text = report::textOf(value);
  if (const qsizetype br = text.indexOf(QLatin1Char('\n')); br >= 0) text.truncate(br);
  text = text.trimmed();
  if (max >= 1 && text.size() > max) {
    qsizetype keep = max - 1;
    // Never keep half of a surrogate pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
    text = text.left(keep) + QStringLiteral("…");
  }
  return text;
}

CanvasTone _outcomeTone(const QString& outcome) {
  if (outcome == QLatin1String("FAIL") || outcome == QLatin1String("REFUSED")) return CanvasTone::red;
  if (outcome == QLatin1String("UNREACHABLE") || outcome == QLatin1String("STOOD")) return CanvasTone::amber;
  return CanvasTone::muted;
}

int percentOf(double part, double whole) {
  if (!(whole > 0)) return 0;
  const double p = 100.0 * clampedMs(part) / whole;
  return static_cast<int>(std::llround(std::clamp(p, -1e9, 1e9)));
}

double barWidth(double totalMs, double wallMs, double available) {
  const double share = wallMs > 0 ? available * totalMs / wallMs : 0;
  return std::min(available, std::max(2.0, std::isfinite(share) ? share : 0.0));
}

QList<KindRow> kindRows(const Json& r) {
  QList<KindRow> rows;
  if (const Json* byKind = report::object(r, "byKind")) {
    for (auto it = byKind->begin(); it != byKind->end(); ++it)
      rows.push_back({json::toQ(it.key()), report::number(it.value(), "count"), report::number(it.value(), "totalMs")});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const KindRow& a, const KindRow& b) { return a.totalMs > b.totalMs; });
  return rows;
}

bool warnsUnaccounted(const Json& r) { return report::number(r, "unattributedMs") > kUnaccountedWarnMs; }

QString attributionLine(const Json& r) {
  const int p = percentOf(report::number(r, "attributedMs"), report::number(r, "wallMs"));
  return QString::number(p) + QStringLiteral("% attributed · ") + _dur(report::number(r, "unattributedMs")) +
         (warnsUnaccounted(r) ? QStringLiteral(" UNACCOUNTED — time inside the run no step claims")
                              : QStringLiteral(" unaccounted"));
}

QString windowLine(const Json& r) {
  return _clock(report::number(r, "windowFrom")) + QStringLiteral(" – ") + _clock(report::number(r, "windowTo")) +
         QStringLiteral("   ·   ") + report::numberText(report::number(r, "steps")) + QStringLiteral(" steps");
}

QString missedLine(const Json& b) {
  const auto at = [&b](const char* key) { return b.is_object() && b.contains(key) ? b[key] : Json(); };
  return QStringLiteral("did NOT get  ") + _oneLine(at("missedKind"), 16) + QStringLiteral(" \"") +
         _oneLine(at("missedLabel"), 30) + QStringLiteral("\" (") + _oneLine(at("missedOutcome"), 12) +
         QStringLiteral(")");
}

QString gapNeighbours(const Json& g) {
  const auto at = [&g](const char* key) { return g.is_object() && g.contains(key) ? g[key] : Json(); };
  return QStringLiteral("after ") + _oneLine(at("after"), 26) + QStringLiteral(" · before ") +
         _oneLine(at("before"), 26);
}

}  // namespace hv::run_time
