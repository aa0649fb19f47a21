// The projects panel: which view each container state shows, the home project left
// out, the masonry's columns, the status dots, claiming (the count, failures, nothing
// to claim, the dialog's button) and renders in light and dark.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "projects/ui/claim_dialog.h"
#include "projects/ui/project_masonry_view.h"
#include "projects/ui/projects_panel.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json projectsPanelProject(const std::string& id, const std::string& name, const std::string& status = "active",
                          const std::string& description = "") {
  Json p = {{"projectId", id}, {"name", name}, {"status", status}, {"userId", "u1"}};
  if (!description.empty()) p["description"] = description;
  if (id == "__default__") p["isDefault"] = true;
  return p;
}

Json demoList() {
  return Json::array({projectsPanelProject("__default__", "Home"),
                      projectsPanelProject("p1", "Atlas CRM", "active", "Customer records"),
                      projectsPanelProject("p2", "Harbor docs", "paused", "Docs site for the harbour"),
                      projectsPanelProject("p3", "Old thing", "archived"),
                      projectsPanelProject("p4", "Field notes", "active", "Bird sightings"),
                      projectsPanelProject("p5", "Budget", "active"),
                      projectsPanelProject("p6", "Recipes", "paused", "Family cookbook"),
                      projectsPanelProject("p7", "Trailmap", "active")});
}

}  // namespace

class ProjectsPanelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<MemoryPreferences> prefs_;
  std::unique_ptr<ProjectRecentStore> recent_;
  std::unique_ptr<ProjectCubit> cubit_;
  Json list_;
  int listStatus_ = 200;
  Json claimable_;
  QStringList failingClaims_;
  std::optional<QStringList> chosen_;

  std::unique_ptr<ProjectsPanel> makePanel(bool dark = false) {
    auto panel = std::make_unique<ProjectsPanel>(
        *cubit_,
        ProjectsPanelOptions{.isDark = dark, .chooseClaims = [this](QList<Project>) {
                               return [](std::optional<QStringList> c) -> QCoro::Task<std::optional<QStringList>> {
                                 co_return c;
                               }(chosen_);
                             }});
    new SnackBarHost(panel.get());
    panel->resize(760, 480);
    return panel;
  }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    prefs_ = std::make_unique<MemoryPreferences>();
    recent_ = std::make_unique<ProjectRecentStore>(prefs_.get());
    cubit_ = std::make_unique<ProjectCubit>(recent_.get());
    list_ = demoList();
    listStatus_ = 200;
    claimable_ = Json::array();
    failingClaims_.clear();
    chosen_.reset();
    server_->route("GET", "/api/v1/project", [this](const FakeRequest&) {
      return FakeResponse::json(listStatus_, listStatus_ == 200 ? list_ : Json{{"message", "Server down"}});
    });
    server_->route("POST", "/api/v1/project/{id}/claim", [this](const FakeRequest& r) {
      const QString id = r.params.value("id");
      if (failingClaims_.contains(id)) return FakeResponse::json(500, Json{{"message", "nope"}});
      return FakeResponse::json(200, projectsPanelProject(id.toStdString(), "Claimed"));
    });
    server_->route("GET", "/api/v1/project/{id}", [](const FakeRequest& r) {
      return FakeResponse::json(200, projectsPanelProject(r.params.value("id").toStdString(), "Open"));
    });
    for (const char* path : {"/api/v1/project/{id}/plans", "/api/v1/project/{id}/logs"})
      server_->route("GET", path, [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    // After "{id}": later routes are matched first.
    server_->route("GET", "/api/v1/project/claimable",
                   [this](const FakeRequest&) { return FakeResponse::json(200, claimable_); });
  }
  void cleanup() {
    cubit_.reset();
    server_.reset();
  }

  void stateToView() {
    auto panel = makePanel();
    QCOMPARE(panel->view(), ProjectsPanel::View::Spinner);  // initial
    listStatus_ = 500;
    await(cubit_->loadProjects());
    QCOMPARE(panel->view(), ProjectsPanel::View::Error);
    QVERIFY(!panel->errorText().isEmpty());
    listStatus_ = 200;
    panel->retryButton()->click();
    QTRY_COMPARE(panel->view(), ProjectsPanel::View::List);
    // Seven cards: the home project is left out.
    QCOMPARE(panel->list()->items().size(), 7);
    QVERIFY(panel->list()->highlighted().isEmpty());
    QVERIFY(!panel->showsLoadingLayer());

    await(cubit_->selectProject("p2"));
    QCOMPARE(panel->view(), ProjectsPanel::View::List);
    QCOMPARE(panel->list()->highlighted(), QStringLiteral("p2"));
  }

  void detailLoadingShowsTheLayer() {
    auto panel = makePanel();
    panel->show();
    await(cubit_->loadProjects());
    auto task = cubit_->selectProject("p4");
    QVERIFY(std::holds_alternative<ProjectDetailLoading>(cubit_->state()));
    QVERIFY(panel->showsLoadingLayer());
    QCOMPARE(panel->list()->highlighted(), QStringLiteral("p4"));
    await(std::move(task));
    QVERIFY(!panel->showsLoadingLayer());
  }

  void onlyTheHomeProjectShowsEmpty() {
    list_ = Json::array({projectsPanelProject("__default__", "Home"), projectsPanelProject("home-2", "Mine")});
    list_[1]["isDefault"] = true;
    auto panel = makePanel();
    await(cubit_->loadProjects());
    QCOMPARE(panel->view(), ProjectsPanel::View::Empty);
    QVERIFY(panel->claimButton()->isVisibleTo(panel.get()));
  }

  void columns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("200") << 200 << 1;
    QTest::newRow("239") << 239 << 1;
    QTest::newRow("500") << 500 << 2;
    QTest::newRow("720") << 720 << 3;
  }
  void columns() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(ProjectMasonryView::columnCount(width), columns);
  }

  void sevenProjectsInThreeColumns() {
    const QList<int> columns = ProjectMasonryView::columnsOf(7, 3);
    QCOMPARE(columns, (QList<int>{0, 1, 2, 0, 1, 2, 0}));
    // Laid out in a view 3 columns wide: 3, 2 and 2 cards, projects 0, 3, 6 first.
    ProjectMasonryView view(false);
    view.resize(3 * 240 + 20, 400);
    QList<ProjectCardItem> items;
    for (int i = 0; i < 7; ++i) items << ProjectCardItem{QString::number(i), QStringLiteral("P%1").arg(i), {}, {}};
    view.setItems(items);
    view.show();
    QCOMPARE(view.columns(), 3);
    QList<int> perColumn(3, 0);
    for (int i = 0; i < 7; ++i) ++perColumn[view.cardRect(i).x() / 240];
    QCOMPARE(perColumn, (QList<int>{3, 2, 2}));
    QCOMPARE(view.cardRect(3).x(), view.cardRect(0).x());
    QVERIFY(view.cardRect(3).y() > view.cardRect(0).y());
  }

  void statusDots_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("active") << "active"
                            << "success";
    QTest::newRow("paused") << "paused"
                            << "warning";
    QTest::newRow("archived") << "archived"
                              << "grey";
    QTest::newRow("other") << "whatever"
                           << "grey";
  }
  void statusDots() {
    QFETCH(QString, status);
    QFETCH(QString, expected);
    for (bool dark : {false, true}) {
      const QColor want = expected == "success"   ? AppTheme::success(dark)
                          : expected == "warning" ? AppTheme::warning(dark)
                                                  : AppTheme::faint(dark);
      QCOMPARE(ProjectMasonryView::statusColor(status, dark), want);
    }
  }

  void cardClickOpensTheProject() {
    auto panel = makePanel();
    panel->show();
    await(cubit_->loadProjects());
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    ProjectMasonryView* view = panel->list();
    const QPoint centre = view->cardRect(1).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(cubit_->state()));
    QCOMPARE(std::get<ProjectDetailLoaded>(cubit_->state()).project.projectId, view->items()[1].projectId);
  }

  void keyboardOpensTheCurrentCard() {
    auto panel = makePanel();
    panel->show();
    await(cubit_->loadProjects());
    ProjectMasonryView* view = panel->list();
    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(cubit_->state()));
    QCOMPARE(std::get<ProjectDetailLoaded>(cubit_->state()).project.projectId, view->items()[1].projectId);
  }

  void claiming_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("one of two fails") << QStringList{"c2", "c1"} << QStringList{"c1"} << "Claimed 1 project";
    QTest::newRow("all fail") << QStringList{"c1"} << QStringList{"c1"} << "Claimed 0 projects";
    QTest::newRow("both") << QStringList{"c1", "c2"} << QStringList{} << "Claimed 2 projects";
  }
  void claiming() {
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, failing);
    QFETCH(QString, message);
    claimable_ = Json::array({projectsPanelProject("c1", "Night run"), projectsPanelProject("c2", "Batch job")});
    failingClaims_ = failing;
    chosen_ = chosen;
    auto panel = makePanel();
    QSignalSpy snacks(SnackBarHost::of(panel.get()), &SnackBarHost::messageShown);
    await(panel->claimProjects());
    QCOMPARE(snacks.size(), 1);
    QCOMPARE(snacks.first().at(0).toString(), message);
    QStringList claimed;
    for (const auto& r : server_->requests())
      if (r.path.endsWith("/claim")) claimed << r.path.section('/', -2, -2);
    QCOMPARE(claimed, chosen);  // one after the other, in the order ticked
    QVERIFY(!panel->isClaimBusy());
    QCOMPARE(server_->requestsTo("/api/v1/project").size(), 1);  // then the list reloads
  }

  void nothingToClaim() {
    auto panel = makePanel();
    QSignalSpy snacks(SnackBarHost::of(panel.get()), &SnackBarHost::messageShown);
    await(panel->claimProjects());
    QCOMPARE(snacks.size(), 1);
    QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("No projects from other local users to claim"));
    QVERIFY(server_->requestsTo("/api/v1/project").isEmpty());
  }

  void cancelledClaimSendsNothing() {
    claimable_ = Json::array({projectsPanelProject("c1", "Night run")});
    auto panel = makePanel();
    await(panel->claimProjects());
    for (const auto& r : server_->requests()) QVERIFY(!r.path.endsWith("/claim"));
  }

  void claimDialogButton() {
    Project a;
    a.projectId = "c1";
    a.name = "Night run";
    a.userId = "builder";
    Project b = a;
    b.projectId = "c2";
    ClaimDialog dialog({a, b});
    QCOMPARE(dialog.claimButton()->text(), QStringLiteral("Claim 0"));
    QVERIFY(!dialog.claimButton()->isEnabled());
    dialog.checkBoxes()[1]->setChecked(true);
    dialog.checkBoxes()[0]->setChecked(true);
    QCOMPARE(dialog.claimButton()->text(), QStringLiteral("Claim 2"));
    QVERIFY(dialog.claimButton()->isEnabled());
    QCOMPARE(dialog.chosen(), (QStringList{"c2", "c1"}));
    dialog.checkBoxes()[1]->setChecked(false);
    QCOMPARE(dialog.chosen(), QStringList{"c1"});
  }

  void addTriggerOpensTheCreateForm() {
    Observable<int> trigger(0);
    ProjectsPanel panel(*cubit_, {.addTrigger = &trigger});
    await(cubit_->loadProjects());
    trigger.set(1);
    QCOMPARE(panel.view(), ProjectsPanel::View::CreateForm);
    QVERIFY(panel.createForm());
    panel.createForm()->cancelButton()->click();
    QTRY_COMPARE(panel.view(), ProjectsPanel::View::List);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    auto panel = makePanel(dark);
    panel->setAutoFillBackground(true);
    panel->show();
    await(cubit_->loadProjects());
    await(cubit_->selectProject("p2"));
    QTRY_VERIFY(panel->list()->isHighlightSettled());
    QVERIFY(saveRender(panel.get(), "projects-gallery", "panel" + suffix));
    panel->resize(230, 480);
    QVERIFY(saveRender(panel.get(), "projects-gallery", "panel-narrow" + suffix));
    list_ = Json::array({projectsPanelProject("__default__", "Home")});
    await(cubit_->closeProject());
    await(cubit_->loadProjects());
    panel->resize(500, 300);
    QVERIFY(saveRender(panel.get(), "projects-gallery", "empty" + suffix));
    Project a;
    a.projectId = "c1";
    a.name = "Night run";
    a.userId = "builder";
    ClaimDialog dialog({a});
    dialog.checkBoxes()[0]->setChecked(true);
    dialog.show();
    QVERIFY(saveRender(&dialog, "projects-gallery", "claim-dialog" + suffix));
  }
};

HV_TEST_MAIN(ProjectsPanelTest)
#include "test_projects_panel.moc"
