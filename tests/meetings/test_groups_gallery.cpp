// The groups tab and the group builder over the development service's demo web shop,
// grabbed in light and dark into build/groups-gallery for people to look at, and walked
// with the keyboard audit: every control Tab reaches has a name and shows its focus.
#include "agents/agents_cubit.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "meetings/agent_group_cubit.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/group_builder_panel.h"
#include "meetings/groups_grid.h"
#include "meetings/groups_live.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/project_groups_panel.h"
#include "notes/tags_cubit.h"
#include "notes/ui/tag_widgets.h"
#include "shared/ui/masonry_view.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kShop = QStringLiteral("demo-webshop");

QCoro::Task<QString> devToken() { co_return QStringLiteral("dev-token"); }

}  // namespace

class GroupsGalleryTest : public QObject {
  Q_OBJECT
  DevServiceProcess service_;
  std::optional<BackendOverride> client_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void tab_data() { addLightAndDarkRows(); }
  void tab() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? "-dark" : "-light";
    ManualClock clock;
    BoardMeetingCubit meetings(BoardMeetingDeps{.clock = &clock});
    AgentGroupCubit groups;
    TagsCubit tags;
    AgentsCubit agents(devToken);
    await(groups.loadGroups(kShop));
    await(tags.load());
    Observable<int> add{0};
    Observable<int> refresh{0};
    ProjectGroupsPanel panel({.projectId = kShop,
                              .addTrigger = &add,
                              .refreshTrigger = &refresh,
                              .groups = &groups,
                              .tags = &tags,
                              .meetings = &meetings,
                              .agents = &agents,
                              .clock = &clock});
    panel.resize(760, 1100);
    panel.show();
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QTRY_COMPARE(panel.pastState(), ProjectGroupsPanel::PastState::Grid);
    QCOMPARE(panel.groupModel()->rowCount(), 2);
    QCOMPARE(panel.shownLiveMeetings().size(), 1);
    QVERIFY(panel.tagCloud()->shownTags().contains("pricing"));
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, "groups-gallery", "tab" + suffix));
    // Every control Tab reaches has a name and shows its focus.
    QList<KeyboardFinding> findings = auditKeyboard(&panel);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));

    // The running meeting's detail, then one poll later.
    panel.liveSection()->cards().first()->click();
    QTRY_COMPARE(panel.screen(), ProjectGroupsPanel::Screen::Detail);
    QVERIFY(panel.detailPolling());
    QSignalSpy changed(&panel, &ProjectGroupsPanel::detailChanged);
    clock.advance(ProjectGroupsPanel::kDetailPollMs);
    QVERIFY(changed.wait(5000));
    QVERIFY(saveRender(&panel, "groups-gallery", "detail" + suffix));
    panel._closeMeetingDetail();

    // The builder on the shop board.
    panel.groupGrid()->setFocus(Qt::TabFocusReason);
    panel.groupGrid()->setCurrentRow(0);
    QTest::keyClick(panel.groupGrid(), Qt::Key_F2);
    QCOMPARE(panel.screen(), ProjectGroupsPanel::Screen::Builder);
    QTRY_VERIFY(std::holds_alternative<AgentsLoaded>(agents.state()));
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, "groups-gallery", "edit" + suffix));
    findings = auditKeyboard(panel.builder());
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    panel.builder()->backButton()->click();
    add.set(1);
    QCOMPARE(panel.builder()->titleText(), QStringLiteral("New Group"));
    QVERIFY(saveRender(&panel, "groups-gallery", "new" + suffix));
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  qputenv("TZ", "UTC");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  GroupsGalleryTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_groups_gallery.moc"
