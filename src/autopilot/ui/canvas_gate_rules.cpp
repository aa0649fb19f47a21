#include "autopilot/ui/canvas_gate_rules.h"

#include "models/wire_values.h"

namespace hv {

namespace {

/// The text of a key of an object; empty when absent, null or not an object.
QString gateRulesTextAt(const Json& obj, const char* key) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  return wire::textOf(*it);
}

QString kindOf(const RunState& run) { return run.blockKind.value_or(QString()); }

bool blockedBy(const RunState& run, const char* kind) { return run.isBlocked() && kindOf(run) == QLatin1String(kind); }

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

GateButton rejectButton() { return {QStringLiteral("Reject with notes…"), GateAction::reject, false, {}}; }

/// The first button of a row is filled unless the row says otherwise.
QList<GateButton> firstPrimary(QList<GateButton> buttons) {
  if (!buttons.isEmpty()) buttons.first().primary = true;
  return buttons;
}

}  // namespace

CanvasBar canvasBar(const RunState& run) {
  if (run.needsYou()) return CanvasBar::action;
  if (run.isCompleted()) return CanvasBar::delivered;
  return CanvasBar::none;
}

CanvasTone barTone(const RunState& run) {
  if (run.awaitingApproval()) return CanvasTone::blue;
  if (blockedBy(run, "env_setup") || blockedBy(run, "acceptance_uncheckable")) return CanvasTone::amber;
  return CanvasTone::red;
}

QString barTitle(const RunState& run) {
  if (run.needsSpineApproval())
    return QStringLiteral("Needs you — approve the milestone spine before iteration %1").arg(run.iterationNumber + 1);
  if (run.awaitingApproval()) return QStringLiteral("Needs you — approve iteration %1").arg(run.iterationNumber);
  if (blockedBy(run, "env_setup")) return QStringLiteral("Needs you — missing toolchain");
  if (blockedBy(run, "acceptance_uncheckable")) return QStringLiteral("Needs you — a criterion cannot be checked");
  if (run.isBlocked()) return QStringLiteral("Blocked");
  return QStringLiteral("Stopped");
}

std::optional<QString> barReason(const RunState& run) {
  std::optional<QString> reason;
  if (run.awaitingApproval()) {
    reason = run.iterationSummary;
  } else if (run.isBlocked()) {
    reason = run.blockReason;
  } else if (run.isFailed()) {
    reason = run.failureReason ? run.failureReason : run.blockReason;
  }
  if (!reason) return std::nullopt;
  return stepPlain(*reason);
}

std::optional<QString> unattendedNote(const RunState& run) {
  if (!run.unattended) return std::nullopt;
  if (run.unattendedDecisionBudget > 0 && run.unattendedDecisions >= run.unattendedDecisionBudget)
    return QStringLiteral(
               "Unattended mode is on but OUT OF BUDGET — it has answered %1 of %2 gates this run and stopped "
               "deciding. Retry refreshes the budget and it resumes answering.")
        .arg(run.unattendedDecisions)
        .arg(run.unattendedDecisionBudget);
  if (run.isFailed())
    return QStringLiteral(
        "Unattended mode is on. This stop is the run itself ending — usually a service restart landing "
        "mid-iteration — so nothing was asked to decide it. Retry picks up where it stopped.");
  return QStringLiteral(
      "Unattended mode is on and stopped here anyway — it could not decide this one safely. Its reasoning is in "
      "the stream above.");
}

QList<GateButton> barButtons(const RunState& run, const QList<Json>& milestones) {
  const GateButton retry{QStringLiteral("Retry"), GateAction::retry, false, {}};
  const bool hasMilestone = hasText(run.currentMilestoneId);
  const GateButton accept{QStringLiteral("Accept this milestone"), GateAction::acceptMilestone, false, {}};
  const GateButton criteria{QStringLiteral("See the criteria"), GateAction::seeCriteria, false, {}};
  if (run.needsSpineApproval()) {
    QList<GateButton> row{{QStringLiteral("Freeze spine & start iteration %1").arg(run.iterationNumber + 1),
                           GateAction::freezeSpine,
                           true,
                           {}}};
    if (!milestones.isEmpty())
      row.push_back({QStringLiteral("Review milestones"), GateAction::reviewMilestones, false, {}});
    row.push_back(rejectButton());
    return row;
  }
  if (run.awaitingApproval())
    return firstPrimary({{QStringLiteral("Approve"), GateAction::approve, false, {}}, rejectButton()});
  if (blockedBy(run, "env_setup"))
    return firstPrimary({{QStringLiteral("Approve setup"), GateAction::approveEnvSetup, false, {}}, retry});
  if (blockedBy(run, "acceptance_uncheckable")) {
    QList<GateButton> row;
    if (hasMilestone) row.push_back(accept);
    GateButton see = criteria;
    see.primary = !hasMilestone;
    row.push_back(see);
    row.push_back({QStringLiteral("Re-check"), GateAction::retry, false, {}});
    row.push_back(rejectButton());
    if (hasMilestone) row.first().primary = true;
    return row;
  }
  if (blockedBy(run, "acceptance_unmet")) {
    QList<GateButton> row{retry};
    row.first().primary = true;
    if (hasMilestone) row.push_back(accept);  // outlined here
    row.push_back(criteria);
    row.push_back(rejectButton());
    return row;
  }
  if (run.isBlocked() && hasText(run.blockRedoPlanId))
    return firstPrimary(
        {{QStringLiteral("Redo the plan"), GateAction::redoPlan, false, *run.blockRedoPlanId}, rejectButton(), retry});
  if (run.isBlocked()) return firstPrimary({retry, rejectButton()});
  if (run.isFailed()) return firstPrimary({retry});
  return {};
}

QList<GateButton> minimisedButtons(const RunState& run, const QList<Json>& milestones) {
  return barButtons(run, milestones).mid(0, 2);
}

QList<GateButton> deliveredButtons(const QList<Json>& milestones) {
  QList<GateButton> row{{QStringLiteral("Ask for more…"), GateAction::askForMore, true, {}}};
  if (!milestones.isEmpty())
    row.push_back({QStringLiteral("Review what was built"), GateAction::reviewMilestones, false, {}});
  return row;
}

std::optional<EnvSetupLines> envSetupLines(const RunState& run) {
  if (!blockedBy(run, "env_setup") || !run.pendingEnvSetup) return std::nullopt;
  const auto& setup = *run.pendingEnvSetup;
  EnvSetupLines out;
  if (!setup.installables.isEmpty())
    out.install = QStringLiteral("Will install: ") + setup.installables.join(QStringLiteral(", "));
  if (setup.etaMinutes) out.eta = QStringLiteral("about %1 min").arg(*setup.etaMinutes);
  out.commands = setup.commands;
  if (setup.triggerError) out.trigger = QStringLiteral("Triggered by: ") + *setup.triggerError;
  return out;
}

int undeclaredCriteria(const QList<Json>& milestones) {
  int total = 0;
  for (const Json& m : milestones) {
    if (!m.is_object()) continue;
    const auto criteriaIt = m.find("acceptanceCriteria");
    const int criteria = criteriaIt != m.end() && criteriaIt->is_array() ? static_cast<int>(criteriaIt->size()) : 0;
    int declared = 0;
    if (const auto checks = m.find("acceptanceChecks"); checks != m.end() && checks->is_array()) {
      for (const Json& check : *checks)
        if (check.is_object() && !gateRulesTextAt(check, "kind").trimmed().isEmpty()) ++declared;
    }
    if (declared < criteria) total += criteria - declared;
  }
  return total;
}

std::optional<SpineGateView> spineGate(const QList<Json>& milestones) {
  if (milestones.isEmpty()) return std::nullopt;
  constexpr qsizetype kShown = 6;
  SpineGateView view;
  const auto n = milestones.size();
  view.heading = QStringLiteral("The spine — %1 milestone%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
  for (qsizetype i = 0; i < std::min(n, kShown); ++i) {
    QString title = gateRulesTextAt(milestones[i], "title");
    if (title.isEmpty()) title = gateRulesTextAt(milestones[i], "milestoneId");
    if (title.isEmpty()) title = QStringLiteral("—");
    view.rows << title;
  }
  if (n > kShown) view.more = QStringLiteral("+ %1 more").arg(n - kShown);
  if (const int undeclared = undeclaredCriteria(milestones); undeclared > 0)
    view.warning = QStringLiteral(
                       "%1 acceptance criteri%2 no verification method — the platform cannot check them and will "
                       "pause for you instead. Ask the planner to declare checks before freezing.")
                       .arg(undeclared)
                       .arg(undeclared == 1 ? QStringLiteral("on has") : QStringLiteral("a have"));
  return view;
}

QString unattendedLabel(const RunState& run) {
  if (run.unattended && run.unattendedDecisions > 0)
    return QStringLiteral("Unattended · %1").arg(run.unattendedDecisions);
  return QStringLiteral("Unattended");
}

QString unattendedTooltip(bool on) {
  if (on)
    return QStringLiteral(
        "Unattended: autopilot answers its own gates and records why.\nIt still stops for anything it cannot decide "
        "safely — a missing folder or board, a suspected secret, or a run that has stopped converging.\n\nClick "
        "the label to read every decision it made. Use the switch to turn it off — it then stops at the next gate.");
  return QStringLiteral(
      "Unattended: let autopilot answer its own gates instead of waiting for you.\nEvery decision is recorded with "
      "the options it declined, and anything it builds past is kept as a note for you.\n\nClick the label to read "
      "past decisions; use the switch to turn it on.");
}

DecisionRow decisionRow(const Json& decision) {
  const Json* meta = decision.is_object() ? json::optObject(decision, "metadata") : nullptr;
  const Json empty = Json::object();
  const Json& m = meta ? *meta : empty;
  const QString outcome = gateRulesTextAt(m, "outcome");
  const QString gateKind = gateRulesTextAt(m, "gateKind");
  DecisionRow row;
  row.declined = !outcome.isEmpty() && outcome != QLatin1String("taken");
  row.title = gateRulesTextAt(m, "action");
  if (row.title.isEmpty()) row.title = QStringLiteral("decision");
  QStringList subtitle;
  if (!gateKind.isEmpty()) subtitle << QStringLiteral("gate: ") + gateKind;
  if (row.declined) subtitle << outcome;
  row.subtitle = subtitle.join(QStringLiteral(" · "));
  row.content = gateRulesTextAt(decision, "content");
  return row;
}

DecisionsView decisionsView(const Json& reply) {
  DecisionsView view;
  if (!reply.is_object()) return view;
  if (const auto it = reply.find("decisions"); it != reply.end() && it->is_array())
    for (const Json& d : *it)
      if (d.is_object()) view.decisions.push_back(decisionRow(d));
  if (const auto it = reply.find("concerns"); it != reply.end() && it->is_array())
    for (const Json& c : *it)
      if (c.is_object()) view.concerns << gateRulesTextAt(c, "text");
  return view;
}

QString concernsHeading(qsizetype count) {
  return QStringLiteral("%1 thing(s) it built past — for you to look at").arg(count);
}

std::optional<QString> rejectNotesError(const QString& notes) {
  if (notes.trimmed().isEmpty()) return QStringLiteral("Add a note so the plans can be amended.");
  return std::nullopt;
}

std::optional<QString> askError(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Describe what you want built next.");
  return std::nullopt;
}

QStringList issueLines(const QStringList& issues) {
  if (issues.isEmpty()) return {QStringLiteral("The server did not say why.")};
  QStringList lines;
  for (const QString& issue : issues) lines << QStringLiteral("— ") + issue;
  return lines;
}

}  // namespace hv
