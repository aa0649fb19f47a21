#pragma once

// A meeting container driven by the test: its polls answer with the record the test
// sets, on a clock the test moves.

#include "async_test.h"
#include "meetings/board_meeting_cubit.h"
#include "platform/clock.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace hv::test {

inline BoardMessage turnOf(const QString& role, int round, const QString& content = QString(),
                           const QString& label = QString()) {
  BoardMessage m;
  m.role = role;
  m.roleLabel = label;
  m.round = round;
  m.content = content.isEmpty() ? QStringLiteral("I think we should **start small**.") : content;
  m.timestamp = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC);
  return m;
}

inline BoardArtifact artifactOf(const QString& type, const QString& title, std::optional<QString> priority = {}) {
  BoardArtifact a;
  a.artifactType = type;
  a.title = title;
  a.priority = std::move(priority);
  return a;
}

inline BoardMeeting meetingOf(const QString& status, int turns, int artifacts = 0) {
  BoardMeeting m;
  m.meetingId = QStringLiteral("m1");
  m.groupName = QStringLiteral("Shop board");
  m.topic = QStringLiteral("Spring pricing");
  m.status = status;
  m.startedAt = QDateTime(QDate(2026, 3, 5), QTime(14, 0, 0), Qt::UTC);
  for (int i = 0; i < turns; ++i) m.transcript << turnOf(QStringLiteral("agent-%1").arg(i % 4), 1 + i / 4);
  for (int i = 0; i < artifacts; ++i)
    m.artifacts << artifactOf(QStringLiteral("task"), QStringLiteral("Task %1").arg(i));
  if (status == QLatin1String("failed")) m.failureReason = QStringLiteral("The synthesizer timed out.");
  return m;
}

inline AgentGroup groupOf(int members, std::optional<QString> synthesizer = {}) {
  AgentGroup g;
  g.groupId = QStringLiteral("g1");
  g.name = QStringLiteral("Shop board");
  for (int i = 0; i < members; ++i) g.memberAgentNames << QStringLiteral("m%1").arg(i + 1);
  g.synthesizerAgentName = std::move(synthesizer);
  g.projectId = QStringLiteral("p1");
  return g;
}

struct MeetingRig {
  ManualClock clock;
  BoardMeeting next = meetingOf(QStringLiteral("running"), 0);
  bool triggerFails = false;
  int pauses = 0;
  /// Control requests wait this long on the rig's clock.
  qint64 controlDelayMs = 0;
  std::unique_ptr<BoardMeetingCubit> cubit;

  MeetingRig() {
    BoardMeetingDeps d;
    d.triggerStrategy = [this](QString, QString, std::optional<QString>,
                               std::optional<QList<ProjectContextRef>>) -> QCoro::Task<Json> {
      if (triggerFails) throw std::runtime_error("trigger failed");
      co_return Json{{"meetingId", "m1"}};
    };
    d.getMeeting = [this](QString, QString) -> QCoro::Task<BoardMeeting> {
      BoardMeeting m = next;
      co_return m;
    };
    auto control = [this](QString, QString) -> QCoro::Task<void> {
      ++pauses;
      if (controlDelayMs > 0) co_await clock.sleep(controlDelayMs);
    };
    d.pauseMeeting = control;
    d.resumeMeeting = control;
    d.stopMeeting = control;
    d.finalizeNow = control;
    d.clock = &clock;
    cubit = std::make_unique<BoardMeetingCubit>(std::move(d));
  }

  /// Starting: the trigger answered, no poll yet.
  void start() {
    cubit->selectGroup(groupOf(4), QStringLiteral("p1"));
    await(cubit->startFromPending());
  }
  /// The start failed.
  void fail() {
    triggerFails = true;
    start();
  }
  /// The next poll answers `meeting`.
  void poll(const BoardMeeting& meeting) {
    next = meeting;
    QSignalSpy changed(cubit.get(), &CubitBase::changed);
    // Exactly one poll: the clock moves to the next tick and no further.
    for (int step = 0; step < 40 && changed.isEmpty(); ++step) clock.advance(100);
    QVERIFY(!changed.isEmpty());
  }
};

}  // namespace hv::test
