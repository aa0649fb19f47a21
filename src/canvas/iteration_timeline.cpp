#include "canvas/iteration_timeline.h"

#include "canvas/discussion_lane.h"

namespace hv {

bool IterationTimeline::isExpanded(const QString& iterationKey, bool latest) const {
  const auto it = overrides_.constFind(iterationKey);
  return it != overrides_.cend() ? *it : latest;
}

void IterationTimeline::toggleIteration(const QString& iterationKey, bool latest) {
  overrides_.insert(iterationKey, !isExpanded(iterationKey, latest));
}

void IterationTimeline::toggleStep(const QString& logId) {
  if (!expandedSteps_.remove(logId)) expandedSteps_.insert(logId);
}

bool IterationTimeline::stepExpandable(const RunStep& step) {
  if (!stepDetail(step.content).isEmpty()) return true;
  return step.state == CanvasStepState::failed && step.error && !step.error->trimmed().isEmpty();
}

QList<StreamRow> IterationTimeline::rows(const AutopilotCanvasState& state) const {
  QList<StreamRow> out;
  const auto iterations = groupIterations(state.steps);
  // Rows are large: size the list once instead of growing it.
  qsizetype count = iterations.size();
  for (qsizetype i = 0; i < iterations.size(); ++i)
    if (isExpanded(iterations[i].key(), i == iterations.size() - 1)) count += iterations[i].steps.size();
  out.reserve(count);
  for (qsizetype i = iterations.size() - 1; i >= 0; --i) {
    const auto& it = iterations[i];
    const bool latest = i == iterations.size() - 1;
    const bool live = latest && state.run.isActive();
    const bool expanded = isExpanded(it.key(), latest);
    // Keys carry the position among equal iteration keys: a log that names one
    // iteration twice still gives distinct rows.
    const QString cardKey = QStringLiteral("%1#%2").arg(it.key()).arg(i);
    StreamRow head;
    head.kind = StreamRow::Kind::iterationHead;
    head.key = QStringLiteral("head:") + cardKey;
    head.iterationKey = it.key();
    head.cardLive = live;
    head.title = iterationTitle(it);
    head.chip = iterationChip(it, latest, state.run);
    head.expanded = expanded;
    head.summary = expanded ? QString() : iterationSummary(it);
    head.span = iterationSpan(it);
    head.endsCard = !expanded || it.steps.isEmpty();
    // The head's latest flag travels in `liveRow` so that a tap flips the right default.
    head.liveRow = latest;
    out.push_back(std::move(head));
    if (!expanded) continue;
    for (qsizetype s = 0; s < it.steps.size(); ++s) {
      const auto& step = it.steps[s];
      StreamRow row;
      row.kind = StreamRow::Kind::step;
      row.key =
          QStringLiteral("step:") + cardKey + QLatin1Char(':') + step.logId + QLatin1Char(':') + QString::number(s);
      row.iterationKey = it.key();
      row.cardLive = live;
      row.step = step;
      row.plan = planOfStep(step, state.plans);
      row.endsCard = s == it.steps.size() - 1;
      row.liveRow = live && row.endsCard;
      row.stepExpanded = expandedSteps_.contains(step.logId);
      out.push_back(std::move(row));
    }
  }
  return out;
}

QList<StreamRow> streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline,
                            const LaneView* lane) {
  const LaneView freshLane;
  QList<StreamRow> timelineRows = timeline.rows(state);
  QList<StreamRow> out;
  out.reserve(timelineRows.size() + 6);
  if (state.error) {
    StreamRow r;
    r.kind = StreamRow::Kind::errorBanner;
    r.key = QStringLiteral("error");
    r.text = *state.error;
    out.push_back(std::move(r));
  }
  if (state.meeting && state.meeting->isLive()) appendLaneRows(out, *state.meeting, lane ? *lane : freshLane);
  for (auto& row : timelineRows) out.push_back(std::move(row));
  if (state.run.iterationSummary) {
    StreamRow r;
    r.kind = StreamRow::Kind::summary;
    r.key = QStringLiteral("summary");
    r.title = QStringLiteral("Iteration summary");
    r.text = stepPlain(*state.run.iterationSummary);
    out.push_back(std::move(r));
  }
  if (state.meeting && !state.meeting->isLive()) appendLaneRows(out, *state.meeting, lane ? *lane : freshLane);
  if (!state.milestones.isEmpty()) {
    StreamRow r;
    r.kind = StreamRow::Kind::milestones;
    r.key = QStringLiteral("milestones");
    r.milestones = state.milestones;
    r.plans = state.plans;
    r.run = state.run;
    out.push_back(std::move(r));
  }
  if (streamIsEmpty(state)) {
    StreamRow r;
    r.key = QStringLiteral("hint");
    if (state.run.status == QLatin1String("idle")) {
      r.kind = StreamRow::Kind::idleHint;
      r.text = QStringLiteral("This run has not started yet.");
    } else {
      r.kind = StreamRow::Kind::workingHint;
      const auto stage = stageText(state.stage);
      r.text = stage.label + QStringLiteral(" — ") + state.run.status;
      r.detail = stage.description;
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace hv
