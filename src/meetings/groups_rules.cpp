#include "meetings/groups_rules.h"

#include <QLocale>

namespace hv {

QString cutText(const QString& text, int limit) {
  return text.size() > limit ? text.left(limit) + QStringLiteral("…") : text;
}

QList<BoardMeeting> liveMeetings(const QList<BoardMeeting>& meetings) {
  QList<BoardMeeting> out;
  for (const BoardMeeting& m : meetings)
    if (m.isRunning() || m.isSynthesizing()) out << m;
  return out;
}

LiveCardText liveCardText(const BoardMeeting& meeting) {
  LiveCardText out;
  if (meeting.topic && !meeting.topic->isEmpty())
    out.title = *meeting.topic;
  else if (meeting.groupName && !meeting.groupName->isEmpty())
    out.title = *meeting.groupName;
  else
    out.title = QStringLiteral("Board Meeting");
  out.synthesizing = meeting.isSynthesizing();
  out.chip = out.synthesizing ? QStringLiteral("Synthesizing") : QStringLiteral("Discussing");
  if (meeting.transcript.isEmpty()) {
    out.preview =
        meeting.topic && !meeting.topic->isEmpty() ? *meeting.topic : QStringLiteral("Board meeting in progress…");
    return out;
  }
  const BoardMessage& last = meeting.transcript.last();
  out.hasMessage = true;
  out.speaker = last.speaker();
  out.preview = cutText(last.content, 120);
  return out;
}

HistoryChip historyChip(const QString& status) {
  if (status == QLatin1String("complete")) return {QStringLiteral("✅ Complete"), ChipTone::Success};
  if (status == QLatin1String("failed")) return {QStringLiteral("❌ Failed"), ChipTone::Danger};
  if (status == QLatin1String("paused")) return {QStringLiteral("⏸ Paused"), ChipTone::Info};
  if (status == QLatin1String("stopped")) return {QStringLiteral("⏹ Stopped"), ChipTone::Danger};
  return {QStringLiteral("● Running"), ChipTone::Warning};
}

QString historyStartText(const BoardMeeting& meeting) {
  return QLocale().toString(meeting.startedAt, QStringLiteral("MMM d, HH:mm:ss"));
}

QString meetingDragTitle(const BoardMeeting& meeting) {
  if (meeting.topic && !meeting.topic->isEmpty()) return *meeting.topic;
  if (meeting.groupName && !meeting.groupName->isEmpty()) return *meeting.groupName;
  return QStringLiteral("Meeting ") + QLocale().toString(meeting.startedAt.date(), QStringLiteral("MMM d"));
}

ProjectContextRef meetingContextRef(const BoardMeeting& meeting) {
  return {QStringLiteral("MEETING"), meeting.meetingId, meetingDragTitle(meeting)};
}

QString dragPillText(const QString& title) { return cutText(title, 40); }

QString deleteGroupText(const AgentGroup& group) {
  return QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(group.name);
}

bool meetingStateReloads(const BoardMeetingState& state) {
  return std::holds_alternative<BoardMeetingRunning>(state) || std::holds_alternative<BoardMeetingComplete>(state) ||
         std::holds_alternative<BoardMeetingStopped>(state);
}

std::optional<AutopilotStatus> autopilotStatusOf(const std::optional<AutopilotState>& state) {
  if (!state) return std::nullopt;
  return state->statusEnum();
}

bool autopilotReloads(std::optional<AutopilotStatus> previous, std::optional<AutopilotStatus> next) {
  if (!next || previous == next) return false;
  return *next == AutopilotStatus::awaitingApproval || *next == AutopilotStatus::completed ||
         *next == AutopilotStatus::failed;
}

// ---- The group builder ----------------------------------------------------------------

std::optional<QString> groupFormError(const QString& name, const QStringList& members) {
  if (name.trimmed().isEmpty()) return QStringLiteral("Group name is required");
  if (members.isEmpty()) return QStringLiteral("Add at least one agent to the group");
  return std::nullopt;
}

const QList<GroupTemplate>& groupTemplates() {
  static const QList<GroupTemplate> templates = {
      {QStringLiteral("Strategy Board"), QStringLiteral("Discusses project strategy and next steps"),
       QStringLiteral("e.g. ceo-agent, cto-agent, pm-agent"), 3},
      {QStringLiteral("Code Review Panel"), QStringLiteral("Reviews code quality and architecture decisions"),
       QStringLiteral("e.g. lead-dev-agent, reviewer-agent, qa-agent"), 2},
      {QStringLiteral("Research Team"), QStringLiteral("Deep research and synthesis on a topic"),
       QStringLiteral("e.g. researcher-agent, analyst-agent, writer-agent"), 3},
  };
  return templates;
}

QString templateTooltip(const GroupTemplate& t) {
  return t.description + QStringLiteral("\n(") + t.memberHint +
         QStringLiteral(")\nYou'll need to create these agents first.");
}

TemplateResult applyTemplate(const GroupTemplate& t, const QString& name, const QString& description) {
  return {name.isEmpty() ? t.name : name, description.isEmpty() ? t.description : description, t.rounds};
}

QList<AgentInfo> availableAgents(const QList<AgentInfo>& agents, const QStringList& members, const QString& query) {
  const QString q = query.toLower();
  QList<AgentInfo> out;
  for (const AgentInfo& a : agents) {
    if (!a.editable || members.contains(a.agentName)) continue;
    if (q.isEmpty() || a.agentName.toLower().contains(q) || a.description.value_or(QString()).toLower().contains(q))
      out << a;
  }
  return out;
}

QString noAgentsText(const QString& query, bool hasMembers) {
  if (!query.isEmpty()) return QStringLiteral("No agents match");
  if (hasMembers) return QStringLiteral("All your agents added to group");
  return QStringLiteral("Create agents first — only your agents appear here");
}

QString agentChipLabel(const QString& label) {
  return label.size() > 20 ? label.left(18) + QStringLiteral("…") : label;
}

QStringList appendUnique(QStringList list, const QString& name) {
  if (!list.contains(name)) list << name;
  return list;
}

QStringList reorderMembers(QStringList members, int from, int to) {
  if (from < 0 || from >= members.size()) return members;
  if (from < to) --to;
  to = std::clamp(to, 0, static_cast<int>(members.size()) - 1);
  const QString name = members.takeAt(from);
  members.insert(to, name);
  return members;
}

QString normaliseTag(const QString& text) { return text.trimmed().toLower(); }

AgentGroupCreate createBody(const GroupForm& form, const QString& projectId) {
  AgentGroupCreate body;
  body.name = form.name.trimmed();
  const QString description = form.description.trimmed();
  if (!description.isEmpty()) body.description = description;
  body.memberAgentNames = form.members;
  body.discussionRounds = form.rounds;
  body.autoTrigger = form.autoTrigger;
  body.projectId = projectId;
  body.savedTopics = form.savedTopics;
  if (!form.tags.isEmpty()) body.tags = form.tags;
  return body;
}

AgentGroupUpdate updateBody(const GroupForm& form, const AgentGroup& stored) {
  AgentGroupUpdate body;
  body.name = form.name.trimmed();
  const QString description = form.description.trimmed();
  if (!description.isEmpty())
    body.description = description;
  else if (stored.description && !stored.description->trimmed().isEmpty())
    body.description = QString();  // emptied: "" clears it on the service
  body.memberAgentNames = form.members;
  body.discussionRounds = form.rounds;
  body.autoTrigger = form.autoTrigger;
  body.savedTopics = form.savedTopics;
  if (!form.tags.isEmpty() || form.tags != stored.tags) body.tags = form.tags;
  return body;
}

}  // namespace hv
