// The plan viewer's rules as plain functions: cleaning a plan's lists, the plan's markdown,
// the footer by status, the fact chips and what the edit form sends.
#include "plans/plan_markdown.h"
#include "plans/plan_viewer_rules.h"

#include <QtTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(hv::ProjectPlan)
Q_DECLARE_METATYPE(hv::plans::PlanEdit)
Q_DECLARE_METATYPE(std::optional<hv::plans::PlanEdit>)

namespace {

ProjectPlan bare(const QString& title = QStringLiteral("Ship it")) {
  ProjectPlan p;
  p.projectPlanId = QStringLiteral("pl1");
  p.title = title;
  return p;
}

}  // namespace

class TestPlanMarkdown : public QObject {
  Q_OBJECT
 private slots:
  void cleanPlanList_data() {
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("filler in quotes in brackets") << QStringList{"[ 'None' ]"} << QStringList{};
    QTest::newRow("quoted inside brackets") << QStringList{R"(["x"])"} << QStringList{"x"};
    QTest::newRow("fillers in any case") << QStringList{"NONE", "N/A", "na",     "Null",
                                                        "nil",  "-",   "TODO",   "No Dependencies",
                                                        "[]",   "[ ]", "[none]", "  ",
                                                        ""}
                                         << QStringList{};
    QTest::newRow("quoted filler") << QStringList{"\"n/a\"", "'-'"} << QStringList{};
    QTest::newRow("whole quote runs go") << QStringList{"\"'Cache layer'\""} << QStringList{"Cache layer"};
    QTest::newRow("real entries keep their case and order")
        << QStringList{"  Add OAuth ", "none", "[Write Tests]", "todo list"}
        << QStringList{"Add OAuth", "Write Tests", "todo list"};
    QTest::newRow("quotes inside are kept") << QStringList{"say \"hi\" twice"} << QStringList{"say \"hi\" twice"};
    QTest::newRow("one bracket pair only") << QStringList{"[[a]]"} << QStringList{"[a]"};
  }
  void cleanPlanList() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    QCOMPARE(_cleanPlanList(in), out);
  }

  void composePlanMarkdown_data() {
    QTest::addColumn<ProjectPlan>("plan");
    QTest::addColumn<QString>("markdown");

    ProjectPlan full = bare(QStringLiteral("  Checkout flow "));
    full.description = QStringLiteral(" Take payment in one step. ");
    full.objectives = {"Add the cart page", "none", "Wire the payment form"};
    full.files = {"src/cart.ts", "'[]'"};
    full.definitionOfDone = QStringLiteral("A test order goes through.");
    full.acceptanceCriteria = {"Totals match", "N/A"};
    full.dependsOn = {"[\"plan-auth\"]"};
    full.tags = {"shop"};
    full.priority = QStringLiteral("HIGH");
    QTest::newRow("every section") << full
                                   << QStringLiteral(
                                          "## Checkout flow\n\n"
                                          "Take payment in one step.\n\n"
                                          "### Steps\n\n1. Add the cart page\n2. Wire the payment form\n\n"
                                          "### Files\n\n- `src/cart.ts`\n\n"
                                          "### Definition of Done\n\nA test order goes through.\n\n"
                                          "### Acceptance criteria\n\n- Totals match\n\n"
                                          "### Builds on\n\n- plan-auth");

    ProjectPlan empty = bare(QStringLiteral("   "));
    empty.objectives = {"none", "[]"};
    empty.files = {"TODO"};
    empty.acceptanceCriteria = {"-"};
    empty.dependsOn = {"No dependencies"};
    empty.description = QStringLiteral("  ");
    empty.definitionOfDone = QStringLiteral("");
    QTest::newRow("fillers and a blank title") << empty << QStringLiteral("_No details yet._");

    ProjectPlan one = bare(QStringLiteral(""));
    one.objectives = {"'none'", "Split the service"};
    QTest::newRow("a filler and one step") << one << QStringLiteral("### Steps\n\n1. Split the service");

    QTest::newRow("title only") << bare() << QStringLiteral("## Ship it");
  }
  void composePlanMarkdown() {
    QFETCH(ProjectPlan, plan);
    QFETCH(QString, markdown);
    QCOMPARE(hv::composePlanMarkdown(plan), markdown);
  }

  void footerByStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("proposal");
    QTest::addColumn<bool>("redo");
    QTest::newRow("ai-proposed") << "ai-proposed" << true << true;
    QTest::newRow("draft") << "draft" << false << true;
    QTest::newRow("execution_failed") << "execution_failed" << false << true;
    QTest::newRow("ceo_rejected") << "ceo_rejected" << false << true;
    QTest::newRow("completed") << "completed" << false << false;
    QTest::newRow("archived") << "archived" << false << false;
    QTest::newRow("active") << "active" << false << false;
    QTest::newRow("executing") << "executing" << false << false;
  }
  void footerByStatus() {
    QFETCH(QString, status);
    QFETCH(bool, proposal);
    QFETCH(bool, redo);
    QCOMPARE(plans::viewerFooter(status), (plans::ViewerFooter{proposal, redo}));
  }

  void statusDialogStart() {
    QCOMPARE(plans::statusDialogStart(QStringLiteral("executing")), QStringLiteral("draft"));
    QCOMPARE(plans::statusDialogStart(QStringLiteral("completed")), QStringLiteral("completed"));
    QCOMPARE(plans::manualStatusLabel(QStringLiteral("active")), QStringLiteral("▶️  Active"));
    QCOMPARE(plans::manualStatusLabel(QStringLiteral("archived")), QStringLiteral("🗄️  Archived"));
  }

  void metaChips() {
    QVERIFY(plans::metaChips(bare(), 0).isEmpty());
    ProjectPlan p = bare();
    p.createdAt = QDateTime(QDate(2026, 3, 4), QTime(12, 0));
    p.updatedAt = QDateTime(QDate(2026, 11, 20), QTime(12, 0));
    p.linkedTaskPlanId = QStringLiteral("tp1");
    p.tags = {"ui", "backend"};
    const auto chips = plans::metaChips(p, 1);
    QStringList texts;
    for (const auto& c : chips) texts << c.text;
    QCOMPARE(texts, (QStringList{"Created " + plans::chipDate(*p.createdAt), "Updated " + plans::chipDate(*p.updatedAt),
                                 "1 log", "Task Plan linked", "ui", "backend"}));
    QCOMPARE(chips[2].tone, std::optional<plans::Tone>(plans::Tone::teal));
    QCOMPARE(chips[3].tone, std::optional<plans::Tone>(plans::Tone::blue));
    QCOMPARE(chips[4].tone, std::nullopt);
    QCOMPARE(plans::metaChips(bare(), 2).first().text, QStringLiteral("2 logs"));
  }

  void questions() {
    const ProjectPlan p = bare(QStringLiteral("Auth"));
    QCOMPARE(plans::viewerDeleteQuestion(p), QStringLiteral("Delete \"Auth\"? This cannot be undone."));
    QCOMPARE(plans::approveQuestion(p),
             QStringLiteral("Approve \"Auth\"?\n\nStatus will change to Draft — ready for execution."));
    QCOMPARE(plans::rejectQuestion(p), QStringLiteral("Reject and archive \"Auth\"?"));
  }

  void planEdit_data() {
    QTest::addColumn<ProjectPlan>("plan");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("objectives");
    QTest::addColumn<std::optional<plans::PlanEdit>>("sent");
    ProjectPlan described = bare();
    described.description = QStringLiteral("Old text");
    QTest::newRow("blank middle line") << bare() << "T"
                                       << ""
                                       << "one\n   \ntwo"
                                       << std::optional(plans::PlanEdit{"draft", "T", std::nullopt, {"one", "two"}});
    QTest::newRow("emptied objectives") << bare() << " T "
                                        << ""
                                        << "  " << std::optional(plans::PlanEdit{"draft", "T", std::nullopt, {}});
    QTest::newRow("blank title sends nothing") << bare() << "   "
                                               << "x"
                                               << "y" << std::optional<plans::PlanEdit>();
    QTest::newRow("emptied description clears it")
        << described << "T"
        << "  "
        << "" << std::optional(plans::PlanEdit{"draft", "T", QString(""), {}});
    QTest::newRow("new description") << bare() << "T"
                                     << " New "
                                     << "" << std::optional(plans::PlanEdit{"draft", "T", QString("New"), {}});
  }
  void planEdit() {
    QFETCH(ProjectPlan, plan);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, objectives);
    QFETCH(std::optional<plans::PlanEdit>, sent);
    const auto edit = plans::planEdit(plan, plans::PlanFormFields{title, description, objectives, plan.status});
    QCOMPARE(edit.has_value(), sent.has_value());
    if (!edit) return;
    QCOMPARE(edit->title, sent->title);
    QCOMPARE(edit->description, sent->description);
    QCOMPARE(edit->objectives, sent->objectives);
    QCOMPARE(edit->status, sent->status);
  }
};

HV_TEST_GUILESS_MAIN(TestPlanMarkdown)
#include "test_plan_markdown.moc"
