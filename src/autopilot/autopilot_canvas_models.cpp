#include "autopilot/autopilot_canvas_models.h"

#include "models/wire_values.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace hv {

namespace {

/// The text of a key in its text form; `fallback` when absent or null.
QString textOfKey(const Json& obj, std::string_view key, const QString& fallback = {}) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  return wire::textOf(*it);
}

/// A JSON number truncated to an integer; none when absent. Other types fail the read.
std::optional<std::int64_t> optTruncated(const Json& obj, std::string_view key) {
  const auto n = json::optNumber(obj, key);
  if (!n) return std::nullopt;
  if (!std::isfinite(*n) || std::abs(*n) > 9.0e18) throw JsonFormatError("\"" + std::string(key) + "\": out of range");
  return static_cast<std::int64_t>(std::trunc(*n));
}

std::int64_t truncated(const Json& obj, std::string_view key, std::int64_t fallback = 0) {
  return optTruncated(obj, key).value_or(fallback);
}

/// True only for the JSON literal true.
bool flag(const Json& obj, std::string_view key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

QString trimmedTextOf(const Json& obj, std::string_view key) { return textOfKey(obj, key).trimmed(); }

}  // namespace

std::optional<EnvSetupProposal> EnvSetupProposal::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  EnvSetupProposal p;
  p.installables = wire::anyTextList(value, "installables");
  p.commands = wire::anyTextList(value, "commands");
  p.etaMinutes = optTruncated(value, "etaMinutes");
  p.triggerError = json::optText(value, "triggerError");
  return p;
}

RunState RunState::fromJson(const Json& obj) {
  json::requireObject(obj, "run state");
  RunState r;
  r.status = textOfKey(obj, "status", QStringLiteral("idle"));
  r.iterationNumber = truncated(obj, "iterationNumber");
  r.currentTopic = json::optText(obj, "currentTopic");
  r.topicsCovered = wire::anyTextList(obj, "topicsCovered");
  r.spineFrozen = flag(obj, "spineFrozen");
  r.awaitingSpineApproval = flag(obj, "awaitingSpineApproval");
  r.currentMilestoneId = json::optText(obj, "currentMilestoneId");
  r.progressPercent = truncated(obj, "progressPercent");
  r.milestonesCompleted = truncated(obj, "milestonesCompleted");
  r.milestonesTotal = truncated(obj, "milestonesTotal");
  r.iterationSummary = json::optText(obj, "iterationSummary");
  r.blockKind = json::optText(obj, "blockKind");
  r.blockReason = json::optText(obj, "blockReason");
  r.blockRedoPlanId = json::optText(obj, "blockRedoPlanId");
  r.failureReason = json::optText(obj, "failureReason");
  if (const auto it = obj.find("pendingEnvSetup"); it != obj.end()) r.pendingEnvSetup = EnvSetupProposal::fromJson(*it);
  r.unattended = flag(obj, "unattended");
  r.unattendedDecisions = truncated(obj, "unattendedDecisions");
  r.unattendedDecisionBudget = truncated(obj, "unattendedDecisionBudget");
  return r;
}

CanvasStepState canvasStepStateFrom(const Json& obj) {
  if (!obj.is_object()) return CanvasStepState::running;
  if (!trimmedTextOf(obj, "error").isEmpty()) return CanvasStepState::failed;
  const QString state = textOfKey(obj, "state");
  if (state == QLatin1String("failed")) return CanvasStepState::failed;
  if (state == QLatin1String("ok")) return CanvasStepState::ok;
  return CanvasStepState::running;
}

RunStep RunStep::fromJson(const Json& obj) {
  json::requireObject(obj, "step");
  RunStep s;
  s.logId = textOfKey(obj, "logId");
  s.logType = textOfKey(obj, "logType");
  s.planId = json::optText(obj, "planId");
  s.content = textOfKey(obj, "content");
  if (const auto it = obj.find("error"); it != obj.end() && !it->is_null()) s.error = wire::textOf(*it);
  s.state = canvasStepStateFrom(obj);
  s.createdAt = optTruncated(obj, "createdAt");
  return s;
}

RunStep RunStep::fromProgressLog(const Json& obj) {
  json::requireObject(obj, "progress log");
  static const Json kNoMetadata = Json::object();
  const Json* meta = json::optObject(obj, "metadata");
  const Json& metadata = meta ? *meta : kNoMetadata;
  RunStep s;
  for (const char* key : {"error", "errorMessage", "failureReason", "toolError"}) {
    const QString text = textOfKey(metadata, key);
    if (!text.trimmed().isEmpty()) {
      s.error = text;
      break;
    }
  }
  const auto type = obj.find("type");
  s.logType = (type != obj.end() && !type->is_null()) ? wire::textOf(*type) : textOfKey(obj, "logType");
  s.logId = textOfKey(obj, "logId");
  s.content = textOfKey(obj, "content");
  s.planId = json::optText(obj, "planId");
  s.createdAt = optTruncated(obj, "createdAt");
  if (s.error) {
    s.state = CanvasStepState::failed;
  } else if (s.logType.endsWith(QLatin1String("_FAILED"))) {
    // A step that reports its own failure reads as failed even without error details,
    // so a failed plan neither shows a green check nor escapes the failed count.
    s.state = CanvasStepState::failed;
  } else if (s.logType.endsWith(QLatin1String("_COMPLETED")) || s.logType.endsWith(QLatin1String("_CREATED")) ||
             s.logType.endsWith(QLatin1String("_MADE"))) {
    s.state = CanvasStepState::ok;
  } else {
    s.state = CanvasStepState::running;
  }
  return s;
}

std::optional<int> RunStep::opensIteration() const {
  if (logType != QLatin1String("CEO_LOOP_STARTED")) return std::nullopt;
  static const QRegularExpression re(QStringLiteral("iteration\\s+(\\d+)"), QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(content);
  if (!m.hasMatch()) return -1;
  bool ok = false;
  const int n = m.captured(1).toInt(&ok);
  return ok ? n : -1;
}

StepKind stepKind(const RunStep& step) {
  const QString& t = step.logType;
  if (t.startsWith(QLatin1String("PLAN_"))) return StepKind::plan;
  if (t.startsWith(QLatin1String("STRATEGY_"))) return StepKind::board;
  if (t == QLatin1String("CEO_LOOP_COMPLETED")) return StepKind::loop;
  if (t.startsWith(QLatin1String("CEO_"))) return StepKind::decision;
  if (t == QLatin1String("UNATTENDED_DECISION") || t == QLatin1String("DECISION_MADE")) return StepKind::decision;
  return StepKind::task;
}

void StepTally::add(const RunStep& step) {
  if (steps == 0) startedAt = step.createdAt;
  endedAt = step.createdAt;
  ++steps;
  if (step.logType == QLatin1String("PLAN_COMPLETED")) ++done;
  const bool failedStep = step.state == CanvasStepState::failed;
  if (failedStep) ++failed;
  QString headline = stepHeadline(step.content);
  const StepKind kind = stepKind(step);
  if (kind == StepKind::plan || kind == StepKind::decision || failedStep) keyHeadline = headline;
  newestHeadline = std::move(headline);
}

std::uint64_t stableHash(const QString& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text.toUtf8()) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

BoardTurn BoardTurn::fromJson(const Json& obj) {
  json::requireObject(obj, "board turn");
  BoardTurn t;
  t.meetingId = json::optText(obj, "meetingId");
  t.agentName = textOfKey(obj, "agentName", QStringLiteral("agent"));
  t.roleLabel = textOfKey(obj, "roleLabel");
  t.round = truncated(obj, "round");
  t.content = textOfKey(obj, "content");
  t.timestamp = optTruncated(obj, "timestamp");
  return t;
}

QString BoardTurn::dedupeKey() const {
  const QString when = timestamp ? QString::number(*timestamp) : QString::number(stableHash(content));
  return agentName + QLatin1Char('|') + QString::number(round) + QLatin1Char('|') + when;
}

CanvasMeeting CanvasMeeting::fromJson(const Json& obj) {
  json::requireObject(obj, "meeting");
  CanvasMeeting m;
  m.meetingId = textOfKey(obj, "meetingId");
  m.topic = json::optText(obj, "topic");
  m.groupName = json::optText(obj, "groupName");
  m.milestoneId = json::optText(obj, "milestoneId");
  m.status = json::optText(obj, "status");
  m.startedAt = optTruncated(obj, "startedAt");
  if (const Json* list = json::optArray(obj, "transcript"))
    for (const Json& e : *list)
      if (e.is_object()) m.transcript.push_back(BoardTurn::fromJson(e));
  if (const Json* list = json::optArray(obj, "artifacts"))
    for (const Json& e : *list)
      if (e.is_object()) m.artifacts.push_back(e);
  return m;
}

CanvasMeeting CanvasMeeting::copyWith(std::optional<QString> newStatus,
                                      std::optional<SharedList<BoardTurn>> newTranscript,
                                      std::optional<QList<Json>> newArtifacts) const {
  CanvasMeeting m = *this;
  if (newStatus) m.status = std::move(newStatus);
  if (newTranscript) m.transcript = std::move(*newTranscript);
  if (newArtifacts) m.artifacts = std::move(*newArtifacts);
  return m;
}

LiveRun LiveRun::fromJson(const Json& obj) {
  json::requireObject(obj, "live run");
  LiveRun r;
  r.projectId = textOfKey(obj, "projectId");
  r.projectName = textOfKey(obj, "projectName", QStringLiteral("project"));
  r.status = textOfKey(obj, "status");
  r.needsYou = flag(obj, "needsYou");
  r.iterationNumber = truncated(obj, "iterationNumber");
  return r;
}

CanvasStage stageFromWire(const std::optional<QString>& wire) {
  if (!wire) return CanvasStage::define;
  const QString& w = *wire;
  if (w == QLatin1String("feasibility")) return CanvasStage::feasibility;
  if (w == QLatin1String("discuss") || w == QLatin1String("board")) return CanvasStage::discuss;
  if (w == QLatin1String("spine")) return CanvasStage::spine;
  if (w == QLatin1String("build") || w == QLatin1String("architecture")) return CanvasStage::build;
  if (w == QLatin1String("done")) return CanvasStage::done;
  return CanvasStage::define;
}

QString stepPlain(const QString& text) {
  static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s*"), QRegularExpression::MultilineOption);
  static const QRegularExpression bullet(QStringLiteral("^\\s*[-*]\\s+"), QRegularExpression::MultilineOption);
  QString out = text;
  out.remove(heading);
  out.remove(QStringLiteral("**"));
  out.replace(bullet, QStringLiteral("• "));
  return out;
}

QString stepHeadline(const QString& content) {
  QString first;
  for (const QString& line : content.split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) {
      first = t;
      break;
    }
  }
  QString plain = stepPlain(first);
  // Leading emoji, arrows and dashes go; a bracket or parenthesis stays.
  qsizetype i = 0;
  while (i < plain.size()) {
    const char32_t c = plain.at(i).isHighSurrogate() && i + 1 < plain.size()
                           ? QChar::surrogateToUcs4(plain.at(i), plain.at(i + 1))
                           : plain.at(i).unicode();
    if (QChar::isLetterOrNumber(c) || c == U'[' || c == U'(') break;
    i += c > 0xFFFF ? 2 : 1;
  }
  return plain.mid(i).trimmed();
}

QString stepDetail(const QString& content) {
  QStringList lines = content.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    line.truncate(end);
  }
  qsizetype first = 0;
  while (first < lines.size() && lines.at(first).trimmed().isEmpty()) ++first;
  const QStringList rest = first < lines.size() ? lines.mid(first + 1) : QStringList{};
  return stepPlain(rest.join(QLatin1Char('\n')).trimmed());
}

QString stepClock(std::optional<std::int64_t> epochMs) {
  if (!epochMs || *epochMs <= 0) return {};
  return QDateTime::fromMSecsSinceEpoch(*epochMs).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString planIdOf(const Json& plan) {
  if (!plan.is_object()) return {};
  for (const char* key : {"projectPlanId", "planId"}) {
    const auto it = plan.find(key);
    if (it != plan.end() && !it->is_null()) return wire::textOf(*it);
  }
  return {};
}

}  // namespace hv
