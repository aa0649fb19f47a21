// Project search: how the three sources merge, the 300 ms typing pause on a manual
// clock, which failures are tolerated, the type filters over the last results, choosing
// a hit, and renders in light and dark.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "models/chat_session.h"
#include "models/note_record.h"
#include "platform/clock.h"
#include "projects/project_search_cubit.h"
#include "projects/ui/project_search_overlay.h"
#include "theme/app_theme.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

NoteRecord projectSearchNote(const QString& title, std::optional<NoteItem> first) {
  NoteRecord n;
  n.title = title;
  if (first) n.items << *first;
  n.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 0));
  return n;
}

ChatSession session(const QString& title, bool ended) {
  ChatSession s;
  s.title = title;
  s.startTime = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
  if (ended) s.endTime = QDateTime(QDate(2026, 1, 3), QTime(8, 0));
  return s;
}

}  // namespace

class ProjectSearchTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> server_;
  std::unique_ptr<ManualClock> clock_;
  int projectStatus_ = 200;
  int notesStatus_ = 200;
  int sessionsStatus_ = 200;

  std::unique_ptr<ProjectSearchDialog> makeDialog(QList<ProjectSearchResult>* chosen = nullptr) {
    auto dialog = std::make_unique<ProjectSearchDialog>(
        "p1",
        [chosen](const ProjectSearchResult& hit) {
          if (chosen) chosen->append(hit);
        },
        clock_.get());
    dialog->resize(700, 600);
    return dialog;
  }

  /// Types `text` into the field and lets the pause run out; waits for the search.
  void typeAndSettle(ProjectSearchDialog& dialog, const QString& text) {
    dialog.field()->setText(text);
    clock_->advance(ProjectSearchDialog::kDebounceMs);
    QTRY_VERIFY(dialog.view() != ProjectSearchDialog::View::Loading);
  }

  [[nodiscard]] int searchRequests() const { return server_->requestsTo("/api/v1/project/p1/search").size(); }

 private slots:
  void init() {
    server_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    clock_ = std::make_unique<ManualClock>();
    projectStatus_ = notesStatus_ = sessionsStatus_ = 200;
    server_->route("GET", "/api/v1/project/{id}/search", [this](const FakeRequest&) {
      const Json hits = Json::array({Json{{"type", "log"}, {"title", "Deployed v2"}, {"preview", "All green"}},
                                     Json{{"type", "PLAN"}, {"title", "Launch plan"}}});
      return FakeResponse::json(projectStatus_, Json{{"results", hits}, {"totalResults", 2}});
    });
    server_->route("GET", "/api/v1/note", [this](const FakeRequest&) {
      const Json notes = Json::array({Json{{"noteId", "n1"},
                                           {"title", "Wi-Fi"},
                                           {"items", Json::array({Json{{"value", "hunter2"}, {"obscured", true}}})}}});
      return FakeResponse::json(notesStatus_, notes);
    });
    server_->route("GET", "/api/v1/chat/session", [this](const FakeRequest&) {
      const Json sessions = Json::array({Json{{"id", "s1"}, {"title", ""}, {"startTime", 1700000000000}}});
      return FakeResponse::json(sessionsStatus_, Json{{"content", sessions}});
    });
  }
  void cleanup() { server_.reset(); }

  void merge() {
    NoteItem plain;
    plain.value = "Buy milk";
    NoteItem secret;
    secret.value = "hunter2";
    secret.obscured = true;
    const QList<ProjectSearchResult> project = {{.type = "TASK", .title = "Ship"}};
    const auto merged =
        ProjectSearchCubit::merge(project,
                                  {projectSearchNote("Shopping", plain), projectSearchNote("Wi-Fi", secret),
                                   projectSearchNote("Empty", std::nullopt)},
                                  {session("Planning", true), session("", false)});
    QCOMPARE(merged.size(), 6);
    QCOMPARE(merged[0].title, QStringLiteral("Ship"));
    QCOMPARE(merged[1].type, QStringLiteral("NOTE"));
    QCOMPARE(merged[1].preview, std::optional<QString>("Buy milk"));
    QCOMPARE(merged[2].preview, std::optional<QString>(QStringLiteral("••••••••")));
    QCOMPARE(merged[3].preview, std::optional<QString>());
    QCOMPARE(merged[3].createdAt, std::optional(QDateTime(QDate(2026, 3, 7), QTime(9, 0))));
    QCOMPARE(merged[4].type, QStringLiteral("SESSION"));
    QCOMPARE(merged[4].createdAt, std::optional(QDateTime(QDate(2026, 1, 3), QTime(8, 0))));  // the end time
    QCOMPARE(merged[5].title, QStringLiteral("Chat session"));
    QCOMPARE(merged[5].createdAt, std::optional(QDateTime(QDate(2026, 1, 2), QTime(8, 0))));  // else the start
    QCOMPARE(merged[5].preview, std::optional<QString>());
  }

  void blankQuerySendsNothing() {
    auto dialog = makeDialog();
    dialog->field()->setText("   ");
    clock_->advance(1000);
    QCOMPARE(dialog->view(), ProjectSearchDialog::View::Idle);
    QCOMPARE(dialog->messageText(), QStringLiteral("Type to search across your project"));
    QVERIFY(server_->requests().isEmpty());
  }

  void quickTypingSearchesOnce() {
    auto dialog = makeDialog();
    dialog->show();
    for (const char* key : {"d", "e", "p"}) {
      QTest::keyClicks(dialog->field(), key);
      clock_->advance(100);
    }
    clock_->advance(ProjectSearchDialog::kDebounceMs - 101);
    QCOMPARE(dialog->view(), ProjectSearchDialog::View::Idle);  // nothing sent yet
    clock_->advance(1);
    QTRY_COMPARE(dialog->view(), ProjectSearchDialog::View::Results);
    QCOMPARE(searchRequests(), 1);
    QCOMPARE(server_->requestsTo("/api/v1/project/p1/search").first().queryValue("q"), QStringLiteral("dep"));
  }

  void failures_data() {
    QTest::addColumn<int>("projectStatus");
    QTest::addColumn<int>("notesStatus");
    QTest::addColumn<int>("sessionsStatus");
    QTest::addColumn<QStringList>("types");  // empty: the error view
    QTest::newRow("all answer") << 200 << 200 << 200 << QStringList{"log", "PLAN", "NOTE", "SESSION"};
    QTest::newRow("notes fail") << 200 << 500 << 200 << QStringList{"log", "PLAN", "SESSION"};
    QTest::newRow("sessions fail") << 200 << 200 << 503 << QStringList{"log", "PLAN", "NOTE"};
    QTest::newRow("project search fails") << 500 << 200 << 200 << QStringList{};
  }
  void failures() {
    QFETCH(int, projectStatus);
    QFETCH(int, notesStatus);
    QFETCH(int, sessionsStatus);
    QFETCH(QStringList, types);
    projectStatus_ = projectStatus;
    notesStatus_ = notesStatus;
    sessionsStatus_ = sessionsStatus;
    auto dialog = makeDialog();
    typeAndSettle(*dialog, "wifi");
    if (types.isEmpty()) {
      QCOMPARE(dialog->view(), ProjectSearchDialog::View::Error);
      QCOMPARE(dialog->messageText(), QStringLiteral("Search failed — check your connection"));
      projectStatus_ = 200;
      dialog->retryButton()->click();
      clock_->advance(ProjectSearchDialog::kDebounceMs);
      QTRY_COMPARE(dialog->view(), ProjectSearchDialog::View::Results);
      return;
    }
    QCOMPARE(dialog->view(), ProjectSearchDialog::View::Results);
    QStringList shown;
    for (const auto& hit : dialog->model()->results()) shown << hit.type;
    QCOMPARE(shown, types);
  }

  void filtersWorkOnTheLastResults() {
    notesStatus_ = 500;  // no NOTE hits
    auto dialog = makeDialog();
    typeAndSettle(*dialog, "launch");
    QCOMPARE(searchRequests(), 1);
    dialog->setFilter(QStringLiteral("NOTE"));
    QCOMPARE(dialog->view(), ProjectSearchDialog::View::NoResults);
    QCOMPARE(dialog->messageText(), QStringLiteral("No results for 'launch'"));
    dialog->setFilter(QStringLiteral("LOG"));  // "log" as received matches upper-cased
    QCOMPARE(dialog->model()->rowCount(), 1);
    dialog->setFilter(std::nullopt);  // All
    QCOMPARE(dialog->model()->rowCount(), 3);
    QCOMPARE(searchRequests(), 1);
  }

  void choosingAHitClosesThenNavigates() {
    QList<ProjectSearchResult> chosen;
    auto dialog = makeDialog(&chosen);
    dialog->show();
    typeAndSettle(*dialog, "plan");
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->list()->setFocus();
    dialog->list()->setCurrentIndex(dialog->model()->index(1, 0));
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().title, QStringLiteral("Launch plan"));
  }

  void escapeClosesAndDropsTheRunningSearch() {
    auto dialog = makeDialog();
    dialog->show();
    dialog->field()->setText("late");
    clock_->advance(ProjectSearchDialog::kDebounceMs);
    QCOMPARE(dialog->view(), ProjectSearchDialog::View::Loading);
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->cubit().isClosed());
    QTRY_COMPARE(searchRequests(), 1);
    QCOMPARE(dialog->view(), ProjectSearchDialog::View::Loading);  // the late answer changed nothing
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(saveRender(dialog.get(), "projects-gallery", "search-idle" + suffix));
    typeAndSettle(*dialog, "launch");
    QVERIFY(saveRender(dialog.get(), "projects-gallery", "search-results" + suffix));
    dialog->setFilter(QStringLiteral("DECISION"));
    QVERIFY(saveRender(dialog.get(), "projects-gallery", "search-none" + suffix));
    projectStatus_ = 500;
    typeAndSettle(*dialog, "again");
    QVERIFY(saveRender(dialog.get(), "projects-gallery", "search-error" + suffix));
  }
};

HV_TEST_MAIN(ProjectSearchTest)
#include "test_project_search.moc"
