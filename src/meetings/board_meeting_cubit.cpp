#include "meetings/board_meeting_cubit.h"

#include "core/error_text.h"
#include "core/log.h"
#include "meetings/agent_group_api.h"
#include "models/wire_values.h"

#include <QPointer>

namespace hv {

namespace {

constexpr const char* kBoardMeetingCubitTag = "BoardMeetingCubit";
const char* const kNoMeetingId =
    "Board discussion triggered but meetingId not returned. Backend persistence coming in Phase A.";

/// The reply's "meetingId" as text; empty when missing or null.
QString meetingIdOf(const Json& reply) {
  const auto it = reply.find("meetingId");
  if (it == reply.end() || it->is_null()) return {};
  return it->is_string() ? json::toQ(it->get<std::string>()) : wire::textOf(*it);
}

}  // namespace

const BoardMeeting* meetingOf(const BoardMeetingState& state) {
  return std::visit(
      [](const auto& s) -> const BoardMeeting* {
        if constexpr (requires { s.meeting; })
          return &s.meeting;
        else
          return nullptr;
      },
      state);
}

BoardMeetingCubit::BoardMeetingCubit(BoardMeetingDeps deps, QObject* parent)
    : Cubit<BoardMeetingState>(BoardMeetingIdle{}, parent), deps_(std::move(deps)) {
  if (!deps_.triggerStrategy) deps_.triggerStrategy = &AgentGroupApi::triggerStrategy;
  if (!deps_.getMeeting) deps_.getMeeting = &AgentGroupApi::getMeeting;
  if (!deps_.pauseMeeting) deps_.pauseMeeting = &AgentGroupApi::pauseMeeting;
  if (!deps_.resumeMeeting) deps_.resumeMeeting = &AgentGroupApi::resumeMeeting;
  if (!deps_.stopMeeting) deps_.stopMeeting = &AgentGroupApi::stopMeeting;
  if (!deps_.finalizeNow) deps_.finalizeNow = &AgentGroupApi::finalizeNow;
  if (!deps_.clock) deps_.clock = &Clock::system();
}

BoardMeetingCubit::~BoardMeetingCubit() {
  if (!isClosed()) close();
}

void BoardMeetingCubit::selectGroup(AgentGroup group, std::optional<QString> projectId) {
  pendingGroup_ = group;
  pendingProjectId_ = std::move(projectId);
  publish(BoardMeetingGroupPending{std::move(group)});
}

QCoro::Task<void> BoardMeetingCubit::startFromPending(std::optional<QString> topic,
                                                      std::optional<QList<ProjectContextRef>> contextRefs) {
  if (!pendingGroup_ || isClosed()) co_return;
  const AgentGroup group = *pendingGroup_;
  QString projectId = QStringLiteral("__default__");
  if (pendingProjectId_ && !pendingProjectId_->isEmpty())
    projectId = *pendingProjectId_;
  else if (group.projectId && !group.projectId->isEmpty())
    projectId = *group.projectId;
  pendingGroup_.reset();
  pendingProjectId_.reset();
  if (topic && topic->isEmpty()) topic.reset();
  co_await startMeeting(projectId, group.groupId, std::move(topic), std::move(contextRefs));
}

QCoro::Task<void> BoardMeetingCubit::startMeeting(QString projectId, QString groupId, std::optional<QString> topic,
                                                  std::optional<QList<ProjectContextRef>> contextRefs) {
  if (isClosed()) co_return;
  // The old meeting's polls would otherwise replace "Starting" with that meeting.
  stopPolling();
  const std::uint64_t follow = ++followGeneration_;
  ++sequence_;
  publish(BoardMeetingStarting{});
  QPointer<BoardMeetingCubit> self(this);
  const auto trigger = deps_.triggerStrategy;
  Json reply;
  std::exception_ptr error;
  try {
    reply = co_await trigger(projectId, groupId, std::move(topic), std::move(contextRefs));
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || isClosed() || follow != followGeneration_) co_return;
  if (error) {
    hvWarn(kBoardMeetingCubitTag) << "starting the meeting failed: " << errorText(error);
    publish(BoardMeetingError{errorText(error)});
    co_return;
  }
  const QString meetingId = meetingIdOf(reply);
  if (meetingId.isEmpty()) {
    publish(BoardMeetingError{QString::fromUtf8(kNoMeetingId)});
    co_return;
  }
  projectId_ = projectId;
  meetingId_ = meetingId;
  // No poll at once: "Starting" stays until the first poll answers.
  startPolling(kPollMs);
}

QCoro::Task<void> BoardMeetingCubit::pauseMeeting() { return runControl(deps_.pauseMeeting, kPausedPollMs); }
QCoro::Task<void> BoardMeetingCubit::resumeMeeting() { return runControl(deps_.resumeMeeting, kPollMs); }
QCoro::Task<void> BoardMeetingCubit::stopMeeting() { return runControl(deps_.stopMeeting, kPollMs); }
QCoro::Task<void> BoardMeetingCubit::finalizeNow() { return runControl(deps_.finalizeNow, kPollMs); }

QCoro::Task<void> BoardMeetingCubit::runControl(const BoardMeetingDeps::Control& request, qint64 nextIntervalMs) {
  if (!projectId_ || !meetingId_ || isClosed()) co_return;
  // A double click sends one request.
  if (controlBusy_.value()) co_return;
  controlBusy_.set(true);
  const std::uint64_t follow = followGeneration_;
  const QString projectId = *projectId_;
  const QString meetingId = *meetingId_;
  const auto send = request;
  QPointer<BoardMeetingCubit> self(this);
  bool ok = true;
  try {
    co_await send(projectId, meetingId);
  } catch (...) {
    // Silent for the user: the next poll shows the meeting as it is.
    hvWarn(kBoardMeetingCubitTag) << "meeting control failed: " << errorText(std::current_exception());
    ok = false;
  }
  if (!self) co_return;
  controlBusy_.set(false);
  // After reset, close or another start the meeting is no longer ours to poll.
  if (!ok || isClosed() || follow != followGeneration_) co_return;
  ++sequence_;
  startPolling(nextIntervalMs);
}

void BoardMeetingCubit::startPolling(qint64 intervalMs) {
  pollTimer_ = deps_.clock->every(intervalMs, this, [this] {
    auto tick = poll();  // ticks do not wait for each other
  });
}

void BoardMeetingCubit::stopPolling() { pollTimer_.cancel(); }

QCoro::Task<void> BoardMeetingCubit::poll() {
  if (!projectId_ || !meetingId_ || isClosed()) co_return;
  const std::uint64_t sequence = sequence_;
  const std::uint64_t sent = ++pollsSent_;
  const QString projectId = *projectId_;
  const QString meetingId = *meetingId_;
  const auto get = deps_.getMeeting;
  QPointer<BoardMeetingCubit> self(this);
  std::optional<BoardMeeting> meeting;
  try {
    meeting = co_await get(projectId, meetingId);
  } catch (...) {
    hvLog(kBoardMeetingCubitTag) << "poll failed: " << errorText(std::current_exception());
    co_return;
  }
  if (!self || isClosed() || sequence != sequence_ || sent <= pollApplied_) co_return;
  pollApplied_ = sent;
  if (std::holds_alternative<BoardMeetingGroupPending>(state())) {
    // The start view keeps its topic; an old meeting that ends meanwhile is not shown.
    if (meeting->isTerminal()) {
      stopPolling();
      ++sequence_;
    }
    co_return;
  }
  emitFromMeeting(*meeting);
}

void BoardMeetingCubit::emitFromMeeting(const BoardMeeting& meeting) {
  if (meeting.isTerminal()) {
    stopPolling();
    // Polls still in flight were sent before the end; none may move the meeting back.
    ++sequence_;
  }
  if (meeting.isComplete() || meeting.isFailed())
    publish(BoardMeetingComplete{meeting});
  else if (meeting.isStopped())
    publish(BoardMeetingStopped{meeting});
  else if (meeting.isPaused())
    publish(BoardMeetingPaused{meeting});
  else
    publish(BoardMeetingRunning{meeting});
}

void BoardMeetingCubit::reset() {
  stopPolling();
  ++followGeneration_;
  ++sequence_;
  projectId_.reset();
  meetingId_.reset();
  pendingGroup_.reset();
  pendingProjectId_.reset();
  publish(BoardMeetingIdle{});
}

void BoardMeetingCubit::close() {
  stopPolling();
  ++followGeneration_;
  ++sequence_;
  Cubit<BoardMeetingState>::close();
}

}  // namespace hv
