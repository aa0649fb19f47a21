#pragma once

#include "core/json.h"
#include "core/shared_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace hv {

// The records of the autopilot canvas: plain values built by their readers from the
// service's JSON and never changed in place. A key of the wrong type fails the read with
// JsonFormatError; keys not read are ignored.

/// The stage of a run.
enum class CanvasStage { define, feasibility, discuss, spine, build, done };
/// The state of one run step.
enum class CanvasStepState { ok, running, failed };
/// The state of the live event stream.
enum class CanvasConnection { connecting, live, reconnecting, offline };

/// The toolchain a blocked run proposes to install.
struct EnvSetupProposal {
  QStringList installables;
  QStringList commands;
  std::optional<std::int64_t> etaMinutes;
  std::optional<QString> triggerError;

  /// None for anything but a JSON object.
  [[nodiscard]] static std::optional<EnvSetupProposal> fromJson(const Json& value);
  bool operator==(const EnvSetupProposal&) const = default;
};

/// The status of a project's autopilot run.
struct RunState {
  QString status = QStringLiteral("idle");
  std::int64_t iterationNumber = 0;
  std::optional<QString> currentTopic;
  QStringList topicsCovered;
  bool spineFrozen = false;
  bool awaitingSpineApproval = false;
  std::optional<QString> currentMilestoneId;
  std::int64_t progressPercent = 0;
  std::int64_t milestonesCompleted = 0;
  std::int64_t milestonesTotal = 0;
  std::optional<QString> iterationSummary;
  std::optional<QString> blockKind;
  std::optional<QString> blockReason;
  std::optional<QString> blockRedoPlanId;
  std::optional<QString> failureReason;
  std::optional<EnvSetupProposal> pendingEnvSetup;
  bool unattended = false;
  std::int64_t unattendedDecisions = 0;
  std::int64_t unattendedDecisionBudget = 0;

  [[nodiscard]] static RunState fromJson(const Json& obj);

  [[nodiscard]] bool isCompleted() const { return status == QLatin1String("completed"); }
  [[nodiscard]] bool isActive() const {
    return status == QLatin1String("running") || status == QLatin1String("executing");
  }
  [[nodiscard]] bool awaitingApproval() const { return status == QLatin1String("awaiting_approval"); }
  [[nodiscard]] bool needsSpineApproval() const { return awaitingApproval() && awaitingSpineApproval; }
  [[nodiscard]] bool isBlocked() const { return status == QLatin1String("blocked"); }
  [[nodiscard]] bool isFailed() const { return status == QLatin1String("failed"); }
  [[nodiscard]] bool needsYou() const { return awaitingApproval() || isBlocked() || isFailed(); }

  bool operator==(const RunState&) const = default;
};

/// One logged step of the run, as the timeline shows it.
struct RunStep {
  QString logId;
  QString logType;
  std::optional<QString> planId;
  QString content;
  std::optional<QString> error;
  CanvasStepState state = CanvasStepState::running;
  std::optional<std::int64_t> createdAt;

  /// The data of a "step" or "plan" event.
  [[nodiscard]] static RunStep fromJson(const Json& obj);
  /// One entry of the snapshot's recent logs (a progress-log object).
  [[nodiscard]] static RunStep fromProgressLog(const Json& obj);

  /// For a "CEO_LOOP_STARTED" step, the iteration number its content names (-1 when it
  /// names none); none for any other step.
  [[nodiscard]] std::optional<int> opensIteration() const;

  bool operator==(const RunStep&) const = default;
};

/// The kind of a step, by its log type.
enum class StepKind { decision, plan, board, task, loop };
[[nodiscard]] StepKind stepKind(const RunStep& step);

/// What an iteration card reads of its steps, gathered one step at a time: a card reads
/// the same from this as from its steps, so it stays right when a long log no longer
/// holds them all and costs nothing to bring up to date when a step arrives.
struct StepTally {
  qsizetype steps = 0;
  /// Steps of log type "PLAN_COMPLETED".
  qsizetype done = 0;
  qsizetype failed = 0;
  /// The time of the first step and of the last one (none when that step has none).
  std::optional<std::int64_t> startedAt;
  std::optional<std::int64_t> endedAt;
  /// The headline of the newest plan or decision step or failed step, if any.
  std::optional<QString> keyHeadline;
  /// The headline of the newest step.
  QString newestHeadline;

  void add(const RunStep& step);
  /// The headline that stands for the steps: the newest key one, else the newest; empty
  /// without steps.
  [[nodiscard]] QString summary() const { return keyHeadline.value_or(newestHeadline); }
  bool operator==(const StepTally&) const = default;
};

/// One turn of an advisory-board meeting.
struct BoardTurn {
  std::optional<QString> meetingId;
  QString agentName = QStringLiteral("agent");
  QString roleLabel;
  std::int64_t round = 0;
  QString content;
  std::optional<std::int64_t> timestamp;

  [[nodiscard]] static BoardTurn fromJson(const Json& obj);
  /// Agent, round and time (or, without a time, a stable hash of the content): two turns
  /// with the same key are the same turn.
  [[nodiscard]] QString dedupeKey() const;

  bool operator==(const BoardTurn&) const = default;
};

/// The board meeting that the canvas follows.
struct CanvasMeeting {
  QString meetingId;
  std::optional<QString> topic;
  std::optional<QString> groupName;
  std::optional<QString> milestoneId;
  std::optional<QString> status;
  std::optional<std::int64_t> startedAt;
  /// Oldest first; shared between values, so adding a turn copies none.
  SharedList<BoardTurn> transcript;
  QList<Json> artifacts;

  [[nodiscard]] static CanvasMeeting fromJson(const Json& obj);
  /// A copy with the given fields replaced; an argument not given keeps the field.
  [[nodiscard]] CanvasMeeting copyWith(std::optional<QString> status = {},
                                       std::optional<SharedList<BoardTurn>> transcript = {},
                                       std::optional<QList<Json>> artifacts = {}) const;
  [[nodiscard]] bool isLive() const { return status == QStringLiteral("running"); }

  bool operator==(const CanvasMeeting&) const = default;
};

/// One running autopilot across the user's projects.
struct LiveRun {
  QString projectId;
  QString projectName = QStringLiteral("project");
  QString status;
  bool needsYou = false;
  std::int64_t iterationNumber = 0;

  [[nodiscard]] static LiveRun fromJson(const Json& obj);
  bool operator==(const LiveRun&) const = default;
};

/// One event of the canvas event stream.
struct CanvasEvent {
  std::optional<std::int64_t> id;
  QString event = QStringLiteral("message");
  Json data = Json::object();

  bool operator==(const CanvasEvent&) const = default;
};

/// The error of a canvas action, or of a failed canvas read, that the user must see.
class AutopilotActionException : public std::runtime_error {
 public:
  AutopilotActionException(QString message, QStringList issues = {})
      : std::runtime_error(message.toStdString()), message_(std::move(message)), issues_(std::move(issues)) {}
  [[nodiscard]] const QString& message() const { return message_; }
  [[nodiscard]] const QStringList& issues() const { return issues_; }

 private:
  QString message_;
  QStringList issues_;
};

/// What one canvas action came to: none when it succeeded or had nothing to do, else
/// its own failure (never another action's).
using ActionOutcome = std::optional<AutopilotActionException>;

/// "define" … "done" to their stage, "architecture" to build, "board" to discuss,
/// anything else (or none) to define.
[[nodiscard]] CanvasStage stageFromWire(const std::optional<QString>& wire);
/// Failed when "error" holds non-blank text or "state" is "failed"; ok when "state" is
/// "ok"; else running.
[[nodiscard]] CanvasStepState canvasStepStateFrom(const Json& obj);
/// The text without heading marks, bold marks and with bullets as "• ".
[[nodiscard]] QString stepPlain(const QString& text);
/// The first meaningful line of a step's content, without marks and leading symbols.
[[nodiscard]] QString stepHeadline(const QString& content);
/// Everything after the headline line, without marks.
[[nodiscard]] QString stepDetail(const QString& content);
/// The local time of day "HH:mm"; empty for none or a value of 0 or less.
[[nodiscard]] QString stepClock(std::optional<std::int64_t> epochMs);
/// The text of "projectPlanId", else of "planId", else empty.
[[nodiscard]] QString planIdOf(const Json& plan);

/// FNV-1a (64-bit) of the UTF-8 bytes of `text`: the same value in every process.
[[nodiscard]] std::uint64_t stableHash(const QString& text);

}  // namespace hv
