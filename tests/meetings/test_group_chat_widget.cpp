// The live meeting view over a meeting container driven by the test: what each state
// shows, the transcript by round, following new turns, the artifact badges, the polling
// indicator, the controls and their busy guard, and a long meeting's rows.
#include "answer/llm_response_widget.h"
#include "keyboard_audit.h"
#include "meeting_rig.h"
#include "meetings/board_artifact_card.h"
#include "meetings/group_chat_widget.h"
#include "meetings/meeting_pieces.h"
#include "meetings/meeting_transcript_list.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QString described(const QList<MeetingItem>& items) {
  QStringList out;
  for (const MeetingItem& i : items) out << i.describe();
  return out.join(QStringLiteral(", "));
}

/// Puts the rig's container in the named state.
void reach(MeetingRig& rig, const QString& state, int turns, int artifacts = 0) {
  if (state == "starting") return rig.start();
  if (state == "error") return rig.fail();
  rig.start();
  BoardMeeting m = meetingOf(state, turns, artifacts);
  if (state == "stopped") m.topic.reset();
  rig.poll(m);
}

}  // namespace

class GroupChatWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void stateMatrix_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("artifacts");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("body");  // the body's text, or the transcript's rows
    QTest::addColumn<bool>("bottomBar");
    QTest::newRow("starting") << "starting" << 0 << 0 << "Board Discussion"
                              << ""
                              << ""
                              << "Starting board discussion…" << false;
    QTest::newRow("error") << "error" << 0 << 0 << "Board Discussion"
                           << ""
                           << ""
                           << "No meeting data" << true;
    QTest::newRow("running without turns") << "running" << 0 << 0 << "Spring pricing"
                                           << "● Running"
                                           << "Pause|Stop|Finalize Now"
                                           << "Discussion in progress — waiting for first response…" << false;
    QTest::newRow("synthesizing") << "synthesizing" << 1 << 0 << "Spring pricing"
                                  << "● Running"
                                  << "Pause|Stop|Finalize Now"
                                  << "divider:── Round 1 ──, turn:0, polling:synthesizing" << false;
    QTest::newRow("paused") << "paused" << 1 << 0 << "Spring pricing"
                            << "⏸ Paused"
                            << "Resume|Stop"
                            << "divider:── Round 1 ──, turn:0, paused" << false;
    QTest::newRow("complete without turns") << "complete" << 0 << 2 << "Spring pricing"
                                            << "✅ Complete"
                                            << "Re-run synthesis"
                                            << "heading:Proposals, artifact:0, artifact:1, complete" << true;
    QTest::newRow("failed") << "failed" << 1 << 0 << "Spring pricing"
                            << "⚠ Failed"
                            << "Retry"
                            << "divider:── Round 1 ──, turn:0, failed:The synthesizer timed out." << true;
    QTest::newRow("stopped, titled by the group") << "stopped" << 1 << 0 << "Shop board"
                                                  << "⏹ Stopped"
                                                  << "Re-run synthesis"
                                                  << "divider:── Round 1 ──, turn:0" << true;
  }
  void stateMatrix() {
    QFETCH(QString, state);
    QFETCH(int, turns);
    QFETCH(int, artifacts);
    QFETCH(QString, title);
    QFETCH(QString, chip);
    QFETCH(QString, controls);
    QFETCH(QString, body);
    QFETCH(bool, bottomBar);
    MeetingRig rig;
    int closed = 0;
    GroupChatWidget view(*rig.cubit, [&] { ++closed; });
    view.resize(420, 640);
    view.show();
    reach(rig, state, turns, artifacts);
    QCOMPARE(view.titleText(), title);
    QCOMPARE(view.chipText(), chip);
    QCOMPARE(view.controlLabels().join('|'), controls);
    if (view.look().body == MeetingBody::Transcript)
      QCOMPARE(described(view.transcript()->items()), body);
    else
      QCOMPARE(view.bodyText(), body);
    QCOMPARE(view.bottomBarShown(), bottomBar);
    // Both ways back lead to the chat.
    view.backButton()->click();
    if (bottomBar) view.backToChatButton()->click();
    QCOMPARE(closed, bottomBar ? 2 : 1);
  }

  void controlsDriveTheContainerAndWaitForIt_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("Pause") << "Pause";
    QTest::newRow("Stop") << "Stop";
    QTest::newRow("Finalize Now") << "Finalize Now";
  }
  void controlsDriveTheContainerAndWaitForIt() {
    QFETCH(QString, label);
    MeetingRig rig;
    rig.controlDelayMs = 500;
    GroupChatWidget view(*rig.cubit, [] {});
    view.show();
    reach(rig, "running", 2);
    QVERIFY(view.controlsEnabled());
    view.control(label)->click();
    QCOMPARE(rig.pauses, 1);
    // A second click while the request is in flight cannot happen: the bar is disabled.
    QVERIFY(!view.controlsEnabled());
    QVERIFY(!view.control(label)->isEnabled());
    rig.clock.advance(500);
    QTRY_VERIFY(view.controlsEnabled());
  }

  void aRefusedControlSaysWhy_data() {
    QTest::addColumn<QString>("refusal");
    QTest::newRow("refused") << "meeting already stopped (HTTP 409)";
    QTest::newRow("done") << "";
  }
  void aRefusedControlSaysWhy() {
    QFETCH(QString, refusal);
    MeetingRig rig;
    rig.controlDelayMs = 10;
    QWidget window;
    new SnackBarHost(&window);
    auto* view = new GroupChatWidget(
        *rig.cubit, [] {}, &window);
    window.resize(600, 700);
    window.show();
    reach(rig, "running", 2);
    rig.controlRefusal = refusal;
    view->control(QStringLiteral("Stop"))->click();
    rig.clock.advance(10);
    QTRY_VERIFY(view->controlsEnabled());  // the request has ended
    QCOMPARE(SnackBarHost::of(view)->currentText(),
             refusal.isEmpty() ? QString() : QStringLiteral("Stop failed: ") + refusal);
  }

  void roundsShowInOrder() {
    MeetingRig rig;
    GroupChatWidget view(*rig.cubit, [] {});
    view.resize(420, 900);
    view.show();
    rig.start();
    BoardMeeting m = meetingOf("running", 0);
    m.transcript = {turnOf("b", 2), turnOf("a", 1), turnOf("synthesizer", 0, "**log-summary** done", "Synthesizer"),
                    turnOf("c", 1)};
    rig.poll(m);
    QCOMPARE(described(view.transcript()->items()),
             QStringLiteral("divider:── Round 1 ──, turn:1, turn:3, divider:── Round 2 ──, turn:0, "
                            "divider:── Synthesizing ──, turn:2, polling"));
    // On screen in that order, top to bottom.
    MeetingTranscriptList* list = view.transcript();
    QVERIFY(list->rowTop("t:1") < list->rowTop("t:3"));
    QVERIFY(list->rowTop("t:3") < list->rowTop("t:0"));
    QVERIFY(list->rowTop("t:0") < list->rowTop("t:2"));
    auto* synth = qobject_cast<MeetingBubble*>(list->rowWidget("t:2"));
    QVERIFY(synth);
    QCOMPARE(synth->speakerText(), QStringLiteral("Synthesizer"));
    QCOMPARE(synth->content()->objectName(), QStringLiteral("SynthesizerOutputWidget"));
    auto* agent = qobject_cast<MeetingBubble*>(list->rowWidget("t:1"));
    QVERIFY(qobject_cast<LLMResponseWidget*>(agent->content()));
  }

  void followsNewTurns_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("fromTurns");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("toTurns");
    QTest::addColumn<int>("scrolls");
    QTest::newRow("running, nothing new") << "running" << 3 << "running" << 3 << 0;
    QTest::newRow("running, two new turns") << "running" << 3 << "running" << 5 << 1;
    QTest::newRow("first turn after starting") << "starting" << 0 << "running" << 1 << 1;
    QTest::newRow("paused") << "running" << 3 << "paused" << 3 << 1;
    QTest::newRow("complete") << "running" << 3 << "complete" << 3 << 1;
    QTest::newRow("stopped") << "running" << 3 << "stopped" << 3 << 1;
  }
  void followsNewTurns() {
    QFETCH(QString, from);
    QFETCH(int, fromTurns);
    QFETCH(QString, to);
    QFETCH(int, toTurns);
    QFETCH(int, scrolls);
    MeetingRig rig;
    GroupChatWidget view(*rig.cubit, [] {});
    view.resize(420, 400);
    view.show();
    reach(rig, from, fromTurns);
    const int before = view.transcript()->endScrolls();
    rig.poll(meetingOf(to, toTurns));
    QCOMPARE(view.transcript()->endScrolls() - before, scrolls);
    if (scrolls > 0) {
      QScrollBar* bar = view.transcript()->verticalScrollBar();
      QTRY_COMPARE(bar->value(), bar->maximum());
    }
  }

  void priorityBadges_data() {
    QTest::addColumn<QString>("priority");  // "-" for none
    QTest::addColumn<QString>("badge");     // "-" for no badge
    QTest::newRow("high") << "high"
                          << "🔴 HIGH";
    QTest::newRow("MEDIUM") << "MEDIUM"
                            << "🟡 MEDIUM";
    QTest::newRow("urgent") << "urgent"
                            << "";
    QTest::newRow("none") << "-"
                          << "-";
  }
  void priorityBadges() {
    QFETCH(QString, priority);
    QFETCH(QString, badge);
    BoardArtifactCard card(
        artifactOf("decision", "Pilot first", priority == "-" ? std::nullopt : std::optional(priority)));
    QCOMPARE(card.typeText(), QStringLiteral("Decision Recorded"));
    QCOMPARE(card.titleText(), QStringLiteral("Pilot first"));
    if (badge == "-") {
      QVERIFY(!card.priorityBadge());
    } else {
      QVERIFY(card.priorityBadge());
      QCOMPARE(card.priorityBadge()->text(), badge);
    }
  }

  void dotsFollowThePulse_data() {
    QTest::addColumn<QList<double>>("pulses");
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("redraws");  // after the first
    QTest::newRow("still one") << QList<double>{0.1, 0.2, 0.3} << 1 << 0;
    QTest::newRow("up to three") << QList<double>{0.2, 0.4, 0.7, 0.9} << 3 << 2;
    QTest::newRow("and back") << QList<double>{0.7, 0.5, 0.1} << 1 << 3;
  }
  void dotsFollowThePulse() {
    QFETCH(QList<double>, pulses);
    QFETCH(int, dots);
    QFETCH(int, redraws);
    _PollingIndicator indicator(false);
    const int first = indicator.redraws();
    for (double p : pulses) indicator.setPulse(p);
    QCOMPARE(indicator.dots(), dots);
    QCOMPARE(indicator.text(), QStringLiteral("Board is deliberating") + QString(dots, '.'));
    QCOMPARE(indicator.redraws() - first, redraws);
    _PollingIndicator synth(true);
    QCOMPARE(synth.text(), QStringLiteral("Synthesizer is working."));
  }

  void longMeetingsHoldWidgetsNearTheViewOnly() {
    MeetingRig rig;
    GroupChatWidget view(*rig.cubit, [] {});
    view.resize(420, 700);
    view.show();
    rig.start();
    BoardMeeting m = meetingOf("running", 300);
    rig.poll(m);
    MeetingTranscriptList* list = view.transcript();
    QCoreApplication::processEvents();
    const QStringList live = list->liveKeys();
    QVERIFY2(live.size() < 40, qPrintable(QString::number(live.size())));
    QCOMPARE(view.findChildren<LLMResponseWidget*>().size(), live.filter(QStringLiteral("t:")).size());
    // At the end, a poll adding one turn builds that one row and measures nothing else.
    list->jumpToEnd();
    QCoreApplication::processEvents();
    QVERIFY(live != list->liveKeys());
    const int builds = list->builds();
    m.transcript << turnOf(QStringLiteral("agent-new"), 75);
    rig.poll(m);
    QCOMPARE(list->builds() - builds, 1);
    QVERIFY(list->rowWidget("t:300"));
    // The same meeting again builds nothing.
    rig.poll(m);
    QCOMPARE(list->builds() - builds, 1);
  }

  void aNewThemeRebuildsTheRowsOnScreen() {
    AppTheme::apply(AppTheme::light());
    MeetingRig rig;
    GroupChatWidget view(*rig.cubit, [] {});
    view.resize(420, 600);
    view.show();
    reach(rig, "running", 2);
    QPointer<QWidget> before = view.transcript()->rowWidget("t:0");
    QVERIFY(before);
    AppTheme::apply(AppTheme::dark());
    QTRY_VERIFY(!before);
    QTRY_VERIFY(view.transcript()->rowWidget("t:0"));
    AppTheme::apply(AppTheme::light());
  }

  void keyboardAndNames() {
    MeetingRig rig;
    GroupChatWidget view(*rig.cubit, [] {});
    view.resize(420, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    reach(rig, "paused", 2);
    const QString problems = screenProblems(&view, {"Back to chat", "Resume", "Stop"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  GroupChatWidgetTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_group_chat_widget.moc"
