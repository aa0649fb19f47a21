// The plans board worked out from the plan list: chips, the three lists, numbering,
// the flat and grouped layouts, the dead summary, and what a card says.
#include "plans/plans_board.h"

#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::plans;

namespace {

/// "id:status[:priority[:milestone]]", e.g. "p1:draft:high:m1"; "-" leaves a field out.
ProjectPlan plansBoardPlan(const QString& spec) {
  const QStringList f = spec.split(QLatin1Char(':'));
  ProjectPlan p;
  p.projectPlanId = f.value(0);
  p.title = QStringLiteral("Plan ") + f.value(0);
  p.status = f.value(1, QStringLiteral("draft"));
  if (f.size() > 2 && f[2] != QLatin1String("-")) p.priority = f[2];
  if (f.size() > 3 && f[3] != QLatin1String("-")) p.milestoneId = f[3];
  return p;
}

QList<ProjectPlan> plansOf(const QStringList& specs) {
  QList<ProjectPlan> out;
  for (const auto& s : specs) out << plansBoardPlan(s);
  return out;
}

/// The board in one line per block: "label:Board Proposals", "cards:a=1,b=2",
/// "milestone:m1(2)", "dead:x,y".
QStringList plansBoardDescribe(const QList<BoardBlock>& blocks) {
  QStringList out;
  for (const auto& b : blocks) {
    switch (b.kind) {
      case BoardBlock::Kind::section:
        out << QStringLiteral("label:") + b.text;
        break;
      case BoardBlock::Kind::milestone:
        out << QStringLiteral("milestone:%1(%2)").arg(b.text).arg(b.deadCount);
        break;
      case BoardBlock::Kind::cards: {
        QStringList cs;
        for (const auto& c : b.cards) cs << QStringLiteral("%1=%2").arg(c.plan.projectPlanId).arg(c.number);
        out << QStringLiteral("cards:") + cs.join(QLatin1Char(','));
        break;
      }
      case BoardBlock::Kind::dead: {
        QStringList ids;
        for (const auto& p : b.dead) ids << p.projectPlanId;
        out << QStringLiteral("dead:") + ids.join(QLatin1Char(','));
        break;
      }
    }
  }
  return out;
}

}  // namespace

class TestPlansBoard : public QObject {
  Q_OBJECT
 private slots:
  void lists_data() {
    QTest::addColumn<QStringList>("plans");
    QTest::addColumn<QString>("proposals");
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("dead");
    QTest::newRow("by priority, ties keep order")
        << QStringList{"a:draft:low", "b:active", "c:completed:HIGH", "d:draft:medium", "e:draft:bogus"} << ""
        << "c,d,a,b,e"
        << "";
    QTest::newRow("three classes") << QStringList{"a:ai-proposed:low",   "b:archived", "c:ai-proposed:high",
                                                  "d:ceo_rejected:high", "e:weird",    "f:parked"}
                                   << "c,a"
                                   << "e"
                                   << "d,b,f";
    QTest::newRow("unknown status is live") << QStringList{"a:something"} << ""
                                            << "a"
                                            << "";
  }
  void lists() {
    QFETCH(QStringList, plans);
    QFETCH(QString, proposals);
    QFETCH(QString, live);
    QFETCH(QString, dead);
    const PlanLists l = splitPlans(plansOf(plans));
    QCOMPARE(ids(l.proposals), proposals);
    QCOMPARE(ids(l.live), live);
    QCOMPARE(ids(l.dead), dead);
  }

  void board_data() {
    QTest::addColumn<QStringList>("plans");
    QTest::addColumn<QStringList>("board");
    QTest::newRow("2 proposals and 3 live: 1-2 and 3-5")
        << QStringList{"a:draft", "p:ai-proposed", "b:active:high", "q:ai-proposed:high", "c:completed"}
        << QStringList{"label:Board Proposals", "cards:q=1,p=2", "label:Plans", "cards:b=3,a=4,c=5"};
    QTest::newRow("live only: no captions") << QStringList{"a:draft", "b:draft"} << QStringList{"cards:a=1,b=2"};
    QTest::newRow("proposals only: no Plans caption")
        << QStringList{"p:ai-proposed"} << QStringList{"label:Board Proposals", "cards:p=1"};
    QTest::newRow("dead plans fold into one section, not numbered")
        << QStringList{"x:archived", "a:draft", "y:superseded:high"} << QStringList{"cards:a=1", "dead:y,x"};
    QTest::newRow("archived filter: only the dead section")
        << QStringList{"x:archived", "y:archived"} << QStringList{"dead:x,y"};
    QTest::newRow("grouped: proposal with a milestone stands among its cards")
        << QStringList{"p:ai-proposed:-:m1", "a:draft:-:m1", "u:ai-proposed", "b:draft"}
        << QStringList{"label:Board Proposals", "cards:u=1",          "milestone:m1(0)",
                       "cards:p=2,a=3",         "label:(Unassigned)", "cards:b=4"};
    QTest::newRow("grouped: milestone of dead plans only")
        << QStringList{"x:archived:-:m2", "a:draft:-:m1", "y:parked:-:m2"}
        << QStringList{"milestone:m2(2)", "dead:x,y", "milestone:m1(0)", "cards:a=1"};
    QTest::newRow("grouped: milestones in first-seen order, priority within")
        << QStringList{"a:draft:low:m2", "b:draft:-:m1", "c:draft:high:m2"}
        << QStringList{"milestone:m2(0)", "cards:c=1,a=2", "milestone:m1(0)", "cards:b=3"};
    QTest::newRow("grouped: dead plans without milestone at the end, by priority")
        << QStringList{"x:archived:low", "a:draft:-:m1", "y:superseded:high", "z:parked:-:m1"}
        << QStringList{"milestone:m1(1)", "cards:a=1", "dead:z", "dead:y,x"};
    QTest::newRow("archived filter, grouped")
        << QStringList{"x:archived:-:m1"} << QStringList{"milestone:m1(1)", "dead:x"};
    QTest::newRow("no plans") << QStringList{} << QStringList{};
  }
  void board() {
    QFETCH(QStringList, plans);
    QFETCH(QStringList, board);
    QCOMPARE(plansBoardDescribe(boardBlocks(plansOf(plans))), board);
  }

  void columns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("columnOfCard");
    QTest::newRow("0 px") << 0 << 1 << QList<int>{0, 0, 0, 0};
    QTest::newRow("559 px") << 559 << 1 << QList<int>{0, 0, 0, 0};
    QTest::newRow("560 px: 1,2 then 3,4") << 560 << 2 << QList<int>{0, 1, 0, 1};
    QTest::newRow("840 px") << 840 << 3 << QList<int>{0, 1, 2, 0};
  }
  void columns() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QList<int>, columnOfCard);
    QCOMPARE(columnCount(width), columns);
    QList<int> got;
    for (int i = 0; i < columnOfCard.size(); ++i) got << columnOf(i, columnCount(width));
    QCOMPARE(got, columnOfCard);
  }

  void chips_data() {
    QTest::addColumn<QStringList>("plans");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("selected");
    QTest::newRow("no plans: no strip") << QStringList{} << QString() << QStringList{} << -1;
    QTest::newRow("order of first occurrence")
        << QStringList{"a:completed", "b:draft", "c:completed", "d:weird", "e:ai-proposed"} << QString()
        << QStringList{"all", "✅ completed", "📝 draft", "#weird", "✨ ai-proposed"} << 0;
    QTest::newRow("filter selects its chip")
        << QStringList{"a:draft", "b:archived"} << "archived" << QStringList{"all", "📝 draft", "🗄️ archived"} << 2;
    QTest::newRow("stale filter selects nothing")
        << QStringList{"a:draft"} << "parked" << QStringList{"all", "📝 draft"} << -1;
  }
  void chips() {
    QFETCH(QStringList, plans);
    QFETCH(QString, filter);
    QFETCH(QStringList, labels);
    QFETCH(int, selected);
    const std::optional<QString> f = filter.isEmpty() ? std::nullopt : std::optional<QString>(filter);
    const auto chips = filterChips(plansOf(plans), f);
    QStringList got;
    int sel = -1;
    for (int i = 0; i < chips.size(); ++i) {
      got << chips[i].label;
      if (chips[i].selected) {
        QCOMPARE(sel, -1);
        sel = i;
      }
    }
    QCOMPARE(got, labels);
    QCOMPARE(sel, selected);
    // A stale filter filters everything away: "No plans yet".
    if (selected == -1 && !plans.isEmpty()) QVERIFY(boardBlocks(filterPlans(plansOf(plans), f)).isEmpty());
  }

  void chipTaps() {
    const FilterChip all{QStringLiteral("all"), std::nullopt, false};
    const FilterChip draft{QStringLiteral("📝 draft"), QStringLiteral("draft"), false};
    QCOMPARE(tapChip(all, QStringLiteral("draft")), std::nullopt);
    QCOMPARE(tapChip(draft, std::nullopt), std::optional<QString>(QStringLiteral("draft")));
    QCOMPARE(tapChip(draft, QStringLiteral("draft")), std::nullopt);  // a second tap toggles off
    QCOMPARE(tapChip(draft, QStringLiteral("parked")), std::optional<QString>(QStringLiteral("draft")));
  }

  void deadSummaryLine() {
    QCOMPARE(deadSummary(plansOf({"a:archived", "b:superseded", "c:archived", "d:ceo_rejected", "e:parked"})),
             QStringLiteral("🗄️ 2 archived · 🔄 1 superseded · ❌ 1 ceo_rejected · 🅿️ 1 parked"));
    QCOMPARE(deadEmoji(QStringLiteral("gone")), QStringLiteral("📦"));
  }

  void banner() {
    // The whole list drives it, whatever the filter shows.
    auto all = plansOf({"a:draft", "b:active", "c:active"});
    QCOMPARE(bannerPlan(all)->projectPlanId, QStringLiteral("b"));
    QCOMPARE(bannerHeadline(*bannerPlan(all)), QStringLiteral("Execution starting — waiting for task agent…"));
    all[1].linkedTaskPlanId = QStringLiteral("tp");
    QCOMPARE(bannerHeadline(*bannerPlan(all)), QStringLiteral("Execution in progress — tap to open Task Monitor"));
    QVERIFY(!bannerPlan(plansOf({"a:draft"})));
  }

  void badges_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("statusLabel");
    QTest::addColumn<int>("statusTone");
    QTest::addColumn<QString>("priorityLabel");
    QTest::newRow("high") << "draft"
                          << "high"
                          << "Draft" << int(Tone::grey) << "🔴 HIGH";
    QTest::newRow("Medium") << "active"
                            << "Medium"
                            << "Active" << int(Tone::blue) << "🟡 MEDIUM";
    QTest::newRow("LOW") << "completed"
                         << "LOW"
                         << "Done" << int(Tone::green) << "⚪ LOW";
    QTest::newRow("unknown priority") << "archived"
                                      << "urgent"
                                      << "Archived" << int(Tone::grey) << "";
    QTest::newRow("missing priority") << "ai-proposed"
                                      << ""
                                      << "✨ Proposed" << int(Tone::proposal) << "";
    // Statuses without a label read as words, not wire values.
    QTest::newRow("executing") << "executing"
                               << ""
                               << "Executing" << int(Tone::grey) << "";
    QTest::newRow("execution_failed") << "execution_failed"
                                      << ""
                                      << "Execution failed" << int(Tone::grey) << "";
  }
  void badges() {
    QFETCH(QString, status);
    QFETCH(QString, priority);
    QFETCH(QString, statusLabel);
    QFETCH(int, statusTone);
    QFETCH(QString, priorityLabel);
    QCOMPARE(statusBadge(status).label, statusLabel);
    QCOMPARE(int(statusBadge(status).tone), statusTone);
    const auto p = priorityBadge(priority.isEmpty() ? std::nullopt : std::optional<QString>(priority));
    QCOMPARE(p ? p->label : QString(), priorityLabel);
  }

  void cardTexts() {
    auto p = plansBoardPlan(QStringLiteral("a:draft"));
    p.objectives = {"1", "2", "3", "4", "5", "6", "7"};
    QCOMPARE(moreObjectivesText(p), QStringLiteral("+2 more…"));
    p.objectives = {"1", "2", "3", "4", "5"};
    QCOMPARE(moreObjectivesText(p), QString());
    QCOMPARE(logChipText(0), std::nullopt);
    QCOMPARE(logChipText(1), std::optional<QString>(QStringLiteral("1 log")));
    QCOMPARE(logChipText(2), std::optional<QString>(QStringLiteral("2 logs")));
    const QString title41 = QString(40, QLatin1Char('x')) + QLatin1Char('y');
    QCOMPARE(dragTitle(title41), QString(40, QLatin1Char('x')) + QStringLiteral("…"));
    QCOMPARE(dragTitle(QString(40, QLatin1Char('x'))), QString(40, QLatin1Char('x')));
    p.title = QStringLiteral("Ship %1 it");
    QCOMPARE(deleteQuestion(p), QStringLiteral("Delete \"Ship %1 it\"?"));
  }

  void logCounting() {
    QList<ProgressLog> logs(4);
    logs[0].planId = QStringLiteral("a");
    logs[1].planId = QStringLiteral("a");
    logs[2].planId = QStringLiteral("b");
    const auto counts = logCounts(logs);
    QCOMPARE(counts.value(QStringLiteral("a")), 2);
    QCOMPARE(counts.value(QStringLiteral("b")), 1);
    QCOMPARE(counts.value(QStringLiteral("c")), 0);
  }

  void execution_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("title");
    QTest::newRow("draft") << "draft" << false << int(ExecutionBox::ready)
                           << "Ready to execute — tap to ask code-agent";
    QTest::newRow("active") << "active" << false << int(ExecutionBox::starting)
                            << "Execution starting — waiting for code-agent…";
    QTest::newRow("executing, no task plan") << "executing" << false << int(ExecutionBox::none) << "";
    QTest::newRow("completed, no task plan") << "completed" << false << int(ExecutionBox::none) << "";
    QTest::newRow("linked active") << "active" << true << int(ExecutionBox::inProgress) << "Execution in progress";
    QTest::newRow("linked executing") << "executing" << true << int(ExecutionBox::inProgress)
                                      << "Execution in progress";
    QTest::newRow("linked completed") << "completed" << true << int(ExecutionBox::completed) << "Execution completed";
    // Not "completed": a failed run reads as failed.
    QTest::newRow("linked execution_failed")
        << "execution_failed" << true << int(ExecutionBox::failed) << "Execution failed";
    QTest::newRow("linked draft") << "draft" << true << int(ExecutionBox::linked) << "Task plan linked";
    QTest::newRow("linked archived") << "archived" << true << int(ExecutionBox::linked) << "Task plan linked";
  }
  void execution() {
    QFETCH(QString, status);
    QFETCH(bool, linked);
    QFETCH(int, box);
    QFETCH(QString, title);
    auto p = plansBoardPlan(QStringLiteral("a:") + status);
    if (linked) p.linkedTaskPlanId = QStringLiteral("tp-1");
    QCOMPARE(int(executionBox(p)), box);
    QCOMPARE(executionTitle(executionBox(p)), title);
    QCOMPARE(opensMonitor(executionBox(p)), linked);
  }

  void message() {
    auto p = plansBoardPlan(QStringLiteral("a:draft"));
    p.title = QStringLiteral("Add login");
    QCOMPARE(executeMessage(p), QStringLiteral("Execute plan: \"Add login\"."));
    p.objectives = {QStringLiteral(" Form "), QStringLiteral("Tests")};
    QCOMPARE(executeMessage(p), QStringLiteral("Execute plan: \"Add login\".\n\nObjectives:\n•  Form \n• Tests\n"));
  }

 private:
  static QString ids(const QList<ProjectPlan>& ps) {
    QStringList out;
    for (const auto& p : ps) out << p.projectPlanId;
    return out.join(QLatin1Char(','));
  }
};

HV_TEST_GUILESS_MAIN(TestPlansBoard)
#include "test_plans_board.moc"
