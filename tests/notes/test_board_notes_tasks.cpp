// The notes, tasks and timeline tabs: how a note's label files it and picks its chip,
// the sub-tabs with their counts, the tasks list with its priorities and decisions, the
// models under QAbstractItemModelTester, and when the timeline shows the start banner.
#include "fake_backend.h"
#include "gallery.h"
#include "notes/board_notes.h"
#include "notes/ui/board_notes_view.h"
#include "notes/ui/board_tasks_view.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "theme/app_theme.h"
#include "vision/ui/timeline_overview.h"
#include "vision/ui/timeline_tab.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

ProgressLog note(const QString& id, const QString& content, qint64 at = 1'750'000'000'000) {
  ProgressLog log;
  log.logId = id;
  log.sourceType = QStringLiteral("NOTE");
  log.content = content;
  log.createdAt = QDateTime::fromMSecsSinceEpoch(at);
  return log;
}

}  // namespace

class BoardNotesTasksTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::build(false)); }

  void labelsAndKinds_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("chip");  // empty: no chip
    QTest::newRow("risk") << "Risk: The API may change"
                          << "Risk" << int(NoteKind::risk) << "The API may change"
                          << "⚠️ RISK";
    QTest::newRow("leading colon") << ": starts with a colon"
                                   << "" << int(NoteKind::note) << ": starts with a colon"
                                   << "";
    QTest::newRow("memo emoji") << "📝 Insight: people share maps"
                                << "Insight" << int(NoteKind::insight) << "people share maps"
                                << "💡 INSIGHT";
    QTest::newRow("key assumptions") << "key assumptions: offline first"
                                     << "key assumptions" << int(NoteKind::assumption) << "offline first"
                                     << "🔲 ASSUMPTION";
    QTest::newRow("risky question: RISK first") << "risky question: what if it rains?"
                                                << "risky question" << int(NoteKind::risk) << "what if it rains?"
                                                << "⚠️ RISK";
    QTest::newRow("Q files and shows as a question") << "Q: who pays?"
                                                     << "Q" << int(NoteKind::question) << "who pays?"
                                                     << "❓ QUESTION";
    QTest::newRow("no colon") << "A plain remark"
                              << "" << int(NoteKind::note) << "A plain remark"
                              << "";
    QTest::newRow("emoji alone as label") << "📝: only the memo"
                                          << "" << int(NoteKind::note) << "only the memo"
                                          << "";
    QTest::newRow("other label") << "Idea: a map view"
                                 << "Idea" << int(NoteKind::note) << "a map view"
                                 << "📝 NOTE";
  }
  void labelsAndKinds() {
    QFETCH(QString, content);
    QFETCH(QString, label);
    QFETCH(int, kind);
    QFETCH(QString, body);
    QFETCH(QString, chip);
    QCOMPARE(noteLabel(content), label);
    QCOMPARE(int(_canonicalType(noteLabel(content))), kind);
    QCOMPARE(noteBody(content), body);
    BoardNotesModel model;
    model.setLogs({note("n1", content)});
    const QModelIndex i = model.index(0);
    QCOMPARE(i.data(BoardNotesModel::LabelRole).toString(), label);
    QCOMPARE(i.data(BoardNotesModel::BodyRole).toString(), body);
    // The chip shows only with a label, in the kind the note is filed under.
    const QString shown =
        label.isEmpty() ? QString() : noteChipText(NoteKind(i.data(BoardNotesModel::KindRole).toInt()));
    QCOMPARE(shown, chip);
  }

  void subTabs_data() {
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("no notes: the board alone") << QStringList{} << QStringList{};
    QTest::newRow("only plain notes") << QStringList{"a remark", "Idea: x"}
                                      << QStringList{"📌 Pinned", "✨ All Insights (2)", "📝 Notes (2)"};
    QTest::newRow("every kind") << QStringList{"Risk: a", "Risk: b", "Q: c", "Insight: d", "assumption: e", "f"}
                                << QStringList{"📌 Pinned",        "✨ All Insights (6)", "⚠️ Risks (2)",
                                               "❓ Questions (1)", "💡 Insights (1)",     "🔲 Assumptions (1)",
                                               "📝 Notes (1)"};
  }
  void subTabs() {
    QFETCH(QStringList, contents);
    QFETCH(QStringList, tabs);
    QList<ProgressLog> logs;
    for (int i = 0; i < contents.size(); ++i) logs << note(QString::number(i), contents[i]);
    _ProjectNotesTab tab("P1", new QLabel("board"), false);
    tab.resize(640, 480);
    tab.setNoteLogs(logs);
    QCOMPARE(tab.tabLabels(), tabs);
    // Each sub-tab lists exactly the entries its count names.
    for (int i = 1; i < tabs.size(); ++i) {
      const QString label = tabs[i];
      const int n = label.section('(', -1).chopped(1).toInt();
      QVERIFY(tab.listAt(i));
      QCOMPARE(tab.listAt(i)->model()->rowCount(), n);
    }
  }

  void subTabKeepsSelection() {
    _ProjectNotesTab tab("P1", new QLabel("board"), false);
    tab.setNoteLogs({note("1", "Risk: a"), note("2", "b")});
    QCOMPARE(tab.tabBar()->currentIndex(), 0);  // starts at the pinned board
    tab.tabBar()->setCurrentIndex(2);           // Risks
    tab.setNoteLogs({note("1", "Risk: a"), note("2", "b"), note("3", "Q: c")});
    QCOMPARE(tab.tabBar()->tabText(tab.tabBar()->currentIndex()), QStringLiteral("⚠️ Risks (1)"));
  }

  void notesModelTester() {
    BoardNotesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    BoardNotesKindFilter risks(NoteKind::risk, &model);
    QAbstractItemModelTester filterTester(&risks, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setLogs({note("1", "Risk: a"), note("2", "b")});
    QCOMPARE(risks.rowCount(), 1);
    model.setLogs({note("1", "Risk: a"), note("2", "Risk: b"), note("3", "c")});
    QCOMPARE(risks.rowCount(), 2);
    model.setLogs({});
    QCOMPARE(risks.rowCount(), 0);
  }

  void priorities_data() {
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("high, lower case") << "high"
                                      << "HIGH" << material::red;
    QTest::newRow("HIGH") << "HIGH"
                          << "HIGH" << material::red;
    QTest::newRow("low") << "Low"
                         << "LOW" << material::grey;
    QTest::newRow("MEDIUM") << "MEDIUM"
                            << "MED" << material::amber;
    QTest::newRow("urgent") << "urgent"
                            << "MED" << material::amber;
    QTest::newRow("empty") << ""
                           << "MED" << material::amber;
  }
  void priorities() {
    QFETCH(QString, priority);
    QFETCH(QString, badge);
    QFETCH(QRgb, colour);
    BoardTasksModel model;
    model.setContent({ProjectTask{.id = "t1", .text = "Ship it", .priority = priority}}, {});
    const QModelIndex task = model.index(1);
    QCOMPARE(task.data(BoardTasksModel::BadgeRole).toString(), badge);
    QCOMPARE(task.data(BoardTasksModel::BadgeColourRole).value<QColor>(), QColor::fromRgba(colour));
  }

  void tasksList() {
    _BoardTasksTab tab(false);
    QVERIFY(tab.showsEmpty());
    QAbstractItemModelTester tester(tab.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    tab.setContent({ProjectTask{.id = "t1", .text = "Draft the map view", .priority = "high"},
                    ProjectTask{.id = "t2", .text = "Pick a tile server", .priority = "urgent"}},
                   {ProjectDecision{.date = "2026-12-01", .decision = "Offline first"},
                    ProjectDecision{.date = "", .decision = "No accounts in v1"}});
    QVERIFY(!tab.showsEmpty());
    const auto* m = tab.model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r) texts << m->index(r).data(BoardTasksModel::TextRole).toString();
    QCOMPARE(texts, (QStringList{"Tasks (2)", "Draft the map view", "Pick a tile server", "", "Key Decisions (2)",
                                 "Offline first", "No accounts in v1"}));
    // A decision without a date shows none.
    QCOMPARE(m->index(5).data(BoardTasksModel::DateRole).toString(), QStringLiteral("2026-12-01"));
    QCOMPARE(m->index(6).data(BoardTasksModel::DateRole).toString(), QString());
    QCOMPARE(m->index(6).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Decision: No accounts in v1"));
    // Headings and the gap are not keyboard stops.
    QVERIFY(!(m->flags(m->index(0)) & Qt::ItemIsSelectable));
    QVERIFY(m->flags(m->index(1)) & Qt::ItemIsSelectable);
    // Decisions only: no tasks heading, no gap.
    tab.setContent({}, {ProjectDecision{.date = "", .decision = "Offline first"}});
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0).data(BoardTasksModel::TextRole).toString(), QStringLiteral("Key Decisions (1)"));
    tab.setContent({}, {});
    QVERIFY(tab.showsEmpty());
  }

  void timelineBanner_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("status");  // "": no CEO status
    QTest::addColumn<bool>("banner");
    QTest::newRow("no status") << "p1"
                               << "" << true;
    QTest::newRow("idle") << "p1"
                          << "idle" << true;
    QTest::newRow("home") << "__default__"
                          << "idle" << false;
    for (const char* s : {"running", "awaiting_approval", "completed", "failed", "blocked"})
      QTest::newRow(s) << "p1" << s << false;
  }
  void timelineBanner() {
    QFETCH(QString, projectId);
    QFETCH(QString, status);
    QFETCH(bool, banner);
    FakeBackend server(QStringLiteral("tok"));
    server.route("GET", "/api/v1/project/{id}", [](const FakeRequest& r) {
      Json p = {{"projectId", r.params.value("id").toStdString()}, {"name", "P"}};
      if (r.params.value("id") == "__default__") p["isDefault"] = true;
      return FakeResponse::json(200, p);
    });
    server.route("GET", "/api/v1/project/{id}/plans",
                 [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server.route("GET", "/api/v1/project/{id}/logs", [](const FakeRequest&) {
      return FakeResponse::json(200, Json::array({Json{{"logId", "l1"}, {"content", "Kick-off"}}}));
    });
    server.route("GET", "/api/v1/projects/{id}/ceo/status", [status](const FakeRequest&) {
      return status.isEmpty() ? FakeResponse::json(404, Json::object())
                              : FakeResponse::json(200, Json{{"status", status.toStdString()}});
    });
    MemoryPreferences prefs;
    ProjectRecentStore recent(&prefs);
    ProjectCubit projects(&recent);
    int opened = 0;
    _TimelineTab tab(projectId, false, &projects, [&opened] { ++opened; });
    tab.resize(640, 400);
    auto t = projects.selectProject(projectId);
    QTRY_VERIFY(std::holds_alternative<ProjectDetailLoaded>(projects.state()));
    QTRY_VERIFY(!tab.overview()->cards().isEmpty());
    QCOMPARE(tab.showsBanner(), banner);
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(AppTheme::build(dark));
    _ProjectNotesTab notes("P1", new QLabel("board"), dark);
    notes.resize(640, 520);
    notes.setNoteLogs({note("1", "Risk: The tile server may rate-limit us during the field trial."),
                       note("2", "Q: Who owns the offline cache?"),
                       note("3", "📝 Insight: Rangers share maps over radio, not phones."),
                       note("4", ": a note that starts with a colon")});
    notes.tabBar()->setCurrentIndex(1);
    notes.show();
    QVERIFY(saveRender(&notes, "screenshots/workspace", dark ? "notes_dark" : "notes_light"));
    _BoardTasksTab tasks(dark);
    tasks.resize(640, 420);
    tasks.setContent({ProjectTask{.id = "t1", .text = "Draft the map view", .priority = "high"},
                      ProjectTask{.id = "t2", .text = "Pick a tile server", .priority = "low"},
                      ProjectTask{.id = "t3", .text = "Write the sync protocol", .priority = "MEDIUM"}},
                     {ProjectDecision{.date = "2026-12-01", .decision = "Offline first"},
                      ProjectDecision{.date = "", .decision = "No accounts in v1"}});
    tasks.show();
    QVERIFY(saveRender(&tasks, "screenshots/workspace", dark ? "tasks_dark" : "tasks_light"));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_MAIN(BoardNotesTasksTest)
#include "test_board_notes_tasks.moc"
