#pragma once

#include "core/cubit.h"
#include "core/observable.h"
#include "meetings/agent_group_models.h"
#include "models/project_context_ref.h"
#include "platform/clock.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace hv {

// The states of the board meeting in the chat surface. They have no equality on
// purpose: every emit is published, so each poll reaches the views.

/// No meeting in the chat surface.
struct BoardMeetingIdle {};
/// A group is picked; the user is entering the topic.
struct BoardMeetingGroupPending {
  AgentGroup group;
};
/// The strategy trigger is sent, or the first poll has not answered yet.
struct BoardMeetingStarting {};
/// The last poll saw "running", "synthesizing" or any status not named below.
struct BoardMeetingRunning {
  BoardMeeting meeting;
};
/// The last poll saw "paused".
struct BoardMeetingPaused {
  BoardMeeting meeting;
};
/// The last poll saw "complete" or "failed"; the meeting's status tells which.
struct BoardMeetingComplete {
  BoardMeeting meeting;
};
/// The last poll saw "stopped".
struct BoardMeetingStopped {
  BoardMeeting meeting;
};
/// The start failed.
struct BoardMeetingError {
  QString message;
};

using BoardMeetingState =
    std::variant<BoardMeetingIdle, BoardMeetingGroupPending, BoardMeetingStarting, BoardMeetingRunning,
                 BoardMeetingPaused, BoardMeetingComplete, BoardMeetingStopped, BoardMeetingError>;

/// The meeting a state shows, if any.
[[nodiscard]] const BoardMeeting* meetingOf(const BoardMeetingState& state);

/// What the container needs of the service and of time; the real client and clock
/// unless a test gives its own.
struct BoardMeetingDeps {
  using Control = std::function<QCoro::Task<void>(QString projectId, QString meetingId)>;
  std::function<QCoro::Task<Json>(QString projectId, QString groupId, std::optional<QString> topic,
                                  std::optional<QList<ProjectContextRef>> refs)>
      triggerStrategy;
  std::function<QCoro::Task<BoardMeeting>(QString projectId, QString meetingId)> getMeeting;
  Control pauseMeeting;
  Control resumeMeeting;
  Control stopMeeting;
  Control finalizeNow;
  Clock* clock = nullptr;
};

/// The window's one board meeting: the group the user picked, the meeting started for
/// it, and a poll of that meeting's record every 2 s (3 s after a pause) until it ends.
///
/// Replies that no longer belong are dropped: a poll reply applies only while its
/// meeting is followed and no later reply has applied; a meeting that ended is not
/// moved out of its end by a poll sent before; replies after reset(), close() or a new
/// start never land; while a group is pending nothing of the old meeting is shown.
/// Controls run one at a time (controlBusy), and each success starts a new sequence
/// of polls; their failures, like poll failures, are silent (the next poll shows).
class BoardMeetingCubit : public Cubit<BoardMeetingState> {
  Q_OBJECT
 public:
  static constexpr qint64 kPollMs = 2000;
  static constexpr qint64 kPausedPollMs = 3000;

  explicit BoardMeetingCubit(BoardMeetingDeps deps = {}, QObject* parent = nullptr);
  ~BoardMeetingCubit() override;

  /// Remembers the group (and project) for the start view; the meeting being followed
  /// is left alone.
  void selectGroup(AgentGroup group, std::optional<QString> projectId = std::nullopt);
  /// Starts the pending group's meeting; nothing without one. An empty topic and an
  /// empty reference list are not sent.
  QCoro::Task<void> startFromPending(std::optional<QString> topic = std::nullopt,
                                     std::optional<QList<ProjectContextRef>> contextRefs = std::nullopt);
  QCoro::Task<void> startMeeting(QString projectId, QString groupId, std::optional<QString> topic = std::nullopt,
                                 std::optional<QList<ProjectContextRef>> contextRefs = std::nullopt);

  QCoro::Task<void> pauseMeeting();
  QCoro::Task<void> resumeMeeting();
  QCoro::Task<void> stopMeeting();
  QCoro::Task<void> finalizeNow();

  void stopPolling();
  /// Back to the chat: forgets the group, the meeting and the poll.
  void reset();
  void close() override;

  /// True while a pause, resume, stop or finalize request is in flight; a second one
  /// is ignored meanwhile, so the live view disables its bar.
  [[nodiscard]] const Observable<bool>& controlBusy() const { return controlBusy_; }
  /// The followed meeting, for views that act on it.
  [[nodiscard]] const std::optional<QString>& followedMeetingId() const { return meetingId_; }
  [[nodiscard]] const std::optional<QString>& followedProjectId() const { return projectId_; }
  [[nodiscard]] bool isPolling() const { return pollTimer_.isActive(); }

 private:
  void startPolling(qint64 intervalMs);
  QCoro::Task<void> poll();
  void emitFromMeeting(const BoardMeeting& meeting);
  QCoro::Task<void> runControl(const BoardMeetingDeps::Control& request, qint64 nextIntervalMs);

  BoardMeetingDeps deps_;
  std::optional<AgentGroup> pendingGroup_;
  std::optional<QString> pendingProjectId_;
  std::optional<QString> projectId_;
  std::optional<QString> meetingId_;
  TimerHandle pollTimer_;
  Observable<bool> controlBusy_{false};

  /// Raised by every start, reset and close: a control answering after it starts no poll.
  std::uint64_t followGeneration_ = 0;
  /// Raised by every start, reset, close, control success and ended meeting: replies
  /// to polls sent before it are not applied.
  std::uint64_t sequence_ = 0;
  /// Polls sent and the latest one applied, within the current sequence.
  std::uint64_t pollsSent_ = 0;
  std::uint64_t pollApplied_ = 0;
};

}  // namespace hv
