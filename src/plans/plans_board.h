#pragma once

#include "models/project_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::plans {

// What the plans tab shows, worked out from the plan list without any widget: the filter
// chips, the three sorted lists, the numbering and the blocks of the board. The painted
// board (ui/plan_board_view.h) only draws what these functions give.

/// Width of one board column: the board has width / 280 columns, at least one.
inline constexpr int kColumnWidth = 280;

/// Where a plan stands on the board.
enum class PlanClass { live, proposal, dead };

[[nodiscard]] PlanClass classOf(const ProjectPlan& plan);
/// The emoji the filter chips put before a known status; empty for any other status.
[[nodiscard]] QString statusEmoji(const QString& status);
/// The dead-plans section's emoji: its own shorter map, a parcel for any other status.
[[nodiscard]] QString deadEmoji(const QString& status);
/// A chip's label: "<emoji> <status>" for a known status, "#<status>" otherwise.
[[nodiscard]] QString chipLabel(const QString& status);

/// One chip of the filter strip; no status is the "all" chip.
struct FilterChip {
  QString label;
  std::optional<QString> status;
  bool selected = false;
  bool operator==(const FilterChip&) const = default;
};

/// "all" then each distinct status of `plans` in order of first occurrence; empty when
/// there are no plans (the strip is hidden).
[[nodiscard]] QList<FilterChip> filterChips(const QList<ProjectPlan>& plans, const std::optional<QString>& filter);
/// The filter a tap on `chip` leaves: "all" clears it; a status chip sets it, or clears
/// it when it was already that status.
[[nodiscard]] std::optional<QString> tapChip(const FilterChip& chip, const std::optional<QString>& filter);
/// Every plan when no filter is set, else those whose status equals it exactly.
[[nodiscard]] QList<ProjectPlan> filterPlans(const QList<ProjectPlan>& plans, const std::optional<QString>& filter);

/// The three lists of the board, each sorted by priority rank only (a stable sort, so
/// plans of equal rank keep the service's order).
struct PlanLists {
  QList<ProjectPlan> proposals;
  QList<ProjectPlan> live;
  QList<ProjectPlan> dead;
};
[[nodiscard]] PlanLists splitPlans(const QList<ProjectPlan>& filtered);
/// A stable sort by `ProjectPlan::priorityOrder`.
[[nodiscard]] QList<ProjectPlan> byPriority(QList<ProjectPlan> plans);

/// The first "active" plan of the whole list: it drives the execution banner.
[[nodiscard]] std::optional<ProjectPlan> bannerPlan(const QList<ProjectPlan>& plans);
/// The banner's first line.
[[nodiscard]] QString bannerHeadline(const ProjectPlan& plan);

/// The dead-plans summary: "<emoji> <count> <status>" per status in order of first
/// occurrence, joined with " · ".
[[nodiscard]] QString deadSummary(const QList<ProjectPlan>& dead);

/// Columns for a width: width / 280 rounded down, at least 1.
[[nodiscard]] int columnCount(int width);

/// How many of `logs` name each plan.
[[nodiscard]] QHash<QString, int> logCounts(const QList<ProgressLog>& logs);

/// The caption icons of the board.
enum class SectionIcon { sparkle, map, inbox, flag };
/// The colour roles of captions and badges; the view maps them onto the theme.
enum class Tone { grey, blue, green, red, amber, proposal, primary, teal };

/// A card of a masonry block with its display number.
struct NumberedPlan {
  ProjectPlan plan;
  int number = 0;
};

/// One block of the board, top to bottom.
struct BoardBlock {
  enum class Kind { section, milestone, cards, dead };
  Kind kind = Kind::cards;
  /// section: caption; milestone: the milestone id.
  QString text;
  SectionIcon icon = SectionIcon::map;
  Tone tone = Tone::primary;
  /// milestone: the count of the group's dead plans (0: no chip).
  int deadCount = 0;
  /// cards: the plans of a masonry, numbered.
  QList<NumberedPlan> cards;
  /// dead: the plans of a collapsible dead section; `key` tells sections apart.
  QList<ProjectPlan> dead;
  QString key;
  /// A small gap follows the block.
  bool gapAfter = false;
};

/// The board of a filtered list: the flat layout, or grouped by milestone as soon as
/// one of the plans has a milestone. Empty for an empty list ("No plans yet").
[[nodiscard]] QList<BoardBlock> boardBlocks(const QList<ProjectPlan>& filtered);
[[nodiscard]] bool isGrouped(const QList<ProjectPlan>& filtered);

/// The masonry's column of card i: i modulo the column count (numbers run row by row).
[[nodiscard]] inline int columnOf(int index, int columns) { return index % std::max(1, columns); }

// ---- The card --------------------------------------------------------------------------

struct Badge {
  QString label;
  Tone tone = Tone::grey;
  bool operator==(const Badge&) const = default;
};

/// The status badge: "Draft", "Active", "Done", "Archived", "✨ Proposed", else the raw status in grey.
[[nodiscard]] Badge statusBadge(const QString& status);
/// The priority badge, none for anything but high, medium and low (in any case) or no priority.
[[nodiscard]] std::optional<Badge> priorityBadge(const std::optional<QString>& priority);
/// The source chip of the footer: "<n> log" or "<n> logs"; none for 0.
[[nodiscard]] std::optional<QString> logChipText(int count);
/// At most five objectives are listed on a card.
inline constexpr int kCardObjectives = 5;
/// "+<n> more…" when a plan has more than five objectives; empty otherwise.
[[nodiscard]] QString moreObjectivesText(const ProjectPlan& plan);
/// The drag image's title: the first 40 characters and "…" when it is longer.
[[nodiscard]] QString dragTitle(const QString& title);
/// "Delete "<title>"?".
[[nodiscard]] QString deleteQuestion(const ProjectPlan& plan);
/// The footer's creation time ("MMM d, HH:mm:ss", local time); empty when unknown.
[[nodiscard]] QString createdText(const ProjectPlan& plan);

/// What the card's execution section shows.
enum class ExecutionBox {
  none,
  ready,       ///< draft, no task plan: "Ask code-agent"
  starting,    ///< active, no task plan yet
  inProgress,  ///< task plan linked, active or executing
  completed,   ///< task plan linked, completed
  failed,      ///< task plan linked, execution_failed
  linked,      ///< task plan linked, any other status
};
[[nodiscard]] ExecutionBox executionBox(const ProjectPlan& plan);
/// The box opens the task monitor on a tap.
[[nodiscard]] bool opensMonitor(ExecutionBox box);
/// The box's first line.
[[nodiscard]] QString executionTitle(ExecutionBox box);

/// The agent an execution is sent to.
inline constexpr const char* kCodeAgent = "code-agent";
/// The message that asks the code agent to carry out a plan.
[[nodiscard]] QString executeMessage(const ProjectPlan& plan);

}  // namespace hv::plans
