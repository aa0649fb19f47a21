// The project workspace panel over a fake service and the drivable clock: its strip, its
// two polls, project switches, meeting notices, navigation, the pinned folder, the file
// tab, the intro and the state views. The chat, the notification centre and the focus
// switchboard are the small fakes the window would bind.
#include "api/vi_ro_zedi.h"
#include "fake_backend.h"
#include "files/ui/host_file_preview.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "meetings/board_meeting_cubit.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "projects/ui/project_search_overlay.h"
#include "projects/ui/projects_panel.h"
#include "projects/workspace_tab_numbers.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "workspace/project_workspace_panel.h"
#include "workspace/workspace_tabs.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json projectJson(const QString& id, const std::optional<QString>& host = std::nullopt) {
  Json p = {{"projectId", id.toStdString()}, {"name", id == "__default__" ? "Home" : id.toUpper().toStdString()}};
  if (id == QLatin1String(kDefaultProjectId)) p["isDefault"] = true;
  if (host) p["hostProjectPath"] = host->toStdString();
  return p;
}

/// A counting stand-in of the notes and vision containers.
struct CountingContainer : WorkspaceContainer {
  CountingContainer(QString id, QStringList* log, QString kind) : id(std::move(id)), log(log), kind(std::move(kind)) {
    *log << this->kind + " made " + this->id;
  }
  ~CountingContainer() override { *log << kind + " closed " + id; }
  void load() override { *log << kind + " load " + id; }
  QString id;
  QStringList* log;
  QString kind;
};

struct WorkspacePanelRig {
  ManualClock clock;
  FakeBackend server{QStringLiteral("tok")};
  MemoryPreferences recentPrefs;
  ProjectRecentStore recent{&recentPrefs};
  std::unique_ptr<ProjectCubit> projects = std::make_unique<ProjectCubit>(&recent);
  QList<Json> listed;
  QHash<QString, Json> plans;  // project id -> plans
  QHash<QString, Json> ceo;    // project id -> CEO status
  QHash<QString, QString> hosts;
  QHash<QString, QString> latest;  // project id -> latest task plan id
  // The chat and the window.
  std::optional<QString> pinned;
  QList<std::optional<QString>> pinWrites;
  std::optional<QString> streaming;
  QStringList sent;
  int historyInits = 0;
  QList<WorkspaceNotice> notices;
  Broadcast<QString> nav;
  Observable<bool> historyShown{false};
  QStringList containers;
  QList<WorkspaceSlotContext> contexts;
  QHash<QString, WorkspaceSlotContext> byName;  // the latest context of each tab view
  std::function<void(QString, std::function<void(const ProjectSearchResult&)>)> onSearch;
  std::unique_ptr<BoardMeetingCubit> meetings;
  std::optional<BoardMeeting> nextMeeting;
  bool triggerFails = false;
  MemoryPreferences prefs;
  Observable<int> settingsSignal{0};
  Observable<std::optional<QString>> canvasSignal;
  int closeFileCalls = 0;

  WorkspacePanelRig() {
    prefs.setBool("hv_intro_shown", true);
    server.route("GET", "/api/v1/project",
                 [this](const FakeRequest&) { return FakeResponse::json(200, Json(listed)); });
    server.route("POST", "/api/v1/project/ensure-default",
                 [](const FakeRequest&) { return FakeResponse::json(200, projectJson("__default__")); });
    server.route("GET", "/api/v1/project/{id}", [this](const FakeRequest& r) {
      const QString id = r.params.value("id");
      return FakeResponse::json(200, projectJson(id, hosts.contains(id) ? std::optional(hosts[id]) : std::nullopt));
    });
    server.route("GET", "/api/v1/project/{id}/plans", [this](const FakeRequest& r) {
      return FakeResponse::json(200, plans.value(r.params.value("id"), Json::array()));
    });
    server.route("GET", "/api/v1/project/{id}/logs",
                 [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server.route("GET", "/api/v1/projects/{id}/ceo/status", [this](const FakeRequest& r) {
      const QString id = r.params.value("id");
      return ceo.contains(id) ? FakeResponse::json(200, ceo[id]) : FakeResponse::json(404, Json::object());
    });
    server.route("GET", "/api/v1/task/project/{id}/latest", [this](const FakeRequest& r) {
      const QString id = r.params.value("id");
      if (!latest.contains(id)) return FakeResponse::empty(204);
      return FakeResponse::json(200, Json{{"taskPlanId", latest[id].toStdString()}, {"status", "PLANNING"}});
    });
    BoardMeetingDeps deps;
    deps.clock = &clock;
    deps.triggerStrategy = [this](QString, QString, std::optional<QString>,
                                  std::optional<QList<ProjectContextRef>>) -> QCoro::Task<Json> {
      if (triggerFails) throw std::runtime_error("trigger refused");
      co_return Json{{"meetingId", "m1"}};
    };
    deps.getMeeting = [this](QString, QString) -> QCoro::Task<BoardMeeting> { co_return *nextMeeting; };
    meetings = std::make_unique<BoardMeetingCubit>(deps);
  }

  WorkspacePanelHost host() {
    WorkspacePanelHost h;
    h.projects = projects.get();
    h.meetings = meetings.get();
    h.preferences = &prefs;
    h.clock = &clock;
    h.pinnedHostPath = [this] { return pinned; };
    h.setPinnedHostPath = [this](std::optional<QString> p) {
      pinned = p;
      pinWrites << p;
    };
    h.activeStreamId = [this] { return streaming; };
    h.chatSessionId = [] { return std::optional<QString>("s1"); };
    h.sendMessageToCloud = [this](QString text) { sent << text; };
    h.initChatHistory = [this] { ++historyInits; };
    h.focusNav = &nav;
    h.historyPaneActive = &historyShown;
    h.pushNotice = [this](const WorkspaceNotice& n) {
      notices.erase(std::remove_if(notices.begin(), notices.end(), [&](const auto& o) { return o.id == n.id; }),
                    notices.end());
      notices.prepend(n);
    };
    h.makeChatSurface = [](QWidget* parent) { return new QLabel("chat", parent); };
    h.makeHistorySurface = [](std::function<void()>, QWidget* parent) { return new QLabel("history", parent); };
    h.makeNotes = [this](const QString& id) { return std::make_unique<CountingContainer>(id, &containers, "notes"); };
    h.makeVision = [this](const QString& id) { return std::make_unique<CountingContainer>(id, &containers, "vision"); };
    h.openSearch = [this](QString id, std::function<void(const ProjectSearchResult&)> go, QWidget*) {
      if (onSearch) onSearch(id, go);
    };
    const auto label = [this](const QString& name) {
      return [this, name](const WorkspaceSlotContext& c, QWidget* parent) -> QWidget* {
        contexts << c;
        byName[name] = c;
        auto* l = new QLabel(name + " " + c.projectId + (c.taskPlanId ? " " + *c.taskPlanId : QString()), parent);
        l->setObjectName(name);
        return l;
      };
    };
    auto& v = h.tabViews;
    v.timeline = label("timeline");
    v.plans = label("plans");
    v.notes = label("notes");
    v.boardTasks = label("board");
    v.taskPlanMonitor = label("monitor");
    v.groups = label("groups");
    v.skills = label("skills");
    v.agents = label("agents");
    v.canvas = label("canvas");
    v.autopilot = label("autopilot");
    v.settings = label("settings");
    v.course = label("course");
    return h;
  }

  WorkspacePanelArgs args(bool floating = false, std::optional<QString> file = std::nullopt) {
    return {.isDark = false,
            .openFilePath = std::move(file),
            .onCloseFile = [this] { ++closeFileCalls; },
            .openSettingsSignal = &settingsSignal,
            .openCanvasSignal = &canvasSignal,
            .floatingInputMode = floating};
  }

  int count(const QString& path) const { return server.requestsTo(path).size(); }

  /// Opens `id` and waits for its detail (and the first latest-plan fetch).
  void open(const QString& id) {
    const int before = count("/api/v1/task/project/" + id + "/latest");
    auto t = projects->selectProject(id);
    QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(projects->state()) &&
                std::get<ProjectDetailLoaded>(projects->state()).project.projectId == id);
    Q_UNUSED(before);
  }

  void refresh(const QString& id) {
    QSignalSpy spy(projects.get(), &CubitBase::changed);
    auto t = projects->refreshDetailSilent(id);
    QTRY_VERIFY(spy.count() >= 1);
  }

  /// Waits until the client has nothing in flight: every request started so far (a poll
  /// a clock step fired included) has been answered and handled, so a request that
  /// should not have been made shows in the server's counts by now. Twice, for work that
  /// handling an answer queues for the next turn of the event loop. The wait is long
  /// because a sanitizer build on a busy machine can take seconds over a local answer.
  static void settle() {
    const auto idle = [] { return ViRoZedi::http().findChildren<QNetworkReply*>().isEmpty(); };
    for (int round = 0; round < 2; ++round) {
      QCoreApplication::processEvents();
      QTRY_VERIFY_WITH_TIMEOUT(idle(), 30000);
    }
  }
};

Json activePlan() { return Json::array({Json{{"projectPlanId", "pl1"}, {"title", "Ship"}, {"status", "active"}}}); }

}  // namespace

class WorkspacePanelTest : public QObject {
  Q_OBJECT

 private slots:
  void strip_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QList<int>>("tabs");
    QTest::addColumn<bool>("gear");
    QTest::addColumn<QString>("courseLabel");
    QTest::newRow("home") << "__default__" << false << false << QList<int>{0, 3, 6, 7, 14} << true << "Tovrin";
    QTest::newRow("project") << "p1" << false << false << QList<int>{0, 2, 3, 5, 6, 7, 12, 11, 14} << false << "Learn";
    QTest::newRow("floating project with file")
        << "p1" << true << true << QList<int>{98, 0, 2, 3, 5, 6, 7, 12, 11, 14, 99} << false << "Learn";
  }
  void strip() {
    QFETCH(QString, project);
    QFETCH(bool, floating);
    QFETCH(bool, file);
    QFETCH(QList<int>, tabs);
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args(floating));
    rig.open(project);
    if (file) panel.setArgs(rig.args(floating, QStringLiteral("/tmp/some/dir/readme.md")));
    if (floating) rig.nav.fire("history");  // shows History, then "Workspace" shows the strip
    panel.findChild<_WorkspaceTab*>();      // built
    if (floating) {
      QCOMPARE(panel.view(), ProjectWorkspacePanel::View::FocusShell);
      QCOMPARE(panel.stripTabs(), (QList<int>{98, 97, -1}));
      rig.nav.fire("history");  // closes History again
      QVERIFY(!panel.historyTabOpen());
      QCOMPARE(panel.selectedTab(), 98);
      panel.findChild<_WorkspaceTab*>();
      // "Workspace" of the mini bar
      for (auto* t : panel.findChildren<_WorkspaceTab*>())
        if (t->label() == "Workspace" && t->isVisibleTo(&panel)) t->click();
      QCOMPARE(panel.selectedTab(), 0);
    }
    QCOMPARE(panel.view(), ProjectWorkspacePanel::View::Workspace);
    QCOMPARE(panel.stripTabs(), tabs);
    QFETCH(bool, gear);
    QCOMPARE(panel.settingsButton()->isVisibleTo(&panel), gear);
    QFETCH(QString, courseLabel);
    QCOMPARE(panel.stripTab(14)->label(), courseLabel);
    if (file) QCOMPARE(panel.fileTab()->tab()->label(), QStringLiteral("readme.md"));
  }

  // A strip too narrow for its tabs offers the cut-off ones in a menu; wide enough, none.
  void stripOverflow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("wide") << 1400 << false;
    QTest::newRow("narrow") << 420 << true;
  }
  void stripOverflow() {
    QFETCH(int, width);
    QFETCH(bool, overflow);
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    panel.resize(width, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_COMPARE(panel.moreTabsButton()->isVisible(), overflow);
    const QStringList cut = panel.cutOffTabs();
    QCOMPARE(cut.isEmpty(), !overflow);
    if (!overflow) return;
    // The last tab is among the cut ones; choosing it from the menu selects it.
    QVERIFY2(cut.contains(QStringLiteral("Learn")), qPrintable(cut.join('|')));
    QMenu* menu = panel.moreTabsButton()->menu();
    QVERIFY(menu);
    emit menu->aboutToShow();
    QAction* learn = nullptr;
    QStringList offered;
    for (QAction* a : menu->actions()) {
      offered << a->text();
      if (a->text() == QStringLiteral("Learn")) learn = a;
    }
    QCOMPARE(offered, cut);
    QVERIFY(learn);
    learn->trigger();
    QCOMPARE(panel.selectedTab(), 14);
    QTRY_VERIFY(!panel.cutOffTabs().contains(QStringLiteral("Learn")));
  }

  void detailPoll_data() {
    QTest::addColumn<Json>("plans");
    QTest::addColumn<Json>("ceo");
    QTest::addColumn<bool>("polls");
    QTest::newRow("active plan") << activePlan() << Json() << true;
    QTest::newRow("draft plan") << Json::array({Json{{"projectPlanId", "pl1"}, {"status", "draft"}}}) << Json()
                                << false;
    QTest::newRow("CEO running") << Json::array() << Json{{"status", "running"}} << true;
    QTest::newRow("CEO executing") << Json::array() << Json{{"status", "executing"}} << true;
    QTest::newRow("CEO awaiting") << Json::array() << Json{{"status", "awaiting_approval"}} << true;
    QTest::newRow("CEO completed") << Json::array() << Json{{"status", "completed"}} << false;
  }
  void detailPoll() {
    QFETCH(Json, plans);
    QFETCH(Json, ceo);
    QFETCH(bool, polls);
    WorkspacePanelRig rig;
    rig.plans["p1"] = plans;
    if (!ceo.is_null()) rig.ceo["p1"] = ceo;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QCOMPARE(panel.isDetailPolling(), polls);
    const int before = rig.count("/api/v1/project/p1");
    rig.containers.clear();
    rig.clock.advance(5000);
    if (polls) {
      QTRY_COMPARE(rig.count("/api/v1/project/p1"), before + 1);
      QCOMPARE(rig.containers, QStringList{"notes load p1"});
    } else {
      WorkspacePanelRig::settle();
      QCOMPARE(rig.count("/api/v1/project/p1"), before);
      QVERIFY(rig.containers.isEmpty());
    }
  }

  void pollStopsWithOneRefreshTwoSecondsLater() {
    WorkspacePanelRig rig;
    rig.plans["p1"] = activePlan();
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QVERIFY(panel.isDetailPolling());
    rig.plans["p1"] = Json::array();  // the work ends
    rig.refresh("p1");
    QVERIFY(!panel.isDetailPolling());
    const int before = rig.count("/api/v1/project/p1");
    rig.clock.advance(1999);
    WorkspacePanelRig::settle();
    QCOMPARE(rig.count("/api/v1/project/p1"), before);
    rig.clock.advance(1);
    QTRY_COMPARE(rig.count("/api/v1/project/p1"), before + 1);
    rig.clock.advance(20000);
    WorkspacePanelRig::settle();
    QCOMPARE(rig.count("/api/v1/project/p1"), before + 1);
  }

  void projectsLoadedStopsBothPolls() {
    WorkspacePanelRig rig;
    rig.plans["p1"] = activePlan();
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QVERIFY(panel.isDetailPolling() && panel.isTaskPlanPolling());
    rig.listed = {projectJson("__default__"), projectJson("p1")};
    auto t = rig.projects->loadProjects();
    QTRY_VERIFY(std::holds_alternative<ProjectsLoaded>(rig.projects->state()));
    QVERIFY(!panel.isDetailPolling());
    QVERIFY(!panel.isTaskPlanPolling());
    QCOMPARE(panel.view(), ProjectWorkspacePanel::View::ProjectList);
  }

  void taskPlanPoll() {
    WorkspacePanelRig rig;
    rig.latest["p1"] = "tp1";
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_COMPARE(panel.latestTaskPlanId(), std::optional<QString>("tp1"));
    QPointer<QWidget> monitor = panel.tabView(4);
    QCOMPARE(monitor->objectName(), QStringLiteral("monitor"));
    // The same id again: nothing is rebuilt.
    const int fetches = rig.count("/api/v1/task/project/p1/latest");
    rig.clock.advance(5000);
    QTRY_COMPARE(rig.count("/api/v1/task/project/p1/latest"), fetches + 1);
    WorkspacePanelRig::settle();
    QVERIFY(monitor);  // not rebuilt
    QCOMPARE(panel.tabView(4), monitor.data());
    // A new id: the monitor follows it.
    rig.latest["p1"] = "tp2";
    rig.clock.advance(5000);
    QTRY_COMPARE(panel.latestTaskPlanId(), std::optional<QString>("tp2"));
    QVERIFY(panel.tabView(4)->property("text").toString().endsWith("tp2"));
  }

  void focusedPlanStopsLatestFetch() {
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_VERIFY(rig.count("/api/v1/task/project/p1/latest") >= 1);
    const auto plans = std::find_if(rig.contexts.begin(), rig.contexts.end(),
                                    [](const WorkspaceSlotContext& c) { return bool(c.onNavigateToTasks); });
    QVERIFY(plans != rig.contexts.end());
    plans->onNavigateToTasks("tpF");
    QCOMPARE(panel.selectedTab(), 4);
    QCOMPARE(panel.focusedTaskPlanId(), std::optional<QString>("tpF"));
    QVERIFY(panel.tabView(4)->property("text").toString().endsWith("tpF"));
    QCOMPARE(panel.subHeader()->title(), QStringLiteral("Tasks"));
    QVERIFY(!panel.subHeader()->addButton()->isVisibleTo(&panel));
    WorkspacePanelRig::settle();
    const int fetches = rig.count("/api/v1/task/project/p1/latest");
    rig.clock.advance(15000);
    WorkspacePanelRig::settle();
    QCOMPARE(rig.count("/api/v1/task/project/p1/latest"), fetches);
  }

  void aThemeSwitchReachesEveryView() {
    WorkspacePanelRig rig;
    rig.latest["p1"] = "tp1";
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_COMPARE(panel.latestTaskPlanId(), std::optional<QString>("tp1"));
    QPointer<QWidget> timeline = panel.tabView(workspace_tabs::kTimeline);
    QPointer<QWidget> monitor = panel.tabView(workspace_tabs::kTasks);
    QPointer<QWidget> groups = panel.tabView(workspace_tabs::kGroups);
    QVERIFY(timeline && monitor && groups);
    groups->setProperty(kFollowsThemeProperty, true);  // as a view that follows by itself
    AppTheme::apply(AppTheme::dark());
    QCOMPARE(panel.args().isDark, true);
    // Views made with the light look are made again with the dark one, in their places.
    QVERIFY(!timeline);
    QVERIFY(!monitor);
    QVERIFY(panel.tabView(workspace_tabs::kTimeline));
    QVERIFY(panel.tabView(workspace_tabs::kTasks)->property("text").toString().endsWith("tp1"));
    QVERIFY(rig.byName["timeline"].isDark);
    QVERIFY(rig.byName["monitor"].isDark);
    // A view that follows the theme by itself keeps what it holds.
    QCOMPARE(panel.tabView(workspace_tabs::kGroups), groups.data());
    AppTheme::apply(AppTheme::light());
    QCOMPARE(panel.args().isDark, false);
    QVERIFY(!rig.byName["timeline"].isDark);
  }

  void anEmptyTaskPlanIdChoosesNothing() {
    WorkspacePanelRig rig;
    rig.latest["p1"] = "tp1";
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_COMPARE(panel.latestTaskPlanId(), std::optional<QString>("tp1"));
    const auto plans = std::find_if(rig.contexts.begin(), rig.contexts.end(),
                                    [](const WorkspaceSlotContext& c) { return bool(c.onNavigateToTasks); });
    QVERIFY(plans != rig.contexts.end());
    // The banner of a plan still waiting for its task agent hands over no id.
    plans->onNavigateToTasks(QString());
    QCOMPARE(panel.selectedTab(), 4);
    QCOMPARE(panel.focusedTaskPlanId(), std::nullopt);
    QVERIFY(panel.tabView(4)->property("text").toString().endsWith("tp1"));
    // The latest plan is still fetched, and the tab follows it.
    WorkspacePanelRig::settle();
    const int fetches = rig.count("/api/v1/task/project/p1/latest");
    rig.latest["p1"] = "tp2";
    rig.clock.advance(5000);
    QTRY_VERIFY(rig.count("/api/v1/task/project/p1/latest") > fetches);
    QTRY_COMPARE(panel.latestTaskPlanId(), std::optional<QString>("tp2"));
    QVERIFY(panel.tabView(4)->property("text").toString().endsWith("tp2"));
  }

  void streamingRefreshesLogs() {
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    WorkspacePanelRig::settle();
    const auto logs = [&] { return rig.count("/api/v1/project/p1/logs"); };
    int base = logs();
    rig.streaming = "stream-1";
    for (int tick = 1; tick <= 2; ++tick) {
      rig.clock.advance(5000);
      QTRY_COMPARE(logs(), base + tick);
    }
    base = logs();
    rig.streaming.reset();
    rig.clock.advance(5000);  // the end: now ...
    QTRY_COMPARE(logs(), base + 1);
    rig.clock.advance(2000);  // ... and 2 s later
    QTRY_COMPARE(logs(), base + 2);
    rig.clock.advance(3000);  // next tick: nothing streams, nothing seen
    WorkspacePanelRig::settle();
    QCOMPARE(logs(), base + 2);
  }

  void answerForAnotherProjectIsDropped() {
    // A slow latest-plan answer for p1 that lands after the panel moved to p2 must not
    // put p1's plan into p2's tasks tab.
    WorkspacePanelRig rig;
    rig.latest["p1"] = "tp-of-p1";
    std::shared_ptr<DeferredReply> held;
    rig.server.route("GET", "/api/v1/task/project/p1/latest", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> reply) { held = reply; });
    });
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_VERIFY(held);
    rig.open("p2");
    QTRY_VERIFY(rig.count("/api/v1/task/project/p2/latest") >= 1);
    held->send(FakeResponse::json(200, Json{{"taskPlanId", "tp-of-p1"}}));
    WorkspacePanelRig::settle();
    QCOMPARE(panel.latestTaskPlanId(), std::nullopt);
    QCOMPARE(panel.tabView(4)->objectName(), QStringLiteral("board"));
  }

  void projectSwitch() {
    WorkspacePanelRig rig;
    rig.latest["p1"] = "tp1";
    rig.ceo["p2"] = Json{{"status", "idle"}};
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_VERIFY(panel.latestTaskPlanId());
    QCOMPARE(panel.selectedTab(), 3);
    QVERIFY(panel.stripTab(12)->showsDot());
    QCOMPARE(rig.containers, (QStringList{"notes made p1", "notes load p1", "vision made p1", "vision load p1"}));
    // The same project again keeps the tab and the containers.
    panel.stripTab(6)->click();
    rig.refresh("p1");
    QCOMPARE(panel.selectedTab(), 6);
    QPointer<QWidget> skills = panel.tabView(6);
    QCOMPARE(rig.containers.size(), 4);
    // Another project: Notes, no task plans, the dot, new containers, fresh tab views.
    rig.containers.clear();
    rig.open("p2");
    QCOMPARE(panel.selectedTab(), 3);
    QCOMPARE(panel.latestTaskPlanId(), std::nullopt);
    QVERIFY(panel.stripTab(12)->showsDot());
    QCOMPARE(rig.containers, (QStringList{"notes closed p1", "notes made p2", "notes load p2", "vision closed p1",
                                          "vision made p2", "vision load p2"}));
    QVERIFY(!skills);  // the old project's views are gone
    // Opening Autopilot clears the dot and reloads the vision.
    rig.containers.clear();
    panel.stripTab(12)->click();
    QVERIFY(!panel.stripTab(12)->showsDot());
    QCOMPARE(rig.containers, QStringList{"vision load p2"});
    // Home keeps the pin and the previous project's vision.
    rig.pinned = "/somewhere/else";
    rig.pinWrites.clear();
    rig.containers.clear();
    rig.open("__default__");
    QVERIFY(rig.pinWrites.isEmpty());
    QCOMPARE(rig.containers, (QStringList{"notes closed p2", "notes made __default__", "notes load __default__"}));
    QVERIFY(!panel.tabView(12));  // no autopilot view at home
    QVERIFY(!panel.stripTab(12));
  }

  void meetings_data() {
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("failed");
    QTest::newRow("finished") << "Board"
                              << "complete"
                              << "Board finished"
                              << "Pricing" << false;
    QTest::newRow("failed") << "Board"
                            << "failed"
                            << "Board failed"
                            << "model down" << true;
    QTest::newRow("no name") << ""
                             << "complete"
                             << "Group discussion finished"
                             << "Pricing" << false;
  }
  void meetings() {
    QFETCH(QString, groupName);
    QFETCH(QString, status);
    WorkspacePanelRig rig;
    BoardMeeting m;
    m.meetingId = "m1";
    if (!groupName.isEmpty()) m.groupName = groupName;
    m.status = status;
    m.topic = "Pricing";
    if (status == "failed") m.failureReason = "model down";
    rig.nextMeeting = m;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    const int details = rig.count("/api/v1/project/p1");
    rig.containers.clear();
    auto t = rig.meetings->startMeeting("p1", "g1", QStringLiteral("Pricing"));
    QTRY_VERIFY(rig.meetings->isPolling());
    rig.clock.advance(2000);
    QTRY_VERIFY2(std::holds_alternative<BoardMeetingComplete>(rig.meetings->state()),
                 qPrintable(QString::number(rig.meetings->state().index())));
    QCOMPARE(rig.notices.size(), 1);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, failed);
    // Keyed by the meeting, so the notification centre keeps one entry per meeting.
    QCOMPARE(rig.notices[0].id, QStringLiteral("meeting:m1"));
    QCOMPARE(rig.notices[0].title, title);
    QCOMPARE(rig.notices[0].subtitle, subtitle);
    QCOMPARE(rig.notices[0].failed, failed);
    QVERIFY(panel.stripTab(5)->showsDot());
    QTRY_COMPARE(rig.count("/api/v1/project/p1"), details + 1);
    QVERIFY(rig.containers.contains("notes load p1"));
    // Opening Groups clears its dot and asks the tab to refresh.
    const auto groups = std::find_if(rig.contexts.begin(), rig.contexts.end(),
                                     [](const WorkspaceSlotContext& c) { return c.refreshTrigger; });
    const int refreshes = groups->refreshTrigger->value();
    panel.stripTab(5)->click();
    QVERIFY(!panel.stripTab(5)->showsDot());
    QCOMPARE(groups->refreshTrigger->value(), refreshes + 1);
  }

  void meetingStartFailureNotifies() {
    WorkspacePanelRig rig;
    rig.triggerFails = true;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    auto t = rig.meetings->startMeeting("p1", "g1");
    QTRY_VERIFY(std::holds_alternative<BoardMeetingError>(rig.meetings->state()));
    QCOMPARE(rig.notices.size(), 1);
    QCOMPARE(rig.notices[0].id, QStringLiteral("meeting-error:%1").arg(rig.clock.nowMs()));
    QCOMPARE(rig.notices[0].title, QStringLiteral("Group discussion failed"));
    QVERIFY(rig.notices[0].failed);
  }

  void meetingStartShowsChatWhenFloating() {
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args(true));
    rig.open("p1");
    panel.findChild<_WorkspaceTab*>();
    rig.nav.fire("history");
    QCOMPARE(panel.selectedTab(), 97);
    AgentGroup g;
    g.groupId = "g1";
    g.name = "Board";
    rig.meetings->selectGroup(g, QStringLiteral("p1"));
    QCOMPARE(panel.selectedTab(), 98);
    QVERIFY(rig.notices.isEmpty());
  }

  void searchTypes_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("tab");
    QTest::newRow("log") << "Log" << 0;
    QTest::newRow("decision") << "decision" << 0;
    QTest::newRow("plan") << "PLAN" << 2;
    QTest::newRow("note") << "note" << 3;
    QTest::newRow("task") << "Task" << 4;
    QTest::newRow("tag") << "tag" << 6;  // unchanged
    QTest::newRow("session") << "SESSION" << 6;
  }
  void searchTypes() {
    QFETCH(QString, type);
    QFETCH(int, tab);
    WorkspacePanelRig rig;
    QWidget window;
    auto* snacks = new SnackBarHost(&window);
    auto* panel = new ProjectWorkspacePanel(rig.host(), rig.args(), &window);
    window.resize(800, 500);
    panel->resize(800, 500);
    window.show();
    rig.open("p1");
    panel->stripTab(6)->click();
    QString searchedFor;
    rig.onSearch = [&](QString id, std::function<void(const ProjectSearchResult&)> go) {
      searchedFor = id;
      ProjectSearchResult r;
      r.type = type;
      r.title = "Kick-off";
      go(r);
    };
    panel->searchButton()->click();
    QCOMPARE(searchedFor, QStringLiteral("p1"));
    QCOMPARE(panel->selectedTab(), tab);
    QCOMPARE(snacks->currentText(), type == "SESSION" ? QStringLiteral("Session: Kick-off") : QString());
  }

  void theSearchOpensAsTheOverlay_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("dialog");
    QTest::newRow("a large window: at most 700 x 600") << QSize(1200, 900) << QSize(700, 600);
    QTest::newRow("a small window: 24 px from each edge") << QSize(640, 520) << QSize(592, 472);
  }
  void theSearchOpensAsTheOverlay() {
    QFETCH(QSize, window);
    QFETCH(QSize, dialog);
    WorkspacePanelRig rig;
    WorkspacePanelHost host = rig.host();
    host.openSearch = {};  // the real overlay
    QWidget frame;
    auto* panel = new ProjectWorkspacePanel(std::move(host), rig.args(), &frame);
    frame.resize(window);
    panel->resize(window);
    frame.show();
    rig.open("p1");
    panel->searchButton()->click();
    ProjectSearchDialog* search = nullptr;
    QTRY_VERIFY((search = frame.findChild<ProjectSearchDialog*>()) != nullptr);
    QCOMPARE(search->size(), dialog);
    QVERIFY((search->geometry().center() - frame.geometry().center()).manhattanLength() <= 2);
    search->reject();
  }

  void findOpensTheProjectSearch() {
    WorkspacePanelRig rig;
    QWidget window;
    auto* panel = new ProjectWorkspacePanel(rig.host(), rig.args(), &window);
    window.resize(800, 500);
    panel->resize(800, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    rig.open("p1");
    QStringList searched;
    rig.onSearch = [&](QString id, std::function<void(const ProjectSearchResult&)>) { searched << id; };
    panel->syncButton()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), panel->syncButton());
    QTest::keySequence(panel->syncButton(), QKeySequence::Find);
    QCOMPARE(searched, QStringList{"p1"});
  }

  void addPerTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("view");
    QTest::newRow("plans") << 2 << "Plan"
                           << "plans";
    QTest::newRow("notes") << 3 << "Note"
                           << "notes";
    QTest::newRow("groups") << 5 << "Group"
                            << "groups";
    QTest::newRow("skills") << 6 << "Skill"
                            << "skills";
    QTest::newRow("agents") << 7 << "Agent"
                            << "agents";
  }
  void addPerTab() {
    QFETCH(int, tab);
    QFETCH(QString, label);
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    panel.stripTab(tab)->click();
    QCOMPARE(panel.subHeader()->addButton()->text(), label);
    QMap<QString, int> before;
    for (const auto& c : rig.contexts)
      if (c.addTrigger) before[QString::number(quintptr(c.addTrigger))] = c.addTrigger->value();
    panel.subHeader()->addButton()->click();
    int changed = 0;
    Observable<int>* which = nullptr;
    for (const auto& c : rig.contexts) {
      if (!c.addTrigger) continue;
      if (c.addTrigger->value() != before[QString::number(quintptr(c.addTrigger))]) {
        ++changed;
        which = c.addTrigger;
      }
    }
    QCOMPARE(changed, 1);
    // The trigger that moved is the one handed to this tab's view.
    QFETCH(QString, view);
    QCOMPARE(rig.byName[view].addTrigger, which);
  }

  void fileClose_data() {
    QTest::addColumn<bool>("fileShown");
    QTest::addColumn<int>("after");
    QTest::newRow("file tab shown") << true << 3;
    QTest::newRow("another tab shown") << false << 7;
  }
  void fileClose() {
    QFETCH(bool, fileShown);
    QFETCH(int, after);
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    panel.setArgs(rig.args(false, QStringLiteral("/x/notes.txt")));
    QCOMPARE(panel.selectedTab(), 99);
    if (!fileShown) panel.stripTab(7)->click();
    panel.fileTab()->closeButton()->click();
    QCOMPARE(rig.closeFileCalls, 1);
    panel.setArgs(rig.args(false));  // the window closes it
    QCOMPARE(panel.selectedTab(), after);
    QVERIFY(!panel.fileTab()->isVisibleTo(&panel));
  }

  void earlyCanvasRequest() {
    WorkspacePanelRig rig;
    rig.canvasSignal.set(QStringLiteral("p1"));
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QCOMPARE(panel.selectedTab(), 3);  // the switch selects Notes first ...
    rig.clock.flush();                 // ... the first frame honours the request
    QCOMPARE(panel.selectedTab(), 11);
    QCOMPARE(rig.canvasSignal.value(), std::nullopt);
    // Later requests and the settings counter; the panel follows new signal objects.
    Observable<int> otherSettings{0};
    auto args = rig.args();
    args.openSettingsSignal = &otherSettings;
    panel.setArgs(args);
    rig.settingsSignal.set(1);
    QCOMPARE(panel.selectedTab(), 11);
    otherSettings.set(1);
    QCOMPARE(panel.selectedTab(), 13);
  }

  void floatingToggledOnChat() {
    WorkspacePanelRig rig;
    ProjectWorkspacePanel panel(rig.host(), rig.args(true));
    rig.open("p1");
    QCOMPARE(panel.selectedTab(), 98);
    QCOMPARE(panel.view(), ProjectWorkspacePanel::View::FocusShell);
    panel.setArgs(rig.args(false));
    QCOMPARE(panel.view(), ProjectWorkspacePanel::View::Workspace);
    QCOMPARE(panel.tabView(0)->objectName(), QStringLiteral("timeline"));
    for (int n : panel.stripTabs())
      QVERIFY2(!panel.stripTab(n) || !panel.stripTab(n)->isSelected(), qPrintable(QString::number(n)));
    panel.stripTab(3)->click();
    panel.setArgs(rig.args(true));
    QCOMPARE(panel.selectedTab(), 3);
    QCOMPARE(panel.stripTabs().first(), 98);
    // The history flag follows tab 97 after the frame.
    rig.nav.fire("history");
    QCOMPARE(rig.historyInits, 1);
    rig.clock.flush();
    QVERIFY(rig.historyShown.value());
    rig.nav.fire("chat");
    rig.clock.flush();
    QVERIFY(!rig.historyShown.value());
  }

  void pin_data() {
    QTest::addColumn<QString>("host");    // "" none, "missing" no such folder, "dir" the folder
    QTest::addColumn<QString>("pinned");  // "" none, "inside", "outside", "linkout"
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("writes");
    QTest::newRow("inside kept") << "dir"
                                 << "inside"
                                 << "inside" << 0;
    QTest::newRow("outside replaced") << "dir"
                                      << "outside"
                                      << "dir" << 1;
    QTest::newRow("none pinned") << "dir"
                                 << ""
                                 << "dir" << 1;
    QTest::newRow("link out replaced") << "dir"
                                       << "linkout"
                                       << "dir" << 1;
    QTest::newRow("no folder clears") << ""
                                      << "inside"
                                      << "" << 1;
    QTest::newRow("missing folder clears") << "missing"
                                           << "inside"
                                           << "" << 1;
  }
  void pin() {
    QFETCH(QString, host);
    QFETCH(QString, pinned);
    QFETCH(QString, expected);
    QFETCH(int, writes);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/proj";
    QDir().mkpath(dir + "/src");
    QDir().mkpath(tmp.path() + "/elsewhere");
    QFile::link(tmp.path() + "/elsewhere", dir + "/out");
    const QHash<QString, QString> paths{{"dir", dir},
                                        {"missing", tmp.path() + "/gone"},
                                        {"inside", dir + "/src"},
                                        {"outside", tmp.path() + "/elsewhere"},
                                        {"linkout", dir + "/out"}};
    WorkspacePanelRig rig;
    if (!host.isEmpty()) rig.hosts["p1"] = paths[host];
    if (!pinned.isEmpty()) rig.pinned = paths[pinned];
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QCOMPARE(rig.pinWrites.size(), writes);
    QCOMPARE(rig.pinned, expected.isEmpty() ? std::nullopt : std::optional<QString>(paths[expected]));
  }

  void fileView_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");
    QTest::newRow("inside") << "src/a.txt" << true;
    QTest::newRow("through a link out") << "out/secret.txt" << false;
    QTest::newRow("dot-dot out") << "src/../../elsewhere/secret.txt" << false;
  }
  void fileView() {
    QFETCH(QString, file);
    QFETCH(bool, shown);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/proj";
    QDir().mkpath(dir + "/src");
    QDir().mkpath(tmp.path() + "/elsewhere");
    QFile::link(tmp.path() + "/elsewhere", dir + "/out");
    for (const QString& p : {dir + "/src/a.txt", tmp.path() + "/elsewhere/secret.txt"}) {
      QFile f(p);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("hello from " + p.toUtf8());
    }
    WorkspacePanelRig rig;
    rig.hosts["p1"] = dir;
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    panel.setArgs(rig.args(false, dir + "/" + file));
    QWidget* view = panel.fileView();
    QVERIFY(view);
    auto* preview = qobject_cast<HostFilePreviewPanel*>(view);
    QCOMPARE(preview != nullptr, shown);
    if (shown) {
      QTRY_VERIFY(preview->preview());
      QVERIFY(preview->preview()->content().content.value_or(QString()).startsWith("hello"));
    } else {
      QVERIFY(view->findChild<QLabel*>("fileNotice"));
    }
  }

  void intro() {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/prefs.ini";
    WorkspacePanelRig rig;
    rig.listed = {projectJson("__default__")};
    {
      QSettingsPreferences prefs(file);
      auto host = rig.host();
      host.preferences = &prefs;
      ProjectWorkspacePanel panel(host, rig.args());
      QCOMPARE(panel.view(), ProjectWorkspacePanel::View::Intro);
      QVERIFY(panel.startButton());
      panel.startButton()->click();
      QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(rig.projects->state()));
      QCOMPARE(panel.view(), ProjectWorkspacePanel::View::Workspace);
    }
    QSettingsPreferences again(file);
    QCOMPARE(again.getBool("hv_intro_shown"), std::optional<bool>(true));
    auto host = rig.host();
    host.preferences = &again;
    rig.projects = std::make_unique<ProjectCubit>(&rig.recent);
    host.projects = rig.projects.get();
    ProjectWorkspacePanel later(host, rig.args());
    QCOMPARE(later.view(), ProjectWorkspacePanel::View::Spinner);
  }

  void listFallback_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("list");
    QTest::newRow("only home") << QStringList{"__default__"} << false;
    QTest::newRow("empty") << QStringList{} << false;
    QTest::newRow("home and one more") << QStringList{"__default__", "p1"} << true;
  }
  void listFallback() {
    QFETCH(QStringList, ids);
    QFETCH(bool, list);
    WorkspacePanelRig rig;
    for (const auto& id : ids) rig.listed << projectJson(id);
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    auto t = rig.projects->loadProjects();
    QTRY_VERIFY(std::holds_alternative<ProjectsLoaded>(rig.projects->state()));
    QCOMPARE(panel.view(), list ? ProjectWorkspacePanel::View::ProjectList : ProjectWorkspacePanel::View::Spinner);
    rig.clock.flush();
    if (list) {
      WorkspacePanelRig::settle();
      QCOMPARE(rig.count("/api/v1/project/ensure-default"), 0);
      // The list's "+" opens its create form.
      auto* projects = panel.findChild<ProjectsPanel*>();
      QVERIFY(projects);
      QVERIFY(panel.newProjectButton());
      QVERIFY(!projects->createForm());
      panel.newProjectButton()->click();
      QVERIFY(projects->createForm());
      QCOMPARE(projects->view(), ProjectsPanel::View::CreateForm);
    } else {
      QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(rig.projects->state()));
      QCOMPARE(rig.count("/api/v1/project/ensure-default"), 1);
    }
  }

  void retryAndClose() {
    WorkspacePanelRig rig;
    int fails = 1;
    rig.server.route("GET", "/api/v1/project/bad", [&](const FakeRequest&) {
      if (fails-- > 0) return FakeResponse::json(500, Json{{"message", "the service is down"}});
      return FakeResponse::json(200, projectJson("bad"));
    });
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    auto t = rig.projects->selectProject("bad");
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Error);
    QVERIFY(panel.errorText().contains("the service is down"));
    QVERIFY(panel.closeButton());
    panel.retryButton()->click();
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Workspace);

    // The list failing: its message and "Retry", which loads the list again.
    int listFails = 1;
    rig.listed = {projectJson("__default__"), projectJson("p1")};
    rig.server.route("GET", "/api/v1/project", [&](const FakeRequest&) {
      if (listFails-- > 0) return FakeResponse::json(503, Json{{"message", "list unavailable"}});
      return FakeResponse::json(200, Json(rig.listed));
    });
    auto load = rig.projects->loadProjects();
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Error);
    QVERIFY(panel.errorText().contains("list unavailable"));
    QVERIFY(!panel.closeButton());
    panel.retryButton()->click();
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::ProjectList);
  }

  void closeFromErrorGoesHome() {
    WorkspacePanelRig rig;
    rig.server.route("GET", "/api/v1/project/bad",
                     [](const FakeRequest&) { return FakeResponse::json(500, Json::object()); });
    rig.listed = {projectJson("__default__")};
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    auto e = rig.projects->ensureDefaultProject();
    QTRY_VERIFY(rig.projects->defaultProject());
    auto t = rig.projects->selectProject("bad");
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Error);
    panel.closeButton()->click();
    QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(rig.projects->state()) &&
                std::get<ProjectDetailLoaded>(rig.projects->state()).project.projectId == "__default__");
  }

  // The bell's "Open canvas" for a project that fails to open, then the error's Close: the
  // home project comes back on a tab it has, not on an empty canvas page.
  void closeAfterAFailedCanvasRequestShowsATab() {
    WorkspacePanelRig rig;
    rig.server.route("GET", "/api/v1/project/gone", [](const FakeRequest&) {
      return FakeResponse::json(404, Json{{"message", "Project not found"}});
    });
    rig.listed = {projectJson("__default__")};
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    auto e = rig.projects->ensureDefaultProject();
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Workspace);
    auto t = rig.projects->selectProject("gone");
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Error);
    rig.canvasSignal.set(std::optional<QString>(QStringLiteral("gone")));
    QTRY_COMPARE(panel.selectedTab(), workspace_tabs::kCanvas);
    panel.closeButton()->click();
    QTRY_COMPARE(panel.view(), ProjectWorkspacePanel::View::Workspace);
    QCOMPARE(panel.shownProjectId(), QStringLiteral("__default__"));
    QVERIFY(panel.selectedTab() != workspace_tabs::kCanvas);
    QVERIFY(panel.stripTab(panel.selectedTab()) && panel.stripTab(panel.selectedTab())->isVisibleTo(&panel));
    QVERIFY(panel.tabView(panel.selectedTab()));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    WorkspacePanelRig rig;
    rig.prefs.remove("hv_intro_shown");
    auto args = rig.args();
    args.isDark = dark;
    QWidget window;
    window.resize(980, 560);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto host = rig.host();
    host.tabViews = {};  // the built-in stand-ins, as the window has them today
    auto* panel = new ProjectWorkspacePanel(host, args, &window);
    column->addWidget(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(panel->view(), ProjectWorkspacePanel::View::Intro);
    QVERIFY(saveRender(&window, "workspace-gallery", "intro" + suffix));
    rig.prefs.setBool("hv_intro_shown", true);
    rig.plans["p1"] = activePlan();
    rig.open("p1");
    args.openFilePath = QStringLiteral("/tmp/a-rather-long-file-name-for-the-tab.md");
    panel->setArgs(args);
    panel->stripTab(2)->click();
    QTest::qWait(200);  // the tabs' 130 ms colour change
    QVERIFY(saveRender(&window, "workspace-gallery", "project" + suffix));
    rig.open("__default__");
    QTest::qWait(200);
    QVERIFY(saveRender(&window, "workspace-gallery", "home" + suffix));
    // Keyboard: every control Tab reaches has a name and shows its focus.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto findings = auditKeyboard(panel);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }

  void windowForm() {
    // The main window's form: one options value, containers defaulting from it.
    WorkspacePanelRig rig;
    auto host = rig.host();
    host.projects = nullptr;
    host.meetings = nullptr;
    ProjectWorkspacePanel panel({.isDark = false,
                                 .openFilePath = std::nullopt,
                                 .onCloseFile = [&] { ++rig.closeFileCalls; },
                                 .settingsRequests = &rig.settingsSignal,
                                 .canvasRequest = &rig.canvasSignal,
                                 .floatingInput = false,
                                 .projects = rig.projects.get(),
                                 .meeting = rig.meetings.get(),
                                 .host = host});
    QCOMPARE(panel.page(), ProjectWorkspacePanel::Page::Projects);
    rig.open("p1");
    QCOMPARE(panel.page(), ProjectWorkspacePanel::Page::Project);
    QCOMPARE(panel.shownProjectId(), QStringLiteral("p1"));
    panel.setOpenFilePath(QStringLiteral("/x/a.txt"));
    QCOMPARE(panel.page(), ProjectWorkspacePanel::Page::File);
    rig.settingsSignal.set(rig.settingsSignal.value() + 1);
    QCOMPARE(panel.page(), ProjectWorkspacePanel::Page::Settings);
    panel.setFloatingInput(true);
    QCOMPARE(panel.stripTabs().first(), 98);
    rig.triggerFails = true;
    auto t = rig.meetings->startMeeting("p1", "g1");
    QTRY_COMPARE(rig.notices.size(), 1);  // the meeting container came from the options
  }

  void tabReadsTheStripThenTheShownViewThenLeaves() {
    // The project's views are made after everything around the panel, and this one makes
    // its controls only when first shown (as the canvas does): Tab still goes strip, then
    // the view, then past the panel; Shift+Tab goes back the same way.
    WorkspacePanelRig rig;
    WorkspacePanelHost host = rig.host();
    host.tabViews.canvas = [](const WorkspaceSlotContext&, QWidget* parent) -> QWidget* {
      struct LazyView : QWidget {
        using QWidget::QWidget;
        void showEvent(QShowEvent* e) override {
          QWidget::showEvent(e);
          if (built) return;
          built = true;
          auto* column = new QVBoxLayout(this);
          for (const char* name : {"view-first", "view-second"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), this);
            b->setObjectName(QString::fromLatin1(name));
            column->addWidget(b);
            b->show();
          }
        }
        bool built = false;
      };
      return new LazyView(parent);
    };
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    before->setObjectName(QStringLiteral("before"));
    column->addWidget(before);
    auto* panel = new ProjectWorkspacePanel(host, rig.args(), &window);
    column->addWidget(panel, 1);
    // A button after the panel, made before the project's views (as the chat is).
    auto* after = new QPushButton(QStringLiteral("after"), &window);
    after->setObjectName(QStringLiteral("after"));
    column->addWidget(after);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    rig.open("p1");
    rig.canvasSignal.set(std::optional<QString>(QStringLiteral("p1")));
    QTRY_COMPARE(panel->selectedTab(), workspace_tabs::kCanvas);
    QTRY_VERIFY(panel->findChild<QPushButton*>(QStringLiteral("view-first")));
    QApplication::setActiveWindow(&window);
    panel->settingsButton()->isVisible() ? panel->settingsButton()->setFocus(Qt::TabFocusReason)
                                         : panel->syncButton()->setFocus(Qt::TabFocusReason);
    QStringList walk;
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walk << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walk.mid(0, 3), (QStringList{"view-first", "view-second", "after"}));
    panel->findChild<QPushButton*>(QStringLiteral("view-second"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("view-first"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(QApplication::focusWidget() == panel->syncButton() ||
            QApplication::focusWidget() == panel->settingsButton());
  }

  void proceedSendsTheFixedMessage() {
    WorkspacePanelRig rig;
    rig.latest["p1"] = "tp1";
    ProjectWorkspacePanel panel(rig.host(), rig.args());
    rig.open("p1");
    QTRY_VERIFY(panel.latestTaskPlanId());
    const auto monitor = std::find_if(rig.contexts.begin(), rig.contexts.end(),
                                      [](const WorkspaceSlotContext& c) { return c.taskPlanId.has_value(); });
    QVERIFY(monitor != rig.contexts.end());
    monitor->onProceed();
    QCOMPARE(rig.sent, QStringList{ProjectWorkspacePanel::proceedMessage()});
    QVERIFY(rig.sent[0].startsWith(QStringLiteral("Proceed — implement the approved tasks")));
  }
};

HV_TEST_MAIN(WorkspacePanelTest)
#include "test_workspace_panel.moc"
