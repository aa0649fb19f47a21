#pragma once

// What the board-meeting views show, as plain values: the member line of a group, the
// topic after a file drop, the look of the live view in each container state, the rows of
// both transcripts, the speakers' styles and the minutes. The views render these; the
// tests read them without widgets.

#include "meetings/agent_group_models.h"
#include "meetings/board_meeting_cubit.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace hv {

/// "✨ <synthesizer> · a · b · c · d +2": the synthesizer (or "chat-agent (auto)"), the
/// first four members and how many more there are.
[[nodiscard]] QString memberLine(const AgentGroup& group);

/// The topic after files were dropped on it: the names (after the last "/") of the local
/// files among `urls`, joined with ", ", appended to `current` after a space (or alone when
/// `current` is empty). None when no local file was dropped; other URLs never count.
[[nodiscard]] std::optional<QString> topicWithDroppedFiles(const QString& current, const QList<QUrl>& urls);

/// True when `urls` holds at least one local file (what a desktop drop may bring).
[[nodiscard]] bool hasLocalFiles(const QList<QUrl>& urls);

/// The status chip of the live view.
enum class MeetingChip { None, Running, Paused, Stopped, Complete, Failed };
/// The row of controls of the live view.
enum class MeetingControls { None, Running, Paused, Ended };
/// What fills the live view under the controls.
enum class MeetingBody { Starting, Empty, Waiting, Transcript };

/// The live view in one container state.
struct LiveMeetingLook {
  QString title;
  MeetingChip chip = MeetingChip::None;
  MeetingControls controls = MeetingControls::None;
  MeetingBody body = MeetingBody::Empty;
  /// "Back to Chat" under the body.
  bool bottomBar = false;
  /// The single control of an ended meeting reads "Retry" (failed) or "Re-run synthesis".
  bool failed = false;
};
[[nodiscard]] LiveMeetingLook liveMeetingLook(const BoardMeetingState& state);

/// The chip's text ("● Running" …); empty for None.
[[nodiscard]] QString chipText(MeetingChip chip);

/// One row of a meeting transcript.
struct MeetingItem {
  enum class Kind {
    Divider,   ///< a round divider: `text`
    Bubble,    ///< a turn: `turn` indexes the transcript
    Heading,   ///< "Proposals"
    Artifact,  ///< `artifact` indexes the artifacts
    Completion,
    Failed,  ///< `text` is the reason
    Paused,
    Polling,  ///< `synthesizing`
  };
  Kind kind = Kind::Divider;
  QString text;
  int turn = -1;
  int artifact = -1;
  bool synthesizing = false;

  /// Stable across polls for the same content; a new one means the row is built again.
  [[nodiscard]] QString key() const;
  /// Changes whenever what the row shows changes.
  [[nodiscard]] quint64 version(const BoardMeeting& meeting) const;
  /// "divider:── Round 1 ──", "turn:3", "artifact:0", … (for tests and logs).
  [[nodiscard]] QString describe() const;
};

/// The live transcript: rounds 1 and up in ascending order, then the synthesis, each
/// under its divider with its turns in transcript order; "Proposals" and the artifacts;
/// then the closing banner or, while `running`, the polling indicator.
[[nodiscard]] QList<MeetingItem> liveTranscriptItems(const BoardMeeting& meeting, bool running);

/// The detail view's rows: the first `step` turns in replay (all of them otherwise), a
/// divider before every change of round in transcript order, then the artifacts unless
/// a replay is still short of the end.
[[nodiscard]] QList<MeetingItem> detailItems(const BoardMeeting& meeting, bool replay, int step);

/// "── Round 2 ──", or "── Synthesizing ──" for rounds below 1.
[[nodiscard]] QString roundLabel(int round);

/// Whether the live view scrolls to the end on going from `previous` to `next`.
[[nodiscard]] bool liveScrollsOnChange(const BoardMeetingState& previous, const BoardMeetingState& next);

/// The polling indicator's dots (1 to 3) for its pulse value (0 to 1).
[[nodiscard]] int pollingDots(double pulse);

/// The synthesizer speaks when its label (else role), lower-cased, is "synthesizer".
[[nodiscard]] bool isSynthesizerTurn(const BoardMessage& message);

/// A speaker's symbol in the detail view.
enum class PersonaIcon { Briefcase, MemoryChip, Assignment, Beetle, Sparkle, Robot };
struct PersonaStyle {
  PersonaIcon icon = PersonaIcon::Robot;
  QColor color;
  bool operator==(const PersonaStyle&) const = default;
};
/// By what the lower-cased role contains: ceo, cto, pm/manager, qa/quality, synth, else.
[[nodiscard]] PersonaStyle _detailPersonaStyle(const QString& role);

/// An artifact's kind as its card shows it.
enum class ArtifactIcon { Map, Check, Lightbulb, StickyNote };
struct ArtifactTypeStyle {
  ArtifactIcon icon = ArtifactIcon::Map;
  QString label;
  QColor color;
};
[[nodiscard]] ArtifactTypeStyle artifactTypeStyle(const QString& artifactType);

/// The priority badge: "🔴 HIGH", "🟡 MEDIUM", "⚪ LOW" by the upper-cased priority; any
/// other value an empty grey badge; none without a priority.
struct PriorityBadge {
  QString text;
  QColor color;
};
[[nodiscard]] std::optional<PriorityBadge> priorityBadge(const std::optional<QString>& priority);

/// The meeting's minutes as Markdown, every line ending in a line feed. Dates in the
/// default locale.
[[nodiscard]] QString meetingMinutes(const BoardMeeting& meeting);

}  // namespace hv
