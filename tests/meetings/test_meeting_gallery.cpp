// The meeting views driven by the real container over the development service's demo
// board, grabbed in light and dark into build/meeting-gallery for people to look at: the
// start view with chips, a running, paused, failed and complete meeting, and the detail
// in replay. Each grab also checks what it shows.
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "gallery.h"
#include "meetings/agent_group_api.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/group_chat_widget.h"
#include "meetings/group_pending_view.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meeting_transcript_list.h"
#include "theme/app_theme.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using test::await;

namespace {

const QString kMeetingGalleryShop = QStringLiteral("demo-webshop");

/// Moves the clock one poll on and waits for the container's answer.
bool nextPoll(ManualClock& clock, BoardMeetingCubit& cubit, qint64 ms = BoardMeetingCubit::kPollMs) {
  QSignalSpy changed(&cubit, &CubitBase::changed);
  clock.advance(ms);
  return changed.wait(5000);
}

/// Lets the transcript finish its scroll to the end, then grabs.
bool grabAtEnd(GroupChatWidget& view, const QString& name) {
  QScrollBar* bar = view.transcript()->verticalScrollBar();
  if (!QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 3000)) return false;
  QTest::qWait(MeetingTranscriptList::kScrollMs + 50);
  return test::saveRender(&view, QStringLiteral("meeting-gallery"), name);
}

}  // namespace

class MeetingGalleryTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

  AgentGroup shopBoard() {
    for (const AgentGroup& g : await(AgentGroupApi::listGroups(kMeetingGalleryShop)))
      if (g.groupId == QLatin1String("grp-shop-board")) return g;
    qFatal("no demo board");
  }

  BoardMeeting pastMeeting(const QString& status) {
    for (const BoardMeeting& m : await(AgentGroupApi::listMeetings(kMeetingGalleryShop)))
      if (m.status == status) return m;
    qFatal("no past meeting");
  }

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void views_data() { test::addLightAndDarkRows(); }
  void views() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? "-dark" : "-light";
    ManualClock clock;
    BoardMeetingCubit cubit(BoardMeetingDeps{.clock = &clock});
    const AgentGroup board = shopBoard();
    cubit.selectGroup(board, kMeetingGalleryShop);

    {
      GroupPendingView start(board, cubit, [] {});
      start.resize(420, 720);
      start.show();
      start._addContextRef({"PLAN", "p-1", "Two-week pricing pilot"});
      start._addContextRef({"MEETING", "m-1", "Free shipping threshold"});
      start.topicField()->setText(QStringLiteral("Spring pricing"));
      QCoreApplication::processEvents();
      QCOMPARE(start.chips().size(), 2);
      QVERIFY(test::saveRender(&start, "meeting-gallery", "start" + suffix));
      start._submit();
      QTRY_VERIFY(cubit.followedMeetingId().has_value());
    }

    GroupChatWidget live(cubit, [] {});
    live.resize(420, 720);
    live.show();
    for (int i = 0; i < 3; ++i) QVERIFY(nextPoll(clock, cubit));
    QCOMPARE(live.chipText(), QStringLiteral("● Running"));
    QVERIFY(grabAtEnd(live, "running" + suffix));

    await(cubit.pauseMeeting());
    QVERIFY(nextPoll(clock, cubit, BoardMeetingCubit::kPausedPollMs));
    QCOMPARE(live.chipText(), QStringLiteral("⏸ Paused"));
    QVERIFY(grabAtEnd(live, "paused" + suffix));

    await(cubit.resumeMeeting());
    for (int i = 0; i < 20 && !std::holds_alternative<BoardMeetingComplete>(cubit.state()); ++i)
      QVERIFY(nextPoll(clock, cubit));
    QCOMPARE(live.chipText(), QStringLiteral("✅ Complete"));
    QVERIFY(grabAtEnd(live, "complete" + suffix));

    // A failed meeting, followed as the container follows one it started.
    const BoardMeeting failed = pastMeeting("failed");
    BoardMeetingCubit failedCubit(BoardMeetingDeps{
        .triggerStrategy = [id = failed.meetingId](QString, QString, std::optional<QString>,
                                                   std::optional<QList<ProjectContextRef>>) -> QCoro::Task<Json> {
          co_return Json{{"meetingId", id.toStdString()}};
        },
        .clock = &clock});
    GroupChatWidget failedView(failedCubit, [] {});
    failedView.resize(420, 720);
    failedView.show();
    await(failedCubit.startMeeting(kMeetingGalleryShop, board.groupId));
    QVERIFY(nextPoll(clock, failedCubit));
    QCOMPARE(failedView.chipText(), QStringLiteral("⚠ Failed"));
    QVERIFY(grabAtEnd(failedView, "failed" + suffix));

    _MeetingDetailView detail(pastMeeting("complete"), [] {});
    detail.resize(420, 720);
    detail.show();
    detail.toggleReplay();
    for (int i = 0; i < 3; ++i) detail.stepForward();
    QCoreApplication::processEvents();
    QCOMPARE(detail.stepText(), QStringLiteral("Step 3 of %1").arg(detail.meeting().transcript.size()));
    QVERIFY(test::saveRender(&detail, "meeting-gallery", "detail-replay" + suffix));
  }
};

HV_TEST_MAIN(MeetingGalleryTest)
#include "test_meeting_gallery.moc"
