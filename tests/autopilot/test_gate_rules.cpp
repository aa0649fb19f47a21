// The gates' rules as data: the bar's title, tone, reason and buttons per run; the
// unattended notes; criteria without checks; the spine gate; the decision rows; the
// note dialogs' checks and the issues lines; and the discussion lane's rules (title,
// controls, empty notes, folding, submits).
#include "autopilot/ui/canvas_gate_rules.h"
#include "autopilot/ui/discussion_lane.h"
#include "autopilot/ui/iteration_timeline.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(hv::RunState)
Q_DECLARE_METATYPE(hv::CanvasTone)

namespace {

RunState run(const char* status) {
  RunState r;
  r.status = QString::fromLatin1(status);
  return r;
}

RunState blocked(const char* kind) {
  RunState r = run("blocked");
  r.blockKind = QString::fromLatin1(kind);
  r.blockReason = QStringLiteral("**Needs** a look");
  return r;
}

/// "Label" per button, a "*" after the filled one, joined by "|".
QString describe(const QList<GateButton>& buttons) {
  QStringList out;
  for (const auto& b : buttons) out << b.label + (b.primary ? QStringLiteral("*") : QString());
  return out.join(QLatin1Char('|'));
}

QList<Json> milestones(int n) {
  QList<Json> out;
  for (int i = 0; i < n; ++i)
    out.push_back(Json{{"milestoneId", "m" + std::to_string(i)}, {"title", "Milestone " + std::to_string(i)}});
  return out;
}

BoardTurn turn(const QString& content, const QString& role = {}, int round = 0) {
  BoardTurn t;
  t.agentName = QStringLiteral("cto");
  t.roleLabel = role;
  t.round = round;
  t.content = content;
  t.timestamp = 1000 + content.size();
  return t;
}

}  // namespace

class GateRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void bar_data() {
    QTest::addColumn<RunState>("run");
    QTest::addColumn<int>("milestoneCount");
    QTest::addColumn<QString>("title");
    QTest::addColumn<CanvasTone>("tone");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("reason");

    RunState spine = run("awaiting_approval");
    spine.awaitingSpineApproval = true;
    spine.iterationNumber = 2;
    QTest::newRow("spine approval names the next iteration")
        << spine << 3 << "Needs you — approve the milestone spine before iteration 3" << CanvasTone::blue
        << "Freeze spine & start iteration 3*|Review milestones|Reject with notes…"
        << "";
    QTest::newRow("spine approval without milestones")
        << spine << 0 << "Needs you — approve the milestone spine before iteration 3" << CanvasTone::blue
        << "Freeze spine & start iteration 3*|Reject with notes…"
        << "";

    RunState approval = run("awaiting_approval");
    approval.iterationNumber = 2;
    approval.iterationSummary = QStringLiteral("## Done\n- checkout");
    QTest::newRow("iteration approval") << approval << 0 << "Needs you — approve iteration 2" << CanvasTone::blue
                                        << "Approve*|Reject with notes…"
                                        << "Done\n• checkout";

    QTest::newRow("missing toolchain") << blocked("env_setup") << 0 << "Needs you — missing toolchain"
                                       << CanvasTone::amber << "Approve setup*|Retry"
                                       << "Needs a look";

    RunState uncheckable = blocked("acceptance_uncheckable");
    QTest::newRow("uncheckable without a current milestone")
        << uncheckable << 1 << "Needs you — a criterion cannot be checked" << CanvasTone::amber
        << "See the criteria*|Re-check|Reject with notes…"
        << "Needs a look";
    uncheckable.currentMilestoneId = QStringLiteral("m1");
    uncheckable.blockRedoPlanId = QStringLiteral("p1");
    QTest::newRow("uncheckable with a current milestone (and a redo plan, which its own row ignores)")
        << uncheckable << 1 << "Needs you — a criterion cannot be checked" << CanvasTone::amber
        << "Accept this milestone*|See the criteria|Re-check|Reject with notes…"
        << "Needs a look";

    RunState unmet = blocked("acceptance_unmet");
    unmet.currentMilestoneId = QStringLiteral("m1");
    QTest::newRow("unmet: retry first, accept outlined")
        << unmet << 1 << "Blocked" << CanvasTone::red
        << "Retry*|Accept this milestone|See the criteria|Reject with notes…"
        << "Needs a look";

    RunState redo = blocked("lint_failed");
    redo.blockRedoPlanId = QStringLiteral("plan-7");
    QTest::newRow("unknown kind with a redo plan")
        << redo << 0 << "Blocked" << CanvasTone::red << "Redo the plan*|Reject with notes…|Retry"
        << "Needs a look";
    QTest::newRow("unknown kind without a redo plan")
        << blocked("lint_failed") << 0 << "Blocked" << CanvasTone::red << "Retry*|Reject with notes…"
        << "Needs a look";

    RunState failed = run("failed");
    failed.failureReason = QStringLiteral("The service restarted");
    failed.blockReason = QStringLiteral("older block");
    QTest::newRow("failed with a failure reason") << failed << 0 << "Stopped" << CanvasTone::red << "Retry*"
                                                  << "The service restarted";
    failed.failureReason.reset();
    QTest::newRow("failed falls back to the block reason") << failed << 0 << "Stopped" << CanvasTone::red << "Retry*"
                                                           << "older block";
  }
  void bar() {
    QFETCH(RunState, run);
    QFETCH(int, milestoneCount);
    QCOMPARE(canvasBar(run), CanvasBar::action);
    QTEST(barTitle(run), "title");
    QTEST(barTone(run), "tone");
    QTEST(describe(barButtons(run, milestones(milestoneCount))), "buttons");
    QFETCH(QString, reason);
    QCOMPARE(barReason(run).value_or(QString()), reason);
    const auto redo = barButtons(run, milestones(milestoneCount));
    for (const auto& b : redo)
      if (b.action == GateAction::redoPlan) QCOMPARE(b.planId, QStringLiteral("plan-7"));
  }

  void minimisedKeepsTheFirstTwo() {
    RunState spine = run("awaiting_approval");
    spine.awaitingSpineApproval = true;
    spine.iterationNumber = 2;
    QCOMPARE(describe(minimisedButtons(spine, milestones(2))), "Freeze spine & start iteration 3*|Review milestones");
    QCOMPARE(describe(minimisedButtons(run("failed"), {})), "Retry*");
  }

  void whichBar_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("bar");
    QTest::newRow("idle") << "idle" << int(CanvasBar::none);
    QTest::newRow("running") << "running" << int(CanvasBar::none);
    QTest::newRow("awaiting") << "awaiting_approval" << int(CanvasBar::action);
    QTest::newRow("blocked") << "blocked" << int(CanvasBar::action);
    QTest::newRow("failed") << "failed" << int(CanvasBar::action);
    QTest::newRow("completed") << "completed" << int(CanvasBar::delivered);
    QTest::newRow("unknown") << "paused_by_admin" << int(CanvasBar::none);
  }
  void whichBar() {
    QFETCH(QString, status);
    RunState r;
    r.status = status;
    QTEST(int(canvasBar(r)), "bar");
  }

  void delivered() {
    QCOMPARE(describe(deliveredButtons({})), "Ask for more…*");
    QCOMPARE(describe(deliveredButtons(milestones(1))), "Ask for more…*|Review what was built");
  }

  void unattendedNotes_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("decisions");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QString>("starts");
    QTest::newRow("5 of 5 while failed is out of budget")
        << "failed" << 5 << 5 << "Unattended mode is on but OUT OF BUDGET — it has answered 5 of 5 gates";
    QTest::newRow("over the budget") << "blocked" << 7 << 5 << "Unattended mode is on but OUT OF BUDGET";
    QTest::newRow("budget 0 is never reached, failed")
        << "failed" << 9 << 0 << "Unattended mode is on. This stop is the run itself ending";
    QTest::newRow("under the budget, blocked")
        << "blocked" << 1 << 5 << "Unattended mode is on and stopped here anyway";
  }
  void unattendedNotes() {
    QFETCH(QString, status);
    RunState r;
    r.status = status;
    r.unattended = true;
    QFETCH(int, decisions);
    QFETCH(int, budget);
    r.unattendedDecisions = decisions;
    r.unattendedDecisionBudget = budget;
    QFETCH(QString, starts);
    const auto note = unattendedNote(r);
    QVERIFY(note);
    QVERIFY2(note->startsWith(starts), qPrintable(*note));
    r.unattended = false;
    QVERIFY(!unattendedNote(r));
  }

  void envSetup() {
    RunState r = blocked("env_setup");
    QVERIFY(!envSetupLines(r));  // no proposal
    r.pendingEnvSetup = EnvSetupProposal{{QStringLiteral("node"), QStringLiteral("pnpm")},
                                         {QStringLiteral("apt install nodejs; rm -rf /")},
                                         3,
                                         QStringLiteral("node: not found")};
    const auto lines = envSetupLines(r);
    QVERIFY(lines);
    QCOMPARE(*lines->install, "Will install: node, pnpm");
    QCOMPARE(*lines->eta, "about 3 min");
    QCOMPARE(lines->commands, QStringList{"apt install nodejs; rm -rf /"});
    QCOMPARE(*lines->trigger, "Triggered by: node: not found");
    r.pendingEnvSetup = EnvSetupProposal{};
    QCOMPARE(*envSetupLines(r), EnvSetupLines{});
  }

  void undeclared_data() {
    QTest::addColumn<QString>("milestones");
    QTest::addColumn<int>("count");
    QTest::newRow("3 criteria 1 check, then 1 criterion 2 checks: the extra check offsets nothing")
        << R"([{"acceptanceCriteria":["a","b","c"],"acceptanceChecks":[{"kind":"test"}]},
               {"acceptanceCriteria":["d"],"acceptanceChecks":[{"kind":"test"},{"kind":"lint"}]}])"
        << 2;
    QTest::newRow("a blank kind declares nothing")
        << R"([{"acceptanceCriteria":["a","b"],"acceptanceChecks":[{"kind":"  "},{"kind":"test"}]}])" << 1;
    QTest::newRow("non-object checks are skipped")
        << R"([{"acceptanceCriteria":["a"],"acceptanceChecks":["test", 3]}])" << 1;
    QTest::newRow("criteria that are not a list count 0")
        << R"([{"acceptanceCriteria":"a, b","acceptanceChecks":[]}])" << 0;
    QTest::newRow("no keys") << R"([{}])" << 0;
  }
  void undeclared() {
    QFETCH(QString, milestones);
    QList<Json> list;
    for (const Json& m : json::parse(milestones.toUtf8())) list.push_back(m);
    QTEST(undeclaredCriteria(list), "count");
  }

  void spine() {
    QVERIFY(!spineGate({}));
    auto seven = milestones(7);
    seven[1] = Json{{"milestoneId", "only-id"}};
    seven[2] = Json::object();
    const auto gate = spineGate(seven);
    QCOMPARE(gate->heading, "The spine — 7 milestones");
    QCOMPARE(gate->rows, (QStringList{"Milestone 0", "only-id", "—", "Milestone 3", "Milestone 4", "Milestone 5"}));
    QCOMPARE(gate->more, "+ 1 more");
    QVERIFY(gate->warning.isEmpty());

    QList<Json> one{Json{{"title", "Solo"}, {"acceptanceCriteria", Json::array({"works"})}}};
    const auto single = spineGate(one);
    QCOMPARE(single->heading, "The spine — 1 milestone");
    QVERIFY(single->more.isEmpty());
    QCOMPARE(single->warning,
             "1 acceptance criterion has no verification method — the platform cannot check them and will pause for "
             "you instead. Ask the planner to declare checks before freezing.");
    one.push_back(Json{{"acceptanceCriteria", Json::array({"a"})}});
    QVERIFY(spineGate(one)->warning.startsWith("2 acceptance criteria have no verification method"));
  }

  void unattendedToggleTexts() {
    RunState r;
    QCOMPARE(unattendedLabel(r), "Unattended");
    r.unattendedDecisions = 4;
    QCOMPARE(unattendedLabel(r), "Unattended");  // off: no count
    r.unattended = true;
    QCOMPARE(unattendedLabel(r), "Unattended · 4");
    r.unattendedDecisions = 0;
    QCOMPARE(unattendedLabel(r), "Unattended");
    QVERIFY(unattendedTooltip(true).startsWith("Unattended: autopilot answers its own gates and records why.\n"));
    QVERIFY(unattendedTooltip(true).contains("converging.\n\nClick the label"));
    QVERIFY(unattendedTooltip(false).endsWith("use the switch to turn it on."));
  }

  void decisionRows_data() {
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("declined");
    QTest::newRow("taken")
        << R"({"content":"why","metadata":{"action":"approve","outcome":"taken","gateKind":"approval"}})"
        << "approve"
        << "gate: approval" << false;
    QTest::newRow("another outcome")
        << R"({"content":"why","metadata":{"action":"retry","outcome":"deferred","gateKind":"env"}})"
        << "retry"
        << "gate: env · deferred" << true;
    QTest::newRow("no metadata") << R"({"content":"why"})"
                                 << "decision"
                                 << "" << false;
    QTest::newRow("outcome without gate") << R"({"metadata":{"outcome":"escalated"}})"
                                          << "decision"
                                          << "escalated" << true;
  }
  void decisionRows() {
    QFETCH(QString, decision);
    const DecisionRow row = decisionRow(json::parse(decision.toUtf8()));
    QTEST(row.title, "title");
    QTEST(row.subtitle, "subtitle");
    QTEST(row.declined, "declined");
  }

  void decisionsReply() {
    const Json reply = json::parse(R"({"decisions":[1,{"content":"a"},"x",{"content":"b"}],
                                        "concerns":[{"text":"no tests"},{},null]})");
    const auto view = decisionsView(reply);
    QCOMPARE(view.decisions.size(), 2);
    QCOMPARE(view.decisions[1].content, "b");
    QCOMPARE(view.concerns, (QStringList{"no tests", ""}));
    QCOMPARE(decisionsView(json::parse("{}")), DecisionsView{});
    QCOMPARE(decisionsView(json::parse("[]")), DecisionsView{});
    QCOMPARE(concernsHeading(2), "2 thing(s) it built past — for you to look at");
  }

  void dialogChecks() {
    QCOMPARE(rejectNotesError(QStringLiteral(" \n\t")), QStringLiteral("Add a note so the plans can be amended."));
    QVERIFY(!rejectNotesError(QStringLiteral(" x ")));
    QCOMPARE(askError(QString()), QStringLiteral("Describe what you want built next."));
    QVERIFY(!askError(QStringLiteral("more")));
    QCOMPARE(issueLines({}), QStringList{"The server did not say why."});
    QCOMPARE(issueLines({"spine not frozen", "no board"}), (QStringList{"— spine not frozen", "— no board"}));
  }

  // ---- The discussion lane ---------------------------------------------------------

  void laneTitles_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing") << QString() << QString() << "Board";
    QTest::newRow("rules and blanks before the real line") << "Advisory board"
                                                           << "══════\n\n  How do we ship?  \nmore"
                                                           << "Board · Advisory board · How do we ship?";
    QTest::newRow("only rules") << QString() << "----\n* * *\n—— =="
                                << "Board";
    QTest::newRow("bullets are text once words follow") << QString() << "• Scope"
                                                        << "Board · • Scope";
  }
  void laneTitles() {
    QFETCH(QString, group);
    QFETCH(QString, topic);
    CanvasMeeting m;
    if (!group.isNull()) m.groupName = group;
    if (!topic.isNull()) m.topic = topic;
    QTEST(laneTitle(m), "title");
  }

  void laneControlsByStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("empty");
    QTest::newRow("running") << "running"
                             << "Pause|Stop|Finalize now"
                             << "The board is convening…";
    QTest::newRow("paused") << "paused"
                            << "Resume|Stop|Finalize now"
                            << "No turns were recorded for this meeting.";
    QTest::newRow("completed") << "completed"
                               << ""
                               << "No turns were recorded for this meeting.";
  }
  void laneControlsByStatus() {
    QFETCH(QString, status);
    CanvasMeeting m;
    m.meetingId = QStringLiteral("m1");
    m.status = status;
    QStringList labels;
    for (auto c : laneControls(m)) labels << laneControlLabel(c);
    QTEST(labels.join(QLatin1Char('|')), "controls");
    QTEST(laneEmptyNote(m), "empty");
    StreamRows rows;
    appendLaneRows(rows, m, LaneView{});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]->laneHead->live, status == QLatin1String("running"));
    QTEST(*rows[0]->laneHead->emptyNote, "empty");
    QCOMPARE(rows[0]->laneHead->counts, status == QLatin1String("running") ? "" : "0 turns · 0 artifacts");
  }

  void laneTurns_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("isLong");
    QTest::newRow("420 characters") << QString(420, QLatin1Char('a')) << false;
    QTest::newRow("421 characters") << QString(421, QLatin1Char('a')) << true;
    QTest::newRow("a short fence") << "see\n```js\nx\n```" << true;
  }
  void laneTurns() {
    QFETCH(QString, content);
    QFETCH(bool, isLong);
    CanvasMeeting m;
    m.status = QStringLiteral("completed");
    m.transcript = SharedList<BoardTurn>({turn(QStringLiteral("old"), QStringLiteral("CTO"), 2), turn(content)});
    LaneView view;
    StreamRows rows;
    appendLaneRows(rows, m, view);
    QCOMPARE(rows.size(), 3);
    // Newest first; the oldest ends the lane.
    QCOMPARE(rows[1]->laneTurn->content, content);
    QCOMPARE(rows[1]->laneTurn->isLong, isLong);
    QCOMPARE(rows[1]->laneTurn->meta, QString());
    QCOMPARE(rows[2]->laneTurn->meta, "CTO · round 2");
    QVERIFY(rows[2]->laneTurn->endsLane);
    QVERIFY(!rows[0]->laneHead->endsLane);
    QCOMPARE(rows[0]->laneHead->counts, "2 turns · 0 artifacts");
    // Unfolding is by dedupe key and only means something for a long turn.
    view.expanded.insert(rows[1]->laneTurn->dedupeKey);
    rows.clear();
    appendLaneRows(rows, m, view);
    QCOMPARE(rows[1]->laneTurn->expanded, isLong);
    // The budget cut of a folded turn.
    if (isLong && !content.contains(QLatin1String("```"))) {
      const auto blocks = splitCanvasBlocks(content, kLaneTurnBudget);
      QCOMPARE(blocks.size(), 1);
      QVERIFY(blocks[0].text.startsWith(QString(420, QLatin1Char('a'))));
      QVERIFY(!blocks[0].text.startsWith(QString(421, QLatin1Char('a'))));
    }
    view.collapsed = true;
    rows.clear();
    appendLaneRows(rows, m, view);
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0]->laneHead->endsLane);
    QVERIFY(!rows[0]->laneHead->emptyNote);
  }

  void keptLaneRowsMatchFreshOnes() {
    // A transcript that grows turn by turn, with a repeated key, an unfolded turn, a
    // folded lane and a new meeting: the kept rows always equal rows made afresh, and a
    // turn that only gained newer ones keeps the very row it had.
    IterationTimeline timeline;
    CanvasMeeting m;
    m.status = QStringLiteral("running");
    LaneView view;
    const auto check = [&](const char* step) {
      StreamRows kept;
      timeline.appendLaneRowsKept(kept, m, view);
      StreamRows fresh;
      appendLaneRows(fresh, m, view);
      QVERIFY2(kept == fresh, step);
    };
    check("empty");
    m.transcript = m.transcript.appended(turn(QStringLiteral("first"), QStringLiteral("CTO"), 1));
    check("one turn");
    StreamRows before;
    timeline.appendLaneRowsKept(before, m, view);
    m.transcript = m.transcript.appended(turn(QString(500, QLatin1Char('b'))));
    check("a long turn");
    StreamRows after;
    timeline.appendLaneRowsKept(after, m, view);
    QCOMPARE(after.last()->key.constData(), before.last()->key.constData());  // not made again
    QVERIFY(after.last().isSameAs(before.last()));
    // The same agent, round and time as "first": one key for two turns.
    m.transcript = m.transcript.appended(turn(QStringLiteral("fifth"), QStringLiteral("CTO"), 1));
    check("a repeated key renumbers the older row");
    view.expanded.insert(after[1]->laneTurn->dedupeKey);
    check("unfolded");
    m.transcript = m.transcript.appended(turn(QStringLiteral("later")));
    check("a turn after unfolding");
    view.collapsed = true;
    check("folded lane");
    view.collapsed = false;
    check("open again");
    CanvasMeeting other;
    other.status = QStringLiteral("completed");
    other.transcript = SharedList<BoardTurn>({turn(QStringLiteral("elsewhere"))});
    m = other;
    check("another meeting");
  }

  void laneDiagramTitles() {
    QCOMPARE(laneTurnDiagramTitle(turn(QStringLiteral("x"), QStringLiteral("CTO"))), "CTO diagram");
    QCOMPARE(laneTurnDiagramTitle(turn(QStringLiteral("x"))), "cto diagram");
  }

  void laneSubmits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sent");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << " \t \n"
                            << "";
    QTest::newRow("padded") << "  ship it \n"
                            << "ship it";
  }
  void laneSubmits() {
    QFETCH(QString, field);
    QTEST(laneSubmitText(field).value_or(QString()), "sent");
  }
};

HV_TEST_MAIN(GateRulesTest)
#include "test_gate_rules.moc"
