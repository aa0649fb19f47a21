// The run-time ledger: durations, clock times and one-line cuts; the header's warning
// at more than a minute unaccounted; a run with no wall time; the outcome colours (exact
// upper-case texts only); empty sections; and the poll, which shows the admin-only note
// on a failure even after a report, brings the report back, runs only while shown and
// drops what an earlier project answers.
#include "autopilot/run_time_report.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/report_tab_pieces.h"
#include "autopilot/ui/run_time_tab.h"
#include "gallery.h"
#include "log_capture.h"
#include "report_tab_rig.h"
#include "theme/app_theme.h"

#include <QDateTime>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;
using hv::run_time::_clock;
using hv::run_time::_dur;
using hv::run_time::_oneLine;

namespace {

Json runTimeReport(Json extra = Json::object()) {
  Json r{{"steps", 4},
         {"wallMs", 600'000},
         {"attributedMs", 450'000},
         {"unattributedMs", 150'000},
         {"windowFrom", 1'700'000'000'000},
         {"windowTo", 1'700'000'600'000},
         {"byKind", {{"PLAN", {{"count", 1}, {"totalMs", 100'000}}}, {"TASK", {{"count", 3}, {"totalMs", 350'000}}}}},
         {"longest", Json::array({Json{{"startedAt", 1'700'000'000'000},
                                       {"kind", "TASK"},
                                       {"durationMs", 200'000},
                                       {"outcome", "FAIL"},
                                       {"label", "build"}}})},
         {"gaps", Json::array({Json{{"from", 1'700'000'100'000},
                                    {"to", 1'700'000'250'000},
                                    {"durationMs", 150'000},
                                    {"after", "PLAN"},
                                    {"before", "TASK"}}})},
         {"blindSpots", Json::array({Json{{"kind", "TASK"},
                                          {"durationMs", 42'000},
                                          {"missedKind", "PLAN"},
                                          {"missedLabel", "plan 2"},
                                          {"missedOutcome", "FAIL"}}})}};
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    if (it.value().is_null())
      r.erase(it.key());
    else
      r[it.key()] = it.value();
  }
  return r;
}

/// A tab on its own, shown, with the report of `rig` loaded.
struct ShownTab {
  std::unique_ptr<RunTimeTab> tab;
  ShownTab(ReportTabRig& rig, bool isDark = false, const QString& project = QStringLiteral("p1")) {
    tab = std::make_unique<RunTimeTab>(project, isDark, nullptr, RunTimeTabOptions{.clock = &rig.clock()});
    tab->resize(760, 900);
    tab->show();
  }
};

}  // namespace

class RunTimeTabTest : public QObject {
  Q_OBJECT

 private slots:
  void durations_data() {
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("850") << 850.0 << "850ms";
    QTest::newRow("1,499") << 1'499.0 << "1s";
    QTest::newRow("89,400") << 89'400.0 << "89s";
    QTest::newRow("89,500") << 89'500.0 << "1m30s";
    QTest::newRow("187,000") << 187'000.0 << "3m07s";
    QTest::newRow("3,599,000") << 3'599'000.0 << "59m59s";
    QTest::newRow("3,600,000") << 3'600'000.0 << "1h00m";
    QTest::newRow("3,900,000") << 3'900'000.0 << "1h05m";
    QTest::newRow("999.6") << 999.6 << "1000ms";
    QTest::newRow("0") << 0.0 << "0ms";
    QTest::newRow("absurdly large stays finite") << 1e300 << "2400000000h00m";
  }
  void durations() {
    QFETCH(double, ms);
    QFETCH(QString, text);
    QCOMPARE(_dur(ms), text);
  }

  void clockTimes() {
    QCOMPARE(_clock(0), QStringLiteral("--:--"));
    QCOMPARE(_clock(-5), QStringLiteral("--:--"));
    const qint64 at = QDateTime(QDate(2026, 3, 1), QTime(9, 5)).toMSecsSinceEpoch();
    QCOMPARE(_clock(double(at)), QStringLiteral("09:05"));
  }

  void oneLines_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("line");
    const QString sixty = QString(60, QLatin1Char('x'));
    QTest::newRow("60 characters at 52") << "\"" + sixty + "\"" << 52 << QString(51, QLatin1Char('x')) + "…";
    QTest::newRow("exactly max") << "\"abcd\"" << 4 << "abcd";
    QTest::newRow("one over max") << "\"abcde\"" << 4 << "abc…";
    QTest::newRow("first line empty") << "\"\\nwhatever follows\"" << 52 << "";
    QTest::newRow("first line trimmed") << "\"  step one  \\nstep two\"" << 52 << "step one";
    QTest::newRow("absent") << "null" << 12 << "";
    QTest::newRow("a number") << "3" << 12 << "3";
  }
  void oneLines() {
    QFETCH(QString, value);
    QFETCH(int, max);
    QFETCH(QString, line);
    QCOMPARE(_oneLine(json::parse(value.toUtf8()), max), line);
  }

  // A step's label of 60 characters shows 51 and "…" in the longest steps.
  void longLabelIsCut() {
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport(
        {{"longest", Json::array({Json{{"kind", "TASK"}, {"outcome", "PASS"}, {"label", std::string(60, 'y')}}})}}));
    ShownTab shown(rig);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    auto* label = shown.tab->reportBody()->findChild<ElidedText*>(QStringLiteral("stepLabel"));
    QVERIFY(label);
    QCOMPARE(label->fullText(), QString(51, QLatin1Char('y')) + QStringLiteral("…"));
  }

  void unaccountedWarning_data() {
    QTest::addColumn<double>("unattributed");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("line");
    QTest::newRow("exactly a minute") << 60'000.0 << false << "75% attributed · 60s unaccounted";
    QTest::newRow("a millisecond more") << 60'001.0 << true
                                        << "75% attributed · 60s UNACCOUNTED — time inside the run no step claims";
  }
  void unaccountedWarning() {
    QFETCH(double, unattributed);
    QFETCH(bool, warns);
    QFETCH(QString, line);
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport({{"unattributedMs", unattributed}}));
    ShownTab shown(rig, true);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QLabel* attribution = reportLabelNamed(shown.tab->reportBody(), QStringLiteral("attribution"));
    QVERIFY(attribution);
    QCOMPARE(attribution->text(), line);
    const QColor amber = AppTheme::canvasAmber(true);
    QCOMPARE(reportLabelColour(attribution), warns ? amber : AppTheme::muted(true));
    QCOMPARE(attribution->font().weight(), warns ? QFont::DemiBold : QFont::Normal);
    auto* header = shown.tab->reportBody()->findChild<ReportBox*>(QStringLiteral("runTimeHeader"));
    QVERIFY(header);
    QCOMPARE(header->outline(), warns ? withOpacity(amber, 0.5) : AppTheme::border(true));
  }

  // No wall time with steps recorded: 0ms, 0% attributed, every share 0% and every bar
  // its 2-pixel least.
  void noWallTime() {
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport({{"wallMs", 0}, {"attributedMs", 0}, {"unattributedMs", 0}}));
    ShownTab shown(rig);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QWidget* body = shown.tab->reportBody();
    QCOMPARE(reportLabelNamed(body, QStringLiteral("wallTime"))->text(), QStringLiteral("0ms"));
    QVERIFY(reportLabelNamed(body, QStringLiteral("attribution"))->text().startsWith(QStringLiteral("0% attributed")));
    const auto shares = body->findChildren<QLabel*>(QStringLiteral("kindShare"));
    QCOMPARE(shares.size(), 2);
    for (QLabel* s : shares) QCOMPARE(s->text(), QStringLiteral("0%"));
    const auto bars = body->findChildren<ReportShareBar*>(QStringLiteral("kindBar"));
    QCOMPARE(bars.size(), 2);
    for (ReportShareBar* b : bars) {
      QVERIFY(b->width() > 2);
      QCOMPARE(b->filled(), 2.0);
    }
  }

  void headerCountsSteps() {
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport({{"steps", 1}, {"windowFrom", 0}}));
    ShownTab shown(rig);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    const QString window = reportLabelNamed(shown.tab->reportBody(), QStringLiteral("window"))->text();
    QVERIFY2(window.startsWith(QStringLiteral("--:-- – ")), qPrintable(window));
    QVERIFY2(window.endsWith(QStringLiteral("   ·   1 steps")), qPrintable(window));
  }

  // Kinds by total, largest first, with their share of the wall time.
  void kindsByTotal() {
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport());
    const auto rows = run_time::kindRows(runTimeReport());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].kind, QStringLiteral("TASK"));
    ShownTab shown(rig);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QStringList shares;
    for (QLabel* s : shown.tab->reportBody()->findChildren<QLabel*>(QStringLiteral("kindShare"))) shares << s->text();
    QCOMPARE(shares, (QStringList{"58%", "17%"}));
  }

  void outcomeColours_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("tone");
    QTest::newRow("FAIL") << "FAIL" << int(CanvasTone::red);
    QTest::newRow("REFUSED") << "REFUSED" << int(CanvasTone::red);
    QTest::newRow("UNREACHABLE") << "UNREACHABLE" << int(CanvasTone::amber);
    QTest::newRow("STOOD") << "STOOD" << int(CanvasTone::amber);
    QTest::newRow("fail in lower case") << "fail" << int(CanvasTone::muted);
    QTest::newRow("Stood") << "Stood" << int(CanvasTone::muted);
    QTest::newRow("PASS") << "PASS" << int(CanvasTone::muted);
  }
  void outcomeColours() {
    QFETCH(QString, outcome);
    QFETCH(int, tone);
    for (const bool dark : {false, true}) {
      ReportTabRig rig(QStringLiteral("/ceo/time"));
      rig.answerReport(runTimeReport(
          {{"longest", Json::array({Json{{"kind", "TASK"}, {"outcome", json::toStd(outcome)}, {"label", "x"}}})}}));
      ShownTab shown(rig, dark);
      QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
      QLabel* label = reportLabelNamed(shown.tab->reportBody(), QStringLiteral("outcome"));
      QVERIFY(label);
      QCOMPARE(label->text(), outcome);
      QCOMPARE(reportLabelColour(label), AppTheme::canvasTone(static_cast<CanvasTone>(tone), dark));
    }
  }

  void emptySections_data() {
    QTest::addColumn<QStringList>("drop");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("no gaps, no blind spots")
        << QStringList{"gaps", "blindSpots"}
        << QStringList{"No unattributed gaps over a minute.",
                       "No blind spots — every step that followed a failure was handed it.", "WHERE THE TIME WENT",
                       "LONGEST STEPS"}
        << QStringList{"UNATTRIBUTED GAPS", "BLIND SPOTS"};
    QTest::newRow("no longest, no kinds: titles alone")
        << QStringList{"longest", "byKind"} << QStringList{"WHERE THE TIME WENT", "LONGEST STEPS", "UNATTRIBUTED GAPS"}
        << QStringList{"FAIL", "1x", "3x"};
  }
  void emptySections() {
    QFETCH(QStringList, drop);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Json extra = Json::object();
    for (const QString& key : drop) extra[json::toStd(key)] = nullptr;
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport(extra));
    ShownTab shown(rig);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    const QStringList texts = reportTexts(shown.tab->reportBody());
    for (const QString& t : present) QVERIFY2(texts.contains(t), qPrintable(t));
    for (const QString& t : absent) QVERIFY2(!texts.contains(t), qPrintable(t));
  }

  void blindSpotLine() {
    QCOMPARE(run_time::missedLine(runTimeReport()["blindSpots"][0]),
             QStringLiteral("did NOT get  PLAN \"plan 2\" (FAIL)"));
    QCOMPARE(run_time::gapNeighbours(runTimeReport()["gaps"][0]), QStringLiteral("after PLAN · before TASK"));
  }

  void notes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("note");
    QTest::newRow("forbidden") << 403 << "" << int(RunTimeTab::Shown::denied)
                               << "This report is available to the admin only.";
    QTest::newRow("not found") << 404 << "" << int(RunTimeTab::Shown::denied)
                               << "This report is available to the admin only.";
    QTest::newRow("not an object") << 200 << "[1]" << int(RunTimeTab::Shown::denied)
                                   << "This report is available to the admin only.";
    QTest::newRow("no steps") << 200 << R"({"wallMs": 5})" << int(RunTimeTab::Shown::noSteps)
                              << "This run has recorded no steps yet.\nThe ledger starts at the first board meeting.";
  }
  void notes() {
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(int, shown);
    QFETCH(QString, note);
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answer([status, body](const QString&) {
      return status == 200 ? FakeResponse::text(200, body.toUtf8(), "application/json")
                           : FakeResponse::json(status, Json{{"message", "no"}});
    });
    ShownTab tab(rig);
    QCOMPARE(tab.tab->shown(), RunTimeTab::Shown::loading);
    QTRY_COMPARE(int(tab.tab->shown()), shown);
    QCOMPARE(reportLabelNamed(tab.tab->reportBody(), QStringLiteral("reportNote"))->text(), note);
  }

  // A failed poll after a report shows the admin-only note; the next good one brings the
  // report back. Polls run every 15 s, only while the tab is shown.
  void pollsWhileShownAndRecovers() {
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.answerReport(runTimeReport());
    ShownTab shown(rig);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QCOMPARE(rig.requests(), 1);
    rig.answerStatus(403);
    rig.clock().advance(RunTimeTab::kPollMs - 1);
    QCOMPARE(rig.requests(), 1);
    rig.clock().advance(1);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::denied);
    rig.answerReport(runTimeReport());
    rig.clock().advance(RunTimeTab::kPollMs);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QCOMPARE(rig.requests(), 3);

    shown.tab->hide();
    QVERIFY(!shown.tab->isPolling());
    rig.clock().advance(5 * RunTimeTab::kPollMs);
    QCOMPARE(rig.clock().pendingTimers(), 0);
    QCOMPARE(rig.requests(), 3);
    shown.tab->show();
    QVERIFY(shown.tab->isPolling());
    QTRY_COMPARE(rig.requests(), 4);  // at once when shown again
  }

  // A slow reply for the earlier project changes nothing once the tab shows another.
  void projectChangeDropsEarlierReplies() {
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    rig.hold();
    ShownTab shown(rig, false, QStringLiteral("old"));
    QTRY_COMPARE(rig.heldCount(), 1);
    shown.tab->setProjectId(QStringLiteral("new"));
    QTRY_COMPARE(rig.heldCount(), 2);
    QVERIFY(rig.release(QStringLiteral("new"), FakeResponse::json(200, runTimeReport({{"steps", 7}}))));
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    // The old reply fails (a body that is not JSON, which the client logs): once it has
    // arrived, the view still shows the new project's report, not the admin-only note.
    LogCapture log;
    QVERIFY(rig.release(QStringLiteral("old"), FakeResponse::text(200, "oops", "application/json")));
    QTRY_VERIFY(log.contains(QStringLiteral("AutopilotCanvasApi.runTime failed")));
    QCOMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QVERIFY(reportLabelNamed(shown.tab->reportBody(), QStringLiteral("window"))->text().endsWith("7 steps"));
  }

  // The ledger in both palettes, grabbed into build/canvas-report-gallery for people to
  // look at: the warning header, kinds, longest steps, a gap and a blind spot.
  void gallery_data() { addLightAndDarkRows(); }
  void gallery() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ReportTabRig rig(QStringLiteral("/ceo/time"));
    Json report = runTimeReport();
    report["longest"].push_back(Json{{"startedAt", 1'700'000'200'000},
                                     {"kind", "PLAN_CREATED"},
                                     {"durationMs", 89'500},
                                     {"outcome", "STOOD"},
                                     {"label", "Plan 2: the payment flow with a label long enough to be cut short"}});
    rig.answerReport(report);
    ShownTab shown(rig, dark);
    QTRY_COMPARE(shown.tab->shown(), RunTimeTab::Shown::report);
    QVERIFY(reportLabelNamed(shown.tab->reportBody(), QStringLiteral("attribution"))->text().contains("UNACCOUNTED"));
    QVERIFY(saveRender(shown.tab.get(), QStringLiteral("canvas-report-gallery"),
                       dark ? QStringLiteral("run-time-dark") : QStringLiteral("run-time-light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(RunTimeTabTest)
#include "test_run_time_tab.moc"
