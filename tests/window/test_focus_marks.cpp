// Focus marks in the meetings, vision and canvas screens follow the app's rule: a control
// clicked with the mouse looks as it did before the click; the keyboard's focus is marked,
// by the control's own mark or by the app's ring.
#include "autopilot/autopilot_canvas_models.h"
#include "autopilot/ui/canvas_action_bar.h"
#include "autopilot/ui/canvas_rich_text.h"
#include "autopilot/ui/canvas_widgets.h"
#include "meetings/agent_group_models.h"
#include "meetings/group_builder_panel.h"
#include "meetings/groups_live.h"
#include "meetings/meeting_transcript_list.h"
#include "models/agent_info.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "vision/ui/north_star_autopilot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

enum class Mark { ownMark, appRing };

/// The control of `kind` in `host`; `mark` says how the keyboard's focus shows on it.
QWidget* focusMarksControl(const QString& kind, QWidget* host, Mark& mark) {
  mark = Mark::ownMark;
  if (kind == QLatin1String("live meeting card")) {
    BoardMeeting meeting;
    meeting.meetingId = QStringLiteral("m1");
    meeting.topic = QStringLiteral("Pricing");
    return new _LiveMeetingCard(meeting, host);
  }
  if (kind == QLatin1String("agent chip")) {
    AgentInfo agent;
    agent.agentName = QStringLiteral("writer");
    return new _AgentChip(agent, host);
  }
  if (kind == QLatin1String("meeting transcript")) {
    return new MeetingTranscriptList(
        [](const MeetingItem&, const BoardMeeting&, QWidget* parent) { return new QWidget(parent); }, host);
  }
  if (kind == QLatin1String("north star header")) {
    auto* header = new _NorthStarHeader(false, host);
    header->set(true, QStringLiteral("Ship the shop"));
    return header;
  }
  if (kind == QLatin1String("north star row"))
    return new _NorthStarRow(QStringLiteral("scope"), QStringLiteral("Scope"), false, host);
  if (kind == QLatin1String("canvas card")) {
    auto* card = new CanvasCard(QStringLiteral("Plan"), false, host);
    card->setOnClick([] {});
    return card;
  }
  if (kind == QLatin1String("canvas tap area"))
    return new CanvasTapArea(
        false, [] {}, host);
  if (kind == QLatin1String("canvas link")) return new CanvasLink(QStringLiteral("open"), false, host, [] {});
  if (kind == QLatin1String("diagram card"))
    return new DiagramCard(QStringLiteral("graph TD; A-->B"), QStringLiteral("Flow"), false, host);
  if (kind == QLatin1String("unattended label")) {
    mark = Mark::appRing;
    auto* toggle = new UnattendedToggle(false, host);
    RunState run;
    run.unattended = true;
    toggle->setRun(run);
    return toggle->label();
  }
  return nullptr;
}

}  // namespace

class FocusMarksTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }

  void onlyTheKeyboardMarksTheFocus_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind :
         {"live meeting card", "agent chip", "meeting transcript", "north star header", "north star row", "canvas card",
          "canvas tap area", "canvas link", "diagram card", "unattended label"})
      QTest::newRow(kind) << QString::fromLatin1(kind);
  }
  void onlyTheKeyboardMarksTheFocus() {
    QFETCH(QString, kind);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* elsewhere = new QLineEdit(&host);
    column->addWidget(elsewhere);
    Mark mark = Mark::ownMark;
    QWidget* control = focusMarksControl(kind, &host, mark);
    QVERIFY(control);
    if (control->parentWidget() == &host) {
      control->setMinimumSize(200, 48);
      column->addWidget(control);
    } else {
      column->addWidget(control->parentWidget());
    }
    host.resize(360, 200);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    elsewhere->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    const QSize size = control->size();
    const QImage unfocused = control->grab().toImage();

    control->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(control->hasFocus());
    QCOMPARE(control->size(), size);
    QVERIFY(control->grab().toImage() == unfocused);
    QVERIFY(KeyboardAccess::ringTarget() != control);

    elsewhere->setFocus(Qt::TabFocusReason);
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(control->hasFocus());
    if (mark == Mark::ownMark) {
      QVERIFY(control->grab().toImage() != unfocused);
    } else {
      QCOMPARE(KeyboardAccess::ringTarget(), control);
      QCOMPARE(control->size(), size);
    }
  }
};

HV_TEST_MAIN(FocusMarksTest)
#include "test_focus_marks.moc"
