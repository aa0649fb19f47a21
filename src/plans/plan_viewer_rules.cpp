#include "plans/plan_viewer_rules.h"

#include <QLocale>

namespace hv::plans {

const QStringList& manualStatuses() {
  static const QStringList statuses{QStringLiteral("draft"), QStringLiteral("active"), QStringLiteral("completed"),
                                    QStringLiteral("archived")};
  return statuses;
}

QString manualStatusLabel(const QString& status) {
  if (status == QLatin1String("draft")) return QStringLiteral("📝 Draft");
  if (status == QLatin1String("active")) return QStringLiteral("▶️  Active");
  if (status == QLatin1String("completed")) return QStringLiteral("✅ Completed");
  if (status == QLatin1String("archived")) return QStringLiteral("🗄️  Archived");
  return status;
}

QString statusDialogStart(const QString& current) {
  return manualStatuses().contains(current) ? current : QStringLiteral("draft");
}

ViewerFooter viewerFooter(const QString& status) {
  static const QStringList redoable{QStringLiteral("ai-proposed"), QStringLiteral("draft"),
                                    QStringLiteral("execution_failed"), QStringLiteral("ceo_rejected")};
  return ViewerFooter{.proposal = status == QLatin1String("ai-proposed"), .redo = redoable.contains(status)};
}

QString chipDate(const QDateTime& at) { return QLocale().toString(at.toLocalTime(), QStringLiteral("MMM d, yyyy")); }

QList<MetaChip> metaChips(const ProjectPlan& plan, int logCount) {
  QList<MetaChip> out;
  if (plan.createdAt) out << MetaChip{MetaIcon::calendar, QStringLiteral("Created ") + chipDate(*plan.createdAt), {}};
  if (plan.updatedAt) out << MetaChip{MetaIcon::update, QStringLiteral("Updated ") + chipDate(*plan.updatedAt), {}};
  if (const auto logs = logChipText(logCount)) out << MetaChip{MetaIcon::receipt, *logs, Tone::teal};
  if (plan.linkedTaskPlanId) out << MetaChip{MetaIcon::tree, QStringLiteral("Task Plan linked"), Tone::blue};
  for (const QString& tag : plan.tags) out << MetaChip{MetaIcon::tag, tag, {}};
  return out;
}

QString viewerDeleteQuestion(const ProjectPlan& plan) {
  return QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(plan.title);
}

QString approveQuestion(const ProjectPlan& plan) {
  return QStringLiteral("Approve \"%1\"?\n\nStatus will change to Draft — ready for execution.").arg(plan.title);
}

QString rejectQuestion(const ProjectPlan& plan) { return QStringLiteral("Reject and archive \"%1\"?").arg(plan.title); }

std::optional<PlanEdit> planEdit(const ProjectPlan& plan, const PlanFormFields& fields) {
  const QString title = fields.title.trimmed();
  if (title.isEmpty()) return std::nullopt;
  PlanEdit edit;
  edit.status = fields.status;
  edit.title = title;
  const QString description = fields.description.trimmed();
  // A description the user emptied is sent empty, or the service would keep the old one.
  const bool hadDescription = plan.description && !plan.description->trimmed().isEmpty();
  if (!description.isEmpty() || hadDescription) edit.description = description;
  for (const QString& line : fields.objectives.split(QLatin1Char('\n'))) {
    const QString objective = line.trimmed();
    if (!objective.isEmpty()) edit.objectives << objective;
  }
  return edit;
}

}  // namespace hv::plans
