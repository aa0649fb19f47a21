// The North Star over the autopilot panel: the summaries of the vision, scope, tech stack
// and milestones, the header's line, the spine's freeze row, and opening one section.
#include "async_test.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "theme/app_theme.h"
#include "vision/ui/north_star_autopilot.h"
#include "vision/ui/vision_views.h"
#include "vision/vision_cubit.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

ProjectMilestone milestone(const QString& id, const QString& status, bool frozen) {
  ProjectMilestone m;
  m.milestoneId = id;
  m.title = "Milestone " + id;
  m.status = status;
  if (frozen) m.frozenAt = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000);
  return m;
}

ProjectScope scope(int in, int out, int questions) {
  ProjectScope s;
  for (int i = 0; i < in; ++i) s.inScope << ScopeItem{.description = QStringLiteral("in %1").arg(i)};
  for (int i = 0; i < out; ++i) s.outOfScope << ScopeItem{.description = QStringLiteral("out %1").arg(i)};
  for (int i = 0; i < questions; ++i) s.openQuestions << QStringLiteral("q %1").arg(i);
  s.boundaries << "not counted";
  return s;
}

}  // namespace

class NorthStarTest : public QObject {
  Q_OBJECT
  VisionLoaded next_;

  std::unique_ptr<VisionCubit> makeVision() {
    auto vision =
        std::make_unique<VisionCubit>("p1", [this](QString) -> QCoro::Task<VisionLoaded> { co_return next_; });
    await(vision->loadAll());
    return vision;
  }

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }
  void init() { next_ = {}; }

  void scopeSummaries_data() {
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("summary");
    QTest::newRow("2/0/1") << 2 << 0 << 1 << "2 in-scope · 1 open Q";
    QTest::newRow("0/3/0") << 0 << 3 << 0 << "3 out";
    QTest::newRow("1/1/1") << 1 << 1 << 1 << "1 in-scope · 1 out · 1 open Q";
    QTest::newRow("nothing") << 0 << 0 << 0 << "";
  }
  void scopeSummaries() {
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, questions);
    QFETCH(QString, summary);
    QCOMPARE(scopeSummary(scope(in, out, questions)), summary);
  }

  void techInItsOrder() {
    ProjectTechStack stack;
    stack.stack = {{"Language", "Go"}, {"DB", "SQLite"}, {"UI", "Qt"}};
    QCOMPARE(techSummary(stack), QStringLiteral("Language: Go · DB: SQLite · UI: Qt"));
    QCOMPARE(techSummary(std::nullopt), QString());
  }

  void milestonesDone() {
    const auto p = milestoneProgress(
        {milestone("a", "completed", false), milestone("b", "Completed", false), milestone("c", "active", false)});
    QCOMPARE(p.done, 1);  // "Completed" is not done
    QCOMPARE(p.total, 3);
  }

  void blankVision_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("none") << QString();
    QTest::newRow("blank") << QStringLiteral("   ");
  }
  void blankVision() {
    QFETCH(QString, statement);
    if (!statement.isNull()) next_.vision = ProjectVision{.visionStatement = statement};
    auto vision = makeVision();
    _NorthStarAutopilot view({}, {}, "p1", false, vision.get(), nullptr);
    QCOMPARE(view.summary()->row("vision")->shownText(), QStringLiteral("Not defined yet"));
    QVERIFY(view.summary()->row("vision")->isPlaceholder());
    QCOMPARE(view.summary()->row("milestones")->shownText(), QStringLiteral("None yet"));
    QCOMPARE(view.header()->line(), QString());
    view.header()->click();
    QVERIFY(!view.isExpanded());
    QVERIFY(view.summary()->isHidden());
    QCOMPARE(view.header()->line(), QStringLiteral("Vision, scope, tech & milestones"));
  }

  void filledSummaries() {
    next_.vision = ProjectVision{.visionStatement = "  Maps that work offline  "};
    next_.scope = scope(2, 0, 1);
    next_.milestones = {milestone("a", "completed", true), milestone("b", "active", false)};
    auto vision = makeVision();
    _NorthStarAutopilot view({}, {}, "p1", false, vision.get(), nullptr);
    QCOMPARE(view.summary()->row("vision")->shownText(), QStringLiteral("Maps that work offline"));
    QCOMPARE(view.summary()->row("scope")->shownText(), QStringLiteral("2 in-scope · 1 open Q"));
    QCOMPARE(view.summary()->row("tech")->shownText(), QStringLiteral("Not defined yet"));
    QCOMPARE(view.summary()->row("milestones")->shownText(), QStringLiteral("1/2 done"));
    QCOMPARE(view.header()->line(), QStringLiteral("  Maps that work offline  "));
  }

  void freezeRow_data() {
    QTest::addColumn<QList<bool>>("frozen");  // one entry per milestone
    QTest::addColumn<QString>("button");      // empty: no row
    QTest::newRow("no milestones") << QList<bool>{} << "";
    QTest::newRow("none frozen") << QList<bool>{false, false} << "Approve && Freeze Spine";
    QTest::newRow("one of three frozen") << QList<bool>{true, false, false} << "Freeze Remaining Milestones";
    QTest::newRow("all frozen") << QList<bool>{true, true, true} << "";
  }
  void freezeRow() {
    QFETCH(QList<bool>, frozen);
    QFETCH(QString, button);
    for (int i = 0; i < frozen.size(); ++i) next_.milestones << milestone(QString::number(i), "active", frozen[i]);
    auto vision = makeVision();
    _NorthStarAutopilot view({}, {}, "p1", false, vision.get(), nullptr);
    QPushButton* freeze = view.freezeButton();
    QCOMPARE(freeze ? freeze->text() : QString(), button);
  }

  void openAndCloseSection_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("vision") << "vision"
                            << "North Star · Vision";
    QTest::newRow("scope") << "scope"
                           << "North Star · Scope";
    QTest::newRow("tech") << "tech"
                          << "North Star · Tech Stack";
    QTest::newRow("milestones") << "milestones"
                                << "North Star · Milestones";
  }
  void openAndCloseSection() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    next_.scope = scope(1, 0, 0);
    auto vision = makeVision();
    _NorthStarAutopilot view({}, {}, "p1", false, vision.get(), nullptr);
    view.resize(600, 500);
    view.show();
    view.summary()->row(key)->click();
    QCOMPARE(view.section(), std::optional<QString>(key));
    QVERIFY(view.detailBar());
    QCOMPARE(view.detailBar()->title(), title);
    QCOMPARE(view.detailPanel()->objectName(), "ns-detail-" + key);
    view.detailBar()->findChild<QToolButton*>()->click();
    QVERIFY(!view.section());
    QVERIFY(view.summary()->isVisible());
  }

  void keyboard() {
    next_.milestones = {milestone("a", "active", false)};
    auto vision = makeVision();
    QWidget window;
    auto* view = new _NorthStarAutopilot({}, {}, "p1", false, vision.get(), nullptr, &window);
    window.resize(640, 560);
    view->resize(640, 560);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto findings = auditKeyboard(view);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    // Return on a row opens its section.
    view->summary()->row("scope")->setFocus();
    QTest::keyClick(view->summary()->row("scope"), Qt::Key_Return);
    QTRY_COMPARE(view->section(), std::optional<QString>("scope"));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(AppTheme::build(dark));
    next_.vision = ProjectVision{.visionStatement = "Field maps that work without a signal"};
    next_.scope = scope(2, 0, 1);
    next_.techStack = ProjectTechStack{.stack = {{"Language", "Go"}, {"DB", "SQLite"}}};
    next_.milestones = {milestone("a", "completed", true), milestone("b", "active", false),
                        milestone("c", "planned", false)};
    auto vision = makeVision();
    _NorthStarAutopilot view({}, {}, "p1", dark, vision.get(), nullptr);
    view.resize(640, 520);
    view.show();
    QVERIFY(saveRender(&view, "screenshots/workspace", dark ? "north_star_dark" : "north_star_light"));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_MAIN(NorthStarTest)
#include "test_north_star.moc"
