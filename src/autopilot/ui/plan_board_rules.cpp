#include "autopilot/ui/plan_board_rules.h"

#include "autopilot/ui/milestone_board_rules.h"
#include "models/wire_values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace hv {

namespace {

const Json* boardFind(const Json& m, const char* key) {
  if (!m.is_object()) return nullptr;
  const auto it = m.find(key);
  return it == m.end() || it->is_null() ? nullptr : &*it;
}

QString boardTextAt(const Json& m, const char* key) {
  const Json* value = boardFind(m, key);
  return value ? wire::textOf(*value) : QString();
}

bool boardIsTrue(const Json& m, const char* key) {
  const Json* value = boardFind(m, key);
  return value && value->is_boolean() && value->get<bool>();
}

QString plural(std::int64_t n, const QString& one, const QString& many) {
  return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

}  // namespace

QString planStatusOf(const Json& plan) { return boardTextAt(plan, "status").toLower(); }

bool planHidden(const Json& plan) {
  const QString s = planStatusOf(plan);
  return s == QLatin1String("superseded") || s == QLatin1String("duplicate") || s == QLatin1String("abandoned");
}

PlanColumn planColumnOf(const Json& plan) {
  const QString s = planStatusOf(plan);
  if (s == QLatin1String("executing") || s == QLatin1String("running")) return PlanColumn::executing;
  if (s == QLatin1String("failed") || s == QLatin1String("ceo_rejected") || s == QLatin1String("execution_failed"))
    return PlanColumn::failed;
  if (s == QLatin1String("completed")) return PlanColumn::verified;
  return PlanColumn::planned;
}

QString planColumnHeader(PlanColumn column) {
  switch (column) {
    case PlanColumn::planned:
      return QStringLiteral("PLANNED");
    case PlanColumn::executing:
      return QStringLiteral("EXECUTING");
    case PlanColumn::failed:
      return QStringLiteral("FAILED");
    case PlanColumn::verified:
      return QStringLiteral("VERIFIED");
  }
  return {};
}

CanvasTone planColumnTone(PlanColumn column) {
  switch (column) {
    case PlanColumn::planned:
      return CanvasTone::muted;
    case PlanColumn::executing:
      return CanvasTone::blue;
    case PlanColumn::failed:
      return CanvasTone::red;
    case PlanColumn::verified:
      return CanvasTone::green;
  }
  return CanvasTone::muted;
}

QString planTitleText(const Json& plan) {
  if (const Json* title = boardFind(plan, "title")) return wire::textOf(*title);
  return planIdOf(plan);
}

std::int64_t planIntOf(const Json& plan, const char* key) { return spineIntOf(plan, key).value_or(0); }

bool planSplitAsked(const Json& plan) {
  return boardIsTrue(plan, "needsDecomposition") || boardIsTrue(plan, "splitRequested");
}

QString planStatusWords(const QString& status) {
  QString out = status;
  return out.replace(QLatin1Char('_'), QLatin1Char(' '));
}

PlanBoardGroups planBoardGroups(const QList<Json>& plans) {
  PlanBoardGroups groups;
  groups.total = int(plans.size());
  for (const Json& plan : plans) {
    if (planHidden(plan)) {
      ++groups.hidden;
      continue;
    }
    groups.columns[std::size_t(planColumnOf(plan))].push_back(plan);
  }
  return groups;
}

QString planCountHead(int total) {
  return QString::number(total) + (total == 1 ? QStringLiteral(" PLAN") : QStringLiteral(" PLANS"));
}

QList<PlanCountPart> planCountParts(const PlanBoardGroups& groups) {
  QList<PlanCountPart> parts;
  const auto part = [&](PlanColumn c, const char* word) {
    const int n = groups.count(c);
    parts.push_back({n, QString::fromLatin1(word),
                     n > 0 ? std::optional<CanvasTone>(planColumnTone(c)) : std::optional<CanvasTone>()});
  };
  part(PlanColumn::executing, "executing");
  part(PlanColumn::failed, "failed");
  part(PlanColumn::verified, "verified");
  part(PlanColumn::planned, "planned");
  return parts;
}

QString planHiddenText(int hidden) {
  return hidden > 0 ? QString::number(hidden) + QStringLiteral(" superseded") : QString();
}

QList<CanvasChip> planCardChips(const Json& plan, PlanColumn column) {
  QList<CanvasChip> chips;
  chips.push_back({planStatusWords(planStatusOf(plan)), planColumnTone(column)});
  if (const auto n = planIntOf(plan, "executionAttempts"); n > 0)
    chips.push_back({plural(n, QStringLiteral("attempt"), QStringLiteral("attempts")),
                     column == PlanColumn::failed ? CanvasTone::red : CanvasTone::muted});
  if (const auto r = planIntOf(plan, "consecutiveResumes"); r > 0)
    chips.push_back({QStringLiteral("resumed ×") + QString::number(r), CanvasTone::muted});
  if (planSplitAsked(plan)) chips.push_back({QStringLiteral("too large — split"), CanvasTone::amber});
  if (const Json* files = boardFind(plan, "files"); files && files->is_array() && !files->empty())
    chips.push_back(
        {plural(std::int64_t(files->size()), QStringLiteral("file"), QStringLiteral("files")), CanvasTone::muted});
  return chips;
}

QString planCardFailure(const Json& plan) { return stepPlain(boardTextAt(plan, "lastFailureDetail").trimmed()); }

bool planCanRedo(const Json& plan, PlanColumn column) {
  return column == PlanColumn::failed || planStatusOf(plan) == QLatin1String("parked");
}

QString planEmptyBoardText(bool currentMilestone) {
  return currentMilestone ? QStringLiteral("No plans yet — the board proposes them at the start of the iteration.")
                          : QStringLiteral("No plans were proposed for this milestone.");
}

CanvasTone latestDotTone(const RunStep& step) {
  if (step.state == CanvasStepState::failed) return CanvasTone::red;
  if (step.logType == QLatin1String("PLAN_COMPLETED")) return CanvasTone::green;
  if (step.logType.startsWith(QLatin1String("PLAN_"))) return CanvasTone::blue;
  return CanvasTone::amber;
}

QString boardChipText(int position, const QString& title) {
  return QString::number(position) + QStringLiteral(" · ") + title;
}

// --- the rail --------------------------------------------------------------------------

std::optional<CanvasMeeting> railMeetingFor(const QString& milestoneId, const std::optional<CanvasMeeting>& live,
                                            const QList<CanvasMeeting>& fetched) {
  if (live && live->milestoneId && *live->milestoneId == milestoneId) return live;
  for (const CanvasMeeting& m : fetched)
    if (m.milestoneId && *m.milestoneId == milestoneId) return m;
  return std::nullopt;
}

QString railMeetingTitle(const CanvasMeeting& meeting) {
  if (meeting.topic && !meeting.topic->trimmed().isEmpty()) return stepHeadline(*meeting.topic);
  return QStringLiteral("Board session");
}

int railMemberCount(const CanvasMeeting& meeting) {
  QSet<QString> names;
  for (const BoardTurn& t : meeting.transcript) names.insert(t.agentName);
  return int(names.size());
}

std::int64_t railRounds(const CanvasMeeting& meeting) {
  std::int64_t r = 0;
  for (const BoardTurn& t : meeting.transcript) r = std::max(r, t.round);
  return r;
}

QString railMeetingMeta(const CanvasMeeting& meeting) {
  QStringList parts;
  if (meeting.groupName && !meeting.groupName->isEmpty()) parts << *meeting.groupName;
  parts << plural(railMemberCount(meeting), QStringLiteral("member"), QStringLiteral("members"));
  if (const auto r = railRounds(meeting); r > 0) parts << plural(r, QStringLiteral("round"), QStringLiteral("rounds"));
  if (meeting.startedAt) parts << stepClock(meeting.startedAt);
  return parts.join(QStringLiteral(" · "));
}

QString railTurnsLink(int listed, int total, bool showAll) {
  if (showAll) return QStringLiteral("Show fewer");
  const int m = total - listed;
  if (m <= 0) return {};
  return QString::number(m) + (m == 1 ? QStringLiteral(" more turn") : QStringLiteral(" more turns"));
}

QString railTurnName(const BoardTurn& turn) { return turn.roleLabel.isEmpty() ? turn.agentName : turn.roleLabel; }

QString railInitials(const QString& name) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  const QStringList words = name.split(space, Qt::SkipEmptyParts);
  QString out;
  for (qsizetype i = 0; i < words.size() && i < 2; ++i) out += words[i].left(1).toUpper();
  return out;
}

QString railIterationTag(const QString& content) {
  static const QRegularExpression re(QStringLiteral("iteration\\s+([0-9]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(content);
  return m.hasMatch() ? QStringLiteral("it. ") + m.captured(1) : QString();
}

QString railSummaryLine(const QString& content) {
  static const QRegularExpression label(QStringLiteral("^[A-Za-z ]{2,24}:\\s"));
  QStringList lines;
  for (const QString& line : stepPlain(content).split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) lines << t;
  }
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (!label.match(lines[i]).hasMatch()) return lines[i];
  return stepHeadline(content);
}

QList<CanvasChip> railNoteChips(const Json& milestone) {
  QList<CanvasChip> chips;
  if (const Json* deps = boardFind(milestone, "dependsOn"); deps && deps->is_array())
    for (const Json& d : *deps) {
      const QString text = wire::textOf(d);
      if (!text.trimmed().isEmpty()) chips.push_back({QStringLiteral("depends on: ") + text, CanvasTone::muted});
    }
  const QList<Json> items = spineMapList(milestone, "checklistItems");
  if (!items.isEmpty()) {
    int done = 0;
    for (const Json& item : items) done += boardIsTrue(item, "done") ? 1 : 0;
    chips.push_back({QStringLiteral("checklist %1 of %2").arg(done).arg(items.size()), CanvasTone::muted});
  }
  const Json* criteria = boardFind(milestone, "acceptanceCriteria");
  const int d = criteria && criteria->is_array() ? int(criteria->size()) : 0;
  if (d > 0) {
    int c = 0;
    for (const Json& check : spineMapList(milestone, "acceptanceChecks"))
      if (!boardTextAt(check, "kind").trimmed().isEmpty()) ++c;
    chips.push_back(
        {QStringLiteral("%1 of %2 criteria checkable").arg(c).arg(d), c < d ? CanvasTone::amber : CanvasTone::muted});
  }
  return chips;
}

QString railDescription(const Json& milestone) { return stepPlain(boardTextAt(milestone, "description").trimmed()); }

// --- the plan's drill-down -------------------------------------------------------------

QString planWhen(std::int64_t epochMs, const QDate& today) {
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(epochMs);
  if (at.date() == today) return stepClock(epochMs);
  return QStringLiteral("%1/%2 ").arg(at.date().day()).arg(at.date().month()) + stepClock(epochMs);
}

QString planTitleOf(const QString& id, const QList<Json>& plans) {
  for (const Json& plan : plans)
    if (planIdOf(plan) == id) {
      const Json* title = boardFind(plan, "title");
      return title ? wire::textOf(*title) : id;
    }
  return id;
}

QString planAttemptsText(std::int64_t attempts) {
  return attempts > 0 ? plural(attempts, QStringLiteral("attempt"), QStringLiteral("attempts")) : QString();
}

QList<CanvasChip> planHeaderChips(const Json& plan, const Json& milestone, const QDate& today) {
  QList<CanvasChip> chips;
  const QString status = planStatusOf(plan);
  chips.push_back({planStatusWords(status), planStatusTone(status)});
  if (const QString a = planAttemptsText(planIntOf(plan, "executionAttempts")); !a.isEmpty()) chips.push_back({a});
  if (const QString p = boardTextAt(plan, "priority"); !p.isEmpty()) chips.push_back({p});
  chips.push_back({boardTextAt(milestone, "title")});
  const auto created = spineIntOf(plan, "createdAt");
  const auto updated = spineIntOf(plan, "updatedAt");
  if (created) chips.push_back({QStringLiteral("proposed ") + planWhen(*created, today)});
  if (updated && updated != created) chips.push_back({QStringLiteral("updated ") + planWhen(*updated, today)});
  return chips;
}

QList<PlanStateRow> planStateRows(const Json& plan, const QList<Json>& plans) {
  QList<PlanStateRow> rows;
  rows.push_back({QStringLiteral("status"), planStatusWords(planStatusOf(plan))});
  if (const auto n = planIntOf(plan, "executionAttempts"); n >= 1)
    rows.push_back({QStringLiteral("attempts"), QString::number(n)});
  if (const auto n = planIntOf(plan, "consecutiveResumes"); n > 0)
    rows.push_back({QStringLiteral("resumed"), QString::number(n) +
                                                   (n == 1 ? QStringLiteral(" time") : QStringLiteral(" times")) +
                                                   QStringLiteral(" in the same coder session")});
  if (const QString s = boardTextAt(plan, "coderSessionId"); !s.isEmpty())
    rows.push_back({QStringLiteral("coder session"), s});
  if (const QString s = boardTextAt(plan, "parkedUntilPlanId"); !s.isEmpty())
    rows.push_back({QStringLiteral("parked until"), planTitleOf(s, plans)});
  if (const QString s = boardTextAt(plan, "duplicateOf"); !s.isEmpty())
    rows.push_back({QStringLiteral("duplicate of"), planTitleOf(s, plans)});
  if (planSplitAsked(plan))
    rows.push_back({QStringLiteral("board note"), QStringLiteral("too large for one turn — a split was requested")});
  return rows;
}

QStringList planDependsOn(const Json& plan, const QList<Json>& plans) {
  QStringList out = spineTextList(plan, "dependsOn");
  for (const QString& id : spineTextList(plan, "dependsOnPlanIds")) out << planTitleOf(id, plans);
  return out;
}

QList<PlanAttempt> planAttempts(const QList<RunStep>& steps) {
  QList<PlanAttempt> attempts;
  for (const RunStep& step : steps) {
    if (attempts.isEmpty() || step.logType == QLatin1String("PLAN_STARTED"))
      attempts.push_back({int(attempts.size()) + 1, {}});
    attempts.back().steps.push_back(step);
  }
  return attempts;
}

CanvasChip planAttemptOutcome(const PlanAttempt& attempt, bool latest, const RunState& run) {
  if (attempt.steps.isEmpty()) return {QStringLiteral("ended"), CanvasTone::muted};
  const RunStep* end = &attempt.steps.back();
  for (auto it = attempt.steps.crbegin(); it != attempt.steps.crend(); ++it)
    if (it->logType == QLatin1String("PLAN_COMPLETED") || it->logType == QLatin1String("PLAN_FAILED") ||
        it->state == CanvasStepState::failed) {
      end = &*it;
      break;
    }
  if (end->state == CanvasStepState::failed || end->logType == QLatin1String("PLAN_FAILED"))
    return {QStringLiteral("failed"), CanvasTone::red};
  if (end->logType == QLatin1String("PLAN_COMPLETED")) return {QStringLiteral("completed"), CanvasTone::green};
  if (latest && run.isActive()) return {QStringLiteral("running"), CanvasTone::blue};
  return {QStringLiteral("ended"), CanvasTone::muted};
}

std::int64_t planAttemptMinutes(const PlanAttempt& attempt) {
  if (attempt.steps.isEmpty()) return 0;
  const auto a = attempt.steps.front().createdAt;
  const auto b = attempt.steps.back().createdAt;
  if (!a || !b || *a >= *b) return 0;
  return std::int64_t(std::llround(double(*b - *a) / 60000.0));
}

QString planAttemptTitle(const PlanAttempt& attempt, int total) {
  return total == 1 ? QStringLiteral("Execution") : QStringLiteral("Attempt %1 of %2").arg(attempt.number).arg(total);
}

QString planAttemptMeta(const PlanAttempt& attempt, const QDate& today) {
  QStringList parts;
  if (!attempt.steps.isEmpty() && attempt.steps.front().createdAt)
    parts << planWhen(*attempt.steps.front().createdAt, today);
  if (const auto m = planAttemptMinutes(attempt); m > 0) parts << QString::number(m) + QStringLiteral(" min");
  parts << plural(attempt.steps.size(), QStringLiteral("entry"), QStringLiteral("entries"));
  return parts.join(QStringLiteral(" · "));
}

CanvasChip planKindLabel(const RunStep& step) {
  if (step.state == CanvasStepState::failed) return {QStringLiteral("error"), CanvasTone::red};
  const QString& t = step.logType;
  if (t == QLatin1String("MICRO_LOG")) return {QStringLiteral("coder"), CanvasTone::blue};
  if (t.startsWith(QLatin1String("TASK_"))) return {QStringLiteral("task"), CanvasTone::muted};
  if (t == QLatin1String("PLAN_COMPLETED")) return {QStringLiteral("plan"), CanvasTone::green};
  if (t.startsWith(QLatin1String("PLAN_"))) return {QStringLiteral("plan"), CanvasTone::blue};
  if (t == QLatin1String("DECISION_MADE")) return {QStringLiteral("decision"), CanvasTone::amber};
  return {t.toLower().replace(QLatin1Char('_'), QLatin1Char(' ')), CanvasTone::muted};
}

QString planLogText(const RunStep& step) {
  QString text = stepPlain(step.content).trimmed();
  if (step.state == CanvasStepState::failed && step.error && !text.contains(*step.error))
    text += QStringLiteral("\n— ") + *step.error;
  return text;
}

QString planIterationTitle(const PlanIterationRef& ref) {
  if (!ref.number) return QStringLiteral("Earlier");
  if (*ref.number == -1) return QStringLiteral("Iteration");
  return QStringLiteral("Iteration ") + QString::number(*ref.number);
}

namespace detail {

void planIterationsAdd(QList<PlanIterationRef>& groups, const RunStep& step, const QString& planId) {
  if (const auto opens = step.opensIteration()) {
    groups.push_back({*opens, {}, {}});
    return;
  }
  if (groups.isEmpty()) groups.push_back({std::nullopt, {}, {}});
  if (step.planId && *step.planId == planId) {
    groups.back().planSteps.push_back(step);
  } else if (step.logType.startsWith(QLatin1String("CEO_")) || step.logType == QLatin1String("UNATTENDED_DECISION")) {
    groups.back().ceoSteps.push_back(step);
  }
}

QList<PlanIterationRef> planIterationsKeep(QList<PlanIterationRef> groups, const QString& matchText) {
  QList<PlanIterationRef> kept;
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    bool keep = !it->planSteps.isEmpty();
    if (!keep && !matchText.isEmpty())
      for (const RunStep& s : it->ceoSteps)
        if (s.content.toLower().contains(matchText)) {
          keep = true;
          break;
        }
    if (keep) kept.push_back(std::move(*it));
  }
  return kept;
}

}  // namespace detail

}  // namespace hv
