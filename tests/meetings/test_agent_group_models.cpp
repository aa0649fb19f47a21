// Reading group, meeting and tag records: defaults, wrong types failing the whole
// record, the loose name lists, the forgiving times (a missing or unreadable one is the
// drivable clock's now), the JSON form of a group, and the artifact summary.
#include "meetings/agent_group_models.h"
#include "models/tag_models.h"
#include "platform/clock.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

constexpr qint64 kNow = 1'700'000'000'000;

QString list(const QStringList& values) { return QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']'); }
QString opt(const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); }
QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
QString time(const QDateTime& t) {
  return t.toMSecsSinceEpoch() == kNow ? QStringLiteral("now") : QString::number(t.toMSecsSinceEpoch());
}

QString describe(const QString& kind, const Json& o) {
  ManualClock clock(kNow);
  if (kind == "group") {
    const AgentGroup g = AgentGroup::fromJson(o);
    return QStringLiteral("id=%1|name=%2|desc=%3|members=%4|synth=%5|rounds=%6|auto=%7|project=%8|topics=%9|tags=%10")
        .arg(g.groupId, g.name, opt(g.description), list(g.memberAgentNames), opt(g.synthesizerAgentName))
        .arg(g.discussionRounds)
        .arg(flag(g.autoTrigger), opt(g.projectId), list(g.savedTopics), list(g.tags));
  }
  if (kind == "meeting") {
    const BoardMeeting m = BoardMeeting::fromJson(o, clock);
    QStringList turns;
    for (const BoardMessage& t : m.transcript)
      turns << QStringLiteral("%1/%2@%3").arg(t.speaker()).arg(t.round).arg(time(t.timestamp));
    QStringList items;
    for (const BoardArtifact& a : m.artifacts) items << a.artifactType + QLatin1Char(':') + opt(a.priority);
    return QStringLiteral("id=%1|status=%2|running=%3|terminal=%4|resumable=%5|started=%6|turns=%7|items=%8")
        .arg(m.meetingId, m.status, flag(m.isRunning()), flag(m.isTerminal()), flag(m.isResumable()), time(m.startedAt),
             list(turns), list(items));
  }
  if (kind == "tag") {
    const TagSummary t = TagSummary::fromJson(o);
    return QStringLiteral("%1|%2|%3").arg(t.name).arg(t.count).arg(list(t.entityTypes));
  }
  const TagEntry e = TagEntry::fromJson(o);
  return QStringLiteral("%1|%2").arg(e.entityId, opt(e.entityLabel));
}

}  // namespace

class AgentGroupModelsTest : public QObject {
  Q_OBJECT
 private slots:
  void reading_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");  // "error:<start of message>" for a refused record
    const auto row = [](const char* name, const char* kind, const char* json, const char* expected) {
      QTest::newRow(name) << QString::fromLatin1(kind) << QByteArray(json) << QString::fromUtf8(expected);
    };
    row("empty group", "group", "{}",
        "id=|name=|desc=-|members=[]|synth=-|rounds=2|auto=false|project=-|topics=[]|tags=[]");
    row("full group", "group",
        R"({"groupId":"g1","name":"Board","description":"d","memberAgentNames":["a","b"],"synthesizerAgentName":"s",)"
        R"("discussionRounds":3,"autoTrigger":true,"projectId":"p","savedTopics":["t"],"tags":["x"],"userId":"u"})",
        "id=g1|name=Board|desc=d|members=[a,b]|synth=s|rounds=3|auto=true|project=p|topics=[t]|tags=[x]");
    row("member numbers read as text", "group", R"({"memberAgentNames":[1,2.5,true]})",
        "id=|name=|desc=-|members=[1,2.5,true]|synth=-|rounds=2|auto=false|project=-|topics=[]|tags=[]");
    row("member string reads empty", "group", R"({"memberAgentNames":"a"})",
        "id=|name=|desc=-|members=[]|synth=-|rounds=2|auto=false|project=-|topics=[]|tags=[]");
    row("member object reads empty", "group", R"({"memberAgentNames":{"a":1}})",
        "id=|name=|desc=-|members=[]|synth=-|rounds=2|auto=false|project=-|topics=[]|tags=[]");
    row("name of the wrong type", "group", R"({"name":5})", "error:\"name\"");
    row("rounds as text", "group", R"({"discussionRounds":"3"})", "error:\"discussionRounds\"");
    row("not an object", "group", "[]", "error:group");

    row("bare meeting", "meeting", "{}",
        "id=|status=running|running=true|terminal=false|resumable=false|started=now|turns=[]|items=[]");
    row("null lists", "meeting", R"({"transcript":null,"artifacts":null,"status":"paused"})",
        "id=|status=paused|running=false|terminal=false|resumable=true|started=now|turns=[]|items=[]");
    row("unreadable start time", "meeting", R"({"startedAt":"soon","status":"complete"})",
        "id=|status=complete|running=false|terminal=true|resumable=true|started=now|turns=[]|items=[]");
    row("start time as numeric text", "meeting", R"({"startedAt":"1000","status":"stopped"})",
        "id=|status=stopped|running=false|terminal=true|resumable=true|started=1000|turns=[]|items=[]");
    row("status compares exactly", "meeting", R"({"status":"Complete"})",
        "id=|status=Complete|running=false|terminal=false|resumable=true|started=now|turns=[]|items=[]");
    row("turns and artifacts", "meeting",
        R"({"meetingId":"m","status":"synthesizing","startedAt":5,"transcript":[{"role":"cfo","round":1,"timestamp":7},)"
        R"({"role":"cto","roleLabel":"CTO"}],"artifacts":[{"title":"x"},{"artifactType":"task","priority":"HIGH"}]})",
        "id=m|status=synthesizing|running=false|terminal=false|resumable=false|started=5|turns=[cfo/1@7,CTO/0@now]|"
        "items=[plan:-,task:HIGH]");
    row("a turn that is not an object", "meeting", R"({"transcript":["hi"]})", "error:transcript");
    row("a turn's content of the wrong type", "meeting", R"({"transcript":[{"content":3}]})", "error:\"content\"");
    row("failure reason of the wrong type", "meeting", R"({"failureReason":{}})", "error:\"failureReason\"");

    row("tag", "tag", R"({"name":"ux","count":3,"entityTypes":["note"]})", "ux|3|[note]");
    row("bare tag", "tag", "{}", "|0|[]");
    row("entry", "entry", R"({"entityId":"n1","entityLabel":"Note","createdAt":5,"tagName":"ux"})", "n1|Note");
    row("entry time of the wrong type", "entry", R"({"entityId":"n1","createdAt":"5"})", "error:\"createdAt\"");
  }
  void reading() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QString actual;
    try {
      actual = describe(kind, json::parse(json));
    } catch (const JsonFormatError& e) {
      actual = QStringLiteral("error:") + QString::fromUtf8(e.what());
    }
    if (expected.startsWith("error:"))
      QVERIFY2(actual.startsWith(expected), qPrintable(actual));
    else
      QCOMPARE(actual, expected);
  }

  void groupJson_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("bare") << QByteArray(R"({"groupId":"g","name":"B"})")
                          << QByteArray(
                                 R"({"name":"B","memberAgentNames":[],"discussionRounds":2,"autoTrigger":false})");
    QTest::newRow("full") << QByteArray(R"({"groupId":"g","name":"B","description":"d","memberAgentNames":["a"],)"
                                        R"("synthesizerAgentName":"s","discussionRounds":1,"autoTrigger":true,)"
                                        R"("projectId":"p","savedTopics":["t"],"tags":["x"]})")
                          << QByteArray(R"({"name":"B","description":"d","memberAgentNames":["a"],)"
                                        R"("synthesizerAgentName":"s","discussionRounds":1,"autoTrigger":true,)"
                                        R"("projectId":"p","savedTopics":["t"],"tags":["x"]})");
  }
  void groupJson() {
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(json::dump(AgentGroup::fromJson(json::parse(in)).toJson()), out);
  }

  void artifactSummary_data() {
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none") << QStringList{} << "No artifacts";
    QTest::newRow("only unknown types") << QStringList{"risk", "Plan"} << "No artifacts";
    QTest::newRow("one plan") << QStringList{"plan"} << "1 plan";
    QTest::newRow("three tasks") << QStringList{"task", "task", "task"} << "3 tasks";
    QTest::newRow("two plans and a note") << QStringList{"note", "plan", "plan"} << "2 plans · 1 note";
    QTest::newRow("task before decision") << QStringList{"decision", "task"} << "1 task · 1 decision";
    QTest::newRow("all four") << QStringList{"note", "decision", "decision", "task", "plan", "x"}
                              << "1 plan · 1 task · 2 decisions · 1 note";
  }
  void artifactSummary() {
    QFETCH(QStringList, types);
    QFETCH(QString, summary);
    BoardMeeting m;
    for (const QString& type : types) m.artifacts.push_back(BoardArtifact{.artifactType = type});
    QCOMPARE(m.artifactSummary(), summary);
  }
};

HV_TEST_GUILESS_MAIN(AgentGroupModelsTest)
#include "test_agent_group_models.moc"
