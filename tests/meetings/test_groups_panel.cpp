// The groups tab: opening meetings and polling live ones on the clock, late replies,
// reloads other containers cause, the two grids, deleting a group after a confirmation,
// and a past meeting dragged onto the composer and the start view.
#include "chat/ui/chat_input_field.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "groups_rig.h"
#include "meetings/group_builder_panel.h"
#include "meetings/group_pending_view.h"
#include "meetings/groups_grid.h"
#include "meetings/groups_live.h"
#include "meetings/meeting_detail_view.h"
#include "notes/ui/tag_explorer_overlay.h"
#include "notes/ui/tag_widgets.h"
#include "projects/project_cubit.h"
#include "shared/ui/masonry_view.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

using Screen = ProjectGroupsPanel::Screen;

/// Drags `data` over `target` and drops it; false when refused.
bool dropOnGroupsPanel(QWidget* target, QMimeData& data) {
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

void clickControl(MasonryView* grid, int row, int control) {
  const QRect r = control == 0 ? grid->cardRect(row).adjusted(4, 30, -30, -30) : grid->controlRect(row, control);
  QVERIFY(!r.isEmpty());
  QTest::mouseClick(grid, Qt::LeftButton, {}, r.center());
}

/// Whether the glyph of `icon` is drawn in `color` (its most opaque pixel has it).
bool groupsIconDrawnIn(const QIcon& icon, const QColor& color) {
  const QImage image = icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
  QColor strongest(Qt::transparent);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > strongest.alpha()) strongest = image.pixelColor(x, y);
  return strongest.alpha() > 0 && qAbs(strongest.red() - color.red()) <= 3 &&
         qAbs(strongest.green() - color.green()) <= 3 && qAbs(strongest.blue() - color.blue()) <= 3;
}

}  // namespace

class GroupsPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void cleanup() { closeOpenDialogs(); }

  void openingAMeeting_data() {
    QTest::addColumn<QString>("fetched");  // "": the fetch fails
    QTest::addColumn<bool>("polls");
    QTest::addColumn<QString>("shown");
    QTest::newRow("complete") << "complete" << false << "complete";
    QTest::newRow("running") << "running" << true << "running";
    QTest::newRow("synthesizing") << "synthesizing" << true << "synthesizing";
    QTest::newRow("failed fetch: the list's copy") << "" << false << "paused";
  }
  void openingAMeeting() {
    QFETCH(QString, fetched);
    QFETCH(bool, polls);
    GroupsRig rig;
    rig.list = {meetingWith("m1", "paused")};
    if (fetched.isEmpty())
      rig.getFails = true;
    else
      rig.records["m1"] = meetingWith("m1", fetched);
    rig.build();
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Grid);
    clickControl(rig.panel->meetingGrid(), 0, 0);
    QCOMPARE(rig.panel->screen(), Screen::Detail);
    QVERIFY(rig.panel->detailView());
    QTEST(rig.panel->openMeeting()->status, "shown");
    QCOMPARE(rig.panel->detailPolling(), polls);
    const int gets = rig.getCalls;
    rig.meeting.clock.advance(ProjectGroupsPanel::kDetailPollMs * 2);
    QCOMPARE(rig.getCalls, gets + (polls ? 2 : 0));
  }

  void runningMeetingPollsUntilItEnds() {
    GroupsRig rig;
    rig.list = {meetingWith("m1", "running")};
    rig.records["m1"] = meetingWith("m1", "running");
    rig.build();
    rig.panel->_viewMeeting(rig.list[0]);
    QVERIFY(rig.panel->detailPolling());
    rig.meeting.clock.advance(2999);
    QCOMPARE(rig.getCalls, 1);
    BoardMeeting more = meetingWith("m1", "running");
    more.transcript << turnOf("cto", 2, "More.");
    rig.records["m1"] = more;
    rig.meeting.clock.advance(1);
    QCOMPARE(rig.getCalls, 2);
    QCOMPARE(rig.panel->detailView()->meeting().transcript.size(), 3);
    rig.records["m1"] = meetingWith("m1", "complete");
    const int loads = rig.listCalls;
    rig.meeting.clock.advance(3000);
    QCOMPARE(rig.panel->openMeeting()->status, QStringLiteral("complete"));
    QVERIFY(!rig.panel->detailPolling());
    QCOMPARE(rig.listCalls, loads + 1);
    rig.meeting.clock.advance(30000);
    QCOMPARE(rig.getCalls, 3);
    QCOMPARE(rig.listCalls, loads + 1);
    // Back to the list.
    rig.panel->detailView()->backButton()->click();
    QCOMPARE(rig.panel->screen(), Screen::Main);
  }

  void lateReplyAfterClose() {
    GroupsRig rig;
    rig.list = {meetingWith("m1", "running")};
    rig.records["m1"] = meetingWith("m1", "running");
    rig.build();
    rig.panel->_viewMeeting(rig.list[0]);
    rig.holdReads = 1;
    rig.meeting.clock.advance(3000);  // a poll waits at the gate
    rig.panel->_closeMeetingDetail();
    QCOMPARE(rig.panel->screen(), Screen::Main);
    rig.gate.open();
    QCoreApplication::processEvents();
    // The closed detail does not come back.
    QCOMPARE(rig.panel->screen(), Screen::Main);
    QVERIFY(!rig.panel->openMeeting());
    QVERIFY(!rig.panel->detailPolling());
  }

  void lateReplyAfterComplete() {
    GroupsRig rig;
    rig.list = {meetingWith("m1", "running")};
    rig.records["m1"] = meetingWith("m1", "running");
    rig.build();
    rig.panel->_viewMeeting(rig.list[0]);
    rig.holdReads = 1;
    rig.meeting.clock.advance(3000);  // poll 1 waits, answering "running"
    rig.records["m1"] = meetingWith("m1", "complete");
    rig.meeting.clock.advance(3000);  // poll 2 answers "complete" at once
    QCOMPARE(rig.panel->openMeeting()->status, QStringLiteral("complete"));
    const int loads = rig.listCalls;
    rig.gate.open();
    QCoreApplication::processEvents();
    // The older "running" reply never moves the meeting out of its end.
    QCOMPARE(rig.panel->openMeeting()->status, QStringLiteral("complete"));
    QCOMPARE(rig.panel->detailView()->meeting().status, QStringLiteral("complete"));
    QVERIFY(!rig.panel->detailPolling());
    QCOMPARE(rig.listCalls, loads);
  }

  void meetingStatesReload_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("running") << "running" << true;
    QTest::newRow("complete") << "complete" << true;
    QTest::newRow("failed") << "failed" << true;
    QTest::newRow("stopped") << "stopped" << true;
    QTest::newRow("paused") << "paused" << false;
  }
  void meetingStatesReload() {
    QFETCH(QString, status);
    QFETCH(bool, reloads);
    GroupsRig rig;
    rig.build();
    rig.meeting.start();
    rig.meeting.poll(meetingOf(status, 1));
    const int loads = rig.listCalls;
    rig.meeting.clock.advance(ProjectGroupsPanel::kReloadDelayMs - 1);
    QCOMPARE(rig.listCalls, loads);
    rig.meeting.clock.advance(1);
    QCOMPARE(rig.listCalls > loads, reloads);
  }

  void runningMeetingRefreshesTheGridInPlace_data() {
    QTest::addColumn<bool>("reloadFails");
    QTest::newRow("the reload answers") << false;
    QTest::newRow("the reload fails") << true;
  }
  void runningMeetingRefreshesTheGridInPlace() {
    QFETCH(bool, reloadFails);
    GroupsRig rig;
    rig.list = {meetingWith("a", "running"), meetingWith("b", "complete")};
    rig.build();
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Grid);
    QList<ProjectGroupsPanel::PastState> seen;
    connect(rig.panel.get(), &ProjectGroupsPanel::meetingsChanged, this, [&] { seen << rig.panel->pastState(); });
    // Each poll of the running meeting reloads the list 2 s later; the grid stays meanwhile.
    rig.meeting.start();
    rig.meeting.poll(meetingOf("running", 1));
    rig.list = {meetingWith("a", "running"), meetingWith("b", "complete"), meetingWith("c", "complete")};
    rig.listFails = reloadFails;
    rig.holdLists = 1;
    const int loads = rig.listCalls;
    rig.meeting.clock.advance(ProjectGroupsPanel::kReloadDelayMs);
    QVERIFY(rig.listCalls > loads);
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Grid);
    QVERIFY(!rig.panel->meetingsLoading());
    QVERIFY(rig.panel->meetingGrid()->isVisibleTo(rig.panel.get()));
    rig.listGate.open();
    QTRY_VERIFY(reloadFails || rig.panel->meetings().size() == 3);
    QCoreApplication::processEvents();
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Grid);
    QCOMPARE(rig.panel->meetingModel()->rowCount(), reloadFails ? 2 : 3);
    QVERIFY(!rig.panel->meetingsError());
    // Never the spinner in between.
    QVERIFY(!seen.contains(ProjectGroupsPanel::PastState::Loading));
  }

  void autopilotChangesReload_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("running → awaiting approval") << "running"
                                                 << "awaiting_approval" << true;
    QTest::newRow("awaiting → awaiting") << "awaiting_approval"
                                         << "awaiting_approval" << false;
    QTest::newRow("executing → completed") << "executing"
                                           << "completed" << true;
    QTest::newRow("running → failed") << "running"
                                      << "failed" << true;
    QTest::newRow("awaiting → running") << "awaiting_approval"
                                        << "running" << false;
  }
  void autopilotChangesReload() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, reloads);
    FakeBackend server(QStringLiteral("tok-groups"));
    QString ceo = from;
    server.route("GET", "/api/v1/project/{id}", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"projectId", "p1"}, {"name", "P1"}});
    });
    server.route("GET", "/api/v1/project/{id}/plans",
                 [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server.route("GET", "/api/v1/project/{id}/logs",
                 [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server.route("GET", "/api/v1/projects/{id}/ceo/status", [&ceo](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"status", ceo.toStdString()}});
    });
    ProjectCubit projects;
    await(projects.selectProject(QStringLiteral("p1")));
    QVERIFY(std::holds_alternative<ProjectDetailLoaded>(projects.state()));
    GroupsRig rig;
    rig.projects = &projects;
    rig.build();
    ceo = to;
    await(projects.refreshDetailSilent(QStringLiteral("p1")));
    const auto* detail = std::get_if<ProjectDetailLoaded>(&projects.state());
    QVERIFY(detail && detail->autopilotStatus);
    const int loads = rig.listCalls;
    rig.meeting.clock.advance(ProjectGroupsPanel::kReloadDelayMs);
    QCOMPARE(rig.listCalls > loads, reloads);
  }

  void overlappingLoadsLastStartedWins() {
    GroupsRig rig;
    rig.build();
    // The first load is held; a second one starts and answers; then the first answers.
    rig.list = {meetingWith("old", "complete")};
    rig.holdLists = 1;
    rig.panel->_loadMeetings();
    QVERIFY(rig.panel->meetingsLoading());
    rig.list = {meetingWith("new", "complete")};
    rig.panel->_loadMeetings();
    QVERIFY(!rig.panel->meetingsLoading());
    rig.listGate.open();
    QCoreApplication::processEvents();
    QCOMPARE(rig.panel->meetings().size(), 1);
    QCOMPARE(rig.panel->meetings()[0].meetingId, QStringLiteral("new"));
    QVERIFY(!rig.panel->meetingsLoading());
  }

  void pastMeetingsAndLiveSection() {
    GroupsRig rig;
    rig.list = {meetingWith("a", "running"), meetingWith("b", "paused"), meetingWith("c", "stopped"),
                meetingWith("d", "synthesizing"), meetingWith("e", "complete")};
    rig.build();
    QStringList live;
    for (const BoardMeeting& m : rig.panel->shownLiveMeetings()) live << m.meetingId;
    QCOMPARE(live, (QStringList{"a", "d"}));
    QCOMPARE(rig.panel->liveSection()->cards().size(), 2);
    QCOMPARE(rig.panel->liveSection()->cards()[1]->chipText(), QStringLiteral("Synthesizing"));
    QCOMPARE(rig.panel->meetingModel()->rowCount(), 5);
    // A live card opens its meeting.
    rig.records["a"] = meetingWith("a", "running");
    rig.panel->liveSection()->cards()[0]->click();
    QCOMPARE(rig.panel->openMeeting()->meetingId, QStringLiteral("a"));
  }

  // Made in one look, shown in the other: the live cards are made again, and the
  // headings' buttons and the empty card take the new colours (they kept the old ones).
  void aThemeSwitchReachesTheLiveCardsAndHeadings_data() {
    QTest::addColumn<bool>("dark");  // the look after the switch
    QTest::newRow("light to dark") << true;
    QTest::newRow("dark to light") << false;
  }
  void aThemeSwitchReachesTheLiveCardsAndHeadings() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::light() : AppTheme::dark());
    GroupsRig rig;
    rig.list = {meetingWith("a", "running"), meetingWith("e", "complete")};
    rig.build();
    const QPointer<_LiveMeetingsSection> before = rig.panel->liveSection();
    QVERIFY(before);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QVERIFY(rig.panel->liveSection());
    QVERIFY(rig.panel->liveSection() != before.data());
    QCOMPARE(rig.panel->liveSection()->cards().size(), 1);
    QCOMPARE(rig.panel->liveSection()->cards()[0]->titleText(), before->cards()[0]->titleText());
    auto* empty = rig.panel->findChild<QFrame*>(QStringLiteral("GroupsEmpty"));
    QVERIFY(empty);
    QVERIFY2(empty->styleSheet().contains(AppTheme::border(dark).name()), qPrintable(empty->styleSheet()));
    int refreshes = 0;
    for (QToolButton* button : rig.panel->findChildren<QToolButton*>()) {
      if (!button->toolTip().startsWith(QLatin1String("Refresh "))) continue;
      ++refreshes;
      QVERIFY2(groupsIconDrawnIn(button->icon(), AppTheme::muted(dark)), qPrintable(button->toolTip()));
    }
    QCOMPARE(refreshes, 3);  // groups, tags, meetings
    // The tag chips: the tag's own colour in dark, a darker one in light.
    QTRY_VERIFY(!rig.panel->findChildren<TagCloudPanel*>().isEmpty() &&
                rig.panel->findChildren<TagCloudPanel*>().first()->shownTags() == QStringList{"pricing"});
    const QColor own = _tagColor(QStringLiteral("pricing"));
    _TagCloudChip* chip = nullptr;
    for (_TagCloudChip* button : rig.panel->findChildren<_TagCloudChip*>())
      if (button->text() == QLatin1String("pricing")) chip = button;
    QVERIFY(chip);
    QCOMPARE(chip->nameColor(), dark ? own : own.darker(150));
    AppTheme::apply(AppTheme::light());
  }

  void pastMeetingsStates() {
    GroupsRig rig;
    rig.build();
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Empty);
    QVERIFY(!rig.panel->liveSection());
    rig.list = {meetingWith("a", "running")};
    rig.panel->_loadMeetings();
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Grid);
    rig.listFails = true;
    rig.panel->_loadMeetings();
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Error);
    QVERIFY(rig.panel->meetingsError()->contains("listMeetings failed (HTTP 503)"));
    // The old list stays, and so does its live meeting.
    QCOMPARE(rig.panel->meetings().size(), 1);
    QCOMPARE(rig.panel->shownLiveMeetings().size(), 1);
    rig.listFails = false;
    const int loads = rig.listCalls;
    rig.panel->retryButton()->click();
    QCOMPARE(rig.listCalls, loads + 1);
    QCOMPARE(rig.panel->pastState(), ProjectGroupsPanel::PastState::Grid);
  }

  void groupsSectionAndTriggers() {
    GroupsRig rig;
    rig.build();
    QVERIFY(rig.panel->groupsEmptyShown());
    rig.groups = {groupWith("g1", "One"), groupWith("g2", "Two")};
    rig.refreshTrigger.set(1);
    QTRY_VERIFY(!rig.panel->groupsEmptyShown());
    QCOMPARE(rig.panel->groupModel()->rowCount(), 2);
    QCOMPARE(rig.panel->tagCloud()->shownTags(), QStringList{"pricing"});
    // The refresh trigger reloads the groups, not the meetings.
    const int meetingLoads = rig.listCalls;
    const int groupLoads = rig.groupLoads;
    rig.refreshTrigger.set(2);
    QTRY_COMPARE(rig.groupLoads, groupLoads + 1);
    QCOMPARE(rig.listCalls, meetingLoads);
    // A tap on a card hands the group to the meeting container.
    rig.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    clickControl(rig.panel->groupGrid(), 1, 0);
    const auto* pending = std::get_if<BoardMeetingGroupPending>(&rig.meeting.cubit->state());
    QVERIFY(pending);
    QCOMPARE(pending->group.groupId, QStringLiteral("g2"));
    // Edit opens the builder on that group; add opens a new one; Back returns.
    clickControl(rig.panel->groupGrid(), 0, GroupCardDelegate::Edit);
    QCOMPARE(rig.panel->screen(), Screen::Builder);
    QVERIFY(rig.panel->builder()->_isEditing());
    QCOMPARE(rig.panel->builder()->nameField()->text(), QStringLiteral("One"));
    rig.panel->builder()->backButton()->click();
    QCOMPARE(rig.panel->screen(), Screen::Main);
    rig.addTrigger.set(1);
    QCOMPARE(rig.panel->screen(), Screen::Builder);
    QVERIFY(!rig.panel->builder()->_isEditing());
    QCOMPARE(rig.panel->builder()->titleText(), QStringLiteral("New Group"));
  }

  void builderStaysOnItsGroupAcrossReloads_data() {
    QTest::addColumn<bool>("reloadFails");
    QTest::newRow("reload fails") << true;
    QTest::newRow("reload succeeds") << false;
  }
  void builderStaysOnItsGroupAcrossReloads() {
    QFETCH(bool, reloadFails);
    GroupsRig rig;
    rig.groups = {groupWith("g1", "One")};
    rig.build();
    new SnackBarHost(rig.panel.get());
    rig.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    clickControl(rig.panel->groupGrid(), 0, GroupCardDelegate::Edit);
    GroupBuilderPanel* builder = rig.panel->builder();
    QVERIFY(builder);
    builder->nameField()->setText(QStringLiteral("One, renamed"));
    // The tab reloads the groups while the builder is open.
    rig.groupLoadsFail = reloadFails;
    const int loads = rig.groupLoads;
    rig.refreshTrigger.set(1);
    QTRY_COMPARE(rig.groupLoads, loads + 1);
    QTRY_VERIFY(!std::holds_alternative<AgentGroupLoading>(rig.groupCubit->state()));
    QCOMPARE(rig.panel->builder(), builder);
    QVERIFY(builder->_isEditing());
    QCOMPARE(builder->titleText(), QStringLiteral("Edit Group"));
    QCOMPARE(builder->nameField()->text(), QStringLiteral("One, renamed"));
    // Save updates the group it opened with; it never creates another.
    QSignalSpy finished(builder, &GroupBuilderPanel::saveFinished);
    builder->_submit();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(rig.updates, QStringList{"g1"});
    QCOMPARE(rig.creates, 0);
    // The failed save says why, and the builder stays with what was typed.
    QCOMPARE(SnackBarHost::of(rig.panel.get())->currentText(),
             QStringLiteral("Could not save the group: updateGroup failed (HTTP 500)"));
    QCOMPARE(rig.panel->builder(), builder);
    QCOMPARE(builder->nameField()->text(), QStringLiteral("One, renamed"));
  }

  void builderWinsOverDetail() {
    GroupsRig rig;
    rig.list = {meetingWith("m1", "running")};
    rig.build();
    rig.panel->_viewMeeting(rig.list[0]);
    rig.addTrigger.set(1);
    QCOMPARE(rig.panel->screen(), Screen::Builder);
    const int gets = rig.getCalls;
    rig.meeting.clock.advance(3000);
    QCOMPARE(rig.getCalls, gets + 1);  // the detail's timer kept running
    rig.panel->builder()->backButton()->click();
    QCOMPARE(rig.panel->screen(), Screen::Detail);
  }

  void deleting_data() {
    QTest::addColumn<QString>("answer");  // Cancel, dismiss, Delete
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("Cancel") << "Cancel" << false << QStringList{"g1", "g2"};
    QTest::newRow("dismiss") << "dismiss" << false << QStringList{"g1", "g2"};
    QTest::newRow("Delete") << "Delete" << false << QStringList{"g2"};
    QTest::newRow("Delete fails") << "Delete" << true << QStringList{"g1", "g2"};
  }
  void deleting() {
    QFETCH(QString, answer);
    QFETCH(bool, fails);
    GroupsRig rig;
    rig.groups = {groupWith("g1", "Shop board"), groupWith("g2", "Two")};
    rig.deleteFails = fails;
    rig.build();
    new SnackBarHost(rig.panel.get());
    rig.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    clickControl(rig.panel->groupGrid(), 0, GroupCardDelegate::Delete);
    ChoiceDialog* dialog = waitForChoice(QStringLiteral("Delete Group?"));
    QVERIFY(dialog);
    QCOMPARE(dialog->spec().blocks.first().text, QStringLiteral("Delete \"Shop board\"? This cannot be undone."));
    if (answer == "dismiss")
      dialog->reject();
    else
      QVERIFY(press(dialog, answer));
    QTRY_VERIFY(openDialogs<ChoiceDialog>().isEmpty());
    QCoreApplication::processEvents();
    QStringList left;
    for (const AgentGroup& g : rig.groupCubit->currentGroups()) left << g.groupId;
    QTEST(left, "left");
    QCOMPARE(rig.panel->groupModel()->rowCount(), left.size());
    QCOMPARE(rig.deleted.size(), answer == "Delete" && !fails ? 1 : 0);
    // A failed delete says why.
    QCOMPARE(SnackBarHost::of(rig.panel.get())->currentText(),
             fails ? QStringLiteral("Could not delete the group: deleteGroup failed (HTTP 500)") : QString());
  }

  void pastMeetingDrops() {
    GroupsRig rig;
    BoardMeeting untitled = meetingWith("m-5", "complete");
    untitled.topic.reset();
    untitled.groupName.reset();
    rig.list = {untitled};
    rig.build();
    std::unique_ptr<QMimeData> data(rig.panel->meetingDragData(0));
    QVERIFY(data);
    const auto ref = contextRefPayload(data.get());
    QVERIFY(ref);
    QCOMPARE(ref->type, QStringLiteral("MEETING"));
    QCOMPARE(ref->id, QStringLiteral("m-5"));
    QCOMPARE(ref->title, QStringLiteral("Meeting Mar 5"));
    // Only the reference travels: a text field never takes it as typing.
    QVERIFY(!data->hasText());
    // The chat composer takes it as a context reference.
    ChatInputField composer;
    QSignalSpy added(&composer, &ChatInputField::contextRefAdded);
    QVERIFY(dropOnGroupsPanel(&composer, *data));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added[0][0].value<ProjectContextRef>().id, QStringLiteral("m-5"));
    // So does the group's start view.
    GroupPendingView start(groupOf(2), *rig.meeting.cubit, [] {});
    QVERIFY(dropOnGroupsPanel(start.composer(), *data));
    QCOMPARE(start.contextRefs(), (QList<ProjectContextRef>{*ref}));
  }

  void gridModelsPassTheTester() {
    GroupsRig rig;
    rig.groups = {groupWith("g1", "One")};
    rig.list = {meetingWith("a", "complete")};
    rig.build();
    QAbstractItemModelTester groups(rig.panel->groupModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester meetings(rig.panel->meetingModel(),
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
    rig.groups << groupWith("g2", "Two") << groupWith("g3", "Three");
    rig.refreshTrigger.set(1);
    QTRY_COMPARE(rig.panel->groupModel()->rowCount(), 3);
    rig.list << meetingWith("b", "running");
    rig.panel->_loadMeetings();
    QCOMPARE(rig.panel->meetingModel()->rowCount(), 2);
    QCOMPARE(rig.panel->meetingModel()->data(rig.panel->meetingModel()->index(1, 0), MeetingHistoryModel::StatusRole),
             QVariant(QStringLiteral("running")));
  }

  void keyboardMovesThroughAGridTheTabScrolls() {
    GroupsRig rig;
    for (int i = 0; i < 60; ++i) rig.list << meetingWith(QString("m%1").arg(i), "complete");
    rig.build();
    rig.panel->resize(720, 500);
    rig.panel->show();
    QApplication::setActiveWindow(rig.panel.get());
    QVERIFY(QTest::qWaitForWindowActive(rig.panel.get()));
    MasonryView* grid = rig.panel->meetingGrid();
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(grid->currentRow(), 59);
    // The last card is inside the tab's visible area.
    auto* area = rig.panel->findChild<QScrollArea*>();
    const QRect card(grid->mapTo(area->viewport(), grid->cardRect(59).topLeft()), grid->cardRect(59).size());
    QVERIFY2(area->viewport()->rect().contains(card), qPrintable(QString("%1,%2").arg(card.top()).arg(card.bottom())));
    // Return opens it.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(rig.panel->openMeeting()->meetingId, QStringLiteral("m59"));
  }

  void gridColumnsFollowTheWidth() {
    GroupsRig rig;
    for (int i = 1; i <= 5; ++i) rig.groups << groupWith(QString("g%1").arg(i), QString("Group %1").arg(i));
    rig.list = {meetingWith("a", "complete"), meetingWith("b", "complete")};
    rig.build();
    rig.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    MasonryView* grid = rig.panel->groupGrid();
    grid->resize(600, grid->heightForWidth(600));
    QCOMPARE(grid->columns(), 3);
    // Groups 1 and 4 share the first column, 2 and 5 the second, 3 stands alone.
    QCOMPARE(grid->cardRect(0).left(), grid->cardRect(3).left());
    QCOMPARE(grid->cardRect(1).left(), grid->cardRect(4).left());
    QVERIFY(grid->cardRect(3).top() > grid->cardRect(0).bottom());
    MasonryView* meetings = rig.panel->meetingGrid();
    meetings->resize(479, meetings->heightForWidth(479));
    QCOMPARE(meetings->columns(), 1);
    meetings->resize(480, meetings->heightForWidth(480));
    QCOMPARE(meetings->columns(), 2);
  }
};

HV_TEST_MAIN(GroupsPanelTest)
#include "test_groups_panel.moc"
