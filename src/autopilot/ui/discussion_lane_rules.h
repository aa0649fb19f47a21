#pragma once

#include "autopilot/autopilot_canvas_models.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace hv {

// The rules of the discussion lane (the board meeting the canvas follows) as plain
// values, and what its rows of the stream carry.

/// A control of the meeting.
enum class LaneControl { pause, resume, stop, finalize };

/// The topic's first line that is not only rule characters and blanks, trimmed; none
/// without a topic or such a line.
[[nodiscard]] std::optional<QString> laneTopicTitle(const std::optional<QString>& topic);
/// The key of the lane's head row in the stream.
[[nodiscard]] QString laneHeadKey();
/// "Board", the group name and the topic title, joined with " · ".
[[nodiscard]] QString laneTitle(const CanvasMeeting& meeting);
/// Right of the title when the meeting is not live: "<n> turns · <m> artifacts".
[[nodiscard]] QString laneCounts(const CanvasMeeting& meeting);
[[nodiscard]] bool laneIsPaused(const CanvasMeeting& meeting);
/// The buttons of the controls bar, in order ("Pause" or "Resume", "Stop", "Finalize now"
/// while live or paused; none otherwise).
[[nodiscard]] QList<LaneControl> laneControls(const CanvasMeeting& meeting);
[[nodiscard]] QString laneControlLabel(LaneControl control);
/// The note of an empty transcript.
[[nodiscard]] QString laneEmptyNote(const CanvasMeeting& meeting);
/// Under a turn: the role label and "round <n>" (above 0), joined with " · ".
[[nodiscard]] QString laneTurnMeta(const BoardTurn& turn);
/// The title of a turn's diagrams: its role label (else its agent) and " diagram".
[[nodiscard]] QString laneTurnDiagramTitle(const BoardTurn& turn);
/// The text a submit sends: the field's text trimmed; none when that is empty.
[[nodiscard]] std::optional<QString> laneSubmitText(const QString& fieldText);

/// What the lane's view holds for as long as it lives (the panel keeps it across the
/// rows' widgets, which come and go as they scroll).
struct LaneView {
  bool collapsed = false;
  /// Unfolded turns by dedupe key.
  QSet<QString> expanded;
  /// Controls whose request is in flight (disabled until it ends).
  QList<LaneControl> busy;
};

/// The lane's first row: header, controls bar, speaking row and empty note.
struct LaneHeadRow {
  QString title;
  bool live = false;
  QString counts;
  bool collapsed = false;
  QList<LaneControl> controls;
  QList<LaneControl> busy;
  /// The empty note, while the transcript is empty and the lane open.
  std::optional<QString> emptyNote;
  /// No turn row follows.
  bool endsLane = true;
  bool operator==(const LaneHeadRow&) const = default;
};

/// One turn of the lane (newest first).
struct LaneTurnRow {
  QString dedupeKey;
  QString content;
  QString agentName;
  QString meta;
  QString diagramTitle;
  bool isLong = false;
  bool expanded = false;
  bool endsLane = false;
  bool operator==(const LaneTurnRow&) const = default;
};

/// The budget of a folded long turn.
inline constexpr int kLaneTurnBudget = 420;

}  // namespace hv
