// The milestone spine's rules as tables: display order, selection, row subtitles, which
// plans belong to a milestone, share of the spine, fact chips, dependency names, the
// check of each criterion, done items, header texts and freeze labels.
#include "autopilot/ui/milestone_board_rules.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QList<Json> spineRulesList(const char* text) {
  QList<Json> out;
  for (const Json& m : json::parse(QByteArray(text))) out.push_back(m);
  return out;
}

QStringList spineRulesIds(const QList<Json>& list) {
  QStringList out;
  for (const Json& m : list) out << spineIdOf(m);
  return out;
}

QString spineRulesChips(const QList<CanvasChip>& chips) {
  QStringList out;
  for (const CanvasChip& c : chips) {
    const char* tone = c.tone == CanvasTone::green   ? "green"
                       : c.tone == CanvasTone::blue  ? "blue"
                       : c.tone == CanvasTone::amber ? "amber"
                                                     : "muted";
    out << c.text + QLatin1Char('/') + QLatin1String(tone);
  }
  return out.join(QStringLiteral(" | "));
}

}  // namespace

class MilestoneBoardRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void order_data() {
    QTest::addColumn<QString>("milestones");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("by sortOrder, missing last")
        << R"([{"milestoneId":"a","sortOrder":2},{"milestoneId":"b"},{"milestoneId":"c","sortOrder":1}])"
        << QStringList{"c", "a", "b"};
    QTest::newRow("ties by title, empty first, case counts")
        << R"([{"milestoneId":"x","title":"beta"},{"milestoneId":"y","title":"Alpha"},{"milestoneId":"z"}])"
        << QStringList{"z", "y", "x"};
    QTest::newRow("fractions are cut, equal orders go by title")
        << R"([{"milestoneId":"a","sortOrder":1.9,"title":"b"},{"milestoneId":"b","sortOrder":1,"title":"a"}])"
        << QStringList{"b", "a"};
    QTest::newRow("a sortOrder that is no number counts as none")
        << R"([{"milestoneId":"a","sortOrder":"1"},{"milestoneId":"b","sortOrder":5}])" << QStringList{"b", "a"};
    QTest::newRow("0 sorts before 1") << R"([{"milestoneId":"a","sortOrder":1},{"milestoneId":"b","sortOrder":0}])"
                                      << QStringList{"b", "a"};
  }
  void order() {
    QFETCH(QString, milestones);
    QFETCH(QStringList, ids);
    const QList<Json> given = spineRulesList(milestones.toUtf8());
    const QList<Json> copy = given;
    QCOMPARE(spineRulesIds(spineDisplayOrder(given)), ids);
    QCOMPARE(given, copy);
  }

  void selection_data() {
    QTest::addColumn<QString>("selected");  // "-": none
    QTest::addColumn<QString>("current");   // "-": none
    QTest::addColumn<int>("index");
    QTest::newRow("nothing: the first") << "-"
                                        << "-" << 0;
    QTest::newRow("the run's current") << "-"
                                       << "m3" << 2;
    QTest::newRow("a pick wins over the current") << "m2"
                                                  << "m3" << 1;
    QTest::newRow("a pick that went: the first, not the current") << "gone"
                                                                  << "m3" << 0;
    QTest::newRow("a current not in the list: the first") << "-"
                                                          << "elsewhere" << 0;
  }
  void selection() {
    QFETCH(QString, selected);
    QFETCH(QString, current);
    QFETCH(int, index);
    const auto list = spineRulesList(R"([{"milestoneId":"m1"},{"milestoneId":"m2"},{"milestoneId":"m3"}])");
    const auto opt = [](const QString& s) { return s == "-" ? std::nullopt : std::optional<QString>(s); };
    QCOMPARE(spineSelectedIndex(list, opt(selected), opt(current)), index);
    QCOMPARE(spineSelectedIndex({}, opt(selected), opt(current)), -1);
  }

  void names() {
    QCOMPARE(spineTitleOf(json::parse(R"({"milestoneId":"m1"})")), QStringLiteral("m1"));
    QCOMPARE(spineTitleOf(json::parse(R"({})")), QStringLiteral("—"));
    const ProjectContextRef ref = spineDragRef(json::parse(R"({"status":"x"})"));
    QCOMPARE(ref.type, QStringLiteral("MILESTONE"));
    QCOMPARE(ref.id, QString());
    QCOMPARE(ref.title, QStringLiteral("—"));
    QCOMPARE(spineStatusOf(json::parse(R"({"status":"Completed"})")), QStringLiteral("completed"));
    QCOMPARE(spineStatusOf(json::parse(R"({})")), QStringLiteral("pending"));
  }

  void rowMetaAndPlans_data() {
    QTest::addColumn<QString>("milestone");
    QTest::addColumn<QString>("meta");
    QTest::addColumn<QStringList>("plans");
    QTest::newRow("one criterion, two plans (one by title)")
        << R"({"milestoneId":"m1","title":"Core","acceptanceCriteria":["works"]})"
        << "w10 · 1 criteria · 2 plans" << QStringList{"p1", "p3"};
    QTest::newRow("neither") << R"({"milestoneId":"m9","weight":3})"
                             << "w3" << QStringList{};
    QTest::newRow("blank criteria are left out, one plan")
        << R"({"milestoneId":"m2","acceptanceCriteria":["a"," ","b",""],"weight":2.7})"
        << "w2 · 2 criteria · 1 plan" << QStringList{"p2"};
    QTest::newRow("criteria that are no list count none") << R"({"milestoneId":"","acceptanceCriteria":"x"})"
                                                          << "w10" << QStringList{};
  }
  void rowMetaAndPlans() {
    QFETCH(QString, milestone);
    QFETCH(QString, meta);
    QFETCH(QStringList, plans);
    const auto all = spineRulesList(
        R"([{"planId":"p1","milestoneId":"m1"},{"projectPlanId":"p2","milestoneId":"m2"},{"planId":"p3","milestoneId":"Core"},)"
        R"({"planId":"p4","milestoneId":""},{"planId":"p5"}])");
    const Json m = json::parse(milestone.toUtf8());
    QCOMPARE(spineRowMeta(m, all), meta);
    QStringList found;
    for (const Json& p : spinePlansFor(m, all)) found << planIdOf(p);
    QCOMPARE(found, plans);
  }

  void share_data() {
    QTest::addColumn<qint64>("weight");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("share");
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33;
    QTest::newRow("1 of 8 rounds half up") << qint64(1) << qint64(8) << 13;
    QTest::newRow("all zero") << qint64(0) << qint64(0) << 0;
    QTest::newRow("half away from zero") << qint64(-1) << qint64(8) << -13;
  }
  void share() {
    QFETCH(qint64, weight);
    QFETCH(qint64, total);
    QFETCH(int, share);
    QCOMPARE(spineShare(weight, total), share);
  }

  void chips_data() {
    QTest::addColumn<QString>("milestone");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("chips");
    QTest::newRow("bare") << R"({"milestoneId":"m1"})" << false
                          << "pending/muted | weight 10 · 33% of spine/muted | not frozen/amber";
    QTest::newRow("only JSON true is done")
        << R"({"milestoneId":"m2","status":"In-Progress","priority":"HIGH","weight":10,)"
           R"("checklistItems":[{"id":"a","done":true},{"id":"b","done":"true"},{"id":"c"},"junk"]})"
        << true
        << "in-progress/blue | high/muted | weight 10 · 33% of spine/muted | checklist 1/3/muted | not frozen/amber | "
           "current/blue";
    QTest::newRow("plans, dates, frozen") << R"({"milestoneId":"m3","status":"failed","targetDate":1741348800000,)"
                                             R"("frozenAt":1741348800000})"
                                          << false
                                          << "failed/amber | weight 10 · 33% of spine/muted | 1 plan/muted | target "
                                             "2025-03-07/muted | frozen 2025-03-07/green";
  }
  void chips() {
    QFETCH(QString, milestone);
    QFETCH(bool, current);
    QFETCH(QString, chips);
    const auto plans = spineRulesList(R"([{"planId":"p","milestoneId":"m3"}])");
    QCOMPARE(spineRulesChips(spineMetaChips(json::parse(milestone.toUtf8()), plans, 30, current)), chips);
  }

  void dependencies() {
    const auto ordered = spineRulesList(R"([{"milestoneId":"m1","title":"Foundations"},{"milestoneId":"m2"}])");
    const Json m = json::parse(R"({"dependsOn":["m1","m2","Foundations","elsewhere"," "]})");
    QCOMPARE(spineDependencyNames(m, ordered), (QStringList{"Foundations", "m2", "Foundations", "elsewhere"}));
    QCOMPARE(spineDependencyNames(json::parse(R"({"dependsOn":"m1"})"), ordered), QStringList{});
  }

  void checks_data() {
    QTest::addColumn<QString>("checks");
    QTest::addColumn<QStringList>("chips");
    // Criteria A, B, C. Check 0 carries B's text with spaces (a test with a path), check 1
    // A's text in other letters (a build).
    QTest::newRow("text match, else by position, else none")
        << R"([{"text":"  B  ","kind":"TEST_GREEN","testPath":"t/b.spec"},{"text":"a","kind":"BUILD_GREEN"}])"
        << QStringList{"test/blue", "test/blue", "unverifiable/amber"};
    QTest::newRow("lower-case kind, blank testPath")
        << R"([{"kind":"manual"},{"kind":"TEST_GREEN","testPath":"   "},{"kind":"runs_green"}])"
        << QStringList{"your review/amber", "test (no path)/amber", "runtime probe/green"};
    QTest::newRow("kinds") << R"([{"kind":"FILE_EXISTS"},{"kind":"SYMBOL_PRESENT"},{"kind":"nonsense"}])"
                           << QStringList{"file check/green", "code check/green", "unverifiable/amber"};
    QTest::newRow("not a list") << R"({"text":"A"})"
                                << QStringList{"unverifiable/amber", "unverifiable/amber", "unverifiable/amber"};
    QTest::newRow("non-map elements skipped")
        << R"(["A",{"kind":"BUILD_GREEN"}])" << QStringList{"build/green", "unverifiable/amber", "unverifiable/amber"};
  }
  void checks() {
    QFETCH(QString, checks);
    QFETCH(QStringList, chips);
    Json m = json::parse(R"({"acceptanceCriteria":["A","B","C"]})");
    m["acceptanceChecks"] = json::parse(checks.toUtf8());
    QStringList got;
    const QStringList criteria = spineTextList(m, "acceptanceCriteria");
    for (int i = 0; i < criteria.size(); ++i)
      got << spineRulesChips({spineCheckChip(spineCheckFor(m, i, criteria[i]))});
    QCOMPARE(got, chips);
  }

  void header_data() {
    QTest::addColumn<QString>("milestones");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("totals");
    QTest::newRow("one") << R"([{"status":"open"}])"
                         << "The spine — 1 milestone"
                         << "0 of 1 complete · 10 total weight";
    QTest::newRow("two of four, capitals count")
        << R"([{"status":"COMPLETED","weight":10},{"status":"Completed","weight":10},{"weight":20},{"weight":5}])"
        << "The spine — 4 milestones"
        << "2 of 4 complete · 45 total weight";
    QTest::newRow("none") << "[]"
                          << "The spine — 0 milestones"
                          << "0 of 0 complete · 0 total weight";
  }
  void header() {
    QFETCH(QString, milestones);
    QFETCH(QString, heading);
    QFETCH(QString, totals);
    const auto list = spineRulesList(milestones.toUtf8());
    QCOMPARE(spineHeading(int(list.size())), heading);
    QCOMPARE(spineTotals(spineCompletedCount(list), int(list.size()), spineTotalWeight(list)), totals);
  }

  void freezeLabels_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("awaitingSpine");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("shortLabel");
    QTest::newRow("waits on the spine") << "awaiting_approval" << true << "Freeze spine & start iteration 3"
                                        << "Freeze spine & continue";
    QTest::newRow("running") << "running" << false << "Freeze spine"
                             << "Freeze spine";
    QTest::newRow("awaiting another approval") << "awaiting_approval" << false << "Freeze spine"
                                               << "Freeze spine";
    QTest::newRow("spine flag while running") << "running" << true << "Freeze spine"
                                              << "Freeze spine";
  }
  void freezeLabels() {
    QFETCH(QString, status);
    QFETCH(bool, awaitingSpine);
    QFETCH(QString, full);
    QFETCH(QString, shortLabel);
    RunState run;
    run.status = status;
    run.awaitingSpineApproval = awaitingSpine;
    run.iterationNumber = 2;
    QCOMPARE(spineFreezeLabel(run, false), full);
    QCOMPARE(spineFreezeLabel(run, true), shortLabel);
  }

  void statusTones_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("tone");
    QTest::addColumn<int>("icon");
    QTest::newRow("completed") << "completed" << int(CanvasTone::green) << int(SpineStatusIcon::completed);
    QTest::newRow("in-progress") << "in-progress" << int(CanvasTone::blue) << int(SpineStatusIcon::inProgress);
    QTest::newRow("executing") << "executing" << int(CanvasTone::blue) << int(SpineStatusIcon::open);
    QTest::newRow("EXECUTING as sent is muted") << "EXECUTING" << int(CanvasTone::muted) << int(SpineStatusIcon::open);
    QTest::newRow("overdue") << "overdue" << int(CanvasTone::amber) << int(SpineStatusIcon::overdue);
    QTest::newRow("execution_failed") << "execution_failed" << int(CanvasTone::amber) << int(SpineStatusIcon::open);
    QTest::newRow("anything else") << "planned" << int(CanvasTone::muted) << int(SpineStatusIcon::open);
  }
  void statusTones() {
    QFETCH(QString, status);
    QFETCH(int, tone);
    QFETCH(int, icon);
    QCOMPARE(int(spineStatusTone(status)), tone);
    QCOMPARE(int(spineStatusIcon(status)), icon);
  }

  void hugeNumbersStayUsable() {
    const auto list = spineRulesList(R"([{"weight":1e300},{"weight":-1e300},{"weight":18446744073709551615}])");
    QVERIFY(spineTotalWeight(list) > 0);
    QCOMPARE(spineIntOf(list[0], "weight"), std::optional<std::int64_t>(9'000'000'000'000'000));
  }
};

HV_TEST_APPLESS_MAIN(MilestoneBoardRulesTest)
#include "test_milestone_board_rules.moc"
