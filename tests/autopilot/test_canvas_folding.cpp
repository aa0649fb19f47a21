// The canvas container's event folding as data: prior events, one event, the part of the
// state it must leave, whether it counts while pinned and whether it schedules a re-read
// of the lists; the debounce of those re-reads on the drivable clock; pinning; and a
// snapshot that lowers the event id replaying an artifact.
#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/canvas_rules.h"
#include "autopilot/ui/iteration_timeline.h"
#include "platform/clock.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

/// "name|id|{json}" (the id may be empty).
CanvasEvent eventOf(const QString& line) {
  const QStringList parts = line.split(QLatin1Char('|'));
  CanvasEvent e;
  e.event = parts.value(0);
  if (!parts.value(1).isEmpty()) e.id = parts.value(1).toLongLong();
  const QString data = parts.mid(2).join(QLatin1Char('|'));
  e.data = data.isEmpty() ? Json::object() : json::parse(data.toUtf8());
  return e;
}

QString dump(const Json& j) { return QString::fromStdString(j.dump()); }

QString canvasFoldingDescribe(const AutopilotCanvasState& s, const QString& field) {
  if (field == "meeting") {
    if (!s.meeting) return QStringLiteral("none");
    QStringList turns;
    for (const BoardTurn& t : s.meeting->transcript) turns << t.agentName + QLatin1Char('@') + QString::number(t.round);
    return QStringLiteral("%1/%2/%3/[%4]/%5")
        .arg(s.meeting->meetingId, s.meeting->status.value_or("-"), s.meeting->topic.value_or("-"), turns.join(','))
        .arg(s.meeting->artifacts.size());
  }
  if (field == "define") return dump(s.define);
  if (field == "feasibility") return s.feasibility.value_or(QStringLiteral("none"));
  if (field == "milestones") {
    Json list = Json::array();
    for (const Json& m : s.milestones) list.push_back(m);
    return dump(list);
  }
  if (field == "steps") {
    QStringList ids;
    for (const RunStep& step : s.steps) ids << (step.logId.isEmpty() ? QStringLiteral("_") : step.logId);
    return ids.join(',');
  }
  if (field == "artifacts") {
    QStringList out;
    for (const Json& a : s.artifacts) out << dump(a);
    return out.join(',');
  }
  if (field == "run") return s.run.status + QLatin1Char('/') + QString::number(int(s.stage));
  if (field == "connection") return QString::number(int(s.connection));
  if (field == "lastEventId") return QString::number(s.lastEventId);
  return QStringLiteral("?");
}

/// A container whose snapshot reads answer at once from `snapshot` (none: the project
/// has no run), counted; its stream never opens.
struct Harness {
  ManualClock clock;
  int reads = 0;
  std::optional<Json> snapshot;
  std::unique_ptr<AutopilotCanvasCubit> cubit;

  Harness() {
    AutopilotCanvasDeps deps;
    deps.clock = &clock;
    deps.snapshot = [this](QString) -> QCoro::Task<std::optional<Json>> {
      ++reads;
      std::optional<Json> out = snapshot;
      co_return out;
    };
    deps.openStream = [](QString, std::int64_t) -> QCoro::Task<std::unique_ptr<CanvasEventStream>> {
      throw std::runtime_error("offline");
      co_return std::unique_ptr<CanvasEventStream>();
    };
    cubit = std::make_unique<AutopilotCanvasCubit>(QStringLiteral("p1"), std::move(deps));
  }
  void fold(const QString& line) { cubit->_fold(eventOf(line)); }
};

/// Step `i` of a long run: a mark every `period` steps from `firstMark` on (none when
/// `period` is 0 and `firstMark` negative), else a task, a completed plan, a decision or a
/// failed step, each with its own time and headline.
Json longRunStep(int i, int firstMark, int period) {
  Json step = Json::object();
  step["logId"] = "s" + std::to_string(i);
  step["createdAt"] = 1'700'000'000'000LL + 20'000LL * i;
  const bool isMark =
      firstMark >= 0 && i >= firstMark && (period == 0 ? i == firstMark : (i - firstMark) % period == 0);
  if (isMark) {
    step["logType"] = "CEO_LOOP_STARTED";
    step["content"] = "CEO loop iteration " + std::to_string(1 + (i - firstMark) / std::max(period, 1)) + " started";
    return step;
  }
  switch (i % 7) {
    case 2:
      step["logType"] = "PLAN_COMPLETED";
      break;
    case 4:
      step["logType"] = "CEO_REVIEW";
      break;
    case 5:
      step["logType"] = "TASK";
      step["state"] = "failed";
      step["error"] = "boom";
      break;
    default:
      step["logType"] = "TASK";
  }
  step["content"] = "Step " + std::to_string(i) + "\nits detail";
  return step;
}

const char* kMeetingA = R"(meeting||{"meetingId":"A","status":"running","topic":"pricing"})";

}  // namespace

class CanvasFoldingTest : public QObject {
  Q_OBJECT
 private slots:
  void folds_data() {
    QTest::addColumn<QStringList>("prior");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("refresh");

    QTest::newRow("define without kind is ignored") << QStringList() << R"(define||{"value":1})"
                                                    << "define"
                                                    << "{}" << false << false;
    QTest::newRow("define sets its kind")
        << QStringList{R"(define||{"kind":"goal","value":"a"})"} << R"(define||{"kind":"users","value":[1]})"
        << "define"
        << R"({"goal":"a","users":[1]})" << true << false;
    QTest::newRow("empty report is ignored")
        << QStringList{R"(feasibility||{"report":"ok"})"} << R"(feasibility||{"report":""})"
        << "feasibility"
        << "ok" << false << false;
    QTest::newRow("report kept") << QStringList() << R"(feasibility||{"report":"doable"})"
                                 << "feasibility"
                                 << "doable" << true << false;
    QTest::newRow("meeting without id is ignored") << QStringList() << R"(meeting||{"status":"running"})"
                                                   << "meeting"
                                                   << "none" << false << false;
    QTest::newRow("a new meeting") << QStringList() << kMeetingA << "meeting"
                                   << "A/running/pricing/[]/0" << true << false;
    QTest::newRow("an ended other meeting changes nothing but counts")
        << QStringList{kMeetingA} << R"(meeting||{"meetingId":"B","ended":true,"topic":"x"})"
        << "meeting"
        << "A/running/pricing/[]/0" << true << false;
    QTest::newRow("same meeting with a topic: status only")
        << QStringList{kMeetingA} << R"(meeting||{"meetingId":"A","status":"ended","topic":"other"})"
        << "meeting"
        << "A/ended/pricing/[]/0" << true << false;
    QTest::newRow("same meeting, absent status kept") << QStringList{kMeetingA} << R"(meeting||{"meetingId":"A"})"
                                                      << "meeting"
                                                      << "A/running/pricing/[]/0" << true << false;
    QTest::newRow("placeholder takes the topic and keeps its turns")
        << QStringList{R"(turn||{"meetingId":"A","agentName":"cto","round":1,"timestamp":5})"}
        << R"(meeting||{"meetingId":"A","status":"running","topic":"pricing","artifacts":[{"k":1}]})"
        << "meeting"
        << "A/running/pricing/[cto@1]/1" << true << false;
    QTest::newRow("placeholder without topic in the data: status only")
        << QStringList{R"(turn||{"meetingId":"A","agentName":"cto","round":1,"timestamp":5})"}
        << R"(meeting||{"meetingId":"A","status":"paused"})"
        << "meeting"
        << "A/paused/-/[cto@1]/0" << true << false;
    QTest::newRow("turn without meeting and none followed is ignored")
        << QStringList() << R"(turn||{"agentName":"cto","round":1})"
        << "meeting"
        << "none" << false << false;
    QTest::newRow("turn creates a placeholder") << QStringList() << R"(turn||{"meetingId":"A","agentName":"cto"})"
                                                << "meeting"
                                                << "A/running/-/[cto@0]/0" << true << false;
    QTest::newRow("turn for another meeting replaces the followed one")
        << QStringList{kMeetingA, R"(turn||{"agentName":"cfo","round":1,"timestamp":1})"}
        << R"(turn||{"meetingId":"B","agentName":"cto","round":2,"timestamp":2})"
        << "meeting"
        << "B/running/-/[cto@2]/0" << true << false;
    QTest::newRow("turn without id goes to the followed meeting")
        << QStringList{kMeetingA} << R"(turn||{"agentName":"cfo","round":1,"timestamp":1})"
        << "meeting"
        << "A/running/pricing/[cfo@1]/0" << true << false;
    QTest::newRow("a known turn is ignored")
        << QStringList{kMeetingA, R"(turn||{"agentName":"cfo","round":1,"timestamp":1})"}
        << R"(turn||{"meetingId":"A","agentName":"cfo","round":1,"timestamp":1,"content":"again"})"
        << "meeting"
        << "A/running/pricing/[cfo@1]/0" << false << false;
    QTest::newRow("known milestone: only its status")
        << QStringList{R"(milestone||{"milestoneId":"m1","status":"open","title":"One"})"}
        << R"(milestone||{"milestoneId":"m1","status":"done","title":"Renamed"})"
        << "milestones"
        << R"([{"milestoneId":"m1","status":"done","title":"One"}])" << true << true;
    QTest::newRow("known milestone without status nulls it")
        << QStringList{R"(milestone||{"milestoneId":"m1","status":"open"})"} << R"(milestone||{"milestoneId":"m1"})"
        << "milestones"
        << R"([{"milestoneId":"m1","status":null}])" << true << true;
    QTest::newRow("new milestone appended whole")
        << QStringList() << R"(milestone||{"milestoneId":2,"status":"open","x":1})"
        << "milestones"
        << R"([{"milestoneId":2,"status":"open","x":1}])" << true << true;
    QTest::newRow("milestone without id: refresh only") << QStringList() << R"(milestone||{"status":"open"})"
                                                        << "milestones"
                                                        << "[]" << false << true;
    QTest::newRow("equal step ids add one")
        << QStringList{R"(step||{"logId":"s1","logType":"NOTE"})"} << R"(step||{"logId":"s1","logType":"NOTE"})"
        << "steps"
        << "s1" << false << false;
    QTest::newRow("empty step ids add each")
        << QStringList{R"(step||{"logId":"","logType":"NOTE"})"} << R"(plan||{"logType":"NOTE"})"
        << "steps"
        << "_,_" << true << false;
    QTest::newRow("a known list-changing step still refreshes")
        << QStringList{R"(step||{"logId":"s1","logType":"PLAN_COMPLETED"})"}
        << R"(step||{"logId":"s1","logType":"PLAN_COMPLETED"})"
        << "steps"
        << "s1" << false << true;
    QTest::newRow("artifacts newest first") << QStringList{R"(artifact||{"n":1})"} << R"(artifact||{"n":2})"
                                            << "artifacts"
                                            << R"({"n":2},{"n":1})" << true << false;
    QTest::newRow("an equal artifact is held once") << QStringList{R"(artifact||{"n":1})"} << R"(artifact||{"n":1})"
                                                    << "artifacts"
                                                    << R"({"n":1})" << false << false;
    QTest::newRow("phase sets run and stage") << QStringList() << R"(phase||{"status":"running","stage":"build"})"
                                              << "run"
                                              << "running/4" << true << true;
    QTest::newRow("block counts only") << QStringList() << R"(block||{"why":"x"})"
                                       << "run"
                                       << "idle/0" << true << false;
    QTest::newRow("done goes offline") << QStringList() << "done||"
                                       << "connection"
                                       << "3" << false << false;
    QTest::newRow("unknown event ignored") << QStringList() << R"(ping|9|{"a":1})"
                                           << "lastEventId"
                                           << "9" << false << false;
    QTest::newRow("an older id does not lower") << QStringList{"block|20|"} << "block|12|"
                                                << "lastEventId"
                                                << "20" << true << false;
    QTest::newRow("a step of the wrong types is dropped")
        << QStringList{R"(step||{"logId":"s1"})"} << R"(step|7|{"logId":"s2","createdAt":"soon"})"
        << "steps"
        << "s1" << false << false;
  }
  void folds() {
    QFETCH(QStringList, prior);
    QFETCH(QString, event);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(bool, counted);
    QFETCH(bool, refresh);
    Harness h;
    for (const QString& line : prior) h.fold(line);
    h.clock.advance(10'000);  // lets any refresh the prior events asked for run
    const int readsBefore = h.reads;
    h.cubit->pin();
    h.fold(event);
    QCOMPARE(canvasFoldingDescribe(h.cubit->state(), field), expected);
    QCOMPARE(h.cubit->state().queuedWhilePinned, counted ? 1 : 0);
    h.clock.advance(AutopilotCanvasCubit::kListRefreshDelayMs);
    QCOMPARE(h.reads - readsBefore, refresh ? 1 : 0);
  }

  void aBurstOfChangesReadsTheListsOnce() {
    Harness h;
    h.snapshot = json::parse(R"({"status":"running","stage":"build","plans":[{"planId":"p"}],
                                 "milestones":[{"milestoneId":"m9"}],"projectName":"ignored","lastEventId":1})");
    for (int i = 0; i < 10; ++i) {
      h.fold(QStringLiteral(R"(step|%1|{"logId":"s%1","logType":"PLAN_COMPLETED"})").arg(i + 1));
      h.clock.advance(100);
    }
    QCOMPARE(h.reads, 0);
    h.clock.advance(AutopilotCanvasCubit::kListRefreshDelayMs - 100 - 1);
    QCOMPARE(h.reads, 0);
    h.clock.advance(1);
    QCOMPARE(h.reads, 1);
    const AutopilotCanvasState& s = h.cubit->state();
    QCOMPARE(s.run.status, QStringLiteral("running"));
    QCOMPARE(s.plans.size(), 1);
    QCOMPARE(s.milestones.size(), 1);
    // Only the lists: not the name, the steps or the event id.
    QCOMPARE(s.projectName, QString());
    QCOMPARE(s.steps.size(), 10);
    QCOMPARE(s.lastEventId, 10);
    h.clock.advance(60'000);
    QCOMPARE(h.reads, 1);
  }

  void pinnedCountingAndFollow() {
    Harness h;
    h.fold("block||");
    QCOMPARE(h.cubit->state().queuedWhilePinned, 0);
    h.cubit->pin();
    for (const char* line : {"block||", R"(artifact||{"a":1})", R"(define||{"kind":"k"})", "open||"})
      h.fold(QString::fromLatin1(line));
    QCOMPARE(h.cubit->state().queuedWhilePinned, 3);
    h.cubit->pin();  // already pinned: nothing
    QCOMPARE(h.cubit->state().queuedWhilePinned, 3);
    h.cubit->follow();
    QVERIFY(h.cubit->state().following);
    QCOMPARE(h.cubit->state().queuedWhilePinned, 0);
    h.fold("block||");
    QCOMPARE(h.cubit->state().queuedWhilePinned, 0);
  }

  // A snapshot may lower the event id (the service restarted its numbering): what the
  // stream replays then is held once.
  void aReplayAfterALoweredIdHoldsEverythingOnce() {
    Harness h;
    const QStringList events{R"(step|1|{"logId":"s1"})", R"(turn|2|{"meetingId":"A","agentName":"cto","timestamp":3})",
                             R"(artifact|3|{"path":"a.md"})"};
    for (const QString& e : events) h.fold(e);
    h.snapshot = json::parse(R"({"lastEventId":1,"recentLogs":[{"logId":"s1","type":"NOTE"}],
                                 "meeting":{"meetingId":"A","status":"running"}})");
    h.fold("resync||");
    QCOMPARE(h.cubit->state().lastEventId, 1);
    for (const QString& e : events) h.fold(e);
    QCOMPARE(canvasFoldingDescribe(h.cubit->state(), "steps"), QStringLiteral("s1"));
    QCOMPARE(h.cubit->state().artifacts.size(), 1);
    QCOMPARE(h.cubit->state().meeting->transcript.size(), 1);
    QCOMPARE(h.cubit->state().lastEventId, 3);
  }

  // A run far longer than the steps the state holds: the state stays bounded, and the
  // timeline made from it shows every card it shows as the whole log would (counts,
  // summary, span), the steps let go from a card it shows as "N earlier steps" in that
  // card, and the iterations let go whole as one line under the cards.
  void aLongRunKeepsItsCountsInBoundedState_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("firstMark");
    QTest::addColumn<int>("period");
    QTest::newRow("an iteration every 97 steps") << 3'037 << 0 << 97;
    QTest::newRow("steps before the first mark") << 2'400 << 1'900 << 60;
    QTest::newRow("one long iteration") << 2'600 << 5 << 0;
    QTest::newRow("no marks") << 2'222 << -1 << 0;
    QTest::newRow("a fold that ends on a mark") << 1'001 << 1 << 250;
  }
  void aLongRunKeepsItsCountsInBoundedState() {
    QFETCH(int, steps);
    QFETCH(int, firstMark);
    QFETCH(int, period);
    Harness h;
    h.fold(R"(phase||{"status":"completed","stage":"build"})");
    QList<RunStep> all;
    for (int i = 0; i < steps; ++i) {
      CanvasEvent e;
      e.event = QStringLiteral("step");
      e.data = longRunStep(i, firstMark, period);
      all.push_back(RunStep::fromJson(e.data));
      h.cubit->_fold(e);
      QVERIFY(h.cubit->state().steps.size() <= AutopilotCanvasCubit::kMaxHeldSteps);
    }
    const AutopilotCanvasState& folded = h.cubit->state();
    QCOMPARE(folded.steps.size() + folded.earlierSteps.letGo, qsizetype(steps));
    QCOMPARE(folded.steps.last().logId, all.last().logId);

    // The same run holding every step.
    AutopilotCanvasState whole = folded;
    whole.steps = SharedList<RunStep>::fromList(all);
    whole.earlierSteps = {};
    IterationTimeline timeline;
    const StreamRows shown = timeline.rows(folded);
    const StreamRows reference = IterationTimeline().rows(whole);
    QHash<QString, SharedStreamRow> byKey;
    for (const auto& row : reference) byKey.insert(row->key, row);

    qsizetype cardsShown = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
      const StreamRow& row = *shown[i];
      if (row.kind == StreamRow::Kind::iterationHead || row.kind == StreamRow::Kind::step) {
        QVERIFY2(byKey.contains(row.key), qPrintable(row.key));
        QVERIFY2(**byKey.constFind(row.key) == row, qPrintable(row.key));
        if (row.kind == StreamRow::Kind::iterationHead) ++cardsShown;
      }
    }
    // A card whose oldest steps were let go says how many, in the card: the steps the
    // whole log shows in it and this one does not.
    const QList<CanvasIteration> iterations = groupIterations(whole.steps);
    const qsizetype cardsGone = iterations.size() - cardsShown;
    const auto stepRowsOf = [](const StreamRows& rows, const QString& key) {
      return std::count_if(rows.begin(), rows.end(), [&](const SharedStreamRow& r) {
        return r->kind == StreamRow::Kind::step && r->key.startsWith(key);
      });
    };
    for (const auto& row : shown) {
      if (row->kind != StreamRow::Kind::earlierSteps || row->iterationKey.isEmpty()) continue;
      const QString card = row->key.mid(QStringLiteral("earlier:").size());
      const qsizetype letGo = stepRowsOf(reference, QStringLiteral("step:") + card + ':') -
                              stepRowsOf(shown, QStringLiteral("step:") + card + ':');
      QVERIFY(letGo > 0);
      QCOMPARE(row->text, earlierStepsText(letGo));
    }
    if (QTest::currentDataTag() == QByteArray("one long iteration")) {
      QVERIFY(std::any_of(shown.begin(), shown.end(), [](const SharedStreamRow& r) {
        return r->kind == StreamRow::Kind::earlierSteps && !r->iterationKey.isEmpty();
      }));
    }
    // The iterations let go whole: one line under the cards, with their steps.
    qsizetype goneSteps = 0;
    for (qsizetype k = 0; k < cardsGone; ++k) goneSteps += iterations[k].steps.size();
    QCOMPARE(folded.earlierSteps.iterations, cardsGone);
    QCOMPARE(folded.earlierSteps.steps, goneSteps);
    if (cardsGone > 0) {
      QCOMPARE(shown.last()->kind, StreamRow::Kind::earlierSteps);
      QVERIFY2(shown.last()->text.startsWith(earlierStepsText(goneSteps)), qPrintable(shown.last()->text));
    } else {
      QCOMPARE(shown.last()->kind == StreamRow::Kind::earlierSteps, false);
    }
  }

  void snapshotIsReadAsAWhole_data() {
    QTest::addColumn<QString>("snapshot");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("meeting");
    QTest::newRow("logs sorted by time, missing first, without id dropped")
        << R"({"recentLogs":[{"logId":"b","createdAt":5},{"logId":"a"},{"logId":"","createdAt":1},{"logId":"c","createdAt":2}]})"
        << "a,c,b"
        << "none";
    QTest::newRow("logs not a list") << R"({"recentLogs":{}})"
                                     << ""
                                     << "none";
    QTest::newRow("a meeting object") << R"({"meeting":{"meetingId":"M","status":"running"}})"
                                      << ""
                                      << "M/running/-/[]/0";
  }
  void snapshotIsReadAsAWhole() {
    QFETCH(QString, snapshot);
    QFETCH(QString, steps);
    QFETCH(QString, meeting);
    Harness h;
    h.fold(kMeetingA);
    h.snapshot = json::parse(snapshot.toUtf8());
    h.cubit->_resync();
    QCOMPARE(canvasFoldingDescribe(h.cubit->state(), "steps"), steps);
    QCOMPARE(canvasFoldingDescribe(h.cubit->state(), "meeting"), meeting);
  }

  void aSnapshotOfTheWrongTypesIsNotApplied() {
    Harness h;
    h.fold(R"(step||{"logId":"s1"})");
    h.snapshot = json::parse(R"({"milestones":{},"recentLogs":[]})");
    h.cubit->_resync();
    QCOMPARE(canvasFoldingDescribe(h.cubit->state(), "steps"), QStringLiteral("s1"));
  }
};

HV_TEST_GUILESS_MAIN(CanvasFoldingTest)
#include "test_canvas_folding.moc"
