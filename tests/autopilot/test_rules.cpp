// The pure rules of the canvas views as tables: rich-text blocks and budgets, the
// "long" test, raw-record fields and labels, iteration grouping, chips and dots, the
// header's texts and tones, the board tab's count, the stream's hints, the Define cards,
// the inset openers and the order of a plan's log.
#include "autopilot/ui/canvas_rules.h"
#include "autopilot/ui/iteration_timeline.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(QList<hv::CanvasBlock>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(hv::RunStep)

namespace {

CanvasBlock prose(const QString& t) { return {t, false}; }
CanvasBlock diagram(const QString& t) { return {t, true}; }

RunStep step(const QString& id, const QString& type, const QString& content = QStringLiteral("did a thing"),
             std::optional<std::int64_t> at = std::nullopt) {
  RunStep s;
  s.logId = id;
  s.logType = type;
  s.content = content;
  s.state = CanvasStepState::ok;
  s.createdAt = at;
  return s;
}

RunStep failedStep(const QString& id, const QString& content, std::optional<QString> error) {
  RunStep s = step(id, QStringLiteral("TASK_FAILED"), content);
  s.state = CanvasStepState::failed;
  s.error = std::move(error);
  return s;
}

RunStep mark(const QString& id, const QString& content) {
  return step(id, QStringLiteral("CEO_LOOP_STARTED"), content);
}

SharedList<RunStep> log(const QList<RunStep>& steps) { return SharedList<RunStep>::fromList(steps); }

RunState rulesRun(const QString& status) {
  RunState r;
  r.status = status;
  return r;
}

QStringList rowKinds(const StreamRows& rows) {
  QStringList out;
  for (const auto& shared : rows) {
    const StreamRow& r = *shared;
    switch (r.kind) {
      case StreamRow::Kind::errorBanner:
        out << "error";
        break;
      case StreamRow::Kind::laneLive:
        out << "laneLive";
        break;
      case StreamRow::Kind::iterationHead:
        out << "head:" + r.title;
        break;
      case StreamRow::Kind::step:
        out << "step:" + r.step.logId;
        break;
      case StreamRow::Kind::summary:
        out << "summary";
        break;
      case StreamRow::Kind::laneEnded:
        out << "laneEnded";
        break;
      case StreamRow::Kind::milestones:
        out << "milestones";
        break;
      case StreamRow::Kind::idleHint:
        out << "idle";
        break;
      case StreamRow::Kind::workingHint:
        out << "working";
        break;
      case StreamRow::Kind::earlierSteps:
        out << "earlier:" + r.text;
        break;
    }
  }
  return out;
}

}  // namespace

class CanvasRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void splitBlocks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("budget");
    QTest::addColumn<QList<CanvasBlock>>("blocks");
    const std::optional<int> none;
    QTest::newRow("paragraph, mermaid, paragraph")
        << "Intro\n\n```mermaid\ngraph TD; A-->B\n```\n\nOutro" << none
        << QList<CanvasBlock>{prose("Intro"), diagram("graph TD; A-->B"), prose("Outro")};
    QTest::newRow("tag in any case") << "```MerMaid\ngraph LR\n```" << none << QList<CanvasBlock>{diagram("graph LR")};
    QTest::newRow("empty mermaid body") << "```mermaid\n```" << none << QList<CanvasBlock>{diagram("")};
    QTest::newRow("other fences stay prose, fences kept")
        << "Before\n```python\nprint(1)\n```\nAfter" << none
        << QList<CanvasBlock>{prose("Before"), prose("```python\nprint(1)\n```"), prose("After")};
    QTest::newRow("blank between ticks and tag: no fence")
        << "``` mermaid\ngraph\n```" << none << QList<CanvasBlock>{prose("``` mermaid\ngraph\n```")};
    QTest::newRow("never closed: prose") << "a\n```mermaid\ngraph" << none
                                         << QList<CanvasBlock>{prose("a\n```mermaid\ngraph")};
    QTest::newRow("only whitespace: nothing") << " \n\t " << none << QList<CanvasBlock>{};
    QTest::newRow("budget 10 cuts, keeps diagrams, drops later prose")
        << "abcdefghijklmnopqrstuvwxy\n```mermaid\ngraph\n```\nlater" << std::optional<int>(10)
        << QList<CanvasBlock>{prose("abcdefghij…"), diagram("graph")};
    QTest::newRow("budget 0 keeps only diagrams")
        << "text\n```mermaid\ng\n```\nmore" << std::optional<int>(0) << QList<CanvasBlock>{diagram("g")};
    QTest::newRow("budget spans two blocks")
        << "abcd\n```js\nx\n```" << std::optional<int>(6) << QList<CanvasBlock>{prose("abcd"), prose("``…")};
    // "a" then an emoji (a surrogate pair): a cut after two units would split the pair.
    QTest::newRow("a cut never splits a surrogate pair")
        << QString::fromUtf8("a\xF0\x9F\x98\x80z") << std::optional<int>(2) << QList<CanvasBlock>{prose("a…")};
  }
  void splitBlocks() {
    QFETCH(QString, text);
    QFETCH(std::optional<int>, budget);
    QFETCH(QList<CanvasBlock>, blocks);
    const auto got = splitCanvasBlocks(text, budget);
    QCOMPARE(got.size(), blocks.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
      QCOMPARE(got[i].text, blocks[i].text);
      QCOMPARE(got[i].isDiagram, blocks[i].isDiagram);
    }
  }

  void contentIsLong_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isLong");
    QTest::newRow("420") << QString(420, QLatin1Char('x')) << false;
    QTest::newRow("421") << QString(421, QLatin1Char('x')) << true;
    QTest::newRow("short with a fence") << "see ```code```" << true;
    QTest::newRow("short") << "short" << false;
  }
  void contentIsLong() {
    QFETCH(QString, text);
    QFETCH(bool, isLong);
    QCOMPARE(canvasContentIsLong(text), isLong);
  }

  void diagramTitles() {
    QCOMPARE(canvasDiagramTitle("Milestone diagram", 0), QStringLiteral("Milestone diagram"));
    QCOMPARE(canvasDiagramTitle("Milestone diagram", 1), QStringLiteral("Milestone diagram 2"));
    QCOMPARE(diagramFirstLine("\n   graph TD  \n A-->B"), QStringLiteral("graph TD"));
    QCOMPARE(diagramFirstLine("  "), QString());
  }

  void recordFields_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("rich");
    QTest::newRow("only storage keys")
        << R"({"pk":"a","sk":"b","id":"c","userId":"u","projectId":"p","createdAt":1,"updatedAt":2,"version":3})"
        << QStringList{} << QStringList{} << QList<bool>{};
    QTest::newRow("only blank values") << R"({"title":"  ","note":null,"x":""})" << QStringList{} << QStringList{}
                                       << QList<bool>{};
    QTest::newRow("labels and order") << R"({"planID":"p1","step2Go":"x","acceptanceCriteria":"ok"})"
                                      << QStringList{"plan id", "step2 go", "acceptance criteria"}
                                      << QStringList{"p1", "x", "ok"} << QList<bool>{false, false, false};
    QTest::newRow("list and map") << R"({"files":["a","b","c"],"meta":{"k":"v","n":2}})" << QStringList{"files", "meta"}
                                  << QStringList{"• a\n• b\n• c", "k: v\nn: 2"} << QList<bool>{false, false};
    QTest::newRow("fence is rich") << R"({"body":"x ```mermaid\ng\n```"})" << QStringList{"body"}
                                   << QStringList{"x ```mermaid\ng\n```"} << QList<bool>{true};
  }
  void recordFields() {
    QFETCH(QString, record);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, rich);
    const auto fields = insetFields(json::parse(record.toUtf8()));
    QStringList gotLabels, gotTexts;
    QList<bool> gotRich;
    for (const auto& f : fields) {
      gotLabels << f.label;
      gotTexts << f.text;
      gotRich << f.rich;
    }
    QCOMPARE(gotLabels, labels);
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotRich, rich);
  }

  void richByLength() {
    Json r = Json::object();
    r["a"] = std::string(200, 'x');
    r["b"] = std::string(201, 'x');
    const auto fields = insetFields(r);
    QCOMPARE(fields.size(), 2);
    QVERIFY(!fields[0].rich);
    QVERIFY(fields[1].rich);
  }

  void grouping() {
    // Three steps, a mark naming iteration 2, two steps.
    const auto steps = log({step("a", "TASK"), step("b", "TASK"), step("c", "TASK"),
                            mark("m", "CEO loop iteration 2 started"), step("d", "TASK"), step("e", "TASK")});
    const auto its = groupIterations(steps);
    QCOMPARE(its.size(), 2);
    QCOMPARE(its[0].key(), QStringLiteral("earlier"));
    QCOMPARE(its[0].steps.size(), 3);
    QCOMPARE(its[1].key(), QStringLiteral("it-2"));
    QCOMPARE(its[1].steps.size(), 2);

    AutopilotCanvasState s;
    s.loading = false;
    s.steps = steps;
    IterationTimeline timeline;
    QCOMPARE(rowKinds(timeline.rows(s)), (QStringList{"head:Iteration 2", "step:d", "step:e", "head:Earlier"}));

    // No marks: one card "Earlier"; a mark with no number: "Iteration"; two marks in a row:
    // an iteration without steps.
    QCOMPARE(iterationTitle(groupIterations(log({step("x", "TASK")}))[0]), QStringLiteral("Earlier"));
    const auto unnamed = groupIterations(log({mark("m1", "loop started"), mark("m2", "iteration 4")}));
    QCOMPARE(unnamed.size(), 2);
    QCOMPARE(iterationTitle(unnamed[0]), QStringLiteral("Iteration"));
    QVERIFY(unnamed[0].steps.isEmpty());
  }

  void expansionSurvivesNewSteps() {
    AutopilotCanvasState s;
    s.loading = false;
    s.steps = log({step("a", "TASK"), mark("m", "iteration 1"), step("b", "TASK")});
    IterationTimeline timeline;
    timeline.toggleIteration("earlier", false);  // the user opens the older card
    s.steps = s.steps.appended(mark("m2", "iteration 2")).appended(step("c", "TASK"));
    // The new latest opens, iteration 1 folds by default, the opened "Earlier" stays open.
    QCOMPARE(rowKinds(timeline.rows(s)),
             (QStringList{"head:Iteration 2", "step:c", "head:Iteration 1", "head:Earlier", "step:a"}));
  }

  void rowsKeptFromUpdateToUpdateMatchRowsMadeAfresh() {
    // One timeline follows a run through appends, a step changed in place (a new list),
    // a card opened and the run's end; after each, its rows are those a new timeline
    // with the same taps makes.
    AutopilotCanvasState s;
    s.loading = false;
    s.run = rulesRun(QStringLiteral("running"));
    IterationTimeline kept;
    QList<std::pair<QString, bool>> taps;
    QStringList stepTaps;
    const auto check = [&](const char* when) {
      IterationTimeline fresh;
      for (const auto& [key, latest] : taps) fresh.toggleIteration(key, latest);
      for (const auto& id : stepTaps) fresh.toggleStep(id);
      QVERIFY2(kept.rows(s) == fresh.rows(s), when);
      QVERIFY2(streamRows(s, kept) == streamRows(s, fresh), when);
    };
    check("empty");
    s.steps = log({step("a", "TASK", "early", 1000)});
    check("a first step");
    for (int it = 1; it <= 3; ++it) {
      s.steps = s.steps.appended(mark(QStringLiteral("m%1").arg(it), QStringLiteral("iteration %1").arg(it)));
      check("a mark");
      for (int i = 0; i < 3; ++i) {
        s.steps = s.steps.appended(step(QStringLiteral("s%1-%2").arg(it).arg(i), i == 2 ? "PLAN_COMPLETED" : "TASK",
                                        "worked", 60'000 * (it * 10 + i)));
        check("a step");
      }
    }
    taps.push_back({QStringLiteral("it-1"), false});
    kept.toggleIteration(QStringLiteral("it-1"), false);
    check("an older card opened");
    auto changed = s.steps.toList();
    changed[2] = failedStep(QStringLiteral("s1-0"), QStringLiteral("worked"), QStringLiteral("broke"));
    s.steps = log(changed);
    check("a step failed in place");
    s.steps = s.steps.appended(step(QStringLiteral("late"), "TASK"));
    check("a step after the change");
    RunStep planned = step(QStringLiteral("planned"), "PLAN_STARTED");
    planned.planId = QStringLiteral("pl1");
    s.steps = s.steps.appended(planned);
    check("a step of a plan not listed yet");
    s.plans = {json::parse(R"({"projectPlanId":"pl1","status":"running"})")};
    check("the plans read again");
    kept.toggleStep(QStringLiteral("planned"));
    stepTaps << QStringLiteral("planned");
    check("a step opened");
    s.run = rulesRun(QStringLiteral("completed"));
    check("the run ended");
    s.steps = log({step("z", "TASK")});
    check("another run");
  }

  // A step that arrives makes its own row and the row of the step before it (which no
  // longer ends the card); every other row is the very row of the update before, so an
  // event costs the same however long the run.
  void aNewStepLeavesTheOtherRowsAsTheyWere() {
    AutopilotCanvasState s;
    s.loading = false;
    s.run = rulesRun(QStringLiteral("running"));
    QList<RunStep> steps{step("a", "TASK"), mark("m1", "iteration 1"), step("b", "TASK"), mark("m2", "iteration 2")};
    for (int i = 0; i < 200; ++i) steps.push_back(step(QStringLiteral("s%1").arg(i), "TASK", "worked", 1000 * i));
    s.steps = log(steps);
    IterationTimeline timeline;
    timeline.toggleIteration(QStringLiteral("it-1"), false);  // an older card open too
    const StreamRows before = timeline.rows(s);
    s.steps = s.steps.appended(step("new", "TASK", "worked", 999'999));
    const StreamRows after = timeline.rows(s);
    QCOMPARE(after.size(), before.size() + 1);
    QStringList madeAgain;
    for (const auto& row : after) {
      const bool kept =
          std::any_of(before.begin(), before.end(), [&](const SharedStreamRow& r) { return r.isSameAs(row); });
      if (!kept)
        madeAgain << (row->kind == StreamRow::Kind::step ? row->step.logId : QStringLiteral("head:") + row->title);
    }
    // The latest card's head reads the run and its count, so it is made each time.
    QCOMPARE(madeAgain, (QStringList{"head:Iteration 2", "s199", "new"}));
  }

  void chips_data() {
    QTest::addColumn<QList<RunStep>>("steps");
    QTest::addColumn<bool>("latest");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    const auto done = step("p", "PLAN_COMPLETED");
    const auto bad = failedStep("f", "broke", QStringLiteral("boom"));
    QTest::newRow("live wins") << QList<RunStep>{done, bad} << true << "running"
                               << "executing" << int(CanvasTone::blue);
    QTest::newRow("failed over done") << QList<RunStep>{done, bad} << false << "running"
                                      << "1 done · 1 failed" << int(CanvasTone::red);
    QTest::newRow("done") << QList<RunStep>{done} << true << "idle"
                          << "1 done" << int(CanvasTone::green);
    QTest::newRow("needs you, empty") << QList<RunStep>{} << true << "blocked"
                                      << "needs you" << int(CanvasTone::amber);
    QTest::newRow("events") << QList<RunStep>{step("t", "TASK")} << false << "blocked"
                            << "1 events" << int(CanvasTone::muted);
  }
  void chips() {
    QFETCH(QList<RunStep>, steps);
    QFETCH(bool, latest);
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(int, tone);
    const CanvasIteration it{2, steps};
    const auto chip = iterationChip(it, latest, rulesRun(status));
    QCOMPARE(chip.text, text);
    QCOMPARE(int(chip.tone), tone);
  }

  void spanAndSummary() {
    const CanvasIteration empty{3, {}};
    QCOMPARE(iterationSpan(empty), QString());
    QCOMPARE(iterationSummary(empty), QString());
    const qint64 t0 = 1'700'000'000'000;
    const CanvasIteration it{3,
                             {step("a", "TASK", "first", t0), step("b", "PLAN_STARTED", "## Plan X\nmore", t0 + 60'000),
                              step("c", "TASK", "last", t0 + 5 * 60'000 + 20'000)}};
    QCOMPARE(iterationSpan(it), stepClock(t0) + QStringLiteral(" · 5 min"));
    QCOMPARE(iterationSummary(it), stepHeadline("## Plan X\nmore"));
    const CanvasIteration tasks{3, {step("a", "TASK", "one"), step("b", "TASK", "two")}};
    QCOMPARE(iterationSummary(tasks), QStringLiteral("two"));
  }

  void dots_data() {
    QTest::addColumn<RunStep>("s");
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("tone");
    QTest::addColumn<int>("symbol");
    QTest::newRow("failed beats live") << failedStep("f", "x", {}) << true << int(CanvasTone::red)
                                       << int(StepSymbol::close);
    QTest::newRow("live") << step("a", "TASK") << true << int(CanvasTone::blue) << int(StepSymbol::spinner);
    QTest::newRow("decision") << step("a", "UNATTENDED_DECISION") << false << int(CanvasTone::amber)
                              << int(StepSymbol::gavel);
    QTest::newRow("plan done") << step("a", "PLAN_COMPLETED") << false << int(CanvasTone::green)
                               << int(StepSymbol::check);
    QTest::newRow("plan") << step("a", "PLAN_STARTED") << false << int(CanvasTone::blue) << int(StepSymbol::play);
    QTest::newRow("board") << step("a", "STRATEGY_TURN") << false << int(CanvasTone::blue) << int(StepSymbol::group);
    QTest::newRow("loop") << step("a", "CEO_LOOP_COMPLETED") << false << int(CanvasTone::green)
                          << int(StepSymbol::flag);
    QTest::newRow("ceo decision") << step("a", "CEO_REVIEW") << false << int(CanvasTone::amber)
                                  << int(StepSymbol::gavel);
    QTest::newRow("task") << step("a", "FILE_WRITTEN") << false << int(CanvasTone::muted) << int(StepSymbol::check);
  }
  void dots() {
    QFETCH(RunStep, s);
    QFETCH(bool, live);
    QFETCH(int, tone);
    QFETCH(int, symbol);
    const auto dot = stepDot(s, live);
    QCOMPARE(int(dot.tone), tone);
    QCOMPARE(int(dot.symbol), symbol);
  }

  void errorWellAndExpandable() {
    // A failed step without detail shows its well at once; with detail only when open.
    AutopilotCanvasState s;
    s.loading = false;
    s.steps =
        log({failedStep("f1", "Only a headline", std::nullopt), failedStep("f2", "Headline\nthe detail", "boom")});
    IterationTimeline timeline;
    QVERIFY(!IterationTimeline::stepExpandable(s.steps[0]));
    QVERIFY(IterationTimeline::stepExpandable(s.steps[1]));
    timeline.toggleStep("f2");
    const auto rows = timeline.rows(s);
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[2]->stepExpanded);
    QVERIFY(rows[2]->endsCard);
    QVERIFY(!rows[1]->stepExpanded);
  }

  void planChips_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("tones");
    QTest::newRow("one file, no attempts")
        << R"({"status":"completed","executionAttempts":0,"files":["a"]})" << QStringList{"completed", "1 file"}
        << QList<int>{int(CanvasTone::green), int(CanvasTone::muted)};
    QTest::newRow("failed with attempts")
        << R"({"status":"execution_failed","executionAttempts":2,"files":["a","b"]})"
        << QStringList{"execution failed", "attempt 2", "2 files"}
        << QList<int>{int(CanvasTone::red), int(CanvasTone::muted), int(CanvasTone::muted)};
    QTest::newRow("parked") << R"({"status":"parked"})" << QStringList{"parked"} << QList<int>{int(CanvasTone::amber)};
    QTest::newRow("unknown status") << R"({"status":"draft"})" << QStringList{"draft"}
                                    << QList<int>{int(CanvasTone::muted)};
  }
  void planChips() {
    QFETCH(QString, plan);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, tones);
    QStringList gotTexts;
    QList<int> gotTones;
    for (const auto& c : hv::planChips(json::parse(plan.toUtf8()))) {
      gotTexts << c.text;
      gotTones << int(c.tone);
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotTones, tones);
  }

  void header_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("iteration");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("iterationText");
    QTest::addColumn<QString>("progressText");
    QTest::addColumn<double>("fraction");
    QTest::newRow("iteration 0, no milestones") << "idle" << 0 << 30 << 0 << "idle" << int(CanvasTone::muted) << ""
                                                << "30%" << 0.3;
    QTest::newRow("iteration 3, progress 140")
        << "running" << 3 << 140 << 4 << "running" << int(CanvasTone::green) << "iteration 3"
        << "140% · milestone 1/4" << 1.0;
    QTest::newRow("awaiting approval") << "awaiting_approval" << 1 << 0 << 0 << "awaiting approval"
                                       << int(CanvasTone::blue) << "iteration 1"
                                       << "0%" << 0.0;
    QTest::newRow("blocked") << "blocked" << 0 << 0 << 0 << "blocked" << int(CanvasTone::red) << ""
                             << "0%" << 0.0;
    QTest::newRow("failed") << "failed" << 0 << 0 << 0 << "failed" << int(CanvasTone::red) << ""
                            << "0%" << 0.0;
    QTest::newRow("completed") << "completed" << 0 << 100 << 0 << "completed" << int(CanvasTone::green) << ""
                               << "100%" << 1.0;
    QTest::newRow("unnamed status") << "thinking_hard" << 0 << 0 << 0 << "thinking hard" << int(CanvasTone::muted) << ""
                                    << "0%" << 0.0;
  }
  void header() {
    QFETCH(QString, status);
    QFETCH(int, iteration);
    QFETCH(int, progress);
    QFETCH(int, total);
    QFETCH(QString, label);
    QFETCH(int, tone);
    QFETCH(QString, iterationText);
    QFETCH(QString, progressText);
    QFETCH(double, fraction);
    RunState r = rulesRun(status);
    r.iterationNumber = iteration;
    r.progressPercent = progress;
    r.milestonesTotal = total;
    r.milestonesCompleted = total > 0 ? 1 : 0;
    QCOMPARE(runStatusLabel(status), label);
    QCOMPARE(int(runStatusTone(status)), tone);
    QCOMPARE(hv::iterationText(r), iterationText);
    QCOMPARE(hv::progressText(r), progressText);
    QCOMPARE(progressFraction(r), fraction);
  }

  void connection() {
    QCOMPARE(connectionChip(CanvasConnection::live), (CanvasChip{"live", CanvasTone::green}));
    QCOMPARE(connectionChip(CanvasConnection::reconnecting), (CanvasChip{"reconnecting", CanvasTone::amber}));
    QCOMPARE(connectionChip(CanvasConnection::offline), (CanvasChip{"offline", CanvasTone::muted}));
    QCOMPARE(connectionChip(CanvasConnection::connecting), (CanvasChip{"connecting", CanvasTone::muted}));
  }

  void boardCount() {
    AutopilotCanvasState s;
    s.milestones = {json::parse(R"({"milestoneId":"m1","title":"Checkout"})")};
    s.plans = {json::parse(R"({"planId":"a","milestoneId":"m1"})"),
               json::parse(R"({"planId":"b","milestoneId":"Checkout"})"),
               json::parse(R"({"planId":"c","milestoneId":"m2"})"), json::parse(R"({"planId":"d"})")};
    QCOMPARE(boardTabLabel(s), QStringLiteral("Milestone board"));  // no current milestone
    s.run.currentMilestoneId = QStringLiteral("m1");
    QCOMPARE(boardTabLabel(s), QStringLiteral("Milestone board · 2"));
    s.run.currentMilestoneId = QStringLiteral("");
    QCOMPARE(boardTabLabel(s), QStringLiteral("Milestone board"));
  }

  void hints_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("hint");
    QTest::newRow("idle and empty") << "idle" << QStringList{"idle"} << "This run has not started yet.";
    QTest::newRow("running build, empty") << "build" << QStringList{"working"} << "Build — running";
    QTest::newRow("only an error") << "error" << QStringList{"error"} << "";
    QTest::newRow("only a summary") << "summary" << QStringList{"summary"} << "";
    QTest::newRow("live meeting above, ended below")
        << "meetings" << QStringList{"laneLive", "head:Earlier", "step:s1"} << "";
    QTest::newRow("ended meeting below summary") << "ended" << QStringList{"summary", "laneEnded", "milestones"} << "";
  }
  void hints() {
    QFETCH(QString, what);
    QFETCH(QStringList, kinds);
    QFETCH(QString, hint);
    AutopilotCanvasState s;
    s.loading = false;
    if (what == "build") {
      s.run = rulesRun("running");
      s.stage = CanvasStage::build;
    } else if (what == "error") {
      s.error = QStringLiteral("Could not load");
    } else if (what == "summary") {
      s.run.iterationSummary = QStringLiteral("**Done** things");
    } else if (what == "meetings") {
      s.meeting = CanvasMeeting{.meetingId = "m", .status = QStringLiteral("running")};
      s.steps = log({step("s1", "TASK")});
    } else if (what == "ended") {
      s.meeting = CanvasMeeting{.meetingId = "m", .status = QStringLiteral("completed")};
      s.run.iterationSummary = QStringLiteral("sum");
      s.milestones = {json::parse(R"({"milestoneId":"m1"})")};
    }
    const auto rows = streamRows(s, IterationTimeline());
    QCOMPARE(rowKinds(rows), kinds);
    if (!hint.isEmpty()) QCOMPARE(rows.last()->text, hint);
  }

  void defineCards_data() {
    QTest::addColumn<QString>("define");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("bodies");
    QTest::addColumn<QList<bool>>("clickable");
    QTest::newRow("scope only") << R"({"scope":{"inScope":["a","b","c"]}})" << QStringList{"Scope"}
                                << QStringList{"in: 3 · out: 0"} << QList<bool>{true};
    QTest::newRow("vision as text") << R"({"vision":"Make it fast"})" << QStringList{"Vision"}
                                    << QStringList{"Make it fast"} << QList<bool>{false};
    QTest::newRow("order and fallbacks")
        << R"({"techStack":{"techStackJson":"{}"},"vision":{"problemStatement":"P"},"scope":{}})"
        << QStringList{"Vision", "Scope", "Tech stack"} << QStringList{"P", "in: 0 · out: 0", "{}"}
        << QList<bool>{true, true, true};
    QTest::newRow("missing key is a dash")
        << R"({"vision":{}})" << QStringList{"Vision"} << QStringList{"—"} << QList<bool>{true};
  }
  void defineCards() {
    QFETCH(QString, define);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, bodies);
    QFETCH(QList<bool>, clickable);
    AutopilotCanvasState s;
    s.define = json::parse(define.toUtf8());
    QStringList gotTitles, gotBodies;
    QList<bool> gotClick;
    for (const auto& c : hv::defineCards(s)) {
      gotTitles << c.title;
      gotBodies << c.body;
      gotClick << c.record.has_value();
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotBodies, bodies);
    QCOMPARE(gotClick, clickable);
  }

  void defineGroupsAndReport() {
    AutopilotCanvasState s;
    s.groups = {json::parse(R"({"name":"Core"})"), json::parse(R"({"x":1})")};
    s.feasibility = QStringLiteral("Needs node 20");
    const auto cards = hv::defineCards(s);
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].body, QStringLiteral("Core · group"));
    QCOMPARE(cards[1].title, QStringLiteral("Feasibility report"));
  }

  void openers() {
    const auto log = planLogInset(json::parse(R"({"projectPlanId":"pp1"})"));
    QVERIFY(log);
    QCOMPARE(log->title, QStringLiteral("Coder log"));
    QCOMPARE(log->subtitle, std::optional<QString>("pp1"));
    QCOMPARE(log->planLogId, std::optional<QString>("pp1"));
    QVERIFY(!planLogInset(json::parse(R"({"title":"No id"})")));
    const auto plan = planInset(json::parse(R"({"planId":"p2","title":"Checkout"})"));
    QCOMPARE(plan.title, QStringLiteral("Plan"));
    QCOMPARE(plan.subtitle, std::optional<QString>("Checkout"));
    const auto bare = artifactInset(json::parse(R"({"body":"x"})"));
    QCOMPARE(bare.title, QStringLiteral("artifact"));
    QVERIFY(!bare.subtitle);
    const auto typed = artifactInset(json::parse(R"({"artifactType":"adr"})"));
    QCOMPARE(typed.title, QStringLiteral("adr"));
    QCOMPARE(typed.subtitle, std::optional<QString>("adr"));
    const auto d = diagramInset("graph", "Flow");
    QCOMPARE(d.subtitle, std::optional<QString>("diagram"));
    QCOMPARE(d.diagram, std::optional<QString>("graph"));
  }

  void planLogOrder() {
    const QList<Json> logs{
        json::parse(R"({"logId":"a","type":"TASK","content":"thirty","createdAt":30})"),
        json::parse(R"({"logId":"b","type":"TASK","content":"none"})"),
        json::parse(R"({"logId":"c","type":"TASK","content":"ten","createdAt":10})"),
        json::parse("7"),  // not an object: skipped
        json::parse(R"({"logId":"d","type":"PLAN_FAILED","content":"x","metadata":{"error":"boom"}})")};
    const auto steps = planLogSteps(logs);
    QStringList ids;
    for (const auto& s : steps) ids << s.logId;
    QCOMPARE(ids, (QStringList{"b", "d", "c", "a"}));
    QCOMPARE(steps[1].state, CanvasStepState::failed);
    QCOMPARE(steps[1].error, std::optional<QString>("boom"));
  }

  void page_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<int>("page");
    QTest::newRow("not found over loading") << true << true << int(CanvasPage::notFound);
    QTest::newRow("loading") << true << false << int(CanvasPage::loading);
    QTest::newRow("loaded") << false << false << int(CanvasPage::main);
  }
  void page() {
    QFETCH(bool, loading);
    QFETCH(bool, notFound);
    QFETCH(int, page);
    AutopilotCanvasState s;
    s.loading = loading;
    s.notFound = notFound;
    QCOMPARE(int(canvasPage(s)), page);
  }

  void focusWord() {
    AutopilotCanvasState s;
    s.stage = CanvasStage::spine;
    s.run = rulesRun("running");
    QCOMPARE(focusStatus(CanvasStage::spine, s)->text, QStringLiteral("in progress"));
    s.run = rulesRun("blocked");
    QCOMPARE(focusStatus(CanvasStage::spine, s)->text, QStringLiteral("stopped here"));
    s.stage = CanvasStage::build;
    QCOMPARE(focusStatus(CanvasStage::spine, s)->text, QStringLiteral("done"));
    s.stage = CanvasStage::discuss;
    QVERIFY(!focusStatus(CanvasStage::spine, s));
  }
};

HV_TEST_GUILESS_MAIN(CanvasRulesTest)
#include "test_rules.moc"
