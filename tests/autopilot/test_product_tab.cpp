// The product tab: the headline's warning and bar, statuses and their words, modules,
// vision and creep rows, features opened by their milestone id (and by keyboard), the
// measurement time, and the poll: a failure keeps the last report, a project change
// clears it and drops what the earlier project answers late.
#include "autopilot/product_report.h"
#include "autopilot/ui/product_tab.h"
#include "autopilot/ui/report_tab_pieces.h"
#include "gallery.h"
#include "log_capture.h"
#include "report_tab_rig.h"
#include "theme/app_theme.h"

#include <QDateTime>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

Json productReport(Json extra = Json::object()) {
  Json r{{"features", Json::array({Json{{"milestoneId", "m1"},
                                        {"title", "Checkout"},
                                        {"status", "NOT_MET"},
                                        {"acceptedBy", "dana"},
                                        {"capabilities", Json::array({Json{{"text", "Pay by card"},
                                                                           {"status", "NOT_MET"},
                                                                           {"kind", "e2e_test"},
                                                                           {"module", "payments"},
                                                                           {"evidence", "card refused"},
                                                                           {"measuredAt", 0}}})}},
                                   Json{{"milestoneId", "m2"}, {"status", "FOO"}}})},
         {"proven", 2},
         {"total", 3},
         {"counts", {{"PROVEN", 2}, {"NOT_MET", 1}}},
         {"modules", Json::array({Json{{"name", "web"}, {"behaviourallyMeasured", true}},
                                  Json{{"name", "pay"}, {"behaviourallyMeasured", "yes"}},
                                  Json{{"name", "db"}, {"behaviourallyMeasured", true}}})},
         {"vision",
          {{"items", Json::array({Json{{"id", "s1"}, {"description", "  "}, {"coverage", "PROVEN"}},
                                  Json{{"description", ""}}})},
           {"creep", Json::array({Json{{"description", "Wholesale"}}})},
           {"dangling", Json::array({"s9", 4})},
           {"uncovered", 1},
           {"total", 2},
           {"scopeFrozen", true}}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    if (it.value().is_null())
      r.erase(it.key());
    else
      r[it.key()] = it.value();
  }
  return r;
}

struct ShownProduct {
  std::unique_ptr<ProductTab> tab;
  ShownProduct(ReportTabRig& rig, bool isDark = false, const QString& project = QStringLiteral("p1")) {
    tab = std::make_unique<ProductTab>(project, isDark, nullptr, ProductTabOptions{.clock = &rig.clock()});
    tab->resize(760, 1200);
    tab->show();
  }
};

}  // namespace

class ProductTabTest : public QObject {
  Q_OBJECT

 private slots:
  void statusWords_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    QTest::addColumn<bool>("hinted");
    QTest::newRow("PROVEN") << "PROVEN"
                            << "works" << int(CanvasTone::green) << true;
    QTest::newRow("BUILT_UNPROVEN") << "BUILT_UNPROVEN"
                                    << "built, unproven" << int(CanvasTone::amber) << true;
    QTest::newRow("ACCEPTED_UNPROVEN") << "ACCEPTED_UNPROVEN"
                                       << "accepted, unproven" << int(CanvasTone::amber) << true;
    QTest::newRow("NOT_MET") << "NOT_MET"
                             << "not working" << int(CanvasTone::red) << true;
    QTest::newRow("PENDING_MANUAL") << "PENDING_MANUAL"
                                    << "needs your eyes" << int(CanvasTone::blue) << true;
    QTest::newRow("UNCHECKABLE") << "UNCHECKABLE"
                                 << "could not be checked" << int(CanvasTone::muted) << true;
    QTest::newRow("NOT_MEASURED") << "NOT_MEASURED"
                                  << "never checked" << int(CanvasTone::muted) << true;
    QTest::newRow("FOO") << "FOO"
                         << "foo" << int(CanvasTone::muted) << false;
  }
  void statusWords() {
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(int, tone);
    QFETCH(bool, hinted);
    QCOMPARE(product::_statusLabel(status), label);
    QCOMPARE(int(product::_statusTone(status)), tone);
    QCOMPARE(!product::_statusHint(status).isEmpty(), hinted);
    QCOMPARE(product::legendOrder().contains(status), hinted);
  }

  void measurementTimes_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    const qint64 at = QDateTime(QDate(2026, 3, 1), QTime(9, 5)).toMSecsSinceEpoch();
    QTest::newRow("1 March 09:05") << QString::number(at) << "1/3 09:05";
    QTest::newRow("with a fraction") << QString::number(at) + ".7"
                                     << "1/3 09:05";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("0.9") << "0.9"
                         << "";
    QTest::newRow("text") << R"("1700000000000")"
                          << "";
    QTest::newRow("absent") << "null"
                            << "";
    QTest::newRow("past the last date") << "1e300"
                                        << "";
  }
  void measurementTimes() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(product::_when(json::parse(value.toUtf8())), text);
  }

  void bar_data() {
    QTest::addColumn<QString>("counts");
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("tooltips");
    QTest::newRow("two thirds works, one third not working")
        << R"({"NOT_MET": 1, "PROVEN": 2})" << 3.0 << QStringList{"2 × works", "1 × not working"};
    QTest::newRow("total 0: no bar") << R"({"PROVEN": 2})" << 0.0 << QStringList{};
    QTest::newRow("nothing counted: no bar") << R"({"PROVEN": 0, "FOO": 3})" << 5.0 << QStringList{};
    QTest::newRow("bar order") << R"({"NOT_MEASURED": 1, "PENDING_MANUAL": 1, "BUILT_UNPROVEN": 1})" << 3.0
                               << QStringList{"1 × built, unproven", "1 × needs your eyes", "1 × never checked"};
  }
  void bar() {
    QFETCH(QString, counts);
    QFETCH(double, total);
    QFETCH(QStringList, tooltips);
    QStringList got;
    for (const auto& s : product::barSegments(json::parse(counts.toUtf8()), total)) got << s.tooltip;
    QCOMPARE(got, tooltips);
  }

  // The headline: amber and the warning when nothing is proven out of something; the
  // segments of the bar fill the width in proportion.
  void headline_data() {
    QTest::addColumn<int>("proven");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<bool>("bar");
    QTest::newRow("0 of 5") << 0 << 5 << true << true;
    QTest::newRow("0 of 0") << 0 << 0 << false << false;
    QTest::newRow("2 of 3") << 2 << 3 << false << true;
  }
  void headline() {
    QFETCH(int, proven);
    QFETCH(int, total);
    QFETCH(bool, warns);
    QFETCH(bool, bar);
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    rig.answerReport(productReport({{"proven", proven}, {"total", total}}));
    ShownProduct shown(rig, true);
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    QWidget* body = shown.tab->reportBody();
    auto* box = body->findChild<ReportBox*>(QStringLiteral("headline"));
    QVERIFY(box);
    QCOMPARE(box->outline(), warns ? withOpacity(AppTheme::canvasAmber(true), 0.5) : AppTheme::border(true));
    QLabel* paragraph = reportLabelNamed(body, QStringLiteral("headlineParagraph"));
    QCOMPARE(paragraph->text(), product::headlineParagraph(warns));
    QCOMPARE(reportLabelColour(paragraph), warns ? AppTheme::canvasAmber(true) : AppTheme::muted(true));
    auto* proofBar = body->findChild<ReportBar*>(QStringLiteral("proofBar"));
    QCOMPARE(proofBar != nullptr, bar);
    if (proofBar && proven == 2) {
      const auto spans = proofBar->spans();
      QCOMPARE(spans.size(), 2);
      QVERIFY(qAbs(spans[0].second - proofBar->width() * 2.0 / 3.0) < 0.5);
      QCOMPARE(spans[1].second, double(proofBar->width()));
      QCOMPARE(proofBar->segments()[0].color, AppTheme::canvasGreen(true));
      QCOMPARE(proofBar->segments()[1].color, AppTheme::canvasRed(true));
    }
  }

  // The report's sections, their texts and tones.
  void sections() {
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    rig.answerReport(productReport());
    ShownProduct shown(rig);
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    QWidget* body = shown.tab->reportBody();
    const QStringList texts = reportTexts(body);
    for (const char* t : {"MODULES", "1 of 3 never had their behaviour measured", "unmeasured", "VISION",
                          "1 of 2 asked for with no milestone behind it", "OUT OF SCOPE, BUILT ANYWAY", "FEATURES",
                          "accepted by dana", "foo"})
      QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QCOMPARE(reportLabelNamed(body, QStringLiteral("dangling"))->text(),
             QStringLiteral("Citations pointing at scope items that no longer exist (s9, 4). They cover nothing."));
    // Scope rows: a blank description shows the id, neither shows "?".
    QStringList scope;
    for (QWidget* w : body->findChildren<QWidget*>(QStringLiteral("scopeRow"))) scope << w->accessibleName();
    QCOMPARE(scope, (QStringList{"s1, works", "?, nobody planned this"}));
    const auto creep = body->findChildren<QWidget*>(QStringLiteral("creepRow"));
    QCOMPARE(creep.size(), 1);
    QLabel* creepDetail = creep[0]->findChild<QLabel*>(QStringLiteral("scopeDetail"));
    QCOMPARE(creepDetail->text(), QStringLiteral("excluded from the vision — "));
    QCOMPARE(reportLabelColour(creepDetail), AppTheme::canvasAmber(false));
    // VISION is red while something is uncovered.
    for (QWidget* t : body->findChildren<QWidget*>())
      if (auto* l = qobject_cast<QLabel*>(t); l && l->text() == QLatin1String("VISION"))
        QCOMPARE(reportLabelColour(l), AppTheme::canvasRed(false));
    // The unknown status is muted and not in the legend.
    QCOMPARE(texts.count(QStringLiteral("foo")), 1);
  }

  void notes_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("note");
    QTest::newRow("no features, modules and vision present")
        << QString::fromUtf8(json::dump(productReport({{"features", Json::array()}})))
        << "No milestones yet.\nThis view fills in as the spine is frozen and work lands.";
    QTest::newRow("features not a list")
        << R"({"features": {"a": 1}})"
        << "No milestones yet.\nThis view fills in as the spine is frozen and work lands.";
    QTest::newRow("first fetch fails") << ""
                                       << "Could not load the product view.\nIt will retry on its own.";
  }
  void notes() {
    QFETCH(QString, report);
    QFETCH(QString, note);
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    if (report.isEmpty())
      rig.answerStatus(500);
    else
      rig.answer([report](const QString&) { return FakeResponse::text(200, report.toUtf8(), "application/json"); });
    ShownProduct shown(rig);
    QCOMPARE(shown.tab->shown(), ProductTab::Shown::loading);
    QTRY_VERIFY(shown.tab->shown() != ProductTab::Shown::loading);
    QCOMPARE(reportLabelNamed(shown.tab->reportBody(), QStringLiteral("reportNote"))->text(), note);
  }

  // Features open by milestone id: a feature without criteria has no chevron and does not
  // open; two features without an id open together; the keyboard opens one.
  void featuresOpenAndClose() {
    Json features = Json::array({Json{{"title", "A"}, {"capabilities", Json::array({Json{{"text", "a1"}}})}},
                                 Json{{"title", "B"}, {"capabilities", Json::array({Json{{"text", "b1"}}})}},
                                 Json{{"milestoneId", "m3"}, {"title", "C"}}});
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    rig.answerReport(productReport({{"features", features}}));
    ShownProduct shown(rig);
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    shown.tab->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.tab.get()));
    auto headers = [&] { return shown.tab->reportBody()->findChildren<QWidget*>(QStringLiteral("featureHeader")); };
    QCOMPARE(headers().size(), 3);
    QCOMPARE(headers()[2]->focusPolicy(), Qt::NoFocus);
    QVERIFY(!headers()[2]->findChild<QLabel*>(QStringLiteral("chevronDown")));
    QVERIFY(headers()[0]->findChild<QLabel*>(QStringLiteral("chevronDown")));
    QCOMPARE(shown.tab->reportBody()->findChildren<QWidget*>(QStringLiteral("criterion")).size(), 0);

    QTest::mouseClick(headers()[2], Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(shown.tab->expanded().isEmpty());
    headers()[0]->setFocus();
    QTest::keyClick(headers()[0], Qt::Key_Space);
    QTRY_COMPARE(shown.tab->expanded(), QSet<QString>{QString()});
    QCOMPARE(shown.tab->reportBody()->findChildren<QWidget*>(QStringLiteral("criterion")).size(), 2);
    QVERIFY(headers()[0]->findChild<QLabel*>(QStringLiteral("chevronUp")));
    QTRY_VERIFY(headers()[0]->hasFocus());  // the keyboard stays on the rebuilt header

    // A poll keeps what is open.
    rig.clock().advance(ProductTab::kPollMs);
    QTRY_COMPARE(rig.requests(), 2);
    QCOMPARE(shown.tab->expanded(), QSet<QString>{QString()});
    QTest::mouseClick(headers()[1], Qt::LeftButton);
    QTRY_VERIFY(shown.tab->expanded().isEmpty());
  }

  void criterionWithoutTimeSaysNothingChecked() {
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    rig.answerReport(productReport());
    ShownProduct shown(rig);
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    shown.tab->toggleFeature(QStringLiteral("m1"));
    const auto criteria = shown.tab->reportBody()->findChildren<QWidget*>(QStringLiteral("criterion"));
    QCOMPARE(criteria.size(), 1);
    QCOMPARE(criteria[0]->accessibleName(),
             QStringLiteral("Pay by card, not working, e2e_test, payments, card refused"));
    QVERIFY(!criteria[0]->findChild<QLabel*>(QStringLiteral("checked")));
  }

  // A failure after a report keeps it on screen; before any report it shows the note.
  void failedPollKeepsTheReport() {
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    rig.answerReport(productReport());
    ShownProduct shown(rig);
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    QWidget* before = shown.tab->reportBody();
    rig.answerStatus(503);
    rig.clock().advance(ProductTab::kPollMs);
    QTRY_COMPARE(rig.requests(), 2);
    LogCapture log;
    rig.answer([](const QString&) { return FakeResponse::text(200, "not json", "application/json"); });
    rig.clock().advance(ProductTab::kPollMs);
    QTRY_VERIFY(log.contains(QStringLiteral("AutopilotCanvasApi.capabilities failed")));
    QCOMPARE(shown.tab->shown(), ProductTab::Shown::report);
    QCOMPARE(shown.tab->reportBody(), before);  // unchanged, not rebuilt
  }

  // A project change clears the report at once, and a slow reply for the earlier project
  // that arrives afterwards is dropped: the new project's view is never another's.
  void projectChangeWithASlowEarlierReply() {
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    rig.answerReport(productReport());
    ShownProduct shown(rig, false, QStringLiteral("old"));
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    shown.tab->toggleFeature(QStringLiteral("m1"));
    rig.hold();
    rig.clock().advance(ProductTab::kPollMs);
    QTRY_COMPARE(rig.heldCount(), 1);
    shown.tab->setProjectId(QStringLiteral("new"));
    QCOMPARE(shown.tab->shown(), ProductTab::Shown::loading);
    QVERIFY(shown.tab->expanded().isEmpty());
    QTRY_COMPARE(rig.heldCount(), 2);
    // The earlier project's reply comes first: dropped, the spinner stays.
    LogCapture log;
    QVERIFY(rig.release(QStringLiteral("old"), FakeResponse::text(200, "oops", "application/json")));
    QTRY_VERIFY(log.contains(QStringLiteral("AutopilotCanvasApi.capabilities failed")));
    QCOMPARE(shown.tab->shown(), ProductTab::Shown::loading);
    // The new project fails: with no report of its own it shows the failure note, not
    // the earlier project's report.
    QVERIFY(rig.release(QStringLiteral("new"), FakeResponse::json(500, Json::object())));
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::failed);
  }

  // The product view in both palettes, grabbed into build/canvas-report-gallery for
  // people to look at, with the first feature open.
  void gallery_data() { addLightAndDarkRows(); }
  void gallery() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    ReportTabRig rig(QStringLiteral("/ceo/capabilities"));
    Json report = productReport();
    report["counts"] = Json{{"PROVEN", 2}, {"BUILT_UNPROVEN", 2}, {"PENDING_MANUAL", 1}, {"NOT_MET", 1}};
    report["features"][0]["capabilities"].push_back(Json{
        {"text", "Receipt by e-mail"}, {"status", "PROVEN"}, {"kind", "e2e_test"}, {"measuredAt", 1'700'000'000'000}});
    report["features"].push_back(Json{
        {"milestoneId", "m4"}, {"title", "Launch"}, {"status", "ACCEPTED_UNPROVEN"}, {"acceptedUnattended", true}});
    rig.answerReport(report);
    ShownProduct shown(rig, dark);
    QTRY_COMPARE(shown.tab->shown(), ProductTab::Shown::report);
    shown.tab->toggleFeature(QStringLiteral("m1"));
    QVERIFY(
        reportTexts(shown.tab->reportBody()).contains(QStringLiteral("closed by unattended mode, not by evidence")));
    QVERIFY(saveRender(shown.tab.get(), QStringLiteral("canvas-report-gallery"),
                       dark ? QStringLiteral("product-dark") : QStringLiteral("product-light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(ProductTabTest)
#include "test_product_tab.moc"
