#include "autopilot/product_report.h"

#include "autopilot/report_values.h"

#include <QDateTime>

#include <algorithm>

#include <cmath>

namespace hv::product {

namespace {

struct StatusWords {
  const char* status;
  const char* label;
  const char* hint;
  CanvasTone tone;
};

constexpr StatusWords kProductStatuses[] = {
    {"PROVEN", "works", "something ran end-to-end and it worked", CanvasTone::green},
    {"BUILT_UNPROVEN", "built, unproven", "the code is there and compiles — nothing exercised it", CanvasTone::amber},
    {"ACCEPTED_UNPROVEN", "accepted, unproven", "closed by a decision, not by evidence", CanvasTone::amber},
    {"NOT_MET", "not working", "measured, and it does not work", CanvasTone::red},
    {"PENDING_MANUAL", "needs your eyes", "a person has to look at this one", CanvasTone::blue},
    {"UNCHECKABLE", "could not be checked", "the platform looked and could not settle it", CanvasTone::muted},
    {"NOT_MEASURED", "never checked", "nothing has ever checked this", CanvasTone::muted},
};

const StatusWords* wordsOf(const QString& status) {
  for (const StatusWords& w : kProductStatuses)
    if (status == QLatin1String(w.status)) return &w;
  return nullptr;
}

QString citedTitles(const Json& item) {
  QStringList titles;
  for (const Json& c : report::list(item, "citedBy")) {
    const QString t = report::text(c, "title");
    titles << (t.isEmpty() && !(c.is_object() && c.contains("title") && c["title"].is_string()) ? QStringLiteral("?")
                                                                                                : t);
  }
  return titles.join(QStringLiteral(", "));
}

}  // namespace

const QStringList& legendOrder() {
  static const QStringList order{
      QStringLiteral("PROVEN"),      QStringLiteral("BUILT_UNPROVEN"), QStringLiteral("ACCEPTED_UNPROVEN"),
      QStringLiteral("NOT_MET"),     QStringLiteral("PENDING_MANUAL"), QStringLiteral("UNCHECKABLE"),
      QStringLiteral("NOT_MEASURED")};
  return order;
}

const QStringList& barOrder() {
  static const QStringList order{
      QStringLiteral("PROVEN"),         QStringLiteral("BUILT_UNPROVEN"), QStringLiteral("ACCEPTED_UNPROVEN"),
      QStringLiteral("PENDING_MANUAL"), QStringLiteral("UNCHECKABLE"),    QStringLiteral("NOT_MEASURED"),
      QStringLiteral("NOT_MET")};
  return order;
}

QString _statusLabel(const QString& status) {
  const StatusWords* w = wordsOf(status);
  return w ? QString::fromUtf8(w->label) : status.toLower();
}

QString _statusHint(const QString& status) {
  const StatusWords* w = wordsOf(status);
  return w ? QString::fromUtf8(w->hint) : QString();
}

CanvasTone _statusTone(const QString& status) {
  const StatusWords* w = wordsOf(status);
  return w ? w->tone : CanvasTone::muted;
}

QString _coverageLabel(const QString& coverage) {
  if (coverage == QLatin1String("PROVEN")) return QStringLiteral("works");
  if (coverage == QLatin1String("COVERED_UNPROVEN")) return QStringLiteral("built, unproven");
  if (coverage == QLatin1String("COVERED_PLANNED")) return QStringLiteral("planned");
  return QStringLiteral("nobody planned this");
}

CanvasTone _coverageTone(const QString& coverage) {
  if (coverage == QLatin1String("PROVEN")) return CanvasTone::green;
  if (coverage == QLatin1String("COVERED_UNPROVEN")) return CanvasTone::amber;
  if (coverage == QLatin1String("COVERED_PLANNED")) return CanvasTone::blue;
  return CanvasTone::red;
}

QString _when(const Json& value) {
  if (!value.is_number()) return {};
  const double d = std::trunc(value.get<double>());
  // Beyond the range a date holds there is no time to show.
  if (!std::isfinite(d) || d < 1 || d > 8.64e15) return {};
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(d)).toLocalTime();
  return at.toString(QStringLiteral("d/M HH:mm"));
}

QList<BarSegment> barSegments(const Json& counts, double total) {
  QList<BarSegment> out;
  if (!(total > 0)) return out;
  for (const QString& status : barOrder()) {
    const double count = report::number(counts, json::toStd(status));
    if (!(count > 0)) continue;
    const double weight = std::min(count * 100.0, 1e15);
    out.push_back({status, count, std::llround(weight),
                   report::numberText(count) + QStringLiteral(" × ") + _statusLabel(status)});
  }
  return out;
}

bool nothingProven(const Json& r) { return report::number(r, "proven") == 0 && report::number(r, "total") > 0; }

QString headlineParagraph(bool none) {
  return none ? QStringLiteral(
                    "Nothing here has been shown to WORK. Code exists and compiles; no test or run has exercised it. "
                    "Completed milestones do not contradict this — they measured the code, not the product.")
              : QStringLiteral(
                    "Only a criterion something RAN end-to-end counts as proven. A green build and an existing file "
                    "are satisfied forever by a scaffold that does nothing.");
}

QString modulesSubtitle(const Json& r) {
  const Json& modules = report::list(r, "modules");
  if (modules.empty()) return {};
  qsizetype unmeasured = 0;
  for (const Json& m : modules)
    if (!report::isTrue(m, "behaviourallyMeasured")) ++unmeasured;
  if (unmeasured > 0)
    return QStringLiteral("%1 of %2 never had their behaviour measured").arg(unmeasured).arg(modules.size());
  return QStringLiteral("every module has had its behaviour measured at least once");
}

VisionHead visionHead(const Json& r) {
  VisionHead head;
  const Json* vision = report::object(r, "vision");
  if (!vision) return head;
  if (report::list(*vision, "items").empty() && report::list(*vision, "creep").empty() &&
      report::list(*vision, "dangling").empty())
    return head;
  head.shown = true;
  const double uncovered = report::number(*vision, "uncovered");
  head.uncovered = uncovered > 0;
  if (report::isTrue(*vision, "scopeFrozen")) {
    head.subtitle = uncovered > 0
                        ? QStringLiteral("%1 of %2 asked for with no milestone behind it")
                              .arg(report::numberText(uncovered), report::numberText(report::number(*vision, "total")))
                        : QStringLiteral("every scope item has a milestone behind it");
  } else {
    head.subtitle = QStringLiteral("the scope is not frozen yet — this fills in once it is");
  }
  return head;
}

ScopeRow scopeRow(const Json& item, bool creep) {
  ScopeRow row;
  const QString coverage = report::text(item, "coverage");
  row.tone = creep ? CanvasTone::amber : _coverageTone(coverage.isEmpty() ? QStringLiteral("UNCOVERED") : coverage);
  const QString description = report::text(item, "description");
  const QString id = report::text(item, "id");
  row.label = !description.trimmed().isEmpty() ? description : !id.isEmpty() ? id : QStringLiteral("?");
  const QString cited = citedTitles(item);
  const bool hasCitations = !report::list(item, "citedBy").empty();
  if (creep) {
    row.detail = QStringLiteral("excluded from the vision — ") + cited;
  } else {
    row.detail = _coverageLabel(coverage.isEmpty() ? QStringLiteral("UNCOVERED") : coverage);
    if (hasCitations) row.detail += QStringLiteral(" · ") + cited;
  }
  row.detailMuted = hasCitations;
  return row;
}

QString danglingLine(const Json& dangling) {
  QStringList parts;
  if (dangling.is_array())
    for (const Json& d : dangling) parts << report::textOf(d);
  return QStringLiteral("Citations pointing at scope items that no longer exist (%1). They cover nothing.")
      .arg(parts.join(QStringLiteral(", ")));
}

QString acceptanceLine(const Json& feature) {
  if (report::isTrue(feature, "acceptedUnattended"))
    return QStringLiteral("closed by unattended mode, not by evidence");
  const QString by = report::text(feature, "acceptedBy");
  return by.isEmpty() ? QString() : QStringLiteral("accepted by ") + by;
}

}  // namespace hv::product
