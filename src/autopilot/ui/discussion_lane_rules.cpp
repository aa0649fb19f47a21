#include "autopilot/ui/discussion_lane_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace hv {

std::optional<QString> laneTopicTitle(const std::optional<QString>& topic) {
  if (!topic) return std::nullopt;
  // A line made only of rule characters and blanks ("═══", "---", "* * *") is decoration.
  static const QRegularExpression rule(QStringLiteral("^[═━─—\\-=_·•*#\\s]+$"));
  for (const QString& line : topic->split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || rule.match(line).hasMatch()) continue;
    return trimmed;
  }
  return std::nullopt;
}

QString laneTitle(const CanvasMeeting& meeting) {
  QStringList parts{QStringLiteral("Board")};
  if (meeting.groupName && !meeting.groupName->isEmpty()) parts << *meeting.groupName;
  if (const auto topic = laneTopicTitle(meeting.topic)) parts << *topic;
  return parts.join(QStringLiteral(" · "));
}

QString laneCounts(const CanvasMeeting& meeting) {
  return QStringLiteral("%1 turns · %2 artifacts").arg(meeting.transcript.size()).arg(meeting.artifacts.size());
}

bool laneIsPaused(const CanvasMeeting& meeting) { return meeting.status == QStringLiteral("paused"); }

QList<LaneControl> laneControls(const CanvasMeeting& meeting) {
  const bool paused = laneIsPaused(meeting);
  if (!meeting.isLive() && !paused) return {};
  return {paused ? LaneControl::resume : LaneControl::pause, LaneControl::stop, LaneControl::finalize};
}

QString laneControlLabel(LaneControl control) {
  switch (control) {
    case LaneControl::pause:
      return QStringLiteral("Pause");
    case LaneControl::resume:
      return QStringLiteral("Resume");
    case LaneControl::stop:
      return QStringLiteral("Stop");
    case LaneControl::finalize:
      return QStringLiteral("Finalize now");
  }
  return {};
}

QString laneEmptyNote(const CanvasMeeting& meeting) {
  return meeting.isLive() ? QStringLiteral("The board is convening…")
                          : QStringLiteral("No turns were recorded for this meeting.");
}

QString laneTurnMeta(const BoardTurn& turn) {
  QStringList parts;
  if (!turn.roleLabel.isEmpty()) parts << turn.roleLabel;
  if (turn.round > 0) parts << QStringLiteral("round %1").arg(turn.round);
  return parts.join(QStringLiteral(" · "));
}

QString laneTurnDiagramTitle(const BoardTurn& turn) {
  return (turn.roleLabel.isEmpty() ? turn.agentName : turn.roleLabel) + QStringLiteral(" diagram");
}

std::optional<QString> laneSubmitText(const QString& fieldText) {
  const QString text = fieldText.trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

QString laneHeadKey() { return QStringLiteral("lane"); }

}  // namespace hv
