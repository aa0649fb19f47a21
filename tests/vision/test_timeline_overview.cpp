// The timeline screen against a fake backend and a fixed clock in a pinned time zone:
// the latest fetch winning over slower earlier ones, the host's logs showing at once,
// errors over empty and non-empty periods, the empty message, when the day strip shows,
// Escape and the scroll position, filters closing a card, a card that disappears and
// returns, links, the keyboard, and renders in both brightnesses.
#include "async_test.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/clock.h"
#include "platform/url_launcher.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "timeline_test_types.h"
#include "vision/ui/timeline_cards.h"
#include "vision/ui/timeline_header.h"
#include "vision/ui/timeline_overview.h"
#include "vision/ui/timeline_range_picker.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <ctime>
#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

// Wednesday 11 March 2026, 13:00 in New York (after the spring change on the 8th).
QDateTime toNow() { return QDateTime::fromString(QStringLiteral("2026-03-11T13:00:00"), Qt::ISODate); }

Json toLogJson(const QString& id, const char* type, const QDateTime& at, const QString& content,
               const QString& planId = {}) {
  Json j{{"logId", id.toStdString()},
         {"type", type},
         {"content", content.toStdString()},
         {"createdAt", at.toMSecsSinceEpoch()}};
  if (!planId.isEmpty()) j["planId"] = planId.toStdString();
  return j;
}

ProgressLog toLog(const QString& id, ProgressLogType type, const QDateTime& at, const QString& content,
                  const QString& planId = {}) {
  ProgressLog log;
  log.logId = id;
  log.type = type;
  log.createdAt = at;
  log.content = content;
  if (!planId.isEmpty()) log.planId = planId;
  return log;
}

QStringList toKeys(const TimelineOverview& o) {
  QStringList keys;
  for (const TimelineCard& c : o.cards()) keys << c.key;
  return keys;
}

}  // namespace

class TimelineOverviewTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  std::unique_ptr<ManualClock> clock_;
  QList<std::shared_ptr<DeferredReply>> held_;
  QList<QString> heldFrom_;

  std::unique_ptr<TimelineOverview> make(QList<ProgressLog> host = {}, std::function<void()> openPlans = {}) {
    auto o = std::make_unique<TimelineOverview>("p1", std::move(host), QList<ProjectPlan>{}, false,
                                                std::move(openPlans), TimelineOverview::Options{.clock = clock_.get()});
    o->resize(900, 700);
    return o;
  }

  void holdAnswers() {
    server_->route("GET", "/api/v1/project/{id}/logs", [this](const FakeRequest& r) {
      const QString from = r.queryValue("from");
      return FakeResponse::deferred([this, from](std::shared_ptr<DeferredReply> reply) {
        held_ << std::move(reply);
        heldFrom_ << from;
      });
    });
  }

  void answerAll(const Json& list) {
    server_->route("GET", "/api/v1/project/{id}/logs",
                   [list](const FakeRequest&) { return FakeResponse::json(200, list); });
  }

 private slots:
  void initTestCase() {
    qputenv("TZ", "America/New_York");
    tzset();
  }
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-timeline"), this);
    QVERIFY(server_->isListening());
    clock_ = std::make_unique<ManualClock>(toNow().toMSecsSinceEpoch());
    held_.clear();
    heldFrom_.clear();
  }
  void cleanup() {
    held_.clear();
    delete server_;
    server_ = nullptr;
  }

  // Stepping back twice quickly: whatever order the three answers come in, the screen
  // shows the answer for the period it shows, and only that.
  void latestFetchWins_data() {
    QTest::addColumn<QList<int>>("order");  // which request is answered when
    QTest::newRow("newest first") << QList<int>{2, 1, 0};
    QTest::newRow("oldest first") << QList<int>{0, 1, 2};
    QTest::newRow("middle last") << QList<int>{2, 0, 1};
  }
  void latestFetchWins() {
    QFETCH(QList<int>, order);
    holdAnswers();
    auto o = make();
    o->show();
    QTRY_COMPARE(held_.size(), 1);
    o->periodBar()->previous()->click();
    o->periodBar()->previous()->click();
    QTRY_COMPARE(held_.size(), 3);
    const TimelinePeriod shown = TimelinePeriod::containing(TimelinePeriodKind::week, toNow()).shift(-2);
    QCOMPARE(o->period(), shown);
    QCOMPARE(heldFrom_[2], QString::number(shown.start.toMSecsSinceEpoch()));
    QSignalSpy finished(o.get(), &TimelineOverview::loadFinished);
    for (int i : order) {
      const TimelinePeriod p = TimelinePeriod::containing(TimelinePeriodKind::week, toNow()).shift(-i);
      held_[i]->send(FakeResponse::json(
          200, Json::array({toLogJson(QStringLiteral("log-%1").arg(i), "MICRO_LOG", p.start.addSecs(3600), "x")})));
    }
    QTRY_COMPARE(finished.size(), 3);
    QVERIFY(!o->isLoading());
    QCOMPARE(o->cards().size(), 1);
    QCOMPARE(o->cards()[0].latest().logId, QStringLiteral("log-2"));
  }

  void hostLogsShowAtOnce() {
    holdAnswers();
    const QDateTime lastWeek = toNow().addDays(-7);
    auto o = make({toLog("h1", ProgressLogType::taskStarted, toNow().addSecs(-3600), "Now", "p1"),
                   toLog("h2", ProgressLogType::decisionMade, lastWeek, "Back then")});
    o->show();
    QTRY_COMPARE(held_.size(), 1);
    QCOMPARE(toKeys(*o), QStringList{"plan:p1"});
    QVERIFY(o->isLoading());
    o->periodBar()->previous()->click();
    // The host's log of last week shows while its fetch runs.
    QCOMPARE(toKeys(*o), QStringList{"decision:h2"});
    QTRY_COMPARE(held_.size(), 2);
    held_[1]->send(
        FakeResponse::json(200, Json::array({toLogJson("f1", "TASK_COMPLETED", lastWeek.addSecs(60), "Fetched", "p2"),
                                             toLogJson("h2", "DECISION_MADE", lastWeek, "Server copy")})));
    QTRY_VERIFY(!o->isLoading());
    QCOMPARE(toKeys(*o), (QStringList{"plan:p2", "decision:h2"}));
    QCOMPARE(o->cards()[1].latest().content, QStringLiteral("Back then"));  // the host's copy
  }

  void failures_data() {
    QTest::addColumn<bool>("hostHasLogs");
    QTest::newRow("empty period") << false;
    QTest::newRow("host logs in the period") << true;
  }
  void failures() {
    QFETCH(bool, hostHasLogs);
    bool fail = true;
    server_->route("GET", "/api/v1/project/{id}/logs", [&fail](const FakeRequest&) {
      return fail ? FakeResponse::json(503, Json{{"message", "down"}})
                  : FakeResponse::json(200, Json::array({toLogJson("f", "MICRO_LOG", toNow().addSecs(-120), "Back")}));
    });
    QList<ProgressLog> host;
    if (hostHasLogs) host << toLog("h", ProgressLogType::microLog, toNow().addSecs(-60), "Here");
    auto o = make(host);
    QSignalSpy finished(o.get(), &TimelineOverview::loadFinished);
    o->show();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(o->error(), std::optional<QString>("Couldn't load this period."));
    QCOMPARE(o->messageTitle(), hostHasLogs ? QString() : QStringLiteral("Couldn't load this period."));
    QCOMPARE(o->grid()->isVisibleTo(o.get()), hostHasLogs);
    if (hostHasLogs) return;
    QCOMPARE(o->messageButton()->text(), QStringLiteral("Retry"));
    fail = false;
    o->messageButton()->click();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(o->error(), std::nullopt);
    QCOMPARE(o->cards().size(), 1);
  }

  void emptyPeriods_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::newRow("week") << int(TimelinePeriodKind::week) << "No activity this week"
                          << "Previous week";
    QTest::newRow("month") << int(TimelinePeriodKind::month) << "No activity this month"
                           << "Previous month";
    QTest::newRow("day") << int(TimelinePeriodKind::day) << "No activity today"
                         << "Previous day";
  }
  void emptyPeriods() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, button);
    answerAll(Json::array());
    auto o = make();
    QSignalSpy finished(o.get(), &TimelineOverview::loadFinished);
    o->show();
    QTRY_COMPARE(finished.size(), 1);
    o->selectKind(TimelinePeriodKind(kind));
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(o->messageTitle(), title);
    QCOMPARE(o->messageButton()->text(), button);
    const TimelinePeriod before = o->period();
    o->messageButton()->click();
    QCOMPARE(o->period(), before.shift(-1));
    QTRY_VERIFY(o->messageTitle().startsWith("No activity "));
    QVERIFY(!o->messageTitle().contains("this"));
  }

  void dayStrip_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("days");  // custom range length
    QTest::addColumn<bool>("strip");
    QTest::newRow("week") << int(TimelinePeriodKind::week) << 0 << true;
    QTest::newRow("day") << int(TimelinePeriodKind::day) << 0 << true;
    QTest::newRow("month") << int(TimelinePeriodKind::month) << 0 << false;
    QTest::newRow("custom 7") << int(TimelinePeriodKind::custom) << 7 << true;
    QTest::newRow("custom 8") << int(TimelinePeriodKind::custom) << 8 << false;
  }
  void dayStrip() {
    QFETCH(int, kind);
    QFETCH(int, days);
    QFETCH(bool, strip);
    answerAll(Json::array());
    auto o = make();
    o->show();
    const QDate today = toNow().date();
    o->setPeriod(kind == int(TimelinePeriodKind::custom)
                     ? TimelinePeriod::custom(today.addDays(-(days - 1)), today)
                     : TimelinePeriod::containing(TimelinePeriodKind(kind), toNow()));
    QCOMPARE(o->dayStrip()->isVisibleTo(o.get()), strip);
    if (strip) QCOMPARE(o->dayStrip()->tiles().size(), o->period().dayCount());
  }

  void stripFutureAndCounts() {
    answerAll(Json::array());
    QList<ProgressLog> host;
    for (int i = 0; i < 20; ++i)
      host << toLog(QString::number(i), ProgressLogType::microLog, toNow().addSecs(-60 * i), "m");
    host << toLog("mon", ProgressLogType::microLog, toNow().addDays(-2), "Monday");
    auto o = make(host);
    o->show();
    const QList<_TimelineButton*> tiles = o->dayStrip()->tiles();
    QCOMPARE(tiles.size(), 7);
    // Sunday 8th … Saturday 14th; today is Wednesday the 11th.
    QCOMPARE(tiles[1]->toolTip(), QStringLiteral("Monday, Mar 9 \u00B7 1 event"));
    QCOMPARE(tiles[1]->content().bar, 0.12);  // 1 of 20, still visible
    QCOMPARE(tiles[3]->content().bar, 1.0);
    QCOMPARE(tiles[0]->content().bar, -1.0);
    QVERIFY(tiles[4]->content().faded);
    QVERIFY(!tiles[4]->isEnabled());
    QCOMPARE(tiles[4]->toolTip(), QStringLiteral("Thursday, Mar 12"));
    tiles[1]->click();
    QCOMPARE(o->selectedDay(), std::optional<QDate>(QDate(2026, 3, 9)));
    QCOMPARE(o->summary().total, 1);
    tiles[1]->click();
    QCOMPARE(o->selectedDay(), std::nullopt);
  }

  void escapeAndFilters() {
    answerAll(Json::array());
    QList<ProgressLog> host{toLog("d", ProgressLogType::decisionMade, toNow().addSecs(-60), "Pick SQLite"),
                            toLog("t", ProgressLogType::taskCompleted, toNow().addSecs(-120), "Done", "p1")};
    auto o = make(host);
    o->show();
    o->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o.get()));
    o->selectKind(TimelinePeriodKind::custom);
    QVERIFY(o->pickerOpen());
    QVERIFY(o->picker());
    QVERIFY(!o->dayStrip()->isVisibleTo(o.get()));
    o->openCardAt(0);
    QCOMPARE(o->openKey(), std::optional<QString>("decision:d"));
    QVERIFY(o->detailList()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(o->openKey(), std::nullopt);
    QVERIFY(o->pickerOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!o->pickerOpen());
    QVERIFY(!o->picker());

    // A chip or a day closes an open card and filters the grid.
    o->openCardAt(1);
    QVERIFY(o->openCard());
    o->summaryRow()->chip(TimelineFilter::done)->click();
    QCOMPARE(o->openKey(), std::nullopt);
    QCOMPARE(toKeys(*o), QStringList{"plan:p1"});
    QCOMPARE(o->summary().total, 2);  // the summary follows the day, not the filter
    o->summaryRow()->chip(TimelineFilter::done)->click();
    QCOMPARE(o->filter(), std::nullopt);
    QTRY_VERIFY(!o->isLoading());
    o->summaryRow()->chip(TimelineFilter::decisions)->click();
    o->setContent({host[1]}, {});
    // The chosen filter stays shown while its count is 0, with the way out.
    QVERIFY(o->summaryRow()->chip(TimelineFilter::decisions)->isVisibleTo(o.get()));
    QCOMPARE(o->messageTitle(), QStringLiteral("Nothing matches"));
    o->messageButton()->click();
    QCOMPARE(o->filter(), std::nullopt);
  }

  void openCardComesAndGoes() {
    answerAll(Json::array());
    const ProgressLog plan = toLog("t", ProgressLogType::taskCompleted, toNow().addSecs(-120), "Done", "p1");
    const ProgressLog other = toLog("m", ProgressLogType::microLog, toNow().addSecs(-60), "Note");
    auto o = make({plan, other}, [] {});
    o->show();
    o->openCardAt(1);
    QCOMPARE(o->openKey(), std::optional<QString>("plan:p1"));
    QVERIFY(o->detailHeader()->openPlansButton()->isVisibleTo(o.get()));
    o->setContent({other}, {});
    QVERIFY(!o->openCard());
    QVERIFY(o->grid()->isVisibleTo(o.get()));
    QCOMPARE(o->messageTitle(), QString());
    o->setContent({plan, other}, {});
    QVERIFY(o->openCard());
    QVERIFY(o->detailList()->isVisibleTo(o.get()));
  }

  void scrollRestored_data() {
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("same grid") << false;
    QTest::newRow("grid shrank meanwhile") << true;
  }
  void scrollRestored() {
    QFETCH(bool, shrinks);
    answerAll(Json::array());
    QList<ProgressLog> host;
    for (int i = 0; i < 60; ++i)
      host << toLog(QString("d%1").arg(i), ProgressLogType::decisionMade, toNow().addSecs(-60 * (i + 1)), "Choice");
    auto o = make(host);
    o->resize(900, 500);
    o->show();
    QScrollBar* bar = o->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 1000);
    bar->setValue(900);
    o->openCardAt(30);
    QTRY_COMPARE(bar->value(), 0);
    if (shrinks) o->setContent(host.mid(0, 12), {});
    o->closeCard();
    if (shrinks)
      QTRY_COMPARE(bar->value(), bar->maximum());
    else
      QTRY_COMPARE(bar->value(), 900);
    if (!shrinks) QCOMPARE(o->grid()->currentRow(), 30);
  }

  void links() {
    answerAll(Json::array());
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    auto o = make({toLog("a", ProgressLogType::microLog, toNow().addSecs(-60), "Docs: https://example.com/guide/intro"),
                   toLog("b", ProgressLogType::microLog, toNow().addSecs(-120), "Notes https://example.com/b.pdf")});
    o->show();
    o->openCardAt(0);
    QCOMPARE(o->openKey(), std::optional<QString>("media"));
    _DetailList* list = o->detailList();
    QTRY_VERIFY(list->controlRect(1, _DetailDelegate::Link).isValid());
    QTest::mouseClick(list, Qt::LeftButton, {}, list->controlRect(1, _DetailDelegate::Link).center());
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl("https://example.com/guide/intro")});
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keySequence(list, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Docs"));
    UrlLauncher::setInstance(nullptr);
  }

  void keyboard() {
    answerAll(Json::array());
    QWidget window;
    window.resize(900, 700);
    auto* o = new TimelineOverview(
        "p1", {toLog("t", ProgressLogType::taskCompleted, toNow().addSecs(-60), "Done", "p1")}, {}, false, [] {},
        TimelineOverview::Options{.clock = clock_.get()}, &window);
    o->resize(900, 700);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto findings = auditKeyboard(o);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    // Return on the grid opens the current card; Escape goes back to it.
    o->grid()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(o->grid(), Qt::Key_Return);
    QVERIFY(o->openCard());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!o->openCard());
    QVERIFY(o->grid()->hasFocus());
    // The picker from the keyboard: a day in the grid, then Apply.
    o->selectKind(TimelinePeriodKind::custom);
    _MonthGrid* grid = o->picker()->grids().last();
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Return);  // the cursor starts on the range's first day
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    o->picker()->applyButton()->click();
    QCOMPARE(o->period().kind, TimelinePeriodKind::custom);
    QCOMPARE(o->period().dayCount(), 2);
  }

  void renders_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("view");
    for (const bool dark : {false, true})
      for (const char* v : {"grid", "detail", "picker", "empty", "compact"})
        QTest::addRow("%s %s", v, dark ? "dark" : "light") << dark << QString(v);
  }
  void renders() {
    QFETCH(bool, dark);
    QFETCH(QString, view);
    AppTheme::apply(AppTheme::build(dark));
    answerAll(Json::array());
    QList<ProgressLog> host;
    if (view != "empty") {
      const QDateTime n = toNow();
      host = {toLog("1", ProgressLogType::taskCompleted, n.addSecs(-600), "Receipt page renders", "p1"),
              toLog("2", ProgressLogType::taskFailed, n.addSecs(-3600 * 20), "Card form test failed", "p1"),
              toLog("3", ProgressLogType::planCreated, n.addDays(-2), "Checkout flow", "p1"),
              toLog("4", ProgressLogType::decisionMade, n.addSecs(-7200),
                    "Use a hosted checkout instead of storing cards, so no card data ever touches our servers."),
              toLog("5", ProgressLogType::ceoReview, n.addDays(-1), "Iteration 3 reviewed"),
              toLog("6", ProgressLogType::microLog, n.addSecs(-300), "Wireframe: https://example.com/files/wire.pdf"),
              toLog("7", ProgressLogType::strategyTriggered, n.addDays(-3), "Board discussion on pricing"),
              toLog("8", ProgressLogType::microLog, n.addSecs(-9000), "Synced the catalogue")};
    }
    auto o = std::make_unique<TimelineOverview>(
        "p1", host, QList<ProjectPlan>{}, dark, [] {}, TimelineOverview::Options{.clock = clock_.get()});
    o->resize(view == "compact" ? 420 : 960, 720);
    o->show();
    QTRY_VERIFY(!o->isLoading());  // the period's answer is in: no loading line
    if (view == "detail") o->openCardAt(1);
    if (view == "picker") o->selectKind(TimelinePeriodKind::custom);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    QVERIFY(saveRender(o.get(), "screenshots/timeline", QStringLiteral("%1_%2").arg(view, dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::build(false));
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  // The app's keyboard behaviour: the focus ring, buttons named by their tool tips.
  KeyboardAccess::install(app);
  AppTheme::apply(AppTheme::light());
  TimelineOverviewTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_timeline_overview.moc"
