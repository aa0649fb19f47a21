#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "autopilot/ui/canvas_rules.h"
#include "core/json.h"
#include "models/project_context_ref.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace hv {

// The pure rules of the milestone spine board: how it reads the canvas's milestone and
// plan maps (every key optional), orders and selects milestones, and what its rows, chips,
// header and freeze button say. Kept apart from the widgets so they are tested as tables.

/// The window width from which the board shows its list beside the detail pane; below
/// it, a strip of chips above the pane.
inline constexpr int kSpineWideWindow = 900;
/// The width of the milestone list in the wide form.
inline constexpr int kSpineListWidth = 260;

/// "milestoneId" as text; "" when missing.
[[nodiscard]] QString spineIdOf(const Json& m);
/// "title" as text, else the id, else "—".
[[nodiscard]] QString spineTitleOf(const Json& m);
/// "status" lower-cased; "pending" when missing.
[[nodiscard]] QString spineStatusOf(const Json& m);
/// A number under `key` as a whole number (cut toward zero); none when missing or not a
/// number (a value of another type counts as missing).
[[nodiscard]] std::optional<std::int64_t> spineIntOf(const Json& m, const char* key);
/// "weight"; 10 when missing.
[[nodiscard]] std::int64_t spineWeightOf(const Json& m);
/// A list of texts: each element's text, keeping those not blank (untrimmed); a value
/// that is not a list is an empty list.
[[nodiscard]] QStringList spineTextList(const Json& m, const char* key);
/// The map elements of a list under `key` (others skipped); empty when not a list.
[[nodiscard]] QList<Json> spineMapList(const Json& m, const char* key);

/// The milestones in display order: by "sortOrder" (those without one last), ties by
/// "title" ("" when missing) in code-unit order. The given list is not changed.
[[nodiscard]] QList<Json> spineDisplayOrder(const QList<Json>& milestones);
/// The index in `ordered` of the milestone whose id is `selectedId`, or `currentId` when
/// nothing is selected; 0 when none matches; -1 for no milestones.
[[nodiscard]] int spineSelectedIndex(const QList<Json>& ordered, const std::optional<QString>& selectedId,
                                     const std::optional<QString>& currentId);
/// The weights added up, a missing weight counting 10.
[[nodiscard]] std::int64_t spineTotalWeight(const QList<Json>& milestones);
/// The plans whose non-empty "milestoneId" is the milestone's id or title, in list order.
[[nodiscard]] QList<Json> spinePlansFor(const Json& m, const QList<Json>& plans);
/// How many milestones are "completed" (after lower-casing).
[[nodiscard]] int spineCompletedCount(const QList<Json>& milestones);
/// The row subtitle: "w10 · 3 criteria · 1 plan".
[[nodiscard]] QString spineRowMeta(const Json& m, const QList<Json>& plans);

/// The colour of a (lower-cased) status.
[[nodiscard]] CanvasTone spineStatusTone(const QString& status);
/// The status icon of a (lower-cased) status.
enum class SpineStatusIcon { completed, inProgress, overdue, open };
[[nodiscard]] SpineStatusIcon spineStatusIcon(const QString& status);

/// The share of the spine, in whole percent (halves away from zero); 0 for a total of 0.
[[nodiscard]] int spineShare(std::int64_t weight, std::int64_t totalWeight);
/// Epoch milliseconds as a local date, "2025-03-07".
[[nodiscard]] QString spineDate(std::int64_t epochMs);
/// The fact chips of the detail pane, in order.
[[nodiscard]] QList<CanvasChip> spineMetaChips(const Json& m, const QList<Json>& plans, std::int64_t totalWeight,
                                               bool isCurrent);
/// The names of what the milestone depends on: a milestone's title when an entry names
/// one (by id or title), else the entry as written.
[[nodiscard]] QStringList spineDependencyNames(const Json& m, const QList<Json>& ordered);
/// The check of criterion `index` (its text `criterion`): the first check whose trimmed
/// "text" equals the trimmed criterion (case counts), else the check at the same index.
[[nodiscard]] std::optional<Json> spineCheckFor(const Json& m, int index, const QString& criterion);
/// The chip of a check (or of none).
[[nodiscard]] CanvasChip spineCheckChip(const std::optional<Json>& check);

/// One checklist item as the pane shows it.
struct SpineChecklistItem {
  QString id;
  QString text;
  /// Only the JSON value true is done.
  bool done = false;
  bool operator==(const SpineChecklistItem&) const = default;
};
[[nodiscard]] QList<SpineChecklistItem> spineChecklist(const Json& m);
/// The in-flight key of an item: "{milestoneId}/{itemId}".
[[nodiscard]] QString spinePendingKey(const QString& milestoneId, const QString& itemId);

/// "The spine — 1 milestone", "The spine — 3 milestones".
[[nodiscard]] QString spineHeading(int count);
/// "2 of 4 complete · 45 total weight".
[[nodiscard]] QString spineTotals(int completed, int count, std::int64_t totalWeight);
/// The freeze button's label for the run, in its full (header) or short (compact) form.
[[nodiscard]] QString spineFreezeLabel(const RunState& run, bool shortForm);

/// One plan row of the detail pane.
struct SpinePlanRow {
  QString title;
  /// The plan's status as sent (coloured without lower-casing).
  QString status;
  Json plan;
  bool operator==(const SpinePlanRow&) const = default;
};

/// Everything the detail pane shows of one milestone; the pane is rebuilt only when
/// this changes.
struct SpineDetailView {
  QString milestoneId;
  QString title;
  /// Position from 0 and the number of milestones.
  int index = 0;
  int count = 0;
  QList<CanvasChip> chips;
  QStringList dependencies;
  /// Trimmed.
  QString description;
  QStringList criteria;
  QList<CanvasChip> checks;
  QList<SpineChecklistItem> checklist;
  /// The ids of the items whose save is in flight.
  QStringList pendingIds;
  QList<SpinePlanRow> plans;
  bool spineFrozen = false;
  bool operator==(const SpineDetailView&) const = default;
};

/// The detail pane of milestone `index` of `ordered`, with the in-flight keys `pending`.
[[nodiscard]] SpineDetailView spineDetailView(const QList<Json>& ordered, int index, const QList<Json>& plans,
                                              const RunState& run, const QSet<QString>& pending);

/// What a milestone dragged into the chat carries.
[[nodiscard]] ProjectContextRef spineDragRef(const Json& m);

}  // namespace hv
