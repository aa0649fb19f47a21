#include "plans/plans_board.h"

#include "core/readable_identifier.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace hv::plans {

namespace {

const QString kProposed = QStringLiteral("ai-proposed");

struct StatusEmoji {
  const char* status;
  const char* emoji;
};

// The statuses the client knows, with the emoji the filter chips show.
constexpr StatusEmoji kStatusEmoji[] = {
    {"draft", "\U0001F4DD"},
    {"active", "\u25B6\uFE0F"},
    {"completed", "\u2705"},
    {"archived", "\U0001F5C4\uFE0F"},
    {"ai-proposed", "\u2728"},
    {"ceo_approved", "\U0001F44D"},
    {"ceo_rejected", "\u274C"},
    {"parked", "\U0001F17F\uFE0F"},
    {"superseded", "\U0001F504"},
    {"executing", "\u2699\uFE0F"},
    {"execution_failed", "\u26A0\uFE0F"},
};

constexpr StatusEmoji kDeadEmoji[] = {
    {"superseded", "\U0001F504"},
    {"parked", "\U0001F17F\uFE0F"},
    {"archived", "\U0001F5C4\uFE0F"},
    {"ceo_rejected", "\u274C"},
};

}  // namespace

PlanClass classOf(const ProjectPlan& plan) {
  if (plan.isDeadState()) return PlanClass::dead;
  if (plan.status == kProposed) return PlanClass::proposal;
  return PlanClass::live;
}

QString statusEmoji(const QString& status) {
  for (const auto& e : kStatusEmoji)
    if (status == QLatin1String(e.status)) return QString::fromUtf8(e.emoji);
  return {};
}

QString deadEmoji(const QString& status) {
  for (const auto& e : kDeadEmoji)
    if (status == QLatin1String(e.status)) return QString::fromUtf8(e.emoji);
  return QStringLiteral("\U0001F4E6");
}

QString chipLabel(const QString& status) {
  const QString emoji = statusEmoji(status);
  return emoji.isEmpty() ? QStringLiteral("#") + status : emoji + QLatin1Char(' ') + status;
}

QList<FilterChip> filterChips(const QList<ProjectPlan>& plans, const std::optional<QString>& filter) {
  QList<FilterChip> chips;
  if (plans.isEmpty()) return chips;
  chips << FilterChip{QStringLiteral("all"), std::nullopt, !filter.has_value()};
  QSet<QString> seen;
  for (const auto& p : plans) {
    if (seen.contains(p.status)) continue;
    seen.insert(p.status);
    chips << FilterChip{chipLabel(p.status), p.status, filter == p.status};
  }
  return chips;
}

std::optional<QString> tapChip(const FilterChip& chip, const std::optional<QString>& filter) {
  if (!chip.status || filter == chip.status) return std::nullopt;
  return chip.status;
}

QList<ProjectPlan> filterPlans(const QList<ProjectPlan>& plans, const std::optional<QString>& filter) {
  if (!filter) return plans;
  QList<ProjectPlan> out;
  for (const auto& p : plans)
    if (p.status == *filter) out << p;
  return out;
}

QList<ProjectPlan> byPriority(QList<ProjectPlan> plans) {
  std::stable_sort(plans.begin(), plans.end(),
                   [](const ProjectPlan& a, const ProjectPlan& b) { return a.priorityOrder() < b.priorityOrder(); });
  return plans;
}

PlanLists splitPlans(const QList<ProjectPlan>& filtered) {
  PlanLists out;
  for (const auto& p : filtered) {
    switch (classOf(p)) {
      case PlanClass::proposal:
        out.proposals << p;
        break;
      case PlanClass::live:
        out.live << p;
        break;
      case PlanClass::dead:
        out.dead << p;
        break;
    }
  }
  out.proposals = byPriority(std::move(out.proposals));
  out.live = byPriority(std::move(out.live));
  out.dead = byPriority(std::move(out.dead));
  return out;
}

std::optional<ProjectPlan> bannerPlan(const QList<ProjectPlan>& plans) {
  for (const auto& p : plans)
    if (p.status == QLatin1String("active")) return p;
  return std::nullopt;
}

QString bannerHeadline(const ProjectPlan& plan) {
  return plan.linkedTaskPlanId ? QStringLiteral("Execution in progress — tap to open Task Monitor")
                               : QStringLiteral("Execution starting — waiting for task agent…");
}

QString deadSummary(const QList<ProjectPlan>& dead) {
  QStringList order;
  QHash<QString, int> counts;
  for (const auto& p : dead) {
    if (!counts.contains(p.status)) order << p.status;
    ++counts[p.status];
  }
  QStringList parts;
  for (const auto& s : order)
    parts << QStringLiteral("%1 %2 %3").arg(deadEmoji(s), QString::number(counts.value(s)), s);
  return parts.join(QStringLiteral(" · "));
}

int columnCount(int width) { return std::max(1, width / kColumnWidth); }

QHash<QString, int> logCounts(const QList<ProgressLog>& logs) {
  QHash<QString, int> out;
  for (const auto& l : logs)
    if (l.planId) ++out[*l.planId];
  return out;
}

namespace {

BoardBlock section(SectionIcon icon, QString text, Tone tone) {
  BoardBlock b;
  b.kind = BoardBlock::Kind::section;
  b.icon = icon;
  b.text = std::move(text);
  b.tone = tone;
  return b;
}

BoardBlock cards(const QList<ProjectPlan>& plans, int startIndex) {
  BoardBlock b;
  b.kind = BoardBlock::Kind::cards;
  b.cards.reserve(plans.size());
  for (int i = 0; i < plans.size(); ++i) b.cards << NumberedPlan{plans[i], startIndex + i + 1};
  return b;
}

BoardBlock deadBlock(QList<ProjectPlan> dead, QString key) {
  BoardBlock b;
  b.kind = BoardBlock::Kind::dead;
  b.dead = std::move(dead);
  b.key = std::move(key);
  return b;
}

BoardBlock proposalsLabel() { return section(SectionIcon::sparkle, QStringLiteral("Board Proposals"), Tone::proposal); }

QList<BoardBlock> flatBlocks(const PlanLists& lists) {
  QList<BoardBlock> out;
  if (!lists.proposals.isEmpty()) {
    out << proposalsLabel();
    out << cards(lists.proposals, 0);
    out.last().gapAfter = !lists.live.isEmpty();
  }
  if (!lists.proposals.isEmpty() && !lists.live.isEmpty())
    out << section(SectionIcon::map, QStringLiteral("Plans"), Tone::primary);
  if (!lists.live.isEmpty()) out << cards(lists.live, int(lists.proposals.size()));
  if (!lists.dead.isEmpty()) out << deadBlock(lists.dead, QStringLiteral("dead"));
  return out;
}

QList<BoardBlock> groupedBlocks(const QList<ProjectPlan>& filtered, const QList<ProjectPlan>& sortedDead) {
  QList<BoardBlock> out;
  QStringList order;
  QHash<QString, QList<ProjectPlan>> groups;
  QList<ProjectPlan> unassigned;
  for (const auto& p : filtered) {
    if (!p.milestoneId) {
      unassigned << p;
      continue;
    }
    if (!groups.contains(*p.milestoneId)) order << *p.milestoneId;
    groups[*p.milestoneId] << p;
  }
  QList<ProjectPlan> proposals, unassignedLive;
  for (const auto& p : unassigned) {
    if (classOf(p) == PlanClass::proposal) proposals << p;
    if (classOf(p) == PlanClass::live) unassignedLive << p;
  }
  proposals = byPriority(std::move(proposals));
  int running = 0;
  if (!proposals.isEmpty()) {
    out << proposalsLabel();
    out << cards(proposals, 0);
    out.last().gapAfter = true;
    running = int(proposals.size());
  }
  for (const auto& id : order) {
    QList<ProjectPlan> live, dead;
    for (const auto& p : groups.value(id)) (p.isDeadState() ? dead : live) << p;
    if (live.isEmpty() && dead.isEmpty()) continue;
    BoardBlock header;
    header.kind = BoardBlock::Kind::milestone;
    header.icon = SectionIcon::flag;
    header.tone = Tone::primary;
    header.text = id;
    header.deadCount = int(dead.size());
    out << header;
    if (!live.isEmpty()) {
      live = byPriority(std::move(live));
      out << cards(live, running);
      running += int(live.size());
    }
    if (!dead.isEmpty()) out << deadBlock(dead, QStringLiteral("dead-") + id);
  }
  unassignedLive = byPriority(std::move(unassignedLive));
  if (!unassignedLive.isEmpty()) {
    out << section(SectionIcon::inbox, QStringLiteral("(Unassigned)"), Tone::grey);
    out << cards(unassignedLive, running);
  }
  QList<ProjectPlan> looseDead;
  for (const auto& p : sortedDead)
    if (!p.milestoneId) looseDead << p;
  if (!looseDead.isEmpty()) out << deadBlock(looseDead, QStringLiteral("dead"));
  return out;
}

}  // namespace

bool isGrouped(const QList<ProjectPlan>& filtered) {
  return std::any_of(filtered.begin(), filtered.end(), [](const ProjectPlan& p) { return p.milestoneId.has_value(); });
}

QList<BoardBlock> boardBlocks(const QList<ProjectPlan>& filtered) {
  if (filtered.isEmpty()) return {};
  const PlanLists lists = splitPlans(filtered);
  return isGrouped(filtered) ? groupedBlocks(filtered, lists.dead) : flatBlocks(lists);
}

// ---- The card --------------------------------------------------------------------------

Badge statusBadge(const QString& status) {
  if (status == QLatin1String("draft")) return {QStringLiteral("Draft"), Tone::grey};
  if (status == QLatin1String("active")) return {QStringLiteral("Active"), Tone::blue};
  if (status == QLatin1String("completed")) return {QStringLiteral("Done"), Tone::green};
  if (status == QLatin1String("archived")) return {QStringLiteral("Archived"), Tone::grey};
  if (status == kProposed) return {QStringLiteral("✨ Proposed"), Tone::proposal};
  // Statuses without a label of their own ("execution_failed") read as words.
  return {readableIdentifier(status), Tone::grey};
}

std::optional<Badge> priorityBadge(const std::optional<QString>& priority) {
  if (!priority) return std::nullopt;
  const QString up = priority->toUpper();
  if (up == QLatin1String("HIGH")) return Badge{QStringLiteral("🔴 HIGH"), Tone::red};
  if (up == QLatin1String("MEDIUM")) return Badge{QStringLiteral("🟡 MEDIUM"), Tone::amber};
  if (up == QLatin1String("LOW")) return Badge{QStringLiteral("⚪ LOW"), Tone::grey};
  return std::nullopt;
}

std::optional<QString> logChipText(int count) {
  if (count <= 0) return std::nullopt;
  return QStringLiteral("%1 log%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString moreObjectivesText(const ProjectPlan& plan) {
  const auto extra = plan.objectives.size() - kCardObjectives;
  return extra > 0 ? QStringLiteral("+%1 more…").arg(extra) : QString();
}

QString dragTitle(const QString& title) {
  constexpr int kMax = 40;
  return title.size() > kMax ? title.left(kMax) + QStringLiteral("…") : title;
}

QString deleteQuestion(const ProjectPlan& plan) { return QStringLiteral("Delete \"%1\"?").arg(plan.title); }

QString createdText(const ProjectPlan& plan) {
  if (!plan.createdAt) return {};
  return QLocale().toString(plan.createdAt->toLocalTime(), QStringLiteral("MMM d, HH:mm:ss"));
}

ExecutionBox executionBox(const ProjectPlan& plan) {
  const QString& s = plan.status;
  if (!plan.linkedTaskPlanId) {
    if (s == QLatin1String("draft")) return ExecutionBox::ready;
    if (s == QLatin1String("active")) return ExecutionBox::starting;
    return ExecutionBox::none;
  }
  // With a task plan, each outcome reads as what it is: a failed run is not "completed".
  if (s == QLatin1String("active") || s == QLatin1String("executing")) return ExecutionBox::inProgress;
  if (s == QLatin1String("completed")) return ExecutionBox::completed;
  if (s == QLatin1String("execution_failed")) return ExecutionBox::failed;
  return ExecutionBox::linked;
}

bool opensMonitor(ExecutionBox box) {
  return box == ExecutionBox::inProgress || box == ExecutionBox::completed || box == ExecutionBox::failed ||
         box == ExecutionBox::linked;
}

QString executionTitle(ExecutionBox box) {
  switch (box) {
    case ExecutionBox::none:
      return {};
    case ExecutionBox::ready:
      return QStringLiteral("Ready to execute — tap to ask code-agent");
    case ExecutionBox::starting:
      return QStringLiteral("Execution starting — waiting for code-agent…");
    case ExecutionBox::inProgress:
      return QStringLiteral("Execution in progress");
    case ExecutionBox::completed:
      return QStringLiteral("Execution completed");
    case ExecutionBox::failed:
      return QStringLiteral("Execution failed");
    case ExecutionBox::linked:
      return QStringLiteral("Task plan linked");
  }
  return {};
}

QString executeMessage(const ProjectPlan& plan) {
  QString text = QStringLiteral("Execute plan: \"%1\".").arg(plan.title);
  if (!plan.objectives.isEmpty()) {
    text += QStringLiteral("\n\nObjectives:\n");
    for (const auto& o : plan.objectives) text += QStringLiteral("• ") + o + QLatin1Char('\n');
  }
  return text;
}

}  // namespace hv::plans
