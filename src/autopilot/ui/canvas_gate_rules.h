#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "core/json.h"
#include "theme/app_theme.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

// The rules of the run's gates as plain values: which bottom bar shows, its tone, title,
// reason, notes and buttons; the spine to freeze; the unattended toggle; the decisions
// log; and what the note dialogs accept. The widgets only draw what these return.

/// The bar at the panel's bottom edge.
enum class CanvasBar { none, action, delivered };
/// The action bar while the run needs the user, the delivered bar once it is completed.
[[nodiscard]] CanvasBar canvasBar(const RunState& run);

/// Blue for an approval, amber for a missing toolchain or an uncheckable criterion, red
/// for other blocks and a failed run.
[[nodiscard]] CanvasTone barTone(const RunState& run);
/// "Needs you — …", "Blocked" or "Stopped".
[[nodiscard]] QString barTitle(const RunState& run);
/// The reason under the title (as plain text); none when the run gives none.
[[nodiscard]] std::optional<QString> barReason(const RunState& run);
/// The note of unattended mode; none while it is off.
[[nodiscard]] std::optional<QString> unattendedNote(const RunState& run);

/// What a bar button does.
enum class GateAction {
  freezeSpine,
  reviewMilestones,
  reject,
  approve,
  approveEnvSetup,
  retry,
  acceptMilestone,
  seeCriteria,
  redoPlan,
  askForMore,
};

/// One button of a bar: filled when primary, else outlined.
struct GateButton {
  QString label;
  GateAction action = GateAction::retry;
  bool primary = false;
  /// The plan "Redo the plan" regenerates.
  QString planId;
  bool operator==(const GateButton&) const = default;
};

/// The action bar's buttons, by status and block kind (the first matching row wins).
[[nodiscard]] QList<GateButton> barButtons(const RunState& run, const QList<Json>& milestones);
/// What a minimised bar keeps beside its title: the first two buttons.
[[nodiscard]] QList<GateButton> minimisedButtons(const RunState& run, const QList<Json>& milestones);
/// "Ask for more…" and, with milestones, "Review what was built".
[[nodiscard]] QList<GateButton> deliveredButtons(const QList<Json>& milestones);

/// The lines of a proposed toolchain setup; each only when its value is there.
struct EnvSetupLines {
  std::optional<QString> install;
  std::optional<QString> eta;
  /// Shown as monospace text; never run by the client.
  QStringList commands;
  std::optional<QString> trigger;
  bool operator==(const EnvSetupLines&) const = default;
};
/// The setup block of a run blocked on "env_setup" with a proposal; none otherwise.
[[nodiscard]] std::optional<EnvSetupLines> envSetupLines(const RunState& run);

/// Acceptance criteria without a declared check, summed over the milestones. Checks are
/// counted against criteria by number only: a milestone's extra checks offset nothing
/// elsewhere, and a check with a blank kind declares nothing.
[[nodiscard]] int undeclaredCriteria(const QList<Json>& milestones);

/// The spine to freeze as the bar shows it.
struct SpineGateView {
  QString heading;
  /// The first six milestones' titles.
  QStringList rows;
  /// "+ <n> more", or empty.
  QString more;
  /// The warning about criteria without a check, or empty.
  QString warning;
  bool operator==(const SpineGateView&) const = default;
};
/// None when there are no milestones.
[[nodiscard]] std::optional<SpineGateView> spineGate(const QList<Json>& milestones);

/// "Unattended", or "Unattended · <n>" while on with decisions taken.
[[nodiscard]] QString unattendedLabel(const RunState& run);
[[nodiscard]] QString unattendedTooltip(bool on);

/// One decision of the unattended log.
struct DecisionRow {
  QString title;
  QString subtitle;
  QString content;
  /// Not simply taken: shown with the amber shield.
  bool declined = false;
  bool operator==(const DecisionRow&) const = default;
};
/// The decisions reply: the decisions in the reply's order and the concerns' texts.
struct DecisionsView {
  QList<DecisionRow> decisions;
  QStringList concerns;
  bool operator==(const DecisionsView&) const = default;
};
/// Entries that are not objects are skipped; a missing list counts as empty.
[[nodiscard]] DecisionsView decisionsView(const Json& reply);
[[nodiscard]] DecisionRow decisionRow(const Json& decision);
/// "<n> thing(s) it built past — for you to look at".
[[nodiscard]] QString concernsHeading(qsizetype count);

/// The error line of the reject dialog for these notes; none when they may be sent.
[[nodiscard]] std::optional<QString> rejectNotesError(const QString& notes);
/// The error line of the ask dialog for this text; none when it may be sent.
[[nodiscard]] std::optional<QString> askError(const QString& text);
/// The lines of the issues dialog: "— <issue>" each, or the note that there are none.
[[nodiscard]] QStringList issueLines(const QStringList& issues);

}  // namespace hv
