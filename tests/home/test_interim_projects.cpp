// The project screens reached from the interim home: the Projects button opens the
// panel over the chat, opening a project follows its code index, watches its linked
// folder and writes its summary to disk, its files show in a rail beside the page, and
// the page renders in light and dark.
#include "../chat/chat_test_fixture.h"
#include "agents/agents_cubit.h"
#include "async_test.h"
#include "chat_history/chat_history_cubit.h"
#include "fixtures.h"
#include "gallery.h"
#include "home/ui/interim_home_widget.h"
#include "home/ui/interim_projects_page.h"
#include "project/project_cubit.h"
#include "project/project_indexing_cubit.h"
#include "project/repo_browser_panel.h"
#include "project/ui/project_masonry_view.h"
#include "project/ui/projects_panel.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

Json project(const std::string& id, const std::string& name, const std::string& host = "") {
  Json p = {{"projectId", id}, {"name", name}, {"status", "active"}};
  if (id == "__default__") p["isDefault"] = true;
  if (!host.empty()) p["hostProjectPath"] = host;
  return p;
}

struct Home {
  TempHome tempHome;
  ChatFixture f;
  AgentsCubit agents{&token};
  ChatHistoryCubit history{f.home, ChatHistoryBackend{.idToken = &token}};
  QTemporaryDir linked;
  std::unique_ptr<InterimHomeWidget> widget;
  int statusPolls = 0;

  Home() {
    ViRoZedi::setToken(QStringLiteral("tok"));
    const Json list =
        Json::array({project("__default__", "Home"), project("p1", "Atlas CRM", linked.path().toStdString()),
                     project("p2", "Harbor docs")});
    f.server.route("GET", "/api/v1/project", [list](const FakeRequest&) { return FakeResponse::json(200, list); });
    f.server.route("POST", "/api/v1/project/ensure-default",
                   [](const FakeRequest&) { return FakeResponse::json(200, project("__default__", "Home")); });
    f.server.route("GET", "/api/v1/project/{id}", [list](const FakeRequest& r) {
      for (const Json& p : list)
        if (p["projectId"] == r.params.value("id").toStdString()) return FakeResponse::json(200, p);
      return FakeResponse::json(404, Json{{"message", "gone"}});
    });
    for (const char* path : {"/api/v1/project/{id}/plans", "/api/v1/project/{id}/logs"})
      f.server.route("GET", path, [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    f.server.route("GET", "/api/v1/project/{id}/index-status", [this](const FakeRequest&) {
      ++statusPolls;
      return FakeResponse::json(200, Json{{"indexing", true}, {"progress", {{"percent", 40}, {"etaSeconds", 90}}}});
    });
    f.server.route("GET", "/api/v1/project/{id}/context", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"projectId", r.params.value("id").toStdString()}, {"name", "Atlas CRM"}});
    });
    widget = std::make_unique<InterimHomeWidget>(InterimHomeContainers{*f.chat, agents, history, f.home});
    widget->resize(900, 640);
  }
};

}  // namespace

class InterimProjectsTest : public QObject {
  Q_OBJECT

 private slots:
  void projectsButtonOpensThePanel() {
    Home h;
    h.widget->show();
    h.widget->projectsButton()->click();
    InterimProjectsPage* page = h.widget->projectsPage();
    QVERIFY(page);
    QTRY_COMPARE(page->panel()->view(), ProjectsPanel::View::List);
    QCOMPARE(page->panel()->list()->items().size(), 2);  // the home project is left out
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page, &escape);
    QTRY_VERIFY(!h.widget->projectsPage());
  }

  void openingAProjectFollowsIt() {
    Home h;
    h.widget->show();
    h.widget->projectsButton()->click();
    InterimProjectsPage* page = h.widget->projectsPage();
    QTRY_COMPARE(page->panel()->view(), ProjectsPanel::View::List);
    await(h.widget->projects().selectProject("p1"));
    QTRY_VERIFY(h.statusPolls > 0);  // the code index is followed
    QVERIFY(page->searchButton()->isVisibleTo(page));
    const QString summary = h.tempHome.dataHome() + "/halvenor/projects/p1/notes.md";
    QTRY_VERIFY(QFileInfo::exists(summary));  // and its summary written to disk
  }

  void theOpenProjectsFilesShowBeside() {
    Home h;
    h.widget->show();
    h.widget->projectsButton()->click();
    InterimProjectsPage* page = h.widget->projectsPage();
    QTRY_COMPARE(page->panel()->view(), ProjectsPanel::View::List);
    QVERIFY(!page->filesRail());
    await(h.widget->projects().selectProject("p1"));
    QTRY_VERIFY(page->filesRail());
    QCOMPARE(page->filesRail()->key(), QStringLiteral("left-repos-p1"));
    QCOMPARE(page->filesRail()->rootPath(), QDir::cleanPath(h.linked.path()));
    QVERIFY(page->filesRail()->isVisibleTo(page));
    // Another project gets a rail of its own; collapsing hides it until "Files" again.
    await(h.widget->projects().selectProject("p2"));
    QTRY_COMPARE(page->filesRail()->key(), QStringLiteral("left-repos-p2"));
    page->filesRail()->collapseButton()->click();
    QVERIFY(!page->filesRail()->isVisibleTo(page));
  }

  void indexingLineTexts() {
    QCOMPARE(indexingLine(IndexingState{}), QString());
    QCOMPARE(indexingLine(IndexingState{.phase = IndexPhase::preparing, .projectName = "Atlas"}),
             QStringLiteral("Indexing Atlas…"));
    QCOMPARE(indexingLine(IndexingState{.phase = IndexPhase::preparing,
                                        .projectName = "Atlas",
                                        .percent = 42,
                                        .etaSeconds = 90,
                                        .filesDone = 5,
                                        .filesTotal = 12}),
             QStringLiteral("Indexing Atlas… 42% · 5 of 12 files · ~1m left"));
    QCOMPARE(indexingLine(IndexingState{.phase = IndexPhase::built, .projectName = "Atlas"}),
             QStringLiteral("Atlas is indexed"));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Home h;
    h.widget->show();
    h.widget->projectsButton()->click();
    InterimProjectsPage* page = h.widget->projectsPage();
    QTRY_COMPARE(page->panel()->view(), ProjectsPanel::View::List);
    await(h.widget->projects().selectProject("p1"));
    QTRY_VERIFY(h.statusPolls > 0);
    QTRY_VERIFY(page->panel()->list()->isHighlightSettled());
    QVERIFY(saveRender(h.widget.get(), "projects-gallery",
                       QStringLiteral("interim-page") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))));
  }
};

QTEST_MAIN(InterimProjectsTest)
#include "test_interim_projects.moc"
