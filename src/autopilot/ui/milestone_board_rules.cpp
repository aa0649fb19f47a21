#include "autopilot/ui/milestone_board_rules.h"

#include "models/wire_values.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hv {

namespace {

// Numbers past what a date or a weight can mean are held here, so that no conversion
// overflows and the sums stay exact.
constexpr std::int64_t kSpineNumberLimit = 9'000'000'000'000'000;

const Json* spineFind(const Json& m, const char* key) {
  if (!m.is_object()) return nullptr;
  const auto it = m.find(key);
  return it == m.end() || it->is_null() ? nullptr : &*it;
}

QString spineTextAt(const Json& m, const char* key) {
  const Json* value = spineFind(m, key);
  return value ? wire::textOf(*value) : QString();
}

std::int64_t spineSaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

}  // namespace

QString spineIdOf(const Json& m) { return spineTextAt(m, "milestoneId"); }

QString spineTitleOf(const Json& m) {
  if (const Json* title = spineFind(m, "title")) return wire::textOf(*title);
  if (const Json* id = spineFind(m, "milestoneId")) return wire::textOf(*id);
  return QStringLiteral("—");
}

QString spineStatusOf(const Json& m) {
  const Json* status = spineFind(m, "status");
  return status ? wire::textOf(*status).toLower() : QStringLiteral("pending");
}

std::optional<std::int64_t> spineIntOf(const Json& m, const char* key) {
  const Json* value = spineFind(m, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned())
      return static_cast<std::int64_t>(
          std::min<std::uint64_t>(value->get<std::uint64_t>(), static_cast<std::uint64_t>(kSpineNumberLimit)));
    return std::clamp<std::int64_t>(value->get<std::int64_t>(), -kSpineNumberLimit, kSpineNumberLimit);
  }
  if (value->is_number_float())
    return static_cast<std::int64_t>(
        std::trunc(std::clamp(value->get<double>(), -double(kSpineNumberLimit), double(kSpineNumberLimit))));
  return std::nullopt;
}

std::int64_t spineWeightOf(const Json& m) { return spineIntOf(m, "weight").value_or(10); }

QStringList spineTextList(const Json& m, const char* key) {
  QStringList out;
  const Json* list = spineFind(m, key);
  if (!list || !list->is_array()) return out;
  for (const Json& element : *list) {
    QString text = wire::textOf(element);
    if (!text.trimmed().isEmpty()) out.push_back(std::move(text));
  }
  return out;
}

QList<Json> spineMapList(const Json& m, const char* key) {
  QList<Json> out;
  const Json* list = spineFind(m, key);
  if (!list || !list->is_array()) return out;
  for (const Json& element : *list)
    if (element.is_object()) out.push_back(element);
  return out;
}

QList<Json> spineDisplayOrder(const QList<Json>& milestones) {
  struct Keyed {
    std::optional<std::int64_t> order;
    QString title;
    qsizetype at;
  };
  QList<Keyed> keys;
  keys.reserve(milestones.size());
  for (qsizetype i = 0; i < milestones.size(); ++i)
    keys.push_back({spineIntOf(milestones[i], "sortOrder"), spineTextAt(milestones[i], "title"), i});
  // Stable, so milestones alike in order and title keep the canvas's order.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
    if (a.order != b.order) {
      if (!a.order) return false;
      if (!b.order) return true;
      return *a.order < *b.order;
    }
    return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
  });
  QList<Json> out;
  out.reserve(milestones.size());
  for (const Keyed& k : keys) out.push_back(milestones[k.at]);
  return out;
}

int spineSelectedIndex(const QList<Json>& ordered, const std::optional<QString>& selectedId,
                       const std::optional<QString>& currentId) {
  if (ordered.isEmpty()) return -1;
  const std::optional<QString>& wanted = selectedId ? selectedId : currentId;
  if (!wanted) return 0;
  for (qsizetype i = 0; i < ordered.size(); ++i)
    if (spineIdOf(ordered[i]) == *wanted) return int(i);
  return 0;
}

std::int64_t spineTotalWeight(const QList<Json>& milestones) {
  std::int64_t total = 0;
  for (const Json& m : milestones) total = spineSaturatingAdd(total, spineWeightOf(m));
  return total;
}

QList<Json> spinePlansFor(const Json& m, const QList<Json>& plans) {
  QList<Json> out;
  const QString id = spineIdOf(m);
  const QString title = spineTitleOf(m);
  for (const Json& plan : plans) {
    const QString owner = spineTextAt(plan, "milestoneId");
    if (!owner.isEmpty() && (owner == id || owner == title)) out.push_back(plan);
  }
  return out;
}

int spineCompletedCount(const QList<Json>& milestones) {
  return int(std::count_if(milestones.cbegin(), milestones.cend(),
                           [](const Json& m) { return spineStatusOf(m) == QLatin1String("completed"); }));
}

QString spineRowMeta(const Json& m, const QList<Json>& plans) {
  QStringList parts{QStringLiteral("w%1").arg(spineWeightOf(m))};
  if (const auto criteria = spineTextList(m, "acceptanceCriteria").size(); criteria > 0)
    parts << QStringLiteral("%1 criteria").arg(criteria);
  if (const auto n = spinePlansFor(m, plans).size(); n > 0)
    parts << (n == 1 ? QStringLiteral("1 plan") : QStringLiteral("%1 plans").arg(n));
  return parts.join(QStringLiteral(" · "));
}

CanvasTone spineStatusTone(const QString& status) {
  if (status == QLatin1String("completed")) return CanvasTone::green;
  if (status == QLatin1String("in-progress") || status == QLatin1String("executing") ||
      status == QLatin1String("ceo_approved"))
    return CanvasTone::blue;
  if (status == QLatin1String("overdue") || status == QLatin1String("execution_failed") ||
      status == QLatin1String("failed"))
    return CanvasTone::amber;
  return CanvasTone::muted;
}

SpineStatusIcon spineStatusIcon(const QString& status) {
  if (status == QLatin1String("completed")) return SpineStatusIcon::completed;
  if (status == QLatin1String("in-progress")) return SpineStatusIcon::inProgress;
  if (status == QLatin1String("overdue")) return SpineStatusIcon::overdue;
  return SpineStatusIcon::open;
}

int spineShare(std::int64_t weight, std::int64_t totalWeight) {
  if (totalWeight == 0) return 0;
  return int(std::lround(double(weight) * 100.0 / double(totalWeight)));
}

QString spineDate(std::int64_t epochMs) {
  const QDate date = QDateTime::fromMSecsSinceEpoch(epochMs).date();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QList<CanvasChip> spineMetaChips(const Json& m, const QList<Json>& plans, std::int64_t totalWeight, bool isCurrent) {
  QList<CanvasChip> chips;
  const QString status = spineStatusOf(m);
  chips.push_back({status, spineStatusTone(status)});
  if (const Json* priority = spineFind(m, "priority")) chips.push_back({wire::textOf(*priority).toLower()});
  const std::int64_t weight = spineWeightOf(m);
  chips.push_back({QStringLiteral("weight %1 · %2% of spine").arg(weight).arg(spineShare(weight, totalWeight))});
  if (const auto items = spineChecklist(m); !items.isEmpty()) {
    const auto done = std::count_if(items.cbegin(), items.cend(), [](const auto& i) { return i.done; });
    chips.push_back({QStringLiteral("checklist %1/%2").arg(done).arg(items.size())});
  }
  if (const auto n = spinePlansFor(m, plans).size(); n > 0)
    chips.push_back({n == 1 ? QStringLiteral("1 plan") : QStringLiteral("%1 plans").arg(n)});
  if (const auto target = spineIntOf(m, "targetDate"))
    chips.push_back({QStringLiteral("target ") + spineDate(*target)});
  if (const auto frozen = spineIntOf(m, "frozenAt"))
    chips.push_back({QStringLiteral("frozen ") + spineDate(*frozen), CanvasTone::green});
  else
    chips.push_back({QStringLiteral("not frozen"), CanvasTone::amber});
  if (isCurrent) chips.push_back({QStringLiteral("current"), CanvasTone::blue});
  return chips;
}

QStringList spineDependencyNames(const Json& m, const QList<Json>& ordered) {
  QStringList names;
  for (const QString& entry : spineTextList(m, "dependsOn")) {
    QString name = entry;
    for (const Json& other : ordered) {
      if (spineIdOf(other) == entry || spineTitleOf(other) == entry) {
        name = spineTitleOf(other);
        break;
      }
    }
    names.push_back(std::move(name));
  }
  return names;
}

std::optional<Json> spineCheckFor(const Json& m, int index, const QString& criterion) {
  const Json* list = spineFind(m, "acceptanceChecks");
  if (!list || !list->is_array()) return std::nullopt;
  const QList<Json> checks = spineMapList(m, "acceptanceChecks");
  const QString wanted = criterion.trimmed();
  for (const Json& check : checks)
    if (spineTextAt(check, "text").trimmed() == wanted) return check;
  if (index >= 0 && index < checks.size()) return checks[index];
  return std::nullopt;
}

CanvasChip spineCheckChip(const std::optional<Json>& check) {
  const CanvasChip unverifiable{QStringLiteral("unverifiable"), CanvasTone::amber};
  if (!check) return unverifiable;
  const QString kind = spineTextAt(*check, "kind").toUpper();
  if (kind == QLatin1String("FILE_EXISTS")) return {QStringLiteral("file check"), CanvasTone::green};
  if (kind == QLatin1String("SYMBOL_PRESENT")) return {QStringLiteral("code check"), CanvasTone::green};
  if (kind == QLatin1String("BUILD_GREEN")) return {QStringLiteral("build"), CanvasTone::green};
  if (kind == QLatin1String("TEST_GREEN")) {
    if (!spineTextAt(*check, "testPath").trimmed().isEmpty()) return {QStringLiteral("test"), CanvasTone::blue};
    return {QStringLiteral("test (no path)"), CanvasTone::amber};
  }
  if (kind == QLatin1String("RUNS_GREEN")) return {QStringLiteral("runtime probe"), CanvasTone::green};
  if (kind == QLatin1String("MANUAL")) return {QStringLiteral("your review"), CanvasTone::amber};
  return unverifiable;
}

QList<SpineChecklistItem> spineChecklist(const Json& m) {
  QList<SpineChecklistItem> out;
  for (const Json& item : spineMapList(m, "checklistItems")) {
    const auto done = item.find("done");
    out.push_back({spineTextAt(item, "id"), spineTextAt(item, "text"),
                   done != item.end() && done->is_boolean() && done->get<bool>()});
  }
  return out;
}

QString spinePendingKey(const QString& milestoneId, const QString& itemId) {
  return milestoneId + QLatin1Char('/') + itemId;
}

QString spineHeading(int count) {
  return count == 1 ? QStringLiteral("The spine — 1 milestone")
                    : QStringLiteral("The spine — %1 milestones").arg(count);
}

QString spineTotals(int completed, int count, std::int64_t totalWeight) {
  return QStringLiteral("%1 of %2 complete · %3 total weight").arg(completed).arg(count).arg(totalWeight);
}

QString spineFreezeLabel(const RunState& run, bool shortForm) {
  if (!run.needsSpineApproval()) return QStringLiteral("Freeze spine");
  if (shortForm) return QStringLiteral("Freeze spine & continue");
  return QStringLiteral("Freeze spine & start iteration %1").arg(run.iterationNumber + 1);
}

SpineDetailView spineDetailView(const QList<Json>& ordered, int index, const QList<Json>& plans, const RunState& run,
                                const QSet<QString>& pending) {
  SpineDetailView v;
  if (index < 0 || index >= ordered.size()) return v;
  const Json& m = ordered[index];
  v.milestoneId = spineIdOf(m);
  v.title = spineTitleOf(m);
  v.index = index;
  v.count = int(ordered.size());
  const bool current = !v.milestoneId.isEmpty() && run.currentMilestoneId && *run.currentMilestoneId == v.milestoneId;
  v.chips = spineMetaChips(m, plans, spineTotalWeight(ordered), current);
  v.dependencies = spineDependencyNames(m, ordered);
  v.description = spineTextAt(m, "description").trimmed();
  v.criteria = spineTextList(m, "acceptanceCriteria");
  for (int i = 0; i < v.criteria.size(); ++i) v.checks.push_back(spineCheckChip(spineCheckFor(m, i, v.criteria[i])));
  v.checklist = spineChecklist(m);
  for (const SpineChecklistItem& item : v.checklist)
    if (pending.contains(spinePendingKey(v.milestoneId, item.id))) v.pendingIds.push_back(item.id);
  for (const Json& plan : spinePlansFor(m, plans)) {
    const Json* title = spineFind(plan, "title");
    v.plans.push_back({title ? wire::textOf(*title) : planIdOf(plan), spineTextAt(plan, "status"), plan});
  }
  v.spineFrozen = run.spineFrozen;
  return v;
}

ProjectContextRef spineDragRef(const Json& m) {
  return ProjectContextRef{QStringLiteral("MILESTONE"), spineIdOf(m), spineTitleOf(m)};
}

}  // namespace hv
