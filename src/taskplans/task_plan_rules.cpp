#include "taskplans/task_plan_rules.h"

namespace hv {

QColor taskPlanTint(QRgb rgb, double alpha) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(alpha);
  return c;
}

TaskStatusLook taskStatusLook(const QString& status) {
  using namespace task_plan_colors;
  if (status == QLatin1String("PENDING")) return {TaskPlanIcon::schedule, grey};
  if (status == QLatin1String("RUNNING")) return {TaskPlanIcon::playCircle, orange};
  if (status == QLatin1String("DONE")) return {TaskPlanIcon::checkCircle, green};
  if (status == QLatin1String("FAILED")) return {TaskPlanIcon::cancel, red};
  if (status == QLatin1String("SUPERSEDED")) return {TaskPlanIcon::skipNext, grey};
  return {TaskPlanIcon::circle, grey};
}

TaskStatusLook planStatusLook(const QString& status) {
  using namespace task_plan_colors;
  if (status == QLatin1String("DONE")) return {TaskPlanIcon::checkCircle, green};
  if (status == QLatin1String("AWAITING_APPROVAL")) return {TaskPlanIcon::review, blue};
  return {TaskPlanIcon::error, red};
}

QRgb priorityColor(const QString& priority) {
  using namespace task_plan_colors;
  if (priority == QLatin1String("HIGH")) return red;
  if (priority == QLatin1String("MEDIUM")) return orange;
  return grey;
}

QRgb requirementTypeColor(const QString& type) {
  using namespace task_plan_colors;
  if (type == QLatin1String("fix")) return red;
  if (type == QLatin1String("feature")) return blue;
  if (type == QLatin1String("refactor")) return purple;
  return grey;
}

QRgb changeKindColor(const QString& kind) {
  using namespace task_plan_colors;
  if (kind == QLatin1String("new")) return green;
  if (kind == QLatin1String("delete")) return red;
  return blue;
}

QString planTitle(const TaskPlan& plan) { return plan.request.value_or(QStringLiteral("Execution plan")); }

QString planSubtitle(const TaskPlan& plan) {
  return plan.failureReason ? plan.status + QStringLiteral(" — ") + *plan.failureReason : plan.status;
}

int approvedTaskCount(const QList<Task>& tasks) {
  int n = 0;
  for (const Task& t : tasks) n += (t.approved && t.status != QLatin1String("SUPERSEDED")) ? 1 : 0;
  return n;
}

QString approvalBarText(const QList<Task>& tasks) {
  return QStringLiteral("Review & approve — %1 of %2 approved").arg(approvedTaskCount(tasks)).arg(tasks.size());
}

bool taskHasSpec(const Task& task) { return task.specMarkdown && !task.specMarkdown->trimmed().isEmpty(); }

bool anyUnresolved(const QList<TaskChange>& changes) {
  for (const TaskChange& c : changes)
    if (c.resolved == false) return true;
  return false;
}

QString RequirementCoverage::headerText() const {
  QString text = QStringLiteral("%1 requirement(s) · %2 covered").arg(total).arg(coveredCount);
  if (warnings > 0) text += QStringLiteral(" · %1 warning(s)").arg(warnings);
  return text;
}

RequirementCoverage requirementCoverage(const TaskPlan& plan, const QList<Task>& tasks) {
  QSet<QString> coveredIds;
  for (const Task& t : tasks) {
    if (t.status == QLatin1String("SUPERSEDED")) continue;
    for (const QString& id : t.requirementIds) coveredIds.insert(id);
  }
  RequirementCoverage out;
  out.total = int(plan.requirements.size());
  out.warnings = int(plan.planWarnings.size());
  for (const Requirement& r : plan.requirements) {
    const bool covered = r.type == QLatin1String("explain") || coveredIds.contains(r.id);
    out.covered << covered;
    out.coveredCount += covered ? 1 : 0;
  }
  return out;
}

bool showsCoverage(const TaskPlan& plan) { return !plan.requirements.isEmpty() || !plan.planWarnings.isEmpty(); }

QString dragTitle(const QString& title) {
  constexpr qsizetype kMax = 40;
  if (title.size() <= kMax) return title;
  qsizetype cut = kMax;
  // Keeping half of a surrogate pair would leave an unreadable character.
  if (title.at(cut - 1).isHighSurrogate()) --cut;
  return title.left(cut) + QStringLiteral("…");
}

bool keepsPolling(const TaskPlanState& state) {
  return !state.plan || (!state.plan->isDone() && !state.plan->isFailed());
}

}  // namespace hv
