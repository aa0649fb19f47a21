#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/autopilot_canvas_models.h"
#include "core/json.h"
#include "theme/app_theme.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

// The pure rules of the canvas views: what each view shows for a state, kept apart from
// the widgets so that they can be tested as tables.

// ---- Rich text -------------------------------------------------------------------------

/// One block of agent-written text: prose markdown, or mermaid source.
struct CanvasBlock {
  QString text;
  bool isDiagram = false;
  bool operator==(const CanvasBlock&) const = default;
};

/// The blocks of a text: mermaid fences become diagram blocks, other fences stay prose
/// (whole, so the markdown view shows them as code). With a budget, prose is cut to that
/// many UTF-16 units in all (never inside a surrogate pair) and "…" marks the cut;
/// diagrams always stay.
[[nodiscard]] QList<CanvasBlock> splitCanvasBlocks(const QString& text, std::optional<int> maxChars);
/// More than 420 characters, or a code fence anywhere: worth collapsing.
[[nodiscard]] bool canvasContentIsLong(const QString& text);
/// The title of the n-th (0-based) diagram of a text: the base, then "<base> 2", …
[[nodiscard]] QString canvasDiagramTitle(const QString& base, int index);
/// The first non-blank line of mermaid source, trimmed; empty for blank source.
[[nodiscard]] QString diagramFirstLine(const QString& source);

// ---- Raw records -----------------------------------------------------------------------

/// One field of a raw record as the record inset shows it.
struct InsetField {
  QString key;
  QString label;
  QString text;
  /// Shown as rich text (a long string or one with a code fence).
  bool rich = false;
  bool operator==(const InsetField&) const = default;
};

/// The fields worth showing, in the record's own order: storage keys and blank values
/// are left out.
[[nodiscard]] QList<InsetField> insetFields(const Json& record);
/// "acceptanceCriteria" → "acceptance criteria", "plan2Id" → "plan2 id".
[[nodiscard]] QString insetLabel(const QString& key);
/// Lists as bulleted lines, maps as "key: value" lines, anything else as its text.
[[nodiscard]] QString insetValueText(const Json& value);

// ---- Iteration timeline ----------------------------------------------------------------

/// One autopilot iteration of the run's log.
struct CanvasIteration {
  /// None for the steps before the first iteration mark; -1 for a mark without a number.
  std::optional<int> number;
  QList<RunStep> steps;

  /// "earlier" or "it-<number>".
  [[nodiscard]] QString key() const;
  [[nodiscard]] std::optional<std::int64_t> startedAt() const;
  [[nodiscard]] std::optional<std::int64_t> endedAt() const;
  bool operator==(const CanvasIteration&) const = default;
};

/// The iterations of a log, in log order; the iteration marks themselves are in none.
[[nodiscard]] QList<CanvasIteration> groupIterations(const SharedList<RunStep>& steps);
/// The tally of an iteration's steps.
[[nodiscard]] StepTally tallyOf(const CanvasIteration& it);

/// A small coloured label.
struct CanvasChip {
  QString text;
  CanvasTone tone = CanvasTone::muted;
  bool operator==(const CanvasChip&) const = default;
};

/// The status chip of an iteration card.
[[nodiscard]] CanvasChip iterationChip(const CanvasIteration& it, bool latest, const RunState& run);
[[nodiscard]] CanvasChip iterationChip(const StepTally& tally, bool latest, const RunState& run);
/// "Earlier", "Iteration" or "Iteration <n>".
[[nodiscard]] QString iterationTitle(const CanvasIteration& it);
[[nodiscard]] QString iterationTitle(std::optional<int> number);
/// The headline that stands for a collapsed iteration.
[[nodiscard]] QString iterationSummary(const CanvasIteration& it);
/// stepClock, remembered per time: the local-time conversion is costly and the same
/// times are shown again on every new state.
[[nodiscard]] QString canvasClock(std::optional<std::int64_t> epochMs);
/// "HH:mm", or "HH:mm · <n> min" when it lasted a minute or more.
[[nodiscard]] QString iterationSpan(const CanvasIteration& it);
[[nodiscard]] QString iterationSpan(const StepTally& tally);

/// The symbol in a step's dot.
enum class StepSymbol { close, spinner, gavel, check, play, group, flag };
struct StepDot {
  CanvasTone tone = CanvasTone::muted;
  StepSymbol symbol = StepSymbol::check;
  bool operator==(const StepDot&) const = default;
};
[[nodiscard]] StepDot stepDot(const RunStep& step, bool liveRow);

/// The colour of a plan status.
[[nodiscard]] CanvasTone planStatusTone(const QString& status);
/// The status, attempt and files chips of a plan (the two links follow them).
[[nodiscard]] QList<CanvasChip> planChips(const Json& plan);
/// The first plan whose id is the step's plan id.
[[nodiscard]] std::optional<Json> planOfStep(const RunStep& step, const QList<Json>& plans);

// ---- Panel -----------------------------------------------------------------------------

/// What the whole panel shows: only the not-found text, only a spinner, or the canvas.
enum class CanvasPage { notFound, loading, main };
[[nodiscard]] CanvasPage canvasPage(const AutopilotCanvasState& state);

/// The tone of a run status (chip, progress bar).
[[nodiscard]] CanvasTone runStatusTone(const QString& status);
/// The status with every "_" as a blank.
[[nodiscard]] QString runStatusLabel(const QString& status);
/// "iteration <n>" from 1 on; empty before.
[[nodiscard]] QString iterationText(const RunState& run);
/// The progress bar's value, held between 0 and 1.
[[nodiscard]] double progressFraction(const RunState& run);
/// "<p>%", with " · milestone <done>/<total>" when there are milestones.
[[nodiscard]] QString progressText(const RunState& run);
[[nodiscard]] CanvasChip connectionChip(CanvasConnection connection);
/// The plans of the run's current milestone (named by its id or by its title).
[[nodiscard]] QList<Json> currentMilestonePlans(const AutopilotCanvasState& state);
/// "Milestone board", with " · <n>" when the current milestone has plans.
[[nodiscard]] QString boardTabLabel(const AutopilotCanvasState& state);
/// Nothing to show in the stream but a hint.
[[nodiscard]] bool streamIsEmpty(const AutopilotCanvasState& state);

struct StageText {
  QString label;
  QString description;
};
[[nodiscard]] StageText stageText(CanvasStage stage);

/// The focused view's status word for a stage.
[[nodiscard]] std::optional<CanvasChip> focusStatus(CanvasStage focused, const AutopilotCanvasState& state);

/// A card of the Define tab.
struct DefineCard {
  QString key;
  QString title;
  QString body;
  /// The object a click opens in the record inset; none: not clickable.
  std::optional<Json> record;
  bool operator==(const DefineCard&) const = default;
};
/// The cards of the Define tab in order (empty: show the "Nothing defined yet" text).
[[nodiscard]] QList<DefineCard> defineCards(const AutopilotCanvasState& state);
/// The summary of one definition value.
[[nodiscard]] QString defineSummary(const QString& key, const Json& value);

// ---- Insets ----------------------------------------------------------------------------

/// What an open inset shows.
struct InsetContent {
  QString title;
  std::optional<QString> subtitle;
  Json record = Json::object();
  std::optional<QString> diagram;
  std::optional<QString> planLogId;
  bool operator==(const InsetContent&) const = default;
};
[[nodiscard]] InsetContent planInset(const Json& plan);
[[nodiscard]] InsetContent artifactInset(const Json& artifact);
[[nodiscard]] InsetContent definitionInset(const QString& label, const Json& record);
/// None for a plan without an id.
[[nodiscard]] std::optional<InsetContent> planLogInset(const Json& plan);
[[nodiscard]] InsetContent diagramInset(const QString& source, const QString& title);

/// The steps of a plan's log, oldest first (no time counts as 0); entries that do not
/// read are skipped.
[[nodiscard]] QList<RunStep> planLogSteps(const QList<Json>& logs);

}  // namespace hv
