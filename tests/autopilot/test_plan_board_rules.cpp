// The plan board's rules as tables: columns and hidden plans, the count line, card chips
// and "Redo plan", the latest strip, the rail's meeting choice, members and rounds, turn
// links, initials, iteration tags and summary lines, and the drill-down's time labels,
// titles, status colours, header chips, state rows, attempts, outcomes, durations, kind
// labels and iteration groups.
#include "autopilot/ui/plan_board_rules.h"

#include <QDateTime>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

Json planBoardObj(const char* text) { return json::parse(QByteArray(text)); }

QList<Json> planBoardList(const char* text) {
  QList<Json> out;
  for (const Json& m : json::parse(QByteArray(text))) out.push_back(m);
  return out;
}

const char* planBoardTone(CanvasTone tone) {
  switch (tone) {
    case CanvasTone::green:
      return "green";
    case CanvasTone::blue:
      return "blue";
    case CanvasTone::amber:
      return "amber";
    case CanvasTone::red:
      return "red";
    case CanvasTone::muted:
      return "muted";
  }
  return "";
}

QString planBoardChips(const QList<CanvasChip>& chips) {
  QStringList out;
  for (const CanvasChip& c : chips) out << c.text + QLatin1Char('/') + QLatin1String(planBoardTone(c.tone));
  return out.join(QStringLiteral(" | "));
}

RunStep planBoardStep(const QString& type, const QString& content = {}, std::optional<std::int64_t> at = {},
                      bool failed = false, std::optional<QString> planId = {}, const QString& id = {}) {
  RunStep s;
  s.logId = id.isEmpty() ? type + content : id;
  s.logType = type;
  s.content = content;
  s.createdAt = at;
  s.planId = std::move(planId);
  s.state = failed ? CanvasStepState::failed : CanvasStepState::ok;
  return s;
}

CanvasMeeting planBoardMeeting(const QString& id, std::optional<QString> milestone) {
  CanvasMeeting m;
  m.meetingId = id;
  m.milestoneId = std::move(milestone);
  return m;
}

const char* planBoardColumn(PlanColumn c) {
  switch (c) {
    case PlanColumn::planned:
      return "planned";
    case PlanColumn::executing:
      return "executing";
    case PlanColumn::failed:
      return "failed";
    case PlanColumn::verified:
      return "verified";
  }
  return "";
}

}  // namespace

class PlanBoardRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void columnsAndHidden_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("running in capitals") << R"({"status":"RUNNING"})"
                                         << "executing" << false;
    QTest::newRow("executing mixed case") << R"({"status":"Executing"})"
                                          << "executing" << false;
    QTest::newRow("ceo_rejected") << R"({"status":"ceo_rejected"})"
                                  << "failed" << false;
    QTest::newRow("execution_failed") << R"({"status":"EXECUTION_FAILED"})"
                                      << "failed" << false;
    QTest::newRow("failed") << R"({"status":"failed"})"
                            << "failed" << false;
    QTest::newRow("completed") << R"({"status":"Completed"})"
                               << "verified" << false;
    QTest::newRow("parked") << R"({"status":"parked"})"
                            << "planned" << false;
    QTest::newRow("unknown") << R"({"status":"ai-proposed"})"
                             << "planned" << false;
    QTest::newRow("missing") << R"({})"
                             << "planned" << false;
    QTest::newRow("superseded") << R"({"status":"Superseded"})"
                                << "planned" << true;
    QTest::newRow("duplicate") << R"({"status":"DUPLICATE"})"
                               << "planned" << true;
    QTest::newRow("abandoned") << R"({"status":"abandoned"})"
                               << "planned" << true;
  }
  void columnsAndHidden() {
    QFETCH(QString, plan);
    QFETCH(QString, column);
    QFETCH(bool, hidden);
    const Json p = json::parse(plan.toUtf8());
    QCOMPARE(QString::fromLatin1(planBoardColumn(planColumnOf(p))), column);
    QCOMPARE(planHidden(p), hidden);
  }

  void countsWithHiddenPlans_data() {
    QTest::addColumn<QString>("plans");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("hidden");
    QTest::newRow("one executing, two hidden")
        << R"([{"status":"executing"},{"status":"superseded"},{"status":"abandoned"}])"
        << "3 PLANS"
        << "1 executing/blue | 0 failed/faint | 0 verified/faint | 0 planned/faint"
        << "2 superseded";
    QTest::newRow("all hidden") << R"([{"status":"duplicate"}])"
                                << "1 PLAN"
                                << "0 executing/faint | 0 failed/faint | 0 verified/faint | 0 planned/faint"
                                << "1 superseded";
    QTest::newRow("none") << "[]"
                          << "0 PLANS"
                          << "0 executing/faint | 0 failed/faint | 0 verified/faint | 0 planned/faint"
                          << "";
    QTest::newRow("mixed") << R"([{"status":"failed"},{"status":"completed"},{},{"status":"parked"}])"
                           << "4 PLANS"
                           << "0 executing/faint | 1 failed/red | 1 verified/green | 2 planned/muted"
                           << "";
  }
  void countsWithHiddenPlans() {
    QFETCH(QString, plans);
    QFETCH(QString, head);
    QFETCH(QString, parts);
    QFETCH(QString, hidden);
    QList<Json> list;
    for (const Json& p : json::parse(plans.toUtf8())) list.push_back(p);
    const PlanBoardGroups groups = planBoardGroups(list);
    QCOMPARE(planCountHead(groups.total), head);
    QStringList shown;
    for (const PlanCountPart& part : planCountParts(groups))
      shown << QStringLiteral("%1 %2/%3")
                   .arg(part.count)
                   .arg(part.word, part.tone ? QLatin1String(planBoardTone(*part.tone)) : QLatin1String("faint"));
    QCOMPARE(shown.join(QStringLiteral(" | ")), parts);
    QCOMPARE(planHiddenText(groups.hidden), hidden);
  }

  void cardChipsAndRedo_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("chips");
    QTest::addColumn<bool>("redo");
    QTest::newRow("execution failed") << R"({"status":"execution_failed","executionAttempts":2,"files":["a"]})"
                                      << "execution failed/red | 2 attempts/red | 1 file/muted" << true;
    QTest::newRow("parked is planned with redo")
        << R"({"status":"parked","executionAttempts":1,"consecutiveResumes":3})"
        << "parked/muted | 1 attempt/muted | resumed ×3/muted" << true;
    QTest::newRow("executing, split asked") << R"({"status":"executing","needsDecomposition":true,"files":"a,b"})"
                                            << "executing/blue | too large — split/amber" << false;
    QTest::newRow("split as text is no split") << R"({"status":"completed","splitRequested":"true","files":[]})"
                                               << "completed/green" << false;
    QTest::newRow("empty status") << R"({})"
                                  << "/muted" << false;
  }
  void cardChipsAndRedo() {
    QFETCH(QString, plan);
    QFETCH(QString, chips);
    QFETCH(bool, redo);
    const Json p = json::parse(plan.toUtf8());
    QCOMPARE(planBoardChips(planCardChips(p, planColumnOf(p))), chips);
    QCOMPARE(planCanRedo(p, planColumnOf(p)), redo);
  }

  void latestStrip() {
    QList<RunStep> steps;
    for (int i = 1; i <= 5; ++i) steps << planBoardStep(QStringLiteral("TASK_COMPLETED"), QString::number(i));
    steps.insert(3, planBoardStep(QStringLiteral("CEO_LOOP_STARTED"), QStringLiteral("Iteration 2")));
    const QList<RunStep> latest = latestStepsOf(steps);
    QCOMPARE(latest.size(), 3);
    QCOMPARE(latest[0].content, QStringLiteral("5"));
    QCOMPARE(latest[2].content, QStringLiteral("3"));
    QVERIFY(latestStepsOf(QList<RunStep>{planBoardStep(QStringLiteral("CEO_LOOP_STARTED"), QStringLiteral("x"))})
                .isEmpty());
    QCOMPARE(latestDotTone(planBoardStep(QStringLiteral("PLAN_COMPLETED"))), CanvasTone::green);
    QCOMPARE(latestDotTone(planBoardStep(QStringLiteral("PLAN_STARTED"))), CanvasTone::blue);
    QCOMPARE(latestDotTone(planBoardStep(QStringLiteral("PLAN_COMPLETED"), {}, {}, true)), CanvasTone::red);
    QCOMPARE(latestDotTone(planBoardStep(QStringLiteral("DECISION_MADE"))), CanvasTone::amber);
  }

  void meetingChoice() {
    CanvasMeeting live = planBoardMeeting(QStringLiteral("live"), QStringLiteral("m1"));
    const QList<CanvasMeeting> fetched = {planBoardMeeting(QStringLiteral("none"), std::nullopt),
                                          planBoardMeeting(QStringLiteral("first"), QStringLiteral("m2")),
                                          planBoardMeeting(QStringLiteral("second"), QStringLiteral("m2")),
                                          planBoardMeeting(QStringLiteral("old-live"), QStringLiteral("m1"))};
    QCOMPARE(railMeetingFor(QStringLiteral("m1"), live, fetched)->meetingId, QStringLiteral("live"));
    QCOMPARE(railMeetingFor(QStringLiteral("m1"), std::nullopt, fetched)->meetingId, QStringLiteral("old-live"));
    QCOMPARE(railMeetingFor(QStringLiteral("m2"), live, fetched)->meetingId, QStringLiteral("first"));
    QVERIFY(!railMeetingFor(QStringLiteral("m3"), live, fetched));
    // A meeting without a milestone never matches, not even a milestone without an id.
    QVERIFY(!railMeetingFor(QString(), std::nullopt, fetched));
  }

  void membersAndRounds_data() {
    QTest::addColumn<QString>("turns");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("meta");
    QTest::newRow("same agent, two roles")
        << R"([{"agentName":"cto","roleLabel":"CTO","round":1},{"agentName":"cto","roleLabel":"Architect","round":2}])"
        << "Board" << false << "Board · 1 member · 2 rounds";
    QTest::newRow("round 0 only") << R"([{"agentName":"a"},{"agentName":"b"}])"
                                  << "" << false << "2 members";
    QTest::newRow("no turns") << "[]"
                              << "" << false << "0 members";
    QTest::newRow("one round with time") << R"([{"agentName":"a","round":1}])"
                                         << "" << true << "1 member · 1 round · 14:05";
  }
  void membersAndRounds() {
    QFETCH(QString, turns);
    QFETCH(QString, group);
    QFETCH(bool, started);
    QFETCH(QString, meta);
    CanvasMeeting m;
    QList<BoardTurn> list;
    for (const Json& t : json::parse(turns.toUtf8())) list.push_back(BoardTurn::fromJson(t));
    m.transcript = SharedList<BoardTurn>::fromList(list);
    if (!group.isEmpty()) m.groupName = group;
    if (started) m.startedAt = QDateTime(QDate::currentDate(), QTime(14, 5)).toMSecsSinceEpoch();
    QCOMPARE(railMeetingMeta(m), meta);
  }

  void meetingTitleAndLinks() {
    CanvasMeeting m;
    QCOMPARE(railMeetingTitle(m), QStringLiteral("Board session"));
    m.topic = QStringLiteral("   ");
    QCOMPARE(railMeetingTitle(m), QStringLiteral("Board session"));
    m.topic = QStringLiteral("## **Plan** it\nmore");
    QCOMPARE(railMeetingTitle(m), QStringLiteral("Plan it"));
    QCOMPARE(railTurnsLink(3, 4, false), QStringLiteral("1 more turn"));
    QCOMPARE(railTurnsLink(3, 6, false), QStringLiteral("3 more turns"));
    QCOMPARE(railTurnsLink(3, 3, false), QString());
    QCOMPARE(railTurnsLink(4, 4, true), QStringLiteral("Show fewer"));
    m.status = QStringLiteral("Running");
    QVERIFY(!m.isLive());
  }

  void initials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words") << "chief technology officer"
                               << "CT";
    QTest::newRow("one word") << "cfo"
                              << "C";
    QTest::newRow("spaces around") << "  ada   lovelace  "
                                   << "AL";
    QTest::newRow("empty") << ""
                           << "";
  }
  void initials() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(railInitials(name), initials);
  }

  void iterationTag_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("tag");
    QTest::newRow("plain") << "Review of iteration 4"
                           << "it. 4";
    QTest::newRow("any case, longer word") << "REITERATION\t12 done"
                                           << "it. 12";
    QTest::newRow("no number") << "iteration four"
                               << "";
    QTest::newRow("no space") << "iteration4"
                              << "";
    QTest::newRow("first place") << "Iteration 2 after iteration 1"
                                 << "it. 2";
  }
  void iterationTag() {
    QFETCH(QString, content);
    QFETCH(QString, tag);
    QCOMPARE(railIterationTag(content), tag);
  }

  void summaryLine_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("line");
    QTest::newRow("first plain line after the headline") << "## Review\nDecision: go on\nThe cart works."
                                                         << "The cart works.";
    QTest::newRow("only labels: the headline") << "🧭 Review done\nDecision: go on\nRisk: low"
                                               << "Review done";
    QTest::newRow("label without text after the colon is text") << "Head\nDecision:"
                                                                << "Decision:";
    QTest::newRow("25 letters is no label") << "Head\nabcdefghijklmnopqrstuvwxy: z"
                                            << "abcdefghijklmnopqrstuvwxy: z";
    QTest::newRow("lower-case label") << "Head\nnext step: tests\nreal"
                                      << "real";
    QTest::newRow("headline only") << "  \n**Only** this"
                                   << "Only this";
  }
  void summaryLine() {
    QFETCH(QString, content);
    QFETCH(QString, line);
    QCOMPARE(railSummaryLine(content), line);
  }

  void noteChips_data() {
    QTest::addColumn<QString>("milestone");
    QTest::addColumn<QString>("chips");
    QTest::newRow("criteria two of three amber")
        << R"({"acceptanceCriteria":["a","b","c"],"acceptanceChecks":[{"kind":"TEST"},{"kind":" "},{"kind":"X"}]})"
        << "2 of 3 criteria checkable/amber";
    QTest::newRow("no criteria, checks ignored") << R"({"acceptanceChecks":[{"kind":"TEST"}]})"
                                                 << "";
    QTest::newRow("more checks than criteria")
        << R"({"acceptanceCriteria":["a"],"acceptanceChecks":[{"kind":"A"},{"kind":"B"}]})"
        << "2 of 1 criteria checkable/muted";
    QTest::newRow("blank dependencies dropped, number kept") << R"({"dependsOn":["", "  ", 7]})"
                                                             << "depends on: 7/muted";
    QTest::newRow("checklist with a text element")
        << R"({"checklistItems":["x",{"text":"a","done":true},{"text":"b","done":"true"}]})"
        << "checklist 1 of 2/muted";
  }
  void noteChips() {
    QFETCH(QString, milestone);
    QFETCH(QString, chips);
    QCOMPARE(planBoardChips(railNoteChips(json::parse(milestone.toUtf8()))), chips);
  }

  void when_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("text");
    const QDate today = QDate::currentDate();
    QTest::newRow("today") << QDateTime(today, QTime(14, 5)) << "14:05";
    QTest::newRow("another day") << QDateTime(QDate(2024, 11, 3), QTime(14, 5)) << "3/11 14:05";
    QTest::newRow("7 March") << QDateTime(QDate(2025, 3, 7), QTime(9, 5)) << "7/3 09:05";
  }
  void when() {
    QFETCH(QDateTime, at);
    QFETCH(QString, text);
    QCOMPARE(planWhen(at.toMSecsSinceEpoch()), text);
  }

  void headerChips_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("chips");
    const qint64 today = QDateTime(QDate::currentDate(), QTime(14, 5)).toMSecsSinceEpoch();
    const qint64 earlier = QDateTime(QDate(2024, 11, 3), QTime(14, 5)).toMSecsSinceEpoch();
    QTest::newRow("one attempt, same times")
        << QStringLiteral(R"({"status":"execution_failed","executionAttempts":1,"createdAt":%1,"updatedAt":%1})")
               .arg(today)
        << "execution failed/red | 1 attempt/muted | M/muted | proposed 14:05/muted";
    QTest::newRow("three attempts, priority, updated")
        << QStringLiteral(
               R"({"status":"ceo_approved","executionAttempts":3,"priority":"HIGH","createdAt":%1,"updatedAt":%2})")
               .arg(earlier)
               .arg(today)
        << "ceo approved/blue | 3 attempts/muted | HIGH/muted | M/muted | proposed 3/11 14:05/muted | updated "
           "14:05/muted";
    QTest::newRow("nothing") << R"({"status":"weird"})"
                             << "weird/muted | M/muted";
  }
  void headerChips() {
    QFETCH(QString, plan);
    QFETCH(QString, chips);
    QCOMPARE(planBoardChips(planHeaderChips(json::parse(plan.toUtf8()), planBoardObj(R"({"title":"M"})"))), chips);
  }

  void statusColours_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tone");
    QTest::newRow("completed") << "completed"
                               << "green";
    QTest::newRow("executing") << "executing"
                               << "blue";
    QTest::newRow("running") << "running"
                             << "blue";
    QTest::newRow("ceo_approved") << "ceo_approved"
                                  << "blue";
    QTest::newRow("awaiting_approval") << "awaiting_approval"
                                       << "blue";
    QTest::newRow("failed") << "failed"
                            << "red";
    QTest::newRow("ceo_rejected") << "ceo_rejected"
                                  << "red";
    QTest::newRow("execution_failed") << "execution_failed"
                                      << "red";
    QTest::newRow("parked") << "parked"
                            << "amber";
    QTest::newRow("blocked") << "blocked"
                             << "amber";
    QTest::newRow("other") << "whatever"
                           << "muted";
    QTest::newRow("empty") << ""
                           << "muted";
  }
  void statusColours() {
    QFETCH(QString, status);
    QFETCH(QString, tone);
    QCOMPARE(QLatin1String(planBoardTone(planStatusTone(status))), tone);
  }

  void titlesAndStrings() {
    const QList<Json> plans = planBoardList(
        R"([{"projectPlanId":"p1","title":"Set up CI"},{"planId":"p2"},{"projectPlanId":"p3","title":7}])");
    QCOMPARE(planTitleOf(QStringLiteral("p1"), plans), QStringLiteral("Set up CI"));
    QCOMPARE(planTitleOf(QStringLiteral("p2"), plans), QStringLiteral("p2"));
    QCOMPARE(planTitleOf(QStringLiteral("p3"), plans), QStringLiteral("7"));
    QCOMPARE(planTitleOf(QStringLiteral("gone"), plans), QStringLiteral("gone"));
    const Json plan = planBoardObj(R"({"dependsOn":["A"," ",""],"dependsOnPlanIds":["p1"],"tags":"x"})");
    QCOMPARE(planDependsOn(plan, plans), (QStringList{QStringLiteral("A"), QStringLiteral("Set up CI")}));
    QCOMPARE(planTitleText(planBoardObj(R"({"planId":"only-id"})")), QStringLiteral("only-id"));
  }

  void stateRows_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("rows");
    QTest::newRow("resumed once, parked on an unknown plan")
        << R"({"status":"parked","consecutiveResumes":1,"parkedUntilPlanId":"nowhere"})"
        << "status=parked | resumed=1 time in the same coder session | parked until=nowhere";
    QTest::newRow("twice, attempts, session, duplicate, split")
        << R"({"status":"ceo_rejected","executionAttempts":3,"consecutiveResumes":2,"coderSessionId":"c9","duplicateOf":"p1","splitRequested":true})"
        << "status=ceo rejected | attempts=3 | resumed=2 times in the same coder session | coder session=c9 | "
           "duplicate of=Set up CI | board note=too large for one turn — a split was requested";
    QTest::newRow("split as text adds no note") << R"({"needsDecomposition":"true"})"
                                                << "status=";
  }
  void stateRows() {
    QFETCH(QString, plan);
    QFETCH(QString, rows);
    QStringList out;
    for (const PlanStateRow& r :
         planStateRows(json::parse(plan.toUtf8()), planBoardList(R"([{"projectPlanId":"p1","title":"Set up CI"}])")))
      out << r.label + QLatin1Char('=') + r.value;
    QCOMPARE(out.join(QStringLiteral(" | ")), rows);
  }

  void attemptsAndResumes() {
    const QList<RunStep> steps = {
        planBoardStep(QStringLiteral("TASK_STARTED"), QStringLiteral("a"), 1000),
        planBoardStep(QStringLiteral("PLAN_STARTED"), QStringLiteral("b"), 2000),
        planBoardStep(QStringLiteral("MICRO_LOG"), QStringLiteral("c"), 3000),
    };
    const QList<PlanAttempt> attempts = planAttempts(steps);
    QCOMPARE(attempts.size(), 2);
    QCOMPARE(planAttemptTitle(attempts[0], 2), QStringLiteral("Attempt 1 of 2"));
    QCOMPARE(planAttemptTitle(attempts[1], 2), QStringLiteral("Attempt 2 of 2"));
    QCOMPARE(attempts[1].steps.size(), 2);
    QCOMPARE(planAttemptTitle(planAttempts({steps[1]})[0], 1), QStringLiteral("Execution"));
    QVERIFY(planAttempts({}).isEmpty());
    QCOMPARE(planAttemptsText(1), QStringLiteral("1 attempt"));
    QCOMPARE(planAttemptsText(3), QStringLiteral("3 attempts"));
    QCOMPARE(planAttemptsText(0), QString());
  }

  void outcomes_data() {
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("failedAt");
    QTest::addColumn<bool>("latest");
    QTest::addColumn<QString>("runStatus");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("completed then a coder note")
        << QStringList{"PLAN_STARTED", "PLAN_COMPLETED", "MICRO_LOG"} << -1 << true << "executing"
        << "completed/green";
    QTest::newRow("failed step after completion")
        << QStringList{"PLAN_STARTED", "PLAN_COMPLETED", "TASK_FAILED"} << 2 << false << "idle"
        << "failed/red";
    QTest::newRow("plan failed") << QStringList{"PLAN_STARTED", "PLAN_FAILED"} << -1 << false << "idle"
                                 << "failed/red";
    QTest::newRow("latest while executing") << QStringList{"PLAN_STARTED", "MICRO_LOG"} << -1 << true << "executing"
                                            << "running/blue";
    QTest::newRow("latest once idle") << QStringList{"PLAN_STARTED", "MICRO_LOG"} << -1 << true << "idle"
                                      << "ended/muted";
    QTest::newRow("older without end") << QStringList{"PLAN_STARTED", "MICRO_LOG"} << -1 << false << "running"
                                       << "ended/muted";
  }
  void outcomes() {
    QFETCH(QStringList, types);
    QFETCH(int, failedAt);
    QFETCH(bool, latest);
    QFETCH(QString, runStatus);
    QFETCH(QString, outcome);
    PlanAttempt a;
    for (int i = 0; i < types.size(); ++i) a.steps << planBoardStep(types[i], {}, i * 1000, i == failedAt);
    RunState run;
    run.status = runStatus;
    QCOMPARE(planBoardChips({planAttemptOutcome(a, latest, run)}), outcome);
  }

  void durations_data() {
    QTest::addColumn<qint64>("span");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("meta");
    QTest::newRow("29 seconds") << qint64(29'000) << 2 << "2 entries";
    QTest::newRow("90 seconds") << qint64(90'000) << 2 << "2 min · 2 entries";
    QTest::newRow("one step") << qint64(0) << 1 << "1 entry";
    QTest::newRow("150 seconds rounds up") << qint64(150'000) << 3 << "3 min · 3 entries";
  }
  void durations() {
    QFETCH(qint64, span);
    QFETCH(int, count);
    QFETCH(QString, meta);
    const qint64 start = QDateTime(QDate::currentDate(), QTime(10, 0)).toMSecsSinceEpoch();
    PlanAttempt a;
    for (int i = 0; i < count; ++i)
      a.steps << planBoardStep(QStringLiteral("MICRO_LOG"), {}, start + (i == count - 1 ? span : 0));
    QCOMPARE(planAttemptMeta(a), QStringLiteral("10:00 · ") + meta);
    a.steps.front().createdAt.reset();
    QCOMPARE(planAttemptMinutes(a), 0);
  }

  void kindLabels_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("label");
    QTest::newRow("failed wins") << "MICRO_LOG" << true << "error/red";
    QTest::newRow("coder") << "MICRO_LOG" << false << "coder/blue";
    QTest::newRow("task") << "TASK_STARTED" << false << "task/muted";
    QTest::newRow("plan completed") << "PLAN_COMPLETED" << false << "plan/green";
    QTest::newRow("plan other") << "PLAN_STARTED" << false << "plan/blue";
    QTest::newRow("decision") << "DECISION_MADE" << false << "decision/amber";
    QTest::newRow("strategy skipped") << "STRATEGY_SKIPPED" << false << "strategy skipped/muted";
  }
  void kindLabels() {
    QFETCH(QString, type);
    QFETCH(bool, failed);
    QFETCH(QString, label);
    QCOMPARE(planBoardChips({planKindLabel(planBoardStep(type, {}, {}, failed))}), label);
  }

  void logText() {
    RunStep s = planBoardStep(QStringLiteral("TASK_FAILED"), QStringLiteral("**Tests** failed: timeout"), {}, true);
    s.error = QStringLiteral("timeout");
    QCOMPARE(planLogText(s), QStringLiteral("Tests failed: timeout"));
    s.error = QStringLiteral("exit 1");
    QCOMPARE(planLogText(s), QStringLiteral("Tests failed: timeout\n— exit 1"));
  }

  void iterationGrouping() {
    const Json plan = planBoardObj(R"({"projectPlanId":"p1","title":"Cart Service"})");
    const QString p1 = QStringLiteral("p1");
    QList<RunStep> steps = {
        planBoardStep(QStringLiteral("PLAN_CREATED"), QStringLiteral("x"), 1, false, p1),
        planBoardStep(QStringLiteral("CEO_LOOP_STARTED"), QStringLiteral("Iteration 1 started"), 2),
        planBoardStep(QStringLiteral("CEO_REVIEW"), QStringLiteral("nothing about it"), 3),
        planBoardStep(QStringLiteral("CEO_LOOP_STARTED"), QStringLiteral("Loop started"), 4),
        planBoardStep(QStringLiteral("CEO_REVIEW"), QStringLiteral("the CART SERVICE is late"), 5),
        planBoardStep(QStringLiteral("UNATTENDED_DECISION"), QStringLiteral("other"), 6),
        planBoardStep(QStringLiteral("TASK_STARTED"), QStringLiteral("not ours"), 7, false, QStringLiteral("p2")),
        planBoardStep(QStringLiteral("CEO_LOOP_STARTED"), QStringLiteral("iteration 3"), 8),
        planBoardStep(QStringLiteral("PLAN_FAILED"), QStringLiteral("y"), 9, true, p1),
    };
    const QList<PlanIterationRef> refs = planIterations(steps, plan);
    QCOMPARE(refs.size(), 3);  // iteration 1 neither logged nor mentioned the plan
    QCOMPARE(planIterationTitle(refs[0]), QStringLiteral("Iteration 3"));
    QCOMPARE(refs[0].planSteps.size(), 1);
    QCOMPARE(planIterationTitle(refs[1]), QStringLiteral("Iteration"));
    QCOMPARE(refs[1].number, std::optional<int>(-1));
    QCOMPARE(refs[1].ceoSteps.size(), 2);  // the mention keeps it, with all its CEO steps
    QVERIFY(refs[1].planSteps.isEmpty());
    QCOMPARE(planIterationTitle(refs[2]), QStringLiteral("Earlier"));
    QVERIFY(!refs[2].number);
    QVERIFY(planIterations(QList<RunStep>{steps[2]}, planBoardObj(R"({"projectPlanId":"p9"})")).isEmpty());
  }
};

HV_TEST_APPLESS_MAIN(PlanBoardRulesTest)
#include "test_plan_board_rules.moc"
