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

QString earlierStepsText(qsizetype steps) {
  return steps == 1 ? QStringLiteral("1 earlier step") : QStringLiteral("%1 earlier steps").arg(steps);
}

void IterationTimeline::regroup(const AutopilotCanvasState& state) const {
  // The same grouping as groupIterations, kept as stretches of the log.
  const SharedList<RunStep>& steps = state.steps;
  qsizetype from = groupedSteps_.size();
  if (!steps.extends(groupedSteps_) || !(state.earlierSteps == groupedEarlier_)) {
    groups_.clear();
    cards_.clear();
    from = 0;
    const EarlierSteps& earlier = state.earlierSteps;
    if (earlier.continued) {
      const QString key = CanvasIteration{earlier.continuedNumber, {}}.key();
      groups_.push_back({earlier.continuedNumber, key, 0, 0, earlier.continuedTally, earlier.continuedTally.steps});
    }
  }
  for (qsizetype i = from; i < steps.size(); ++i) {
    if (const auto mark = steps[i].opensIteration()) {
      groups_.push_back({*mark, CanvasIteration{*mark, {}}.key(), i + 1, i + 1, {}, 0});
      continue;
    }
    if (groups_.isEmpty()) groups_.push_back({std::nullopt, CanvasIteration{}.key(), i, i, {}, 0});
    groups_.last().end = i + 1;
    groups_.last().tally.add(steps[i]);
  }
  groupedSteps_ = steps;
  groupedEarlier_ = state.earlierSteps;
  cards_.resize(groups_.size());
}

StreamRows IterationTimeline::rows(const AutopilotCanvasState& state) const {
  StreamRows out;
  out.reserve(rowCount(state));
  appendRows(state, out);
  return out;
}

qsizetype IterationTimeline::rowCount(const AutopilotCanvasState& state) const {
  regroup(state);
  const qsizetype n = groups_.size();
  qsizetype count = n;
  for (qsizetype i = 0; i < n; ++i)
    if (isExpanded(groups_[i].key, i == n - 1))
      count += groups_[i].end - groups_[i].begin + (groups_[i].earlier > 0 ? 1 : 0);
  if (state.earlierSteps.steps > 0 || state.earlierSteps.iterations > 0) ++count;
  return count;
}

namespace {
/// Keys carry the position among equal iteration keys: a log that names one iteration
/// twice still gives distinct rows.
QString cardKeyOf(const QString& key, qsizetype index) { return QStringLiteral("%1#%2").arg(key).arg(index); }
}  // namespace

SharedStreamRow IterationTimeline::headRow(const AutopilotCanvasState& state, qsizetype index) const {
  const auto& g = groups_[index];
  const bool latest = index == groups_.size() - 1;
  const bool expanded = isExpanded(g.key, latest);
  auto& card = cards_[index];
  // An older card's head changes only with its steps and its open state; the newest one
  // reads the run as well, so it is made each time (and kept when it came out the same).
  if (!latest && card.head && card.headSteps == g.tally.steps && card.headExpanded == expanded && !card.headLatest)
    return *card.head;
  card.headSteps = g.tally.steps;
  card.headExpanded = expanded;
  card.headLatest = latest;
  StreamRow head;
  head.kind = StreamRow::Kind::iterationHead;
  head.key = QStringLiteral("head:") + cardKeyOf(g.key, groupedEarlier_.iterations + index);
  head.iterationKey = g.key;
  head.cardLive = latest && state.run.isActive();
  head.title = iterationTitle(g.number);
  head.chip = iterationChip(g.tally, latest, state.run);
  head.expanded = expanded;
  head.summary = expanded ? QString() : g.tally.summary();
  head.span = iterationSpan(g.tally);
  head.endsCard = !expanded || g.tally.steps == 0;
  // The head's latest flag travels in `liveRow` so that a tap flips the right default.
  head.liveRow = latest;
  // A head that shows what it showed is the row made then.
  if (card.head && **card.head == head) return *card.head;
  card.head = SharedStreamRow(std::move(head));
  return *card.head;
}

void IterationTimeline::appendStepRows(const AutopilotCanvasState& state, qsizetype index, StreamRows& out) const {
  const auto& g = groups_[index];
  const bool live = index == groups_.size() - 1 && state.run.isActive();
  // Keys count from the start of the run, so rows keep them when the oldest are let go.
  const QString cardKey = cardKeyOf(g.key, groupedEarlier_.iterations + index);
  auto& memo = cards_[index];
  // A plan list replaced by a refresh may change any row's plan; the same list, none.
  const bool samePlans = memo.plans.isSharedWith(state.plans) || memo.plans == state.plans;
  if (!samePlans) memo.plans = state.plans;
  const qsizetype lead = g.earlier > 0 ? 1 : 0;
  const qsizetype size = g.end - g.begin;
  const qsizetype rows = lead + size;
  if (memo.steps.size() > rows) memo.steps.erase(memo.steps.begin() + rows, memo.steps.end());
  for (qsizetype r = 0; r < rows; ++r) {
    const bool ends = r == rows - 1;
    const bool held = r < memo.steps.size();
    if (r < lead) {
      StreamRow row;
      row.kind = StreamRow::Kind::earlierSteps;
      row.key = QStringLiteral("earlier:") + cardKey;
      row.iterationKey = g.key;
      row.cardLive = live;
      row.endsCard = ends;
      row.text = earlierStepsText(g.earlier);
      if (!held) {
        memo.steps.push_back(std::move(row));
      } else if (!(*memo.steps[r] == row)) {
        memo.steps[r] = std::move(row);
      }
      out.push_back(memo.steps[r]);
      continue;
    }
    const qsizetype s = r - lead;
    const auto& step = state.steps[g.begin + s];
    const bool stepExpanded = expandedSteps_.contains(step.logId);
    if (held) {
      // The row made for this step stays while what it shows does.
      const StreamRow& was = *memo.steps[r];
      if (was.cardLive == live && was.endsCard == ends && was.liveRow == (live && ends) &&
          was.stepExpanded == stepExpanded && samePlans) {
        out.push_back(memo.steps[r]);
        continue;
      }
    }
    StreamRow row;
    row.kind = StreamRow::Kind::step;
    row.key = QStringLiteral("step:") + cardKey + QLatin1Char(':') + step.logId + QLatin1Char(':') +
              QString::number(groupedEarlier_.letGo + g.begin + s);
    row.iterationKey = g.key;
    row.cardLive = live;
    row.step = step;
    row.plan = planOfStep(step, state.plans);
    row.endsCard = ends;
    row.liveRow = live && ends;
    row.stepExpanded = stepExpanded;
    if (held) {
      memo.steps[r] = std::move(row);
    } else {
      memo.steps.push_back(std::move(row));
    }
    out.push_back(memo.steps[r]);
  }
}

void IterationTimeline::appendRows(const AutopilotCanvasState& state, StreamRows& out) const {
  regroup(state);
  const qsizetype n = groups_.size();
  for (qsizetype i = n - 1; i >= 0; --i) {
    out.push_back(headRow(state, i));
    if (isExpanded(groups_[i].key, i == n - 1)) appendStepRows(state, i, out);
  }
  const EarlierSteps& earlier = state.earlierSteps;
  if (earlier.steps > 0 || earlier.iterations > 0) {
    StreamRow row;
    row.kind = StreamRow::Kind::earlierSteps;
    row.key = QStringLiteral("earlier");
    row.text = earlier.iterations == 1
                   ? QStringLiteral("%1 in an earlier iteration").arg(earlierStepsText(earlier.steps))
                   : QStringLiteral("%1 in %2 earlier iterations")
                         .arg(earlierStepsText(earlier.steps))
                         .arg(earlier.iterations);
    out.push_back(std::move(row));
  }
}

StreamRows streamRows(const AutopilotCanvasState& state, const IterationTimeline& timeline, const LaneView* lane) {
  const LaneView freshLane;
  StreamRows out;
  out.reserve(timeline.rowCount(state) + 6 + (state.meeting ? state.meeting->transcript.size() + 1 : 0));
  if (state.error) {
    StreamRow r;
    r.kind = StreamRow::Kind::errorBanner;
    r.key = QStringLiteral("error");
    r.text = *state.error;
    out.push_back(std::move(r));
  }
  if (state.meeting && state.meeting->isLive())
    timeline.appendLaneRowsKept(out, *state.meeting, lane ? *lane : freshLane);
  timeline.appendRows(state, out);
  if (state.run.iterationSummary) {
    StreamRow r;
    r.kind = StreamRow::Kind::summary;
    r.key = QStringLiteral("summary");
    r.title = QStringLiteral("Iteration summary");
    r.text = stepPlain(*state.run.iterationSummary);
    out.push_back(std::move(r));
  }
  if (state.meeting && !state.meeting->isLive())
    timeline.appendLaneRowsKept(out, *state.meeting, lane ? *lane : freshLane);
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

namespace {

StreamRow laneHeadRow(const CanvasMeeting& meeting, const LaneView& view) {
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
  return head;
}

/// The row of the turn at `index` (0 the oldest); `repeat` counts newer turns kept with
/// the same key.
StreamRow laneTurnRow(const BoardTurn& turn, QString dedupeKey, int repeat, qsizetype index, const LaneView& view) {
  StreamRow row;
  row.kind = StreamRow::Kind::laneTurn;
  LaneTurnRow t;
  t.dedupeKey = std::move(dedupeKey);
  // Two turns the container kept with one key still get rows of their own.
  row.key = QStringLiteral("lane-turn:") + t.dedupeKey + (repeat ? QStringLiteral("#%1").arg(repeat) : QString());
  t.content = turn.content;
  t.agentName = turn.agentName;
  t.meta = laneTurnMeta(turn);
  t.diagramTitle = laneTurnDiagramTitle(turn);
  t.isLong = canvasContentIsLong(turn.content);
  t.expanded = t.isLong && view.expanded.contains(t.dedupeKey);
  t.endsLane = index == 0;
  row.laneTurn = std::move(t);
  return row;
}

}  // namespace

void appendLaneRows(StreamRows& out, const CanvasMeeting& meeting, const LaneView& view) {
  out.push_back(laneHeadRow(meeting, view));
  if (view.collapsed) return;
  const auto& transcript = meeting.transcript;
  const qsizetype n = transcript.size();
  out.reserve(out.size() + n);
  QHash<QString, int> seen;
  for (qsizetype i = n - 1; i >= 0; --i) {
    QString key = transcript[i].dedupeKey();
    const int repeat = seen[key]++;
    out.push_back(laneTurnRow(transcript[i], std::move(key), repeat, i, view));
  }
}

void IterationTimeline::appendLaneRowsKept(StreamRows& out, const CanvasMeeting& meeting, const LaneView& view) const {
  out.push_back(laneHeadRow(meeting, view));
  if (view.collapsed) return;
  const auto& transcript = meeting.transcript;
  const qsizetype n = transcript.size();
  // The rows kept stay right while the transcript only grew, the unfolded turns are the
  // same and no new turn repeats a kept key (a repeat renumbers the older rows).
  bool keep = transcript.extends(laneTurns_) && view.expanded == laneExpanded_;
  QList<QString> newKeys;
  if (keep) {
    newKeys.reserve(n - laneRows_.size());
    QSet<QString> fresh;
    for (qsizetype i = laneRows_.size(); i < n && keep; ++i) {
      QString key = transcript[i].dedupeKey();
      keep = !laneDedupeKeys_.contains(key) && !fresh.contains(key);
      fresh.insert(key);
      newKeys.push_back(std::move(key));
    }
  }
  if (keep) {
    for (qsizetype i = laneRows_.size(); i < n; ++i) {
      QString& key = newKeys[i - (n - newKeys.size())];
      laneDedupeKeys_.insert(key);
      laneRows_.push_back(laneTurnRow(transcript[i], std::move(key), 0, i, view));
    }
  } else {
    laneRows_.clear();
    laneDedupeKeys_.clear();
    laneRows_.reserve(n);
    StreamRows newestFirst;
    appendLaneRows(newestFirst, meeting, view);
    for (qsizetype i = newestFirst.size() - 1; i >= 1; --i) {
      laneDedupeKeys_.insert(newestFirst[i]->laneTurn->dedupeKey);
      laneRows_.push_back(newestFirst[i]);
    }
  }
  laneTurns_ = transcript;
  laneExpanded_ = view.expanded;
  out.reserve(out.size() + n);
  for (qsizetype i = n - 1; i >= 0; --i) out.push_back(laneRows_[i]);
}

}  // namespace hv
