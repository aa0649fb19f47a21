// The bell and its panel over a notification centre with a fake live-runs endpoint: the
// tooltip and badge states, opening (poll and seen) and acting on rows, the filter
// chips, "Clear", the failed-poll notice and the empty titles, relative times, and a
// row without an action; rendered in light and dark.
#include "gallery.h"
#include "notifications/ui/notification_bell.h"
#include "notifications/ui/notification_list.h"
#include "notifications/ui/notification_look.h"
#include "notifications/ui/notification_panel.h"
#include "notifications_fixture.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QAbstractItemModelTester>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QStringList chipLabels(const NotificationPanel& panel) {
  QStringList labels;
  for (const WsFilterChipWidget* chip : panel.chips()) labels << chip->text() + (chip->isSelected() ? "*" : "");
  return labels;
}

QStringList rowIds(const NotificationPanel& panel) {
  QStringList ids;
  for (const AppNotification& n : panel.model()->items()) ids << n.id;
  return ids;
}

void clickRow(NotificationPanel& panel, int row, bool onCross) {
  const QRect rect = panel.list()->visualRect(panel.model()->index(row, 0));
  const QPoint at = onCross ? NotificationRowDelegate::closeRect(rect).center() : rect.center() + QPoint(-60, 0);
  QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, at);
}

struct Panel {
  Centre c;
  QList<AppNotification> acted;
  std::unique_ptr<NotificationPanel> panel;
  void open() {
    panel = std::make_unique<NotificationPanel>(*c.cubit, c.clock, [this](const AppNotification& n) { acted << n; });
    panel->show();
  }
};

}  // namespace

class NotificationBellTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppFonts::load(); }

  void tooltipAndBadge_data() {
    QTest::addColumn<QList<bool>>("runsNeedYou");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("badge");
    QTest::addColumn<bool>("dot");
    QTest::newRow("nothing") << QList<bool>{} << "Notifications" << 0 << false;
    QTest::newRow("one needs you") << QList<bool>{true} << "1 autopilot run needs you" << 1 << false;
    QTest::newRow("two need you") << QList<bool>{true, true, false} << "2 autopilot runs need you" << 2 << false;
    QTest::newRow("running only") << QList<bool>{false} << "Notifications" << 0 << true;
  }
  void tooltipAndBadge() {
    QFETCH(QList<bool>, runsNeedYou);
    QFETCH(QString, tooltip);
    QFETCH(int, badge);
    QFETCH(bool, dot);
    Centre c;
    Json runs = Json::array();
    for (int i = 0; i < runsNeedYou.size(); ++i)
      runs.push_back(run(QByteArray::number(i).constData(), "P", runsNeedYou[i]));
    c.endpoint.answerRuns(runs);
    c.startAndSettle();
    NotificationBell bell(*c.cubit, {}, &c.clock);
    QCOMPARE(bell.toolTip(), tooltip);
    QCOMPARE(bell.badgeCount(), badge);
    QCOMPARE(bell.showsDot(), dot);
  }

  void mutedNeedsYouShowsNoCountButKeepsTheRows() {
    Centre c;
    c.prefs.setStringList(NotificationsCubit::kMutedTypesKey, {"needsYou"});
    c.endpoint.answerRuns(Json::array({run("a", "A", true)}));
    c.startAndSettle();
    NotificationBell bell(*c.cubit, {}, &c.clock);
    QCOMPARE(bell.badgeCount(), 0);
    QVERIFY(!bell.showsDot());
    NotificationPanel panel(*c.cubit, c.clock, {});
    QCOMPARE(panel.model()->rowCount(), 1);
    QVERIFY(panel.model()->index(0, 0).data(NotificationListModel::MetaRole).toString().endsWith(" · muted"));
  }

  void openingPollsAndMarksEventsSeenAndActionsCloseThePanel() {
    Centre c;
    c.endpoint.answerRuns(Json::array({run("atlas", "Atlas", true)}));
    c.startAndSettle();
    c.cubit->push(c.event(QStringLiteral("update"), NotificationType::info, NotificationAction::openUpdates));
    QString canvasFor;
    int updatesOpened = 0;
    QWidget host;
    host.resize(600, 300);
    auto* bell = new NotificationBell(
        *c.cubit,
        {.onOpenCanvas = [&](const QString& id) { canvasFor = id; }, .onOpenUpdates = [&] { ++updatesOpened; }},
        &c.clock, &host);
    bell->move(500, 10);
    host.show();
    QVERIFY(c.state().hasActivity());
    const int polls = c.endpoint.polls();
    bell->click();
    QVERIFY(bell->panel());
    QTRY_COMPARE(c.endpoint.polls(), polls + 1);
    QVERIFY(!c.state().hasActivity());  // the event is seen now
    QCOMPARE(bell->panel()->width(), NotificationPanel::kWidth);
    QCOMPARE(bell->panel()->window()->pos(), bell->mapToGlobal(QPoint(0, bell->height())) + QPoint(-330, 6));

    // An event pushed while the panel is open stays unseen.
    c.cubit->push(c.event(QStringLiteral("late")));
    QCOMPARE(rowIds(*bell->panel()), (QStringList{"run:atlas:needs", "late", "update"}));
    clickRow(*bell->panel(), 0, false);
    QCOMPARE(canvasFor, QStringLiteral("atlas"));
    QVERIFY(!bell->panel());
    QVERIFY(c.state().hasActivity());

    bell->click();
    clickRow(*bell->panel(), 2, false);
    QCOMPARE(updatesOpened, 1);
    QVERIFY(!bell->panel());
    bell->click();
    bell->click();  // a second click closes
    QVERIFY(!bell->panel());
  }

  void chipsShowWithTwoTypesAndAFilterComesBackWithItsType() {
    Panel p;
    p.c.endpoint.answerRuns(Json::array({run("a", "A", false)}));
    p.c.startAndSettle();
    p.open();
    QVERIFY(p.panel->chips().empty());  // one type: no chips
    p.c.cubit->push(p.c.event(QStringLiteral("d1")));
    p.c.cubit->push(p.c.event(QStringLiteral("f1"), NotificationType::failed));
    QCOMPARE(chipLabels(*p.panel), (QStringList{"All  3*", "Running  1", "Done  1", "Failed  1"}));
    p.panel->chips()[3]->click();
    QCOMPARE(rowIds(*p.panel), QStringList{"f1"});
    QCOMPARE(chipLabels(*p.panel), (QStringList{"All  3", "Running  1", "Done  1", "Failed  1*"}));
    p.panel->chips()[3]->click();  // tapping the selected chip keeps it
    QCOMPARE(rowIds(*p.panel), QStringList{"f1"});

    p.c.cubit->dismiss(QStringLiteral("f1"));  // the filter's last item goes
    QCOMPARE(rowIds(*p.panel), (QStringList{"run:a:running", "d1"}));
    QCOMPARE(chipLabels(*p.panel), (QStringList{"All  2*", "Running  1", "Done  1"}));
    p.c.cubit->push(p.c.event(QStringLiteral("f2"), NotificationType::failed));
    QCOMPARE(rowIds(*p.panel), QStringList{"f2"});
    p.panel->chips()[0]->click();
    QCOMPARE(rowIds(*p.panel).size(), 3);
  }

  void clearShowsOnlyWithEventsAndHidesThem() {
    Panel p;
    p.c.endpoint.answerRuns(Json::array({run("a", "A", false)}));
    p.c.startAndSettle();
    p.open();
    QVERIFY(p.panel->clearButton()->isHidden());
    p.c.cubit->push(p.c.event(QStringLiteral("e")));
    QVERIFY(!p.panel->clearButton()->isHidden());
    p.panel->clearButton()->click();
    QCOMPARE(rowIds(*p.panel), QStringList{"run:a:running"});
    QVERIFY(p.panel->clearButton()->isHidden());
  }

  void noticeAndEmptyTitles_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("title");
    QTest::newRow("all caught up") << false << false << "You're all caught up";
    QTest::newRow("nothing to show yet") << true << true << "Nothing to show yet";
  }
  void noticeAndEmptyTitles() {
    QFETCH(bool, fails);
    QFETCH(bool, notice);
    QFETCH(QString, title);
    Panel p;
    if (fails) p.c.endpoint.fail();
    p.c.startAndSettle();
    p.open();
    QCOMPARE(p.panel->notice()->isVisible(), notice);
    QVERIFY(p.panel->emptyState()->isVisible());
    QVERIFY(!p.panel->list()->isVisible());
    QCOMPARE(p.panel->emptyTitle(), title);
    QVERIFY(p.panel->clearButton()->isHidden());
    QVERIFY(p.panel->chips().empty());
  }

  void checkNowPolls() {
    Panel p;
    p.c.startAndSettle();
    p.open();
    const int polls = p.c.endpoint.polls();
    p.panel->checkNowButton()->click();
    QTRY_COMPARE(p.c.endpoint.polls(), polls + 1);
  }

  void ago_data() {
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << 59 << "just now";
    QTest::newRow("60 s") << 60 << "1m ago";
    QTest::newRow("61 min") << 61 * 60 << "1h ago";
    QTest::newRow("25 h") << 25 * 3600 << "1d ago";
  }
  void ago() {
    QFETCH(int, secondsAgo);
    QFETCH(QString, text);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    QCOMPARE(notificationAgo(now.addSecs(-secondsAgo), now), text);
  }

  void aRowWithoutActionIgnoresTapsButCanBeDismissed() {
    Panel p;
    p.c.startAndSettle();
    p.c.cubit->push(p.c.event(QStringLiteral("discussion")));
    p.c.clock.advance(61 * 60 * 1000);
    p.open();
    QAbstractItemModelTester tester(p.panel->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(p.panel->model()->index(0, 0).data(NotificationListModel::MetaRole).toString(), "Done · 1h ago");
    clickRow(*p.panel, 0, false);
    QVERIFY(p.acted.isEmpty());
    clickRow(*p.panel, 0, true);
    QVERIFY(p.c.state().hidden.contains(QStringLiteral("discussion")));
    QVERIFY(p.panel->emptyState()->isVisible());
  }

  void keyboardActivatesAndDismisses() {
    Panel p;
    p.c.endpoint.answerRuns(Json::array({run("a", "A", true)}));
    p.c.startAndSettle();
    p.c.cubit->push(p.c.event(QStringLiteral("e")));
    p.open();
    p.panel->list()->setFocus();
    p.panel->list()->setCurrentIndex(p.panel->model()->index(0, 0));
    QTest::keyClick(p.panel->list(), Qt::Key_Return);
    QCOMPARE(p.acted.size(), 1);
    p.panel->list()->setCurrentIndex(p.panel->model()->index(1, 0));
    QTest::keyClick(p.panel->list(), Qt::Key_Delete);
    QVERIFY(p.c.state().hidden.contains(QStringLiteral("e")));
    QCOMPARE(NotificationRowDelegate::closeTip(p.c.state().live.first()), QStringLiteral("Hide for this session"));
  }

  void panelIsTallEnoughForItsContent_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("events");
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("one live run, no chips") << 1 << 0;
    QTest::newRow("two runs") << 2 << 0;
    QTest::newRow("a run and an event (chips)") << 1 << 1;
  }
  void panelIsTallEnoughForItsContent() {
    // The panel fixes its own height; one live run alone (no wrapping chips or notice) once
    // left it one pixel high, its header and row cut away.
    QFETCH(int, runs);
    QFETCH(int, events);
    Panel p;
    Json list = Json::array();
    const char* ids[] = {"r0", "r1"};
    for (int i = 0; i < runs; ++i) list.push_back(run(ids[i], "Harbor Docs", false, "BUILDING", 7));
    p.c.endpoint.answerRuns(list);
    p.c.startAndSettle();
    for (int i = 0; i < events; ++i) p.c.cubit->push(p.c.event(QStringLiteral("e%1").arg(i), NotificationType::failed));
    p.open();
    QVERIFY(p.panel->height() >= p.panel->layout()->totalSizeHint().height());
    const auto* title = p.panel->findChild<QLabel*>();
    QVERIFY(title && title->height() > 0);
    if (runs > 0) QVERIFY(p.panel->list()->height() > 0);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    Panel p;
    p.c.endpoint.answerRuns(Json::array(
        {run("a", "Atlas CRM", true, "awaiting_approval", 3), run("h", "Harbor Docs", false, "BUILDING", 7)}));
    p.c.startAndSettle();
    p.c.cubit->push(p.c.event(QStringLiteral("u"), NotificationType::info, NotificationAction::openUpdates));
    p.c.cubit->push(p.c.event(QStringLiteral("f"), NotificationType::failed));
    p.c.clock.advance(5 * 60 * 1000);
    p.open();
    QVERIFY(saveRender(p.panel.get(), QStringLiteral("notifications-gallery"), QStringLiteral("panel") + suffix));
    p.c.endpoint.fail();
    await(p.c.cubit->refresh());
    QVERIFY(
        saveRender(p.panel.get(), QStringLiteral("notifications-gallery"), QStringLiteral("panel-failed") + suffix));

    QWidget strip;
    strip.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&strip);
    Centre plain;
    plain.startAndSettle();
    Centre dot;
    dot.endpoint.answerRuns(Json::array({run("h", "H", false)}));
    dot.startAndSettle();
    layout->addWidget(new NotificationBell(*plain.cubit, {}, &plain.clock));
    layout->addWidget(new NotificationBell(*dot.cubit, {}, &dot.clock));
    layout->addWidget(new NotificationBell(*p.c.cubit, {}, &p.c.clock));
    strip.show();
    QVERIFY(saveRender(&strip, QStringLiteral("notifications-gallery"), QStringLiteral("bells") + suffix));
  }
};

HV_TEST_MAIN(NotificationBellTest)
#include "test_notification_bell.moc"
