// The project context document and the project search records: reading, writing
// back, and the exact key order that files on disk rely on.
#include "core/json.h"
#include "models/project_context_doc.h"
#include "models/project_search_result.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QStringList keysOf(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
  return keys;
}

// Every key the service sends, in a shuffled order, with the ones that are not kept.
const char* kFullDoc = R"({
  "milestones":[{"priority":"high","checklistTotal":4,"title":"M1","milestoneId":"m1","status":"open","checklistDone":1}],
  "builtAt":1700000000000,
  "projectId":"p1","name":"Halvenor","status":"active","description":"Desk app",
  "goals":["ship",3,true],
  "activePlans":[{"objectives":["a",2],"status":"draft","createdAt":1700000000000,"title":"Plan","planId":"pl1"}],
  "openTasks":[{"priority":"low","text":"Do","taskId":"t1"}],
  "recentDecisions":[{"decision":"Use Qt","date":"2026-01-02"}],
  "recentLogs":[{"type":"NOTE","createdAt":1700000000000,"content":"c","logId":"l1"}],
  "recentNoteTitles":["n1"],
  "sandboxWorkspacePath":"/ws","contextText":"ctx","visionSummary":"vis","milestoneProgress":"1/4",
  "scopeInSummary":["in"],"scopeOutSummary":["out"]
})";

}  // namespace

class ProjectContextDocTest : public QObject {
  Q_OBJECT

 private slots:
  void emptyDocumentWritesOnlyTheAlwaysKeys() {
    const ProjectContextDoc doc = ProjectContextDoc::fromJson(Json::object());
    QCOMPARE(doc.projectId, QString());
    QVERIFY(!doc.name && !doc.status && !doc.description);
    QVERIFY(doc.goals.isEmpty() && doc.activePlans.isEmpty() && doc.milestones.isEmpty());
    QCOMPARE(keysOf(doc.toJson()),
             QStringList({"projectId", "goals", "activePlans", "openTasks", "recentDecisions", "recentLogs",
                          "recentNoteTitles", "milestones", "scopeInSummary", "scopeOutSummary"}));
  }

  void roundTripKeepsEverythingButTheTimes() {
    const ProjectContextDoc doc = ProjectContextDoc::fromJson(Json::parse(kFullDoc));
    QCOMPARE(doc.recentLogs.front().createdAt->toMSecsSinceEpoch(), 1700000000000LL);
    const Json written = doc.toJson();
    QCOMPARE(
        QString::fromUtf8(json::dump(written)),
        QStringLiteral(R"({"projectId":"p1","name":"Halvenor","status":"active","description":"Desk app",)"
                       R"("goals":["ship","3","true"],)"
                       R"("activePlans":[{"planId":"pl1","title":"Plan","status":"draft","objectives":["a","2"]}],)"
                       R"("openTasks":[{"taskId":"t1","text":"Do","priority":"low"}],)"
                       R"("recentDecisions":[{"date":"2026-01-02","decision":"Use Qt"}],)"
                       R"("recentLogs":[{"logId":"l1","content":"c","type":"NOTE"}],)"
                       R"("recentNoteTitles":["n1"],"sandboxWorkspacePath":"/ws","contextText":"ctx",)"
                       R"("visionSummary":"vis","milestoneProgress":"1/4",)"
                       R"("milestones":[{"milestoneId":"m1","title":"M1","status":"open","priority":"high",)"
                       R"("checklistDone":1,"checklistTotal":4}],)"
                       R"("scopeInSummary":["in"],"scopeOutSummary":["out"]})"));
    // Reading what was written gives the same document, apart from the log time.
    ProjectContextDoc expected = doc;
    expected.recentLogs[0].createdAt.reset();
    QCOMPARE(ProjectContextDoc::fromJson(written), expected);
  }

  void summariesWriteRequiredKeysAndCounts() {
    QCOMPARE(QString::fromUtf8(json::dump(MilestoneSummary::fromJson(Json::object()).toJson())),
             QStringLiteral(R"({"milestoneId":"","checklistDone":0,"checklistTotal":0})"));
    QCOMPARE(QString::fromUtf8(json::dump(PlanSummary::fromJson(Json::object()).toJson())),
             QStringLiteral(R"({"planId":"","objectives":[]})"));
    QCOMPARE(QString::fromUtf8(json::dump(TaskSummary::fromJson(Json::object()).toJson())), QStringLiteral("{}"));
    QCOMPARE(QString::fromUtf8(json::dump(DecisionSummary::fromJson(Json::object()).toJson())), QStringLiteral("{}"));
    QCOMPARE(QString::fromUtf8(json::dump(LogEntry::fromJson(Json::object()).toJson())), QStringLiteral("{}"));
  }

  void wrongKindsFail_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("builtAt as text") << R"({"builtAt":"1700000000000"})";
    QTest::newRow("builtAt as float") << R"({"builtAt":1.7e12})";
    QTest::newRow("builtAt out of range") << R"({"builtAt":9000000000000000})";
    QTest::newRow("number name") << R"({"name":1})";
    QTest::newRow("goals not a list") << R"({"goals":"ship"})";
    QTest::newRow("non-object plan") << R"({"activePlans":["p"]})";
    QTest::newRow("plan createdAt as text") << R"({"activePlans":[{"createdAt":"x"}]})";
    QTest::newRow("log createdAt as float") << R"({"recentLogs":[{"createdAt":1.5}]})";
    QTest::newRow("count as float") << R"({"milestones":[{"checklistDone":1.0}]})";
    QTest::newRow("count as text") << R"({"milestones":[{"checklistTotal":"4"}]})";
    QTest::newRow("number task text") << R"({"openTasks":[{"text":1}]})";
    QTest::newRow("number decision date") << R"({"recentDecisions":[{"date":20260102}]})";
  }
  void wrongKindsFail() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)ProjectContextDoc::fromJson(Json::parse(text.toStdString())));
  }

  void searchReplyDefaults() {
    const ProjectSearchResponse empty = ProjectSearchResponse::fromJson(Json::object());
    QVERIFY(empty.results.isEmpty());
    QCOMPARE(empty.totalResults, std::int64_t(0));

    const ProjectSearchResponse reply = ProjectSearchResponse::fromJson(Json::parse(
        R"({"query":"x","totalResults":2,"results":[{},
            {"type":"PLAN","title":"T","preview":"p","createdAt":1700000000000,"id":"i","sourceType":"s",
             "sourceId":"si","sourceTitle":"st","tags":["a",1]}]})"));
    QCOMPARE(reply.totalResults, std::int64_t(2));
    QCOMPARE(reply.results.size(), 2);
    QCOMPARE(reply.results[0], ProjectSearchResult{});
    QVERIFY(!reply.results[0].createdAt);
    QCOMPARE(reply.results[1].type, QStringLiteral("PLAN"));
    QCOMPARE(reply.results[1].title, QStringLiteral("T"));
    QCOMPARE(reply.results[1].preview, std::optional<QString>(QStringLiteral("p")));
    QCOMPARE(reply.results[1].createdAt->toMSecsSinceEpoch(), 1700000000000LL);
  }

  void searchWrongKindsFail_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("totalResults as float") << R"({"totalResults":2.0})";
    QTest::newRow("query as number") << R"({"query":1})";
    QTest::newRow("number title") << R"({"results":[{"title":1}]})";
    QTest::newRow("createdAt as text") << R"({"results":[{"createdAt":"1700000000000"}]})";
    QTest::newRow("sourceId as number") << R"({"results":[{"sourceId":1}]})";
    QTest::newRow("tags not a list") << R"({"results":[{"tags":"a"}]})";
    QTest::newRow("non-object result") << R"({"results":[1]})";
  }
  void searchWrongKindsFail() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)ProjectSearchResponse::fromJson(Json::parse(text.toStdString())));
  }
};

HV_TEST_GUILESS_MAIN(ProjectContextDocTest)
#include "test_project_context_doc.moc"
