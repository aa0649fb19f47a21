// The development service's groups and board meetings, driven through the real clients:
// the demo groups and past meetings read as records, a triggered meeting walks to
// "complete" under the meeting container on the drivable clock, the controls are
// honoured and the start errors can be tried.
#include "api/api_exception.h"
#include "api/tags_api.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "meetings/agent_group_api.h"
#include "meetings/board_meeting_cubit.h"
#include "platform/clock.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

namespace {

const QString kShop = QStringLiteral("demo-webshop");

QString stateName(const BoardMeetingState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, BoardMeetingStarting>) return QStringLiteral("Starting");
        if constexpr (std::is_same_v<S, BoardMeetingRunning>) return QStringLiteral("Running ") + s.meeting.status;
        if constexpr (std::is_same_v<S, BoardMeetingPaused>) return QStringLiteral("Paused");
        if constexpr (std::is_same_v<S, BoardMeetingComplete>) return QStringLiteral("Complete ") + s.meeting.status;
        if constexpr (std::is_same_v<S, BoardMeetingStopped>) return QStringLiteral("Stopped");
        if constexpr (std::is_same_v<S, BoardMeetingError>) return QStringLiteral("Error ") + s.message;
        if constexpr (std::is_same_v<S, BoardMeetingGroupPending>) return QStringLiteral("Pending");
        return QStringLiteral("Idle");
      },
      state);
}

}  // namespace

class DevGroupsTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

  AgentGroup shopBoard() {
    for (const AgentGroup& g : await(AgentGroupApi::listGroups(kShop)))
      if (g.groupId == QLatin1String("grp-shop-board")) return g;
    qFatal("no demo board");
  }

  /// Moves the clock one poll on and waits for the container's answer.
  static QString nextPoll(ManualClock& clock, BoardMeetingCubit& cubit, qint64 ms = BoardMeetingCubit::kPollMs) {
    QSignalSpy changed(&cubit, &CubitBase::changed);
    clock.advance(ms);
    if (!changed.wait(5000)) return QStringLiteral("no answer");
    return stateName(cubit.state());
  }

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void demoGroupsAndPastMeetings() {
    const AgentGroup board = shopBoard();
    QCOMPARE(board.memberAgentNames.size(), 4);
    QVERIFY(!await(AgentGroupApi::listGroups(QStringLiteral("__default__"))).isEmpty());
    QStringList statuses;
    for (const BoardMeeting& m : await(AgentGroupApi::listMeetings(kShop))) statuses << m.status;
    for (const char* status : {"complete", "failed", "stopped", "paused", "running"})
      QVERIFY2(statuses.contains(QLatin1String(status)), status);
    for (const BoardMeeting& m : await(AgentGroupApi::listMeetings(kShop))) {
      if (!m.isComplete()) continue;
      QCOMPARE(m.artifactSummary(), QStringLiteral("1 plan · 2 tasks · 1 decision · 1 note"));
      QCOMPARE(m.transcript.last().round, 0);  // the synthesis closes it
    }
    QVERIFY(!await(TagsApi::getTagCloud()).isEmpty());
    QCOMPARE(await(TagsApi::getByTag(QStringLiteral("pricing"))).front().second.first().entityId,
             QStringLiteral("grp-shop-board"));
  }

  void aMeetingWalksToComplete() {
    ManualClock clock;
    BoardMeetingCubit cubit(BoardMeetingDeps{.clock = &clock});
    const AgentGroup board = shopBoard();
    cubit.selectGroup(board, kShop);
    await(cubit.startFromPending(QStringLiteral("Spring sale"), QList<ProjectContextRef>{{"PLAN", "p1", "Launch"}}));
    QCOMPARE(stateName(cubit.state()), QStringLiteral("Starting"));
    QVERIFY(cubit.followedMeetingId());

    // One turn per member and round, then the synthesis.
    const int turns = board.memberAgentNames.size() * board.discussionRounds;
    for (int i = 1; i < turns; ++i) QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Running running"));
    QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Running synthesizing"));
    QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Complete complete"));
    const BoardMeeting& done = std::get<BoardMeetingComplete>(cubit.state()).meeting;
    QCOMPARE(done.transcript.size(), turns + 1);
    QCOMPARE(done.topic, std::optional<QString>(QStringLiteral("Spring sale")));
    QVERIFY(!cubit.isPolling());

    // "Re-run synthesis" resumes the ended meeting.
    await(cubit.resumeMeeting());
    QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Complete complete"));
  }

  void controlsAreHonoured() {
    ManualClock clock;
    BoardMeetingCubit cubit(BoardMeetingDeps{.clock = &clock});
    await(cubit.startMeeting(kShop, QStringLiteral("grp-shop-tech")));
    QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Running running"));
    await(cubit.pauseMeeting());
    QCOMPARE(nextPoll(clock, cubit, BoardMeetingCubit::kPausedPollMs), QStringLiteral("Paused"));
    QCOMPARE(nextPoll(clock, cubit, BoardMeetingCubit::kPausedPollMs), QStringLiteral("Paused"));
    await(cubit.resumeMeeting());
    QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Running synthesizing"));
    await(cubit.stopMeeting());
    QCOMPARE(nextPoll(clock, cubit), QStringLiteral("Stopped"));
  }

  void startErrors_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("state");
    QTest::newRow("fail") << "/fail"
                          << "Error ApiException: triggerStrategy failed (HTTP 500) (Status: 500)";
    QTest::newRow("no id") << "/no-id"
                           << "Error Board discussion triggered but meetingId not returned. Backend persistence "
                              "coming in Phase A.";
  }
  void startErrors() {
    QFETCH(QString, topic);
    QFETCH(QString, state);
    BoardMeetingCubit cubit;
    await(cubit.startMeeting(kShop, QStringLiteral("grp-shop-board"), topic));
    QCOMPARE(stateName(cubit.state()), state);
  }
};

HV_TEST_GUILESS_MAIN(DevGroupsTest)
#include "test_dev_groups.moc"
