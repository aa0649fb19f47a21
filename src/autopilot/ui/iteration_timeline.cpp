#include "autopilot/ui/iteration_timeline.h"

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

void IterationTimeline::regroup(const SharedList<RunStep>& steps) const {
  // The same grouping as groupIterations, kept as stretches of the log.
  qsizetype from = groupedSteps_.size();
  if (!steps.extends(groupedSteps_)) {
    groups_.clear();
    heads_.clear();
    from = 0;
  }
  for (qsizetype i = from; i < steps.size(); ++i) {
    if (const auto mark = steps[i].opensIteration()) {
      groups_.push_back({*mark, CanvasIteration{*mark, {}}.key(), i + 1, i + 1});
      continue;
    }
    if (groups_.isEmpty()) groups_.push_back({std::nullopt, CanvasIteration{}.key(), i, i});
    groups_.last().end = i + 1;
  }
  groupedSteps_ = steps;
}

QList<StreamRow> IterationTimeline::rows(const AutopilotCanvasState& state) const {
  QList<StreamRow> out;
  // Rows are large: size the list once instead of growing it.
  out.reserve(rowCount(state));
  appendRows(state, out);
  return out;
}

qsizetype IterationTimeline::rowCount(const AutopilotCanvasState& state) const {
  regroup(state.steps);
  const qsizetype n = groups_.size();
  qsizetype count = n;
  for (qsizetype i = 0; i < n; ++i)
    if (isExpanded(groups_[i].key, i == n - 1)) count += groups_[i].end - groups_[i].begin;
  return count;
}

void IterationTimeline::appendRows(const AutopilotCanvasState& state, QList<StreamRow>& out) const {
  regroup(state.steps);
  const auto& steps = state.steps;
  const qsizetype n = groups_.size();
  heads_.resize(n);
  for (qsizetype i = n - 1; i >= 0; --i) {
    const auto& g = groups_[i];
    const bool latest = i == n - 1;
    const bool live = latest && state.run.isActive();
    const QString& key = g.key;
    const bool expanded = isExpanded(key, latest);
    auto& memo = heads_[i];
    // Keys carry the position among equal iteration keys: a log that names one
    // iteration twice still gives distinct rows.
    const QString cardKey = QStringLiteral("%1#%2").arg(key).arg(i);
    if (latest || memo.begin != g.begin || memo.end != g.end || memo.expanded != expanded) {
      // Only the iteration's own steps are copied, and only when its head is made anew.
      const CanvasIteration it{g.number, QList<RunStep>(steps.begin() + g.begin, steps.begin() + g.end)};
      StreamRow head;
      head.kind = StreamRow::Kind::iterationHead;
      head.key = QStringLiteral("head:") + cardKey;
      head.iterationKey = key;
      head.cardLive = live;
      head.title = iterationTitle(it);
      head.chip = iterationChip(it, latest, state.run);
      head.expanded = expanded;
      head.summary = expanded ? QString() : iterationSummary(it);
      head.span = iterationSpan(it);
      head.endsCard = !expanded || it.steps.isEmpty();
      // The head's latest flag travels in `liveRow` so that a tap flips the right default.
      head.liveRow = latest;
      // The newest iteration's head reads the run as well: it is made each time.
      memo = latest ? HeadMemo{} : HeadMemo{g.begin, g.end, expanded, head};
      out.push_back(std::move(head));
    } else {
      out.push_back(memo.row);
    }
    if (!expanded) continue;
    const qsizetype size = g.end - g.begin;
    for (qsizetype s = 0; s < size; ++s) {
      const auto& step = steps[g.begin + s];
      StreamRow row;
      row.kind = StreamRow::Kind::step;
      row.key =
          QStringLiteral("step:") + cardKey + QLatin1Char(':') + step.logId + QLatin1Char(':') + QString::number(s);
      row.iterationKey = key;
      row.cardLive = live;
      row.step = step;
      row.plan = planOfStep(step, state.plans);
      row.endsCard = s == size - 1;
      row.liveRow = live && row.endsCard;
      row.stepExpanded = expandedSteps_.contains(step.logId);
      out.push_back(std::move(row));
    }
  }
}

QList<StreamRow> streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline,
                            const LaneView* lane) {
  QList<StreamRow> out;
  streamRows(state, timeline, out, lane);
  return out;
}

void streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline, QList<StreamRow>& out,
                const LaneView* lane) {
  const LaneView freshLane;
  out.clear();
  // Room to spare: a run adds rows one at a time, and a list sized to the row each time
  // would move all of them on every event.
  const qsizetype needed = timeline.rowCount(state) + 6;
  if (out.capacity() < needed) out.reserve(needed + needed / 2);
  if (state.error) {
    StreamRow r;
    r.kind = StreamRow::Kind::errorBanner;
    r.key = QStringLiteral("error");
    r.text = *state.error;
    out.push_back(std::move(r));
  }
  if (state.meeting && state.meeting->isLive()) appendLaneRows(out, *state.meeting, lane ? *lane : freshLane);
  timeline.appendRows(state, out);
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
}

void appendLaneRows(QList<StreamRow>& out, const CanvasMeeting& meeting, const LaneView& view) {
  const bool live = meeting.isLive();
  StreamRow head;
  head.kind = live ? StreamRow::Kind::laneLive : StreamRow::Kind::laneEnded;
  head.key = laneHeadKey();
  LaneHeadRow h;
  h.title = laneTitle(meeting);
  h.live = live;
  h.counts = live ? QString() : laneCounts(meeting);
  h.collapsed = view.collapsed;
  h.controls = laneControls(meeting);
  if (!view.collapsed && meeting.transcript.empty()) h.emptyNote = laneEmptyNote(meeting);
  h.endsLane = view.collapsed || meeting.transcript.empty();
  head.laneHead = std::move(h);
  out.push_back(std::move(head));
  if (view.collapsed) return;
  const auto& transcript = meeting.transcript;
  const qsizetype n = transcript.size();
  out.reserve(out.size() + n);
  QHash<QString, int> seen;
  for (qsizetype i = n - 1; i >= 0; --i) {
    const BoardTurn& turn = transcript[i];
    StreamRow row;
    row.kind = StreamRow::Kind::laneTurn;
    LaneTurnRow t;
    t.dedupeKey = turn.dedupeKey();
    // Two turns the container kept with one key still get rows of their own.
    const int repeat = seen[t.dedupeKey]++;
    row.key = QStringLiteral("lane-turn:") + t.dedupeKey + (repeat ? QStringLiteral("#%1").arg(repeat) : QString());
    t.content = turn.content;
    t.agentName = turn.agentName;
    t.meta = laneTurnMeta(turn);
    t.diagramTitle = laneTurnDiagramTitle(turn);
    t.isLong = canvasContentIsLong(turn.content);
    t.expanded = t.isLong && view.expanded.contains(t.dedupeKey);
    t.endsLane = i == 0;
    row.laneTurn = std::move(t);
    out.push_back(std::move(row));
  }
}

}  // namespace hv
