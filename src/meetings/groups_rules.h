#pragma once

// What the groups tab and the group builder decide, as plain values: the grids'
// columns, the live cards' texts, the past meetings' status chips and drag titles, the
// reloads other containers cause, and the builder's validation, templates, agent search,
// member order, tags and the bodies it saves. The views render these; the tests read
// them without widgets.

#include "meetings/agent_group_api.h"
#include "meetings/agent_group_models.h"
#include "meetings/board_meeting_cubit.h"
#include "models/agent_info.h"
#include "models/project_context_ref.h"
#include "models/project_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// Column widths of the two grids of the groups tab.
inline constexpr int kGroupColumnWidth = 200;
inline constexpr int kMeetingColumnWidth = 240;

/// `text` when it has at most `limit` characters, else its first `limit` and "…".
[[nodiscard]] QString cutText(const QString& text, int limit);

/// The meetings whose status is "running" or "synthesizing", in list order.
[[nodiscard]] QList<BoardMeeting> liveMeetings(const QList<BoardMeeting>& meetings);

/// What a live meeting's card shows.
struct LiveCardText {
  /// Topic, else group name, else "Board Meeting".
  QString title;
  /// The last turn's label, else its role; empty without a turn.
  QString speaker;
  /// The last turn cut at 120 characters; without a turn the topic or "Board meeting in
  /// progress…".
  QString preview;
  bool hasMessage = false;
  /// "Synthesizing" or "Discussing".
  QString chip;
  bool synthesizing = false;
};
[[nodiscard]] LiveCardText liveCardText(const BoardMeeting& meeting);

/// The colour role of a status chip.
enum class ChipTone { Success, Danger, Info, Warning };
struct HistoryChip {
  QString text;
  ChipTone tone = ChipTone::Warning;
  bool operator==(const HistoryChip&) const = default;
};
/// "✅ Complete", "❌ Failed", "⏸ Paused", "⏹ Stopped", else "● Running".
[[nodiscard]] HistoryChip historyChip(const QString& status);

/// A past meeting's card: the start as "MMM d, HH:mm:ss" (default locale).
[[nodiscard]] QString historyStartText(const BoardMeeting& meeting);

/// The title a dragged meeting carries: topic, else group name, else "Meeting " and the
/// start date as "MMM d".
[[nodiscard]] QString meetingDragTitle(const BoardMeeting& meeting);
/// The "MEETING" reference a dragged meeting carries.
[[nodiscard]] ProjectContextRef meetingContextRef(const BoardMeeting& meeting);
/// The pill under the pointer: the title cut at 40 characters.
[[nodiscard]] QString dragPillText(const QString& title);

/// "Delete "<name>"? This cannot be undone."
[[nodiscard]] QString deleteGroupText(const AgentGroup& group);

/// A meeting state that reloads the list 2 s later: Running, Complete or Stopped.
[[nodiscard]] bool meetingStateReloads(const BoardMeetingState& state);
/// The autopilot status of a project state, none when it has none.
[[nodiscard]] std::optional<AutopilotStatus> autopilotStatusOf(const std::optional<AutopilotState>& state);
/// An autopilot change that reloads the list 2 s later: a different status that is
/// awaiting approval, completed or failed.
[[nodiscard]] bool autopilotReloads(std::optional<AutopilotStatus> previous, std::optional<AutopilotStatus> next);

// ---- The group builder ----------------------------------------------------------------

inline constexpr int kMinRounds = 1;
inline constexpr int kMaxRounds = 5;

/// The first problem of the form, in the order the builder checks: "Group name is
/// required", "Add at least one agent to the group"; none when it may be saved.
[[nodiscard]] std::optional<QString> groupFormError(const QString& name, const QStringList& members);

struct GroupTemplate {
  QString name;
  QString description;
  QString memberHint;
  int rounds = 2;
};
[[nodiscard]] const QList<GroupTemplate>& groupTemplates();
/// The description, "(<hint>)" and the reminder to create the agents, one per line.
[[nodiscard]] QString templateTooltip(const GroupTemplate& t);

/// A template applied to the form: the name and description only where empty, the rounds
/// always.
struct TemplateResult {
  QString name;
  QString description;
  int rounds = 2;
};
[[nodiscard]] TemplateResult applyTemplate(const GroupTemplate& t, const QString& name, const QString& description);

/// The user's own agents (editable) not yet members, whose name or description contains
/// the lower-cased query; all of them for an empty query. The label is not searched.
[[nodiscard]] QList<AgentInfo> availableAgents(const QList<AgentInfo>& agents, const QStringList& members,
                                               const QString& query);
/// The line shown when no agent matches.
[[nodiscard]] QString noAgentsText(const QString& query, bool hasMembers);
/// A chip's label: longer than 20 characters cuts to 18 and "…".
[[nodiscard]] QString agentChipLabel(const QString& label);

/// `list` with `name` appended unless it is already there.
[[nodiscard]] QStringList appendUnique(QStringList list, const QString& name);
/// Moves the member at `from` to `to` (counted before the removal, as a reorderable
/// list reports it).
[[nodiscard]] QStringList reorderMembers(QStringList members, int from, int to);
/// A typed tag: trimmed and lower-cased.
[[nodiscard]] QString normaliseTag(const QString& text);

/// What the builder saves.
struct GroupForm {
  QString name;
  QString description;
  QStringList members;
  int rounds = 2;
  bool autoTrigger = false;
  QStringList savedTopics;
  QStringList tags;
};
/// A new group: the trimmed name, the description only when not blank, the tags only
/// when there are any (the service then generates them).
[[nodiscard]] AgentGroupCreate createBody(const GroupForm& form, const QString& projectId);
/// An edit of `stored`. Beyond the new-group rules, a description the user emptied is
/// sent as "" and a changed tag list is sent even when empty, so that clearing either
/// reaches the service instead of leaving the old value in place.
[[nodiscard]] AgentGroupUpdate updateBody(const GroupForm& form, const AgentGroup& stored);

}  // namespace hv
