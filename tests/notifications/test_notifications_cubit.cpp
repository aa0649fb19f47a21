// The notification centre against a fake live-runs endpoint and a scripted update
// source: the derived values, pushing events, runs as notifications, the update events,
// failed and overlapping polls, the 45 s poll, the muted types, and close.
#include "autopilot/autopilot_canvas_api.h"
#include "log_capture.h"
#include "notifications_fixture.h"

#include <QSignalSpy>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class NotificationsCubitTest : public QObject {
  Q_OBJECT

 private slots:
  void derivedValues_data() {
    QTest::addColumn<QStringList>("storedMuted");
    QTest::addColumn<QList<bool>>("runsNeedYou");  // one run per entry
    QTest::addColumn<int>("events");
    QTest::addColumn<bool>("markSeen");
    QTest::addColumn<int>("visible");
    QTest::addColumn<bool>("hasActivity");
    QTest::addColumn<int>("needsYouCount");
    QTest::newRow("nothing") << QStringList{} << QList<bool>{} << 0 << false << 0 << false << 0;
    QTest::newRow("running run after markSeen") << QStringList{} << QList<bool>{false} << 0 << true << 1 << true << 0;
    QTest::newRow("needs-you counted, no activity")
        << QStringList{} << QList<bool>{true, true} << 0 << false << 2 << false << 2;
    QTest::newRow("needsYou muted") << QStringList{"needsYou"} << QList<bool>{true} << 0 << false << 1 << false << 0;
    QTest::newRow("running muted") << QStringList{"running"} << QList<bool>{false} << 0 << false << 1 << false << 0;
    QTest::newRow("unseen event") << QStringList{} << QList<bool>{} << 1 << false << 1 << true << 0;
    QTest::newRow("seen event") << QStringList{} << QList<bool>{} << 1 << true << 1 << false << 0;
  }
  void derivedValues() {
    QFETCH(QStringList, storedMuted);
    QFETCH(QList<bool>, runsNeedYou);
    QFETCH(int, events);
    QFETCH(bool, markSeen);
    QFETCH(int, visible);
    QFETCH(bool, hasActivity);
    QFETCH(int, needsYouCount);
    Centre c;
    c.prefs.setStringList(NotificationsCubit::kMutedTypesKey, storedMuted);
    Json runs = Json::array();
    for (int i = 0; i < runsNeedYou.size(); ++i) {
      runs.push_back(run(QStringLiteral("p%1").arg(i).toUtf8().constData(), "Atlas", runsNeedYou[i]));
    }
    c.endpoint.answerRuns(runs);
    c.startAndSettle();
    for (int i = 0; i < events; ++i) c.cubit->push(c.event(QStringLiteral("e%1").arg(i)));
    if (markSeen) c.cubit->markSeen();
    QCOMPARE(c.state().visible().size(), visible);
    QCOMPARE(c.state().hasActivity(), hasActivity);
    QCOMPARE(c.state().needsYouCount(), needsYouCount);
  }

  void visibleSortsNeedsYouFirstAndKeepsTheServiceOrder() {
    Centre c;
    c.endpoint.answerRuns(
        Json::array({run("a", "A", false), run("b", "B", true), run("c", "C", false), run("d", "D", true)}));
    c.startAndSettle();
    c.cubit->push(c.event(QStringLiteral("e")));
    QStringList ids;
    for (const AppNotification& n : c.state().visible()) ids << n.id;
    QCOMPARE(ids, (QStringList{"run:b:needs", "run:d:needs", "run:a:running", "run:c:running", "e"}));
  }

  void pushKeepsFiftyNewestFirstOnePerId() {
    Centre c;
    c.startAndSettle();
    for (int i = 0; i <= 50; ++i) c.cubit->push(c.event(QStringLiteral("e%1").arg(i)));
    QCOMPARE(c.state().events.size(), 50);
    QCOMPARE(c.state().events.first().id, QStringLiteral("e50"));
    QCOMPARE(c.state().events.last().id, QStringLiteral("e1"));  // e0 dropped
    c.cubit->push(c.event(QStringLiteral("e20")));
    QCOMPARE(c.state().events.size(), 50);
    QCOMPARE(c.state().events.first().id, QStringLiteral("e20"));
    QCOMPARE(c.state().events.count(c.event(QStringLiteral("e20"))), 1);
  }

  void aDismissedOrClearedEventPushedAgainShowsAsNew_data() {
    QTest::addColumn<bool>("cleared");
    QTest::newRow("dismissed") << false;
    QTest::newRow("cleared") << true;
  }
  void aDismissedOrClearedEventPushedAgainShowsAsNew() {
    QFETCH(bool, cleared);
    Centre c;
    c.endpoint.answerRuns(Json::array({run("p", "P", false)}));
    c.startAndSettle();
    c.cubit->push(c.event(QStringLiteral("e")));
    c.cubit->markSeen();
    if (cleared)
      c.cubit->clearEvents();
    else
      c.cubit->dismiss(QStringLiteral("e"));
    QCOMPARE(c.state().visible().size(), 1);  // the live run stays
    c.cubit->push(c.event(QStringLiteral("e")));
    QCOMPARE(c.state().visible().size(), 2);
    QVERIFY(!c.state().seen.contains(QStringLiteral("e")));
    QVERIFY(!c.state().hidden.contains(QStringLiteral("e")));
  }

  void aRunBecomesANotification_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("needsYou");
    QTest::addColumn<int>("iteration");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("needs you") << "awaiting_approval" << true << 3 << "run:p1:needs"
                               << "Autopilot on Atlas needs you"
                               << "awaiting approval · iteration 3";
    QTest::newRow("running") << "BUILDING_NEXT" << false << 0 << "run:p1:running"
                             << "Autopilot on Atlas is running"
                             << "building next";
    QTest::newRow("empty subtitle") << "" << false << 0 << "run:p1:running"
                                    << "Autopilot on Atlas is running"
                                    << "";
    QTest::newRow("iteration only") << "" << true << 2 << "run:p1:needs"
                                    << "Autopilot on Atlas needs you"
                                    << "iteration 2";
  }
  void aRunBecomesANotification() {
    QFETCH(QString, status);
    QFETCH(bool, needsYou);
    QFETCH(int, iteration);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    Centre c;
    c.endpoint.answerRuns(Json::array({run("p1", "Atlas", needsYou, status.toUtf8().constData(), iteration)}));
    c.startAndSettle();
    QCOMPARE(c.state().live.size(), 1);
    const AppNotification& n = c.state().live.first();
    QCOMPARE(n.id, id);
    QCOMPARE(n.title, title);
    QCOMPARE(n.subtitle.value_or(QStringLiteral("<none>")), subtitle);
    QCOMPARE(n.type, needsYou ? NotificationType::needsYou : NotificationType::running);
    QCOMPARE(n.action, NotificationAction::openCanvas);
    QCOMPARE(n.projectId, std::optional(QStringLiteral("p1")));
    QVERIFY(n.isLive);
    QCOMPARE(n.createdAt, c.clock.now());
  }

  void theLiveRunsReplyIsReadLeniently() {
    const QList<LiveRun> runs = AutopilotCanvasApi::parseLiveRuns(
        R"({"runs":[{"projectId":"p","needsYou":"yes","iterationNumber":4.9,"active":true,"stage":"x"},7,
                    {"projectId":"q","needsYou":true}]})");
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].projectName, QStringLiteral("project"));
    QVERIFY(!runs[0].needsYou);  // only the boolean true counts
    QCOMPARE(runs[0].iterationNumber, 4);
    QVERIFY(runs[1].needsYou);
    QVERIFY(AutopilotCanvasApi::parseLiveRuns("{}").isEmpty());
  }

  void anUpdateSequenceIsOneEventWhoseTitleChanges() {
    Centre c;
    c.startAndSettle();
    c.updates.set(UpdateStatus::available, QStringLiteral("0.8.0"));
    QCOMPARE(c.state().events.size(), 1);
    QCOMPARE(c.state().events.first().title, QStringLiteral("Halvenor 0.8.0 is available"));
    QCOMPARE(c.state().events.first().subtitle, std::optional(QStringLiteral("You have 0.7.32.")));
    c.cubit->markSeen();
    QSignalSpy changes(c.cubit.get(), &CubitBase::changed);
    c.updates.set(UpdateStatus::downloading, QStringLiteral("0.8.0"));
    c.updates.set(UpdateStatus::downloading, QStringLiteral("0.8.0"));
    QCOMPARE(changes.size(), 0);  // same key: nothing added
    QVERIFY(!c.state().hasActivity());
    c.updates.set(UpdateStatus::downloaded, QStringLiteral("0.8.0"));
    QCOMPARE(c.state().events.size(), 1);
    const AppNotification& e = c.state().events.first();
    QCOMPARE(e.id, QStringLiteral("update:0.8.0"));
    QCOMPARE(e.title, QStringLiteral("Halvenor 0.8.0 is ready to install"));
    QCOMPARE(e.subtitle, std::optional(QStringLiteral("Downloaded and verified.")));
    QCOMPARE(e.action, NotificationAction::openUpdates);
    QCOMPARE(e.type, NotificationType::info);
    QVERIFY(c.state().hasActivity());  // shown again as new
    c.updates.set(UpdateStatus::installing, QStringLiteral("0.8.0"));
    QCOMPARE(c.state().events.first().title, QStringLiteral("Halvenor 0.8.0 is ready to install"));
    c.updates.set(UpdateStatus::installed, QStringLiteral("0.8.0"));
    QCOMPARE(c.state().events.first().title, QStringLiteral("Restart to finish updating to 0.8.0"));
    QCOMPARE(c.state().events.first().subtitle, std::optional(QStringLiteral("Installed beside 0.7.32.")));
  }

  void anOfferPresentAtStartBecomesAnEvent() {
    Centre c;
    c.updates.set(UpdateStatus::downloaded, QStringLiteral("0.9.1"));
    c.start();
    QCOMPARE(c.state().events.size(), 1);
    QCOMPARE(c.state().events.first().title, QStringLiteral("Halvenor 0.9.1 is ready to install"));
  }

  void aFailedPollKeepsTheRunsAndSetsCheckFailed() {
    Centre c;
    c.endpoint.answerRuns(Json::array({run("p", "P", true)}));
    c.startAndSettle();
    c.endpoint.fail();
    LogCapture logs;
    await(c.cubit->refresh());
    QVERIFY(c.state().checkFailed);
    QCOMPARE(c.state().live.size(), 1);
    QVERIFY(logs.all().join('\n').contains(QStringLiteral("liveRuns")));
    c.endpoint.answerRuns(Json::array());
    await(c.cubit->refresh());
    QVERIFY(!c.state().checkFailed);
    QVERIFY(c.state().live.isEmpty());
  }

  void aFailedFirstPollLeavesNoRuns() {
    Centre c;
    c.endpoint.answers = {FakeResponse::text(200, "not json")};
    c.startAndSettle();
    QVERIFY(c.state().checkFailed);
    QVERIFY(c.state().live.isEmpty());
  }

  void aLateOlderPollIsDropped() {
    Centre c;
    c.startAndSettle();
    c.endpoint.hold = true;
    bool olderDone = false;
    bool newerDone = false;
    QCoro::connect(c.cubit->refresh(), c.cubit.get(), [&] { olderDone = true; });
    QCoro::connect(c.cubit->refresh(), c.cubit.get(), [&] { newerDone = true; });
    QTRY_COMPARE(c.endpoint.held.size(), size_t(2));
    c.endpoint.held[1]->send(FakeResponse::json(200, Json{{"runs", Json::array({run("new", "New", false)})}}));
    QTRY_VERIFY(newerDone);
    c.endpoint.held[0]->send(FakeResponse::json(200, Json{{"runs", Json::array({run("old", "Old", true)})}}));
    QTRY_VERIFY(olderDone);
    QCOMPARE(c.state().live.size(), 1);
    QCOMPARE(c.state().live.first().id, QStringLiteral("run:new:running"));
  }

  void anEventPushedWhileAPollRunsIsKept() {
    Centre c;
    c.startAndSettle();
    c.endpoint.hold = true;
    bool done = false;
    QCoro::connect(c.cubit->refresh(), c.cubit.get(), [&] { done = true; });
    QTRY_COMPARE(c.endpoint.held.size(), size_t(1));
    c.cubit->push(c.event(QStringLiteral("e")));
    c.endpoint.held[0]->send(FakeResponse::json(200, Json{{"runs", Json::array({run("p", "P", false)})}}));
    QTRY_VERIFY(done);
    QCOMPARE(c.state().visible().size(), 2);
  }

  void pollsEvery45Seconds() {
    Centre c;
    c.startAndSettle();
    const int before = c.endpoint.polls();
    c.clock.advance(44'999);
    QTest::qWait(50);
    QCOMPARE(c.endpoint.polls(), before);
    c.clock.advance(1);
    QTRY_COMPARE(c.endpoint.polls(), before + 1);
    c.clock.advance(45'000);
    QTRY_COMPARE(c.endpoint.polls(), before + 2);
  }

  void mutedTypesLoadKnownNamesAndAreStored() {
    Centre c;
    c.prefs.setStringList(NotificationsCubit::kMutedTypesKey, {"bogus", "info", "running"});
    c.startAndSettle();
    QCOMPARE(c.state().muted, (QList<NotificationType>{NotificationType::running, NotificationType::info}));
    c.cubit->setMuted(NotificationType::needsYou, true);
    c.cubit->setMuted(NotificationType::info, false);
    QCOMPARE(c.prefs.getStringList(NotificationsCubit::kMutedTypesKey),
             std::optional(QStringList{"running", "needsYou"}));
    QCOMPARE(c.state().muted, (QList<NotificationType>{NotificationType::running, NotificationType::needsYou}));
  }

  void closeStopsPollingListeningAndPushing() {
    Centre c;
    c.startAndSettle();
    c.cubit->close();
    const int polls = c.endpoint.polls();
    c.clock.advance(90'000);
    c.updates.set(UpdateStatus::available, QStringLiteral("1.0.0"));
    c.cubit->push(c.event(QStringLiteral("late")));
    QTest::qWait(50);
    QCOMPARE(c.endpoint.polls(), polls);
    QVERIFY(c.state().events.isEmpty());
  }
};

HV_TEST_MAIN(NotificationsCubitTest)
#include "test_notifications_cubit.moc"
