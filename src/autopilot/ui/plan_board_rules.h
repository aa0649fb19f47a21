#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "autopilot/ui/canvas_rules.h"
#include "core/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace hv {

// The pure rules of the milestone board tab (plan columns, cards, counts, the latest
// strip and the rail with its board meeting card) and of a plan's drill-down (header,
// state rows, execution attempts and iterations). Plan and milestone maps are read key by
// key, every key optional; the widgets only lay out what these return.

/// From this tab width the rail stands beside the board.
inline constexpr int kBoardRailFromWidth = 900;
inline constexpr int kBoardRailWidth = 320;

/// The board's columns, in display order.
enum class PlanColumn { planned, executing, failed, verified };
inline constexpr std::array<PlanColumn, 4> kPlanColumns = {PlanColumn::planned, PlanColumn::executing,
                                                           PlanColumn::failed, PlanColumn::verified};

/// "status" as lower-cased text; "" when missing.
[[nodiscard]] QString planStatusOf(const Json& plan);
/// Superseded, duplicate and abandoned plans go into no column.
[[nodiscard]] bool planHidden(const Json& plan);
[[nodiscard]] PlanColumn planColumnOf(const Json& plan);
/// "PLANNED", "EXECUTING", "FAILED", "VERIFIED".
[[nodiscard]] QString planColumnHeader(PlanColumn column);
[[nodiscard]] CanvasTone planColumnTone(PlanColumn column);
/// "title" as text, else the plan id (possibly empty).
[[nodiscard]] QString planTitleText(const Json& plan);
/// A number under `key`, cut to a whole number; 0 when missing or not a number.
[[nodiscard]] std::int64_t planIntOf(const Json& plan, const char* key);
/// Either "needsDecomposition" or "splitRequested" is the JSON value true.
[[nodiscard]] bool planSplitAsked(const Json& plan);
/// A status with every "_" as a space.
[[nodiscard]] QString planStatusWords(const QString& status);

/// The plans of one milestone split for the board.
struct PlanBoardGroups {
  /// All the milestone's plans, hidden ones included.
  int total = 0;
  int hidden = 0;
  /// Visible plans by column (index of kPlanColumns), in plan order.
  std::array<QList<Json>, 4> columns;
  [[nodiscard]] int count(PlanColumn c) const { return int(columns[std::size_t(c)].size()); }
};
[[nodiscard]] PlanBoardGroups planBoardGroups(const QList<Json>& plans);

/// "1 PLAN", "0 PLANS".
[[nodiscard]] QString planCountHead(int total);
/// One part of the count line ("2" in a colour, then " executing"); zero is faint.
struct PlanCountPart {
  int count = 0;
  QString word;
  /// The number's colour; none when it is 0 (faint).
  std::optional<CanvasTone> tone;
  bool operator==(const PlanCountPart&) const = default;
};
/// executing, failed, verified, planned, in this order.
[[nodiscard]] QList<PlanCountPart> planCountParts(const PlanBoardGroups& groups);
/// "{k} superseded" for k above 0, else empty.
[[nodiscard]] QString planHiddenText(int hidden);

/// The chips of a plan card, in order; the status chip is always first.
[[nodiscard]] QList<CanvasChip> planCardChips(const Json& plan, PlanColumn column);
/// The card's failure text: "lastFailureDetail" trimmed, marks removed; empty when none.
[[nodiscard]] QString planCardFailure(const Json& plan);
/// "Redo plan" is offered in the failed column and for parked plans.
[[nodiscard]] bool planCanRedo(const Json& plan, PlanColumn column);

/// The empty board's text.
[[nodiscard]] QString planEmptyBoardText(bool currentMilestone);
/// The latest strip's steps: the canvas steps that open no iteration, the last three,
/// newest first.
template <typename Steps>
[[nodiscard]] QList<RunStep> latestStepsOf(const Steps& steps) {
  QList<RunStep> out;
  for (auto it = steps.end(); it != steps.begin() && out.size() < 3;) {
    --it;
    if (!it->opensIteration()) out.push_back(*it);
  }
  return out;
}
/// The dot of a latest step: red failed, green "PLAN_COMPLETED", blue other "PLAN_", else amber.
[[nodiscard]] CanvasTone latestDotTone(const RunStep& step);

/// "{position} · {title}".
[[nodiscard]] QString boardChipText(int position, const QString& title);

// --- the rail --------------------------------------------------------------------------

/// The meeting shown for a milestone: the live one when it is for that milestone, else
/// the first fetched one for it; a meeting without a milestone never matches.
[[nodiscard]] std::optional<CanvasMeeting> railMeetingFor(const QString& milestoneId,
                                                          const std::optional<CanvasMeeting>& live,
                                                          const QList<CanvasMeeting>& fetched);
/// `stepHeadline(topic)`, or "Board session" for a missing or blank topic.
[[nodiscard]] QString railMeetingTitle(const CanvasMeeting& meeting);
/// Distinct agent names among the turns.
[[nodiscard]] int railMemberCount(const CanvasMeeting& meeting);
/// The highest round among the turns; 0 without turns.
[[nodiscard]] std::int64_t railRounds(const CanvasMeeting& meeting);
/// "Advisory board · 3 members · 2 rounds · 14:05" (parts only when stated).
[[nodiscard]] QString railMeetingMeta(const CanvasMeeting& meeting);
/// The link under the turns: "Show fewer", "{m} more turn(s)", or empty for none.
[[nodiscard]] QString railTurnsLink(int listed, int total, bool showAll);
/// The name a turn shows: its role label, else its agent.
[[nodiscard]] QString railTurnName(const BoardTurn& turn);
/// Up to two initials, upper-cased.
[[nodiscard]] QString railInitials(const QString& name);
/// "it. 4" for a content naming "iteration 4" (any case, also ending a longer word).
[[nodiscard]] QString railIterationTag(const QString& content);
/// The line that sums a CEO step up: the first line after the headline without a label.
[[nodiscard]] QString railSummaryLine(const QString& content);
/// The CEO review and approval steps, newest first, at most three.
template <typename Steps>
[[nodiscard]] QList<RunStep> railCeoSummaries(const Steps& steps) {
  QList<RunStep> out;
  for (auto it = steps.end(); it != steps.begin() && out.size() < 3;) {
    --it;
    if (it->logType == QLatin1String("CEO_AWAITING_APPROVAL") || it->logType == QLatin1String("CEO_REVIEW"))
      out.push_back(*it);
  }
  return out;
}

/// The notes card's chips: dependencies, checklist progress, checkable criteria.
[[nodiscard]] QList<CanvasChip> railNoteChips(const Json& milestone);
/// The description trimmed with marks removed; empty when none.
[[nodiscard]] QString railDescription(const Json& milestone);

// --- the plan's drill-down -------------------------------------------------------------

/// "HH:mm" today, else "d/M HH:mm".
[[nodiscard]] QString planWhen(std::int64_t epochMs, const QDate& today = QDate::currentDate());
/// The title of the plan with that id among `plans` (the id when it has none), else the id.
[[nodiscard]] QString planTitleOf(const QString& id, const QList<Json>& plans);
/// "1 attempt", "3 attempts"; empty for 0.
[[nodiscard]] QString planAttemptsText(std::int64_t attempts);
/// The header card's chips, in order.
[[nodiscard]] QList<CanvasChip> planHeaderChips(const Json& plan, const Json& milestone,
                                                const QDate& today = QDate::currentDate());
/// One row of "WHERE IT STANDS".
struct PlanStateRow {
  QString label;
  QString value;
  bool operator==(const PlanStateRow&) const = default;
};
[[nodiscard]] QList<PlanStateRow> planStateRows(const Json& plan, const QList<Json>& plans);
/// What depends on: the "dependsOn" texts, then the titles of "dependsOnPlanIds".
[[nodiscard]] QStringList planDependsOn(const Json& plan, const QList<Json>& plans);

/// One execution attempt of a plan.
struct PlanAttempt {
  int number = 1;
  QList<RunStep> steps;
  bool operator==(const PlanAttempt&) const = default;
};
/// The log (ascending createdAt) cut at each "PLAN_STARTED".
[[nodiscard]] QList<PlanAttempt> planAttempts(const QList<RunStep>& steps);
/// The outcome chip of an attempt.
[[nodiscard]] CanvasChip planAttemptOutcome(const PlanAttempt& attempt, bool latest, const RunState& run);
/// Whole minutes from the first step to the last (halves away from zero); 0 when unknown.
[[nodiscard]] std::int64_t planAttemptMinutes(const PlanAttempt& attempt);
/// "Execution" for one attempt, else "Attempt {n} of {total}".
[[nodiscard]] QString planAttemptTitle(const PlanAttempt& attempt, int total);
/// "{when} · {m} min · {count} entries".
[[nodiscard]] QString planAttemptMeta(const PlanAttempt& attempt, const QDate& today = QDate::currentDate());
/// The kind label of a log row and its colour.
[[nodiscard]] CanvasChip planKindLabel(const RunStep& step);
/// A log row's text: the content without marks, and a failure's error after "— " when
/// the content does not already hold it.
[[nodiscard]] QString planLogText(const RunStep& step);

/// One autopilot iteration as seen from a plan.
struct PlanIterationRef {
  /// None for the steps before every opening step; -1 when the opening names no number.
  std::optional<int> number;
  QList<RunStep> ceoSteps;
  QList<RunStep> planSteps;
  bool operator==(const PlanIterationRef&) const = default;
};
/// The iterations of the canvas window that touched the plan, newest first.
template <typename Steps>
[[nodiscard]] QList<PlanIterationRef> planIterations(const Steps& steps, const Json& plan);
/// "Earlier", "Iteration", "Iteration 4".
[[nodiscard]] QString planIterationTitle(const PlanIterationRef& ref);

namespace detail {
void planIterationsAdd(QList<PlanIterationRef>& groups, const RunStep& step, const QString& planId);
[[nodiscard]] QList<PlanIterationRef> planIterationsKeep(QList<PlanIterationRef> groups, const QString& matchText);
}  // namespace detail

template <typename Steps>
QList<PlanIterationRef> planIterations(const Steps& steps, const Json& plan) {
  QList<PlanIterationRef> groups;
  const QString id = planIdOf(plan);
  for (const RunStep& step : steps) detail::planIterationsAdd(groups, step, id);
  return detail::planIterationsKeep(std::move(groups), planTitleText(plan).toLower());
}

}  // namespace hv
