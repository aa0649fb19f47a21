// The meeting detail: header and information strip, replay step by step, speakers'
// styles, following a live meeting, and the minutes on the clipboard.
#include "keyboard_audit.h"
#include "meeting_rig.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meeting_pieces.h"
#include "meetings/meeting_transcript_list.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/keyboard_access.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QString meetingDetailDescribed(const QList<MeetingItem>& items) {
  QStringList out;
  for (const MeetingItem& i : items) out << i.describe();
  return out.join(QStringLiteral(", "));
}

BoardMeeting threeTurns(const QString& status = QStringLiteral("complete")) {
  BoardMeeting m = meetingOf(status, 0);
  m.transcript = {turnOf("ceo", 1, "a"), turnOf("cto", 1, "b"), turnOf("synthesizer", 0, "c", "Synthesizer")};
  m.artifacts = {artifactOf("plan", "Pilot", QString("HIGH"))};
  return m;
}

}  // namespace

class MeetingDetailTest : public QObject {
  Q_OBJECT

 private slots:
  void headerAndStrip() {
    BoardMeeting m = threeTurns("running");
    m.topic.reset();
    _MeetingDetailView view(m, [] {});
    QCOMPARE(view.titleText(), QStringLiteral("Board Meeting"));
    QVERIFY(view.liveBadgeShown());
    QCOMPARE(view.infoText(), QStringLiteral("Mar 5, 2026 · 14:00:00 | 3 messages · 1 plan"));
    QCOMPARE(view.replayButton()->toolTip(), QStringLiteral("Replay step-by-step"));
    QVERIFY(!view.replayBarShown());
    view.setMeeting(threeTurns("complete"));
    QVERIFY(!view.liveBadgeShown());
    QCOMPARE(view.titleText(), QStringLiteral("Spring pricing"));
    view.setMeeting(meetingOf("complete", 0));
    QVERIFY(view.showsNoTranscript());
  }

  void replay_data() {
    QTest::addColumn<QString>("steps");  // r: toggle, n: next, p: prev
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("stepText");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    const QString all =
        "divider:── Round 1 ──, turn:0, turn:1, divider:── Synthesizing ──, turn:2, "
        "divider:── Artifacts Created ──, artifact:0";
    QTest::newRow("off") << "" << all << "Step 0 of 3" << false << true;
    QTest::newRow("step 0") << "r"
                            << ""
                            << "Step 0 of 3" << false << true;
    QTest::newRow("step 2") << "rnn"
                            << "divider:── Round 1 ──, turn:0, turn:1"
                            << "Step 2 of 3" << true << true;
    QTest::newRow("last step") << "rnnn" << all << "Step 3 of 3" << true << false;
    QTest::newRow("clamped at the end") << "rnnnnn" << all << "Step 3 of 3" << true << false;
    QTest::newRow("back one") << "rnnnp"
                              << "divider:── Round 1 ──, turn:0, turn:1"
                              << "Step 2 of 3" << true << true;
    QTest::newRow("clamped at 0") << "rpp"
                                  << ""
                                  << "Step 0 of 3" << false << true;
    QTest::newRow("re-entering starts at 0") << "rnnrr"
                                             << ""
                                             << "Step 0 of 3" << false << true;
  }
  void replay() {
    QFETCH(QString, steps);
    QFETCH(QString, rows);
    QFETCH(QString, stepText);
    QFETCH(bool, prev);
    QFETCH(bool, next);
    _MeetingDetailView view(threeTurns(), [] {});
    view.resize(420, 700);
    view.show();
    for (QChar c : steps) {
      if (c == 'r') view.replayButton()->click();
      if (c == 'n') view.stepForward();
      if (c == 'p') view.stepBack();
    }
    QCOMPARE(meetingDetailDescribed(view.transcript()->items()), rows);
    QCOMPARE(view.stepText(), stepText);
    if (view.replay()) {
      QVERIFY(view.replayBarShown());
      QCOMPARE(view.replayButton()->toolTip(), QStringLiteral("Exit replay"));
      QCOMPARE(view.prevButton()->isEnabled(), prev);
      QCOMPARE(view.nextButton()->isEnabled(), next);
    }
  }

  void bubblesTakeThePersona() {
    _MeetingDetailView view(threeTurns(), [] {});
    view.resize(420, 900);
    view.show();
    auto* ceo = qobject_cast<MeetingBubble*>(view.transcript()->rowWidget("t:0"));
    QVERIFY(ceo);
    QCOMPARE(ceo->speakerText(), QStringLiteral("ceo"));
    QCOMPARE(ceo->timeText(), QStringLiteral("14:07:09"));
    QCOMPARE(ceo->findChild<QLabel*>()->palette().color(QPalette::WindowText), QColor(0xFF5C6BC0u));
  }

  void followsALiveMeeting_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QList<int>>("deliveries");
    QTest::addColumn<int>("scrolls");
    QTest::newRow("opening") << "running" << 4 << QList<int>{} << 0;
    QTest::newRow("the same turns again") << "running" << 4 << QList<int>{4, 4} << 0;
    QTest::newRow("two new turns") << "running" << 4 << QList<int>{6} << 1;
    QTest::newRow("two new, then none") << "running" << 4 << QList<int>{6, 6} << 1;
    QTest::newRow("one and one more") << "synthesizing" << 4 << QList<int>{5, 6} << 2;
    QTest::newRow("a past meeting") << "complete" << 4 << QList<int>{6} << 0;
  }
  void followsALiveMeeting() {
    QFETCH(QString, status);
    QFETCH(int, opened);
    QFETCH(QList<int>, deliveries);
    QFETCH(int, scrolls);
    _MeetingDetailView view(meetingOf(status, opened), [] {});
    view.resize(420, 300);
    view.show();
    QCoreApplication::processEvents();
    for (int turns : deliveries) view.setMeeting(meetingOf(status, turns));
    QCOMPARE(view.transcript()->endScrolls(), scrolls);
    if (scrolls > 0) {
      QScrollBar* bar = view.transcript()->verticalScrollBar();
      QTRY_COMPARE(bar->value(), bar->maximum());
    } else {
      QCOMPARE(view.transcript()->verticalScrollBar()->value(), 0);
    }
  }

  void minutesReachTheClipboard() {
    QWidget window;
    window.resize(420, 700);
    auto* host = new SnackBarHost(&window);
    BoardMeeting m = threeTurns();
    auto* view = new _MeetingDetailView(
        m, [] {}, &window);
    view->resize(window.size());
    window.show();
    QGuiApplication::clipboard()->clear();
    view->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), meetingMinutes(m));
    QVERIFY(
        QGuiApplication::clipboard()->text().startsWith("# Board Meeting Minutes\n**Date:** March 5, 2026 14:00:00\n"));
    QCOMPARE(host->currentText(), QStringLiteral("Meeting minutes copied to clipboard"));
  }

  void keyboardAndNames() {
    _MeetingDetailView view(threeTurns("running"), [] {});
    view.resize(420, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.toggleReplay();
    view.stepForward();
    QStringList order;
    for (QWidget* w : tabOrder(&view)) order << accessibleName(w);
    QCOMPARE(order.mid(0, 4),
             (QStringList{"Back to meetings", "Exit replay", "Copy minutes to clipboard", "Meeting transcript"}));
    QVERIFY(order.contains("Next"));
    // The answers' own text blocks show focus as the answer renderer decides.
    QList<KeyboardFinding> findings = auditKeyboard(&view);
    findings.removeIf([](const KeyboardFinding& f) { return f.control.startsWith("QLabel"); });
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  // Dates show in the local time zone and the default locale.
  qputenv("TZ", "UTC");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  MeetingDetailTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_meeting_detail.moc"
