#include "meetings/meeting_rules.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <map>

namespace hv {

QString memberLine(const AgentGroup& group) {
  QStringList entries;
  entries << QStringLiteral("✨ ") + group.synthesizerAgentName.value_or(QStringLiteral("chat-agent (auto)"));
  entries << group.memberAgentNames.mid(0, 4);
  QString line = entries.join(QStringLiteral(" · "));
  if (group.memberAgentNames.size() > 4)
    line += QStringLiteral(" +") + QString::number(group.memberAgentNames.size() - 4);
  return line;
}

bool hasLocalFiles(const QList<QUrl>& urls) {
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

std::optional<QString> topicWithDroppedFiles(const QString& current, const QList<QUrl>& urls) {
  QStringList names;
  for (const QUrl& url : urls) {
    // Only files of this machine; nothing is read, only the name joins the topic.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.isEmpty()) names << name;
  }
  const QString joined = names.join(QStringLiteral(", "));
  if (joined.isEmpty()) return std::nullopt;
  return current.isEmpty() ? joined : current + QLatin1Char(' ') + joined;
}

LiveMeetingLook liveMeetingLook(const BoardMeetingState& state) {
  LiveMeetingLook look;
  const BoardMeeting* meeting = meetingOf(state);
  const bool running = std::holds_alternative<BoardMeetingRunning>(state);
  const bool paused = std::holds_alternative<BoardMeetingPaused>(state);
  const bool stopped = std::holds_alternative<BoardMeetingStopped>(state);
  const bool failed = meeting && meeting->isFailed();
  const bool complete = std::holds_alternative<BoardMeetingComplete>(state) && !failed;
  look.failed = failed;
  if (meeting && meeting->topic)
    look.title = *meeting->topic;
  else if (meeting && meeting->groupName)
    look.title = *meeting->groupName;
  else
    look.title = QStringLiteral("Board Discussion");
  look.chip = running    ? MeetingChip::Running
              : paused   ? MeetingChip::Paused
              : stopped  ? MeetingChip::Stopped
              : complete ? MeetingChip::Complete
              : failed   ? MeetingChip::Failed
                         : MeetingChip::None;
  if (running)
    look.controls = MeetingControls::Running;
  else if (meeting && meeting->isPaused())
    look.controls = MeetingControls::Paused;
  else if (paused || (meeting && meeting->isResumable()))
    look.controls = MeetingControls::Ended;
  if (std::holds_alternative<BoardMeetingStarting>(state))
    look.body = MeetingBody::Starting;
  else if (!meeting)
    look.body = MeetingBody::Empty;
  else if (meeting->transcript.isEmpty() && (running || paused))
    look.body = MeetingBody::Waiting;
  else
    look.body = MeetingBody::Transcript;
  look.bottomBar = failed || complete || stopped || std::holds_alternative<BoardMeetingError>(state);
  return look;
}

QString chipText(MeetingChip chip) {
  switch (chip) {
    case MeetingChip::Running:
      return QStringLiteral("● Running");
    case MeetingChip::Paused:
      return QStringLiteral("⏸ Paused");
    case MeetingChip::Stopped:
      return QStringLiteral("⏹ Stopped");
    case MeetingChip::Complete:
      return QStringLiteral("✅ Complete");
    case MeetingChip::Failed:
      return QStringLiteral("⚠ Failed");
    case MeetingChip::None:
      break;
  }
  return {};
}

QString roundLabel(int round) {
  return round < 1 ? QStringLiteral("── Synthesizing ──")
                   : QStringLiteral("── Round ") + QString::number(round) + QStringLiteral(" ──");
}

QString MeetingItem::key() const {
  switch (kind) {
    case Kind::Divider:
      // Before its first turn: a round that comes back later gets a divider of its own.
      return QStringLiteral("d:%1:%2").arg(turn).arg(text);
    case Kind::Bubble:
      return QStringLiteral("t:%1").arg(turn);
    case Kind::Heading:
      return QStringLiteral("h:%1").arg(text);
    case Kind::Artifact:
      return QStringLiteral("a:%1").arg(artifact);
    case Kind::Completion:
      return QStringLiteral("f:complete");
    case Kind::Failed:
      return QStringLiteral("f:failed");
    case Kind::Paused:
      return QStringLiteral("f:paused");
    case Kind::Polling:
      return QStringLiteral("f:polling");
  }
  return {};
}

quint64 MeetingItem::version(const BoardMeeting& meeting) const {
  size_t seed = size_t(kind) * 0x9E3779B97F4A7C15ull;
  seed = qHashMulti(seed, text, synthesizing);
  if (kind == Kind::Bubble && turn >= 0 && turn < meeting.transcript.size()) {
    const BoardMessage& m = meeting.transcript[turn];
    seed = qHashMulti(seed, m.role, m.roleLabel, m.round, m.content, m.timestamp.toMSecsSinceEpoch());
  }
  if (kind == Kind::Artifact && artifact >= 0 && artifact < meeting.artifacts.size()) {
    const BoardArtifact& a = meeting.artifacts[artifact];
    seed = qHashMulti(seed, a.artifactType, a.title, a.priority.value_or(QString()), a.priority.has_value());
  }
  if (kind == Kind::Completion) seed = qHashMulti(seed, meeting.artifactSummary());
  // Never 0: a row with version 0 would pass for one never built.
  return quint64(seed) | 1u;
}

QString MeetingItem::describe() const {
  switch (kind) {
    case Kind::Divider:
      return QStringLiteral("divider:") + text;
    case Kind::Bubble:
      return QStringLiteral("turn:%1").arg(turn);
    case Kind::Heading:
      return QStringLiteral("heading:") + text;
    case Kind::Artifact:
      return QStringLiteral("artifact:%1").arg(artifact);
    case Kind::Completion:
      return QStringLiteral("complete");
    case Kind::Failed:
      return QStringLiteral("failed:") + text;
    case Kind::Paused:
      return QStringLiteral("paused");
    case Kind::Polling:
      return synthesizing ? QStringLiteral("polling:synthesizing") : QStringLiteral("polling");
  }
  return {};
}

QList<MeetingItem> liveTranscriptItems(const BoardMeeting& meeting, bool running) {
  using Kind = MeetingItem::Kind;
  QList<MeetingItem> items;
  // Rounds 1 and up ascending, then everything below 1 (the synthesis) as one group.
  std::map<int, QList<int>> rounds;
  QList<int> synthesis;
  for (int i = 0; i < meeting.transcript.size(); ++i) {
    const int round = meeting.transcript[i].round;
    if (round >= 1)
      rounds[round] << i;
    else
      synthesis << i;
  }
  auto group = [&](int round, const QList<int>& turns) {
    items << MeetingItem{.kind = Kind::Divider, .text = roundLabel(round), .turn = turns.first()};
    for (int t : turns) items << MeetingItem{.kind = Kind::Bubble, .turn = t};
  };
  for (const auto& [round, turns] : rounds) group(round, turns);
  if (!synthesis.isEmpty()) group(0, synthesis);
  if (!meeting.artifacts.isEmpty()) {
    items << MeetingItem{.kind = Kind::Heading, .text = QStringLiteral("Proposals")};
    for (int i = 0; i < meeting.artifacts.size(); ++i) items << MeetingItem{.kind = Kind::Artifact, .artifact = i};
  }
  if (meeting.isComplete())
    items << MeetingItem{.kind = Kind::Completion};
  else if (meeting.isFailed())
    items << MeetingItem{.kind = Kind::Failed, .text = meeting.failureReason.value_or(QString())};
  else if (meeting.isPaused())
    items << MeetingItem{.kind = Kind::Paused};
  else if (running)
    items << MeetingItem{.kind = Kind::Polling, .synthesizing = meeting.isSynthesizing()};
  return items;
}

namespace {
/// The detail view names only round 0 the synthesis.
QString detailRoundLabel(int round) {
  return round == 0 ? roundLabel(0) : QStringLiteral("── Round ") + QString::number(round) + QStringLiteral(" ──");
}
}  // namespace

QList<MeetingItem> detailItems(const BoardMeeting& meeting, bool replay, int step) {
  using Kind = MeetingItem::Kind;
  QList<MeetingItem> items;
  const int total = int(meeting.transcript.size());
  const int shown = replay ? std::clamp(step, 0, total) : total;
  for (int i = 0; i < shown; ++i) {
    const int round = meeting.transcript[i].round;
    if (i == 0 || round != meeting.transcript[i - 1].round)
      items << MeetingItem{.kind = Kind::Divider, .text = detailRoundLabel(round), .turn = i};
    items << MeetingItem{.kind = Kind::Bubble, .turn = i};
  }
  if (replay && shown < total) return items;
  if (!meeting.artifacts.isEmpty()) {
    items << MeetingItem{.kind = Kind::Divider, .text = QStringLiteral("── Artifacts Created ──"), .turn = total};
    for (int i = 0; i < meeting.artifacts.size(); ++i) items << MeetingItem{.kind = Kind::Artifact, .artifact = i};
  }
  return items;
}

bool liveScrollsOnChange(const BoardMeetingState& previous, const BoardMeetingState& next) {
  if (const auto* running = std::get_if<BoardMeetingRunning>(&next)) {
    const auto* before = std::get_if<BoardMeetingRunning>(&previous);
    const qsizetype had = before ? before->meeting.transcript.size() : 0;
    return running->meeting.transcript.size() > had;
  }
  return std::holds_alternative<BoardMeetingStopped>(next) || std::holds_alternative<BoardMeetingComplete>(next) ||
         std::holds_alternative<BoardMeetingPaused>(next);
}

int pollingDots(double pulse) { return std::clamp(int(std::floor(pulse * 3)), 0, 2) + 1; }

bool isSynthesizerTurn(const BoardMessage& message) {
  return message.speaker().toLower() == QLatin1String("synthesizer");
}

PersonaStyle _detailPersonaStyle(const QString& role) {
  const QString r = role.toLower();
  auto has = [&](const char* word) { return r.contains(QLatin1String(word)); };
  if (has("ceo")) return {PersonaIcon::Briefcase, QColor(0xFF5C6BC0u)};
  if (has("cto")) return {PersonaIcon::MemoryChip, QColor(0xFF1976D2u)};
  if (has("pm") || has("manager")) return {PersonaIcon::Assignment, QColor(0xFF388E3Cu)};
  if (has("qa") || has("quality")) return {PersonaIcon::Beetle, QColor(0xFFF57C00u)};
  if (has("synth")) return {PersonaIcon::Sparkle, QColor(0xFF7B1FA2u)};
  return {PersonaIcon::Robot, QColor(0xFF607D8Bu)};
}

ArtifactTypeStyle artifactTypeStyle(const QString& artifactType) {
  if (artifactType == QLatin1String("task"))
    return {ArtifactIcon::Check, QStringLiteral("Task Created"), QColor(0xFF009688u)};
  if (artifactType == QLatin1String("decision"))
    return {ArtifactIcon::Lightbulb, QStringLiteral("Decision Recorded"), QColor(0xFFFFC107u)};
  if (artifactType == QLatin1String("note"))
    return {ArtifactIcon::StickyNote, QStringLiteral("Note"), QColor(0xFF9C27B0u)};
  return {ArtifactIcon::Map, QStringLiteral("Plan Created"), QColor(0xFF2196F3u)};
}

std::optional<PriorityBadge> priorityBadge(const std::optional<QString>& priority) {
  if (!priority) return std::nullopt;
  const QString p = priority->toUpper();
  if (p == QLatin1String("HIGH")) return PriorityBadge{QStringLiteral("🔴 HIGH"), QColor(0xFFF44336u)};
  if (p == QLatin1String("MEDIUM")) return PriorityBadge{QStringLiteral("🟡 MEDIUM"), QColor(0xFFFFC107u)};
  if (p == QLatin1String("LOW")) return PriorityBadge{QStringLiteral("⚪ LOW"), QColor(0xFF9E9E9Eu)};
  return PriorityBadge{QString(), QColor(0xFF9E9E9Eu)};
}

QString meetingMinutes(const BoardMeeting& meeting) {
  QString out;
  auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
  line(QStringLiteral("# Board Meeting Minutes"));
  line(QStringLiteral("**Date:** ") + QLocale().toString(meeting.startedAt, QStringLiteral("MMMM d, yyyy HH:mm:ss")));
  if (meeting.topic) line(QStringLiteral("**Topic:** ") + *meeting.topic);
  line(QStringLiteral("**Status:** ") + meeting.status);
  line(QString());
  for (int i = 0; i < meeting.transcript.size(); ++i) {
    const BoardMessage& m = meeting.transcript[i];
    if (i == 0 || m.round != meeting.transcript[i - 1].round) {
      line(QString());
      line(m.round == 0 ? QStringLiteral("## Synthesis") : QStringLiteral("## Round ") + QString::number(m.round));
      line(QString());
    }
    line(QStringLiteral("**") + m.speaker() + QStringLiteral(":** ") + m.content);
    line(QString());
  }
  if (!meeting.artifacts.isEmpty()) {
    line(QString());
    line(QStringLiteral("## Artifacts Created"));
    line(QString());
    for (const BoardArtifact& a : meeting.artifacts) {
      QString head = a.artifactType.toUpper();
      if (a.priority) head += QStringLiteral(" · ") + *a.priority;
      line(QStringLiteral("- **") + head + QStringLiteral("**: ") + a.title);
    }
  }
  return out;
}

}  // namespace hv
