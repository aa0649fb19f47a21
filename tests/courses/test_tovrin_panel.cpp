// The course panel over a scripted service: what it lists, generating and opening from
// the keyboard, polls only while its tab shows, and its look in both palettes.
#include "async_test.h"
#include "courses/ui/course_list_view.h"
#include "courses/ui/tovrin_panel.h"
#include "courses_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json demoCourse() {
  return Json{{"courseId", "c1"},
              {"title", "Rust in practice"},
              {"summary", "Ownership, borrowing and the standard library, one small program at a time."},
              {"outlineYaml", "modules:\n  - title: Foundations\n    topics: [Ownership, Borrowing, Lifetimes]\n"}};
}

Json facetOf(const char* content) {
  return std::string("audience_levels:\n  - audience: Beginner\n    content: |\n      ") + content + "\n";
}

struct PanelRig {
  CoursesBackend backend;
  ManualClock clock;
  QWidget window;
  TovrinPanel* panel = nullptr;

  explicit PanelRig(bool active = true) {
    backend.courses = Json::array({demoCourse()});
    backend.topics = Json::array(
        {Json{{"topicId", "t1"},
              {"courseId", "c1"},
              {"title", "Ownership"},
              {"status", "complete"},
              {"facets",
               {{"content", facetOf("Every value has **one** owner.")}, {"glossary", facetOf("- **Owner**: x")}}}},
         Json{{"topicId", "t2"}, {"courseId", "c1"}, {"title", "Borrowing"}, {"status", "running"}},
         Json{{"topicId", "s1"},
              {"title", "Cargo basics"},
              {"description", "Build, test and publish crates."},
              {"status", "complete"},
              {"facetKeys", {"content", "code"}}}});
    window.resize(520, 560);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    auto* lists = new TovrinCubit(QStringLiteral("p1"));
    panel = new TovrinPanel(lists, AppTheme::current().isDark, active, clock, {}, &window);
    col->addWidget(panel);
    new SnackBarHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    await(lists->load());
  }

  // A generation the panel started waits on the clock: let it see the panel gone.
  ~PanelRig() {
    delete panel;
    clock.advance(LessonGeneration::kPassMs);
  }

  [[nodiscard]] QModelIndex row(const QString& key) const { return panel->listModel()->indexOfKey(key); }
  [[nodiscard]] int listRequests() const { return backend.count("/api/v1/tovrin/courses"); }
};

}  // namespace

class TovrinPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void expandsACourseAndGeneratesFromTheKeyboard() {
    PanelRig rig;
    CourseListView* list = rig.panel->listView();
    list->setFocus();
    QModelIndex course = rig.row("course:c1");
    QVERIFY(course.isValid());
    list->setCurrentIndex(course);
    QTest::keyClick(list, Qt::Key_Return);  // folds the card open; its outline loads
    QTRY_VERIFY(rig.row("planned:c1:lifetimes").isValid());
    QCOMPARE(rig.backend.count("/api/v1/tovrin/courses/c1"), 1);
    QCOMPARE(rig.row("planned:c1:borrowing").data(CourseListModel::TrailingRole).toString(),
             QStringLiteral("generating…"));

    list->setCurrentIndex(rig.row("planned:c1:lifetimes"));
    QCOMPARE(list->currentIndex().data(CourseListModel::TrailingRole).toString(), QStringLiteral("Generate"));
    QTest::keyClick(list, Qt::Key_Space);
    QTRY_COMPARE(rig.backend.count("/api/v1/tovrin/topics/generate"), 1);
    QTRY_COMPARE(SnackBarHost::of(rig.panel)->currentText(), QStringLiteral("Generating lesson…"));
    QCOMPARE(rig.row("planned:c1:lifetimes").data(CourseListModel::TrailingRole).toString(),
             QStringLiteral("generating…"));
    // The keyboard stays where it was across the rebuild.
    QCOMPARE(list->currentIndex().data(CourseListModel::KeyRole).toString(), QStringLiteral("planned:c1:lifetimes"));
  }

  void opensATopicAndEscapeComesBack() {
    PanelRig rig;
    CourseListView* list = rig.panel->listView();
    list->setFocus();
    list->setCurrentIndex(rig.row("topic:s1"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(rig.panel->openTopicId(), std::optional<QString>("s1"));
    auto* back = rig.panel->findChild<QPushButton*>(QStringLiteral("tovrin-back"));
    QVERIFY(back && back->isVisible());
    QCOMPARE(back->text(), QStringLiteral("Lessons"));
    QTest::keyClick(back, Qt::Key_Escape);
    QCOMPARE(rig.panel->openTopicId(), std::nullopt);
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().data(CourseListModel::KeyRole).toString(), QStringLiteral("topic:s1"));
  }

  void pollsOnlyWhileTheTabShows() {
    PanelRig rig(/*active=*/false);
    const int start = rig.listRequests();
    rig.clock.advance(5000);  // a topic is running, but the tab is hidden
    QCoreApplication::processEvents();
    await(rig.panel->lists()._fetch());
    QCOMPARE(rig.listRequests(), start + 1);  // only our own refresh

    rig.panel->setActive(true);  // shown: one refresh at once
    QTRY_COMPARE(rig.listRequests(), start + 2);
    rig.clock.advance(5000);
    QTRY_COMPARE(rig.listRequests(), start + 3);

    rig.panel->setActive(false);
    rig.clock.advance(5000);
    await(rig.panel->lists()._fetch());
    QCOMPARE(rig.listRequests(), start + 4);

    // Shown, but nothing generating: no poll either.
    rig.backend.topics = Json::array();
    rig.panel->setActive(true);
    QTRY_COMPARE(rig.listRequests(), start + 5);
    QTRY_VERIFY(std::get<TovrinLoaded>(rig.panel->lists().state()).topics.isEmpty());
    rig.clock.advance(5000);
    await(rig.panel->lists()._fetch());
    QCOMPARE(rig.listRequests(), start + 6);
  }

  void errorThenRetry() {
    CoursesBackend backend;
    backend.listStatus = 500;
    ManualClock clock;
    auto* lists = new TovrinCubit(QStringLiteral("p1"));
    TovrinPanel panel(lists, false, true, clock);
    panel.show();
    await(lists->load());
    auto* retryButton = panel.findChild<QPushButton*>(QStringLiteral("tovrin-retry"));
    QVERIFY(retryButton && retryButton->isVisible());
    backend.listStatus = 200;
    retryButton->click();
    QTRY_VERIFY(std::holds_alternative<TovrinLoaded>(lists->state()));
    QVERIFY(!retryButton->isVisible());
  }

  void everyControlIsNamedAndShowsFocus() {
    PanelRig rig;
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const auto findings = auditKeyboard(rig.panel);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }

  // Grabs of the list (a course open, a generation running) and of a lesson in both
  // palettes, for people to look at (build/courses/*.png).
  void renders() {
    for (const bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      PanelRig rig;
      rig.panel->listView()->expand(rig.row("course:c1"));
      QTRY_VERIFY(rig.row("planned:c1:lifetimes").isValid());
      rig.panel->listView()->setFocus();
      rig.panel->listView()->setCurrentIndex(rig.row("planned:c1:lifetimes"));
      const QString palette = dark ? QStringLiteral("dark") : QStringLiteral("light");
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "list-" + palette));
      QTest::keyClick(rig.panel->listView(), Qt::Key_Return);
      QTRY_VERIFY(rig.row("planned:c1:lifetimes").data(CourseListModel::SpinnerRole).toBool());
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "generating-" + palette));
      rig.panel->listView()->setCurrentIndex(rig.row("planned:c1:ownership"));
      QTest::keyClick(rig.panel->listView(), Qt::Key_Return);
      QVERIFY(rig.panel->openTopicId());
      QTest::qWait(50);
      QVERIFY(saveRender(&rig.window, QStringLiteral("courses"), "lesson-" + palette));
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  AppTheme::apply(AppTheme::light());
  TovrinPanelTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_tovrin_panel.moc"
