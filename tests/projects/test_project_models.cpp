// Reading project, vision and task-plan records: the shared reading rules (defaults,
// wrong types failing the whole record, also for keys read and not kept), the
// forgiving timestamp reader of the project records against the strict epoch times of
// the vision records, the stack's printed form and the JSON forms sent back.
#include "models/project_models.h"
#include "models/vision_models.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QString projectModelsList(const QStringList& values) {
  return QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']');
}
QString projectModelsFlag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
QString projectModelsOpt(const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); }
template <typename T>
QString optNum(const std::optional<T>& v) {
  return v ? QString::number(*v) : QStringLiteral("-");
}
QString optTime(const std::optional<QDateTime>& v) {
  return v ? QString::number(v->toMSecsSinceEpoch()) : QStringLiteral("-");
}

// One line per record kind with the fields a row may check.
QString projectModelsDescribe(const QString& kind, const Json& o) {
  if (kind == "project") {
    const Project p = Project::fromJson(o);
    return QStringLiteral(
               "id=%1|user=%2|name=%3|status=%4|default=%5|goals=%6|tasks=%7|decisions=%8|repos=%9|created=%10")
        .arg(p.projectId, p.userId, p.name, p.status, projectModelsFlag(p.isDefault), projectModelsList(p.goals))
        .arg(p.openTasks.size())
        .arg(p.keyDecisions.size())
        .arg(p.codeRepos.size())
        .arg(optTime(p.createdAt));
  }
  if (kind == "plan") {
    const ProjectPlan p = ProjectPlan::fromJson(o);
    return QStringLiteral("title=%1|status=%2|order=%3|dead=%4")
        .arg(p.title, p.status)
        .arg(p.priorityOrder())
        .arg(projectModelsFlag(p.isDeadState()));
  }
  if (kind == "log") {
    const ProgressLog l = ProgressLog::fromJson(o);
    return QStringLiteral("%1|ceo=%2|content=%3").arg(toString(l.type), projectModelsFlag(l.isCeoEvent()), l.content);
  }
  if (kind == "ceo") {
    const AutopilotState s = AutopilotState::fromJson(o);
    return QStringLiteral("%1|active=%2|blocked=%3|env=%4|approval=%5|summary=%6|proposal=%7")
        .arg(toString(s.statusEnum()), projectModelsFlag(s.isActive()), projectModelsFlag(s.isBlocked()),
             projectModelsFlag(s.isEnvSetup()), projectModelsFlag(s.isAwaitingApproval()),
             projectModelsOpt(s.iterationSummary),
             s.pendingEnvSetup
                 ? projectModelsList(s.pendingEnvSetup->installables) + optNum(s.pendingEnvSetup->etaMinutes)
                 : QStringLiteral("-"));
  }
  if (kind == "repo") return QString::fromUtf8(json::dump(CodeRepo::fromJson(o).toJson()));
  if (kind == "task") return QString::fromUtf8(json::dump(ProjectTask::fromJson(o).toJson()));
  if (kind == "taskPlan") {
    const TaskPlan p = TaskPlan::fromJson(o);
    QStringList types;
    for (const auto& r : p.requirements) types << r.type;
    return QStringLiteral("%1|running=%2|done=%3|failed=%4|types=%5")
        .arg(p.status, projectModelsFlag(p.isRunning()), projectModelsFlag(p.isDone()), projectModelsFlag(p.isFailed()),
             projectModelsList(types));
  }
  if (kind == "planTask") {
    const Task t = Task::fromJson(o);
    QStringList kinds;
    for (const auto& c : t.changes) kinds << c.kind;
    return QStringLiteral("approved=%1|unresolved=%2|kinds=%3")
        .arg(projectModelsFlag(t.approved), projectModelsFlag(t.hasUnresolvedChange()), projectModelsList(kinds));
  }
  if (kind == "milestone") {
    const ProjectMilestone m = ProjectMilestone::fromJson(o);
    return QStringLiteral("target=%1|completed=%2|checklist=%3|weight=%4")
        .arg(optTime(m.targetDate), optTime(m.completedAt))
        .arg(m.checklistItems.size())
        .arg(optNum(m.weight));
  }
  if (kind == "stack") {
    const ProjectTechStack s = ProjectTechStack::fromJson(o);
    QStringList entries;
    for (const auto& [name, value] : s.stack) entries << name + QLatin1Char('=') + value;
    return QStringLiteral("stack=%1|frozen=%2").arg(entries.join(QLatin1Char(';')), projectModelsFlag(s.frozen));
  }
  if (kind == "vision") return QString::fromUtf8(json::dump(ProjectVision::fromJson(o).toJson()));
  if (kind == "scope") return QString::fromUtf8(json::dump(ProjectScope::fromJson(o).toJson()));
  if (kind == "checklist") return QString::fromUtf8(json::dump(ChecklistItem::fromJson(o).toJson()));
  if (kind == "brainstorm") return BrainstormSession::fromJson(o).brainstormId;
  qFatal("unknown kind");
}

}  // namespace

class ProjectModelsTest : public QObject {
  Q_OBJECT

 private slots:
  void records_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");  // "fail" for a format error

    const QString emptyProject =
        "id=|user=|name=(unnamed)|status=active|default=false|goals=[]|tasks=0|decisions=0|repos=0|created=-";
    QTest::newRow("project: empty object takes every default") << "project" << QByteArray("{}") << emptyProject;
    QTest::newRow("project: nulls take the defaults too")
        << "project" << QByteArray(R"({"name":null,"status":null,"goals":null,"openTasks":null})") << emptyProject;
    QTest::newRow("project: empty name stays empty")
        << "project" << QByteArray(R"({"name":""})")
        << "id=|user=|name=|status=active|default=false|goals=[]|tasks=0|decisions=0|repos=0|created=-";
    QTest::newRow("project: \"default\" alone makes the default")
        << "project" << QByteArray(R"({"default":true})")
        << "id=|user=|name=(unnamed)|status=active|default=true|goals=[]|tasks=0|decisions=0|repos=0|created=-";
    QTest::newRow("project: \"isDefault\" false wins over \"default\" true")
        << "project" << QByteArray(R"({"isDefault":false,"default":true})") << emptyProject;
    QTest::newRow("project: goals [1, true, null] in printed form")
        << "project" << QByteArray(R"({"goals":[1,true,null]})")
        << "id=|user=|name=(unnamed)|status=active|default=false|goals=[1,true,null]|tasks=0|decisions=0|repos=0|"
           "created=-";
    QTest::newRow("project: goals as text fails") << "project" << QByteArray(R"({"goals":"ship"})") << "fail";
    QTest::newRow("project: a task that is not an object fails")
        << "project" << QByteArray(R"({"openTasks":[1]})") << "fail";
    QTest::newRow("project: a bad task priority fails the project")
        << "project" << QByteArray("{\"openTasks\":[{\"priority\":3}]}") << "fail";
    QTest::newRow("project: not-kept \"tags\" as text fails") << "project" << QByteArray(R"({"tags":"a"})") << "fail";
    QTest::newRow("project: not-kept \"techStack\" as a list fails")
        << "project" << QByteArray(R"({"techStack":[]})") << "fail";
    QTest::newRow("project: not-kept \"projectState\" as a number fails")
        << "project" << QByteArray(R"({"projectState":1})") << "fail";
    QTest::newRow("project: not-kept keys of the right type are dropped")
        << "project" << QByteArray(R"({"projectId":"p","tags":[1],"techStack":{},"conventions":[],"projectState":{}})")
        << "id=p|user=|name=(unnamed)|status=active|default=false|goals=[]|tasks=0|decisions=0|repos=0|created=-";
    QTest::newRow("project: a fractional time is none, not a failure")
        << "project" << QByteArray(R"({"createdAt":1.5})") << emptyProject;
    QTest::newRow("project: counts of tasks, decisions and repositories")
        << "project"
        << QByteArray(
               "{\"projectId\":\"p\",\"userId\":\"u\",\"openTasks\":[{}],\"keyDecisions\":[{},{}],\"codeRepos\":[{"
               "\"repoId\":\"r\"}],\"createdAt\":\"5\"}")
        << "id=p|user=u|name=(unnamed)|status=active|default=false|goals=[]|tasks=1|decisions=2|repos=1|created=5";

    QTest::newRow("plan: lower-case high sorts first")
        << "plan" << QByteArray(R"({"priority":"high"})") << "title=(untitled)|status=draft|order=0|dead=false";
    QTest::newRow("plan: LOW sorts third")
        << "plan" << QByteArray(R"({"priority":"LOW"})") << "title=(untitled)|status=draft|order=2|dead=false";
    QTest::newRow("plan: unlisted priority sorts last")
        << "plan" << QByteArray(R"({"priority":"urgent"})") << "title=(untitled)|status=draft|order=3|dead=false";
    QTest::newRow("plan: no priority sorts last")
        << "plan" << QByteArray("{}") << "title=(untitled)|status=draft|order=3|dead=false";
    QTest::newRow("plan: ceo_rejected is dead") << "plan" << QByteArray(R"({"status":"ceo_rejected"})")
                                                << "title=(untitled)|status=ceo_rejected|order=3|dead=true";
    QTest::newRow("plan: dead states are case-sensitive")
        << "plan" << QByteArray(R"({"status":"Parked"})") << "title=(untitled)|status=Parked|order=3|dead=false";
    QTest::newRow("plan: not-kept flag of the wrong type fails")
        << "plan" << QByteArray(R"({"needsDecomposition":"yes"})") << "fail";

    QTest::newRow("log: CEO_REVIEW is a CEO event") << "log" << QByteArray(R"({"type":"CEO_REVIEW","content":"c"})")
                                                    << "ProgressLogType.ceoReview|ceo=true|content=c";
    QTest::newRow("log: lower-case spelling is unknown")
        << "log" << QByteArray(R"({"type":"ceo_review"})") << "ProgressLogType.unknown|ceo=false|content=";
    QTest::newRow("log: TASK_FAILED is not a CEO event")
        << "log" << QByteArray(R"({"type":"TASK_FAILED"})") << "ProgressLogType.taskFailed|ceo=false|content=";
    QTest::newRow("log: UNATTENDED_DECISION is a CEO event") << "log" << QByteArray(R"({"type":"UNATTENDED_DECISION"})")
                                                             << "ProgressLogType.unattendedDecision|ceo=true|content=";
    QTest::newRow("log: metadata as a list fails") << "log" << QByteArray(R"({"metadata":[]})") << "fail";
    QTest::newRow("log: not-kept sessionId as a number fails") << "log" << QByteArray(R"({"sessionId":7})") << "fail";

    QTest::newRow("ceo: upper-case awaiting_approval is idle")
        << "ceo" << QByteArray(R"({"status":"AWAITING_APPROVAL"})")
        << "AutopilotStatus.idle|active=false|blocked=false|env=false|approval=false|summary=-|proposal=-";
    QTest::newRow("ceo: awaiting_approval")
        << "ceo" << QByteArray(R"({"status":"awaiting_approval"})")
        << "AutopilotStatus.awaitingApproval|active=false|blocked=false|env=false|approval=true|summary=-|proposal=-";
    QTest::newRow("ceo: executing is active")
        << "ceo" << QByteArray(R"({"status":"executing"})")
        << "AutopilotStatus.executing|active=true|blocked=false|env=false|approval=false|summary=-|proposal=-";
    QTest::newRow("ceo: blocked on env_setup")
        << "ceo"
        << QByteArray(
               R"({"status":"blocked","blockKind":"env_setup","pendingEnvSetup":{"installables":["go"],"etaMinutes":3}})")
        << "AutopilotStatus.blocked|active=false|blocked=true|env=true|approval=false|summary=-|proposal=[go]3";
    QTest::newRow("ceo: blocked on anything else")
        << "ceo" << QByteArray(R"({"status":"blocked","blockKind":"budget"})")
        << "AutopilotStatus.blocked|active=false|blocked=true|env=false|approval=false|summary=-|proposal=-";
    QTest::newRow("ceo: a text proposal is left empty, the state is read")
        << "ceo" << QByteArray(R"({"status":"running","pendingEnvSetup":"soon"})")
        << "AutopilotStatus.running|active=true|blocked=false|env=false|approval=false|summary=-|proposal=-";
    QTest::newRow("ceo: the summary falls back to currentIterationSummary")
        << "ceo" << QByteArray(R"({"currentIterationSummary":"s"})")
        << "AutopilotStatus.idle|active=false|blocked=false|env=false|approval=false|summary=s|proposal=-";
    QTest::newRow("ceo: a fractional integer fails") << "ceo" << QByteArray(R"({"iterationNumber":1.5})") << "fail";
    QTest::newRow("ceo: a bad proposal member fails")
        << "ceo" << QByteArray(R"({"pendingEnvSetup":{"etaMinutes":"3"}})") << "fail";

    QTest::newRow("repo: empty id and stack are left out")
        << "repo" << QByteArray(R"({"techStack":{}})") << R"({"name":"","isDefault":false})";
    QTest::newRow("repo: every key in order")
        << "repo"
        << QByteArray(
               R"({"sandboxPath":"/s","default":true,"techStack":{"l":"go"},"description":"d","displayName":"D","name":"n","repoId":"r","createdAt":"x"})")
        << R"({"repoId":"r","name":"n","displayName":"D","description":"d","techStack":{"l":"go"},"isDefault":true,"sandboxPath":"/s"})";
    QTest::newRow("repo: not-kept createdAt of a wrong type is none")
        << "repo" << QByteArray(R"({"createdAt":[]})") << R"({"name":"","isDefault":false})";
    QTest::newRow("task: toJson writes all three keys")
        << "task" << QByteArray("{}") << R"({"id":"","text":"","priority":"MEDIUM"})";

    QTest::newRow("task plan: empty is planning and running")
        << "taskPlan" << QByteArray("{}") << "PLANNING|running=true|done=false|failed=false|types=[]";
    QTest::newRow("task plan: awaiting approval is none of the three")
        << "taskPlan" << QByteArray(R"({"status":"AWAITING_APPROVAL"})")
        << "AWAITING_APPROVAL|running=false|done=false|failed=false|types=[]";
    QTest::newRow("task plan: requirement types lower-cased, default feature")
        << "taskPlan" << QByteArray("{\"status\":\"DONE\",\"requirements\":[{\"type\":\"FIX\"},{}]}")
        << "DONE|running=false|done=true|failed=false|types=[fix,feature]";
    QTest::newRow("task plan: status compared exactly") << "taskPlan" << QByteArray(R"({"status":"failed"})")
                                                        << "failed|running=false|done=false|failed=false|types=[]";
    QTest::newRow("task plan: not-kept depth as a fraction fails")
        << "taskPlan" << QByteArray(R"({"depth":1.5})") << "fail";
    QTest::newRow("task: unjudged changes are not unresolved")
        << "planTask" << QByteArray("{\"changes\":[{\"kind\":\"New\"},{}]}")
        << "approved=false|unresolved=false|kinds=[new,edit]";
    QTest::newRow("task: one change resolved false is enough")
        << "planTask" << QByteArray("{\"changes\":[{\"resolved\":true},{\"resolved\":false}]}")
        << "approved=false|unresolved=true|kinds=[edit,edit]";
    QTest::newRow("task: approved null is not approved")
        << "planTask" << QByteArray(R"({"approved":null})") << "approved=false|unresolved=false|kinds=[]";
    QTest::newRow("task: approved as text fails") << "planTask" << QByteArray(R"({"approved":"yes"})") << "fail";

    QTest::newRow("milestone: ISO targetDate fails")
        << "milestone" << QByteArray(R"({"targetDate":"2026-01-01"})") << "fail";
    QTest::newRow("milestone: text of digits fails too")
        << "milestone" << QByteArray(R"({"targetDate":"5"})") << "fail";
    QTest::newRow("milestone: fractional time fails") << "milestone" << QByteArray(R"({"completedAt":1.5})") << "fail";
    QTest::newRow("milestone: null completion and no checklist")
        << "milestone" << QByteArray(R"({"targetDate":7,"completedAt":null})")
        << "target=7|completed=-|checklist=0|weight=-";
    QTest::newRow("milestone: checklist and weight")
        << "milestone" << QByteArray("{\"checklistItems\":[{\"id\":\"a\"},{}],\"weight\":3}")
        << "target=-|completed=-|checklist=2|weight=3";
    QTest::newRow("milestone: a checklist element that is not an object fails")
        << "milestone" << QByteArray(R"({"checklistItems":["a"]})") << "fail";

    QTest::newRow("stack: text and integer members")
        << "stack" << QByteArray("{\"techStackJson\":\"{\\\"lang\\\":\\\"Go\\\",\\\"workers\\\":4}\"}")
        << "stack=lang=Go;workers=4|frozen=false";
    QTest::newRow("stack: nested lists and objects printed without quotes")
        << "stack"
        << QByteArray(
               "{\"techStackJson\":\"{\\\"db\\\":[\\\"pg\\\",2,null],\\\"ci\\\":{\\\"on\\\":true,\\\"n\\\":1.5}}\"}")
        << "stack=db=[pg, 2, null];ci={on: true, n: 1.5}|frozen=false";
    QTest::newRow("stack: text that is not JSON gives an empty map")
        << "stack" << QByteArray("{\"techStackJson\":\"{oops\"}") << "stack=|frozen=false";
    QTest::newRow("stack: JSON that is not an object gives an empty map")
        << "stack" << QByteArray(R"({"techStackJson":"[1]"})") << "stack=|frozen=false";
    QTest::newRow("stack: an object in place of the text never fails")
        << "stack" << QByteArray(R"({"techStackJson":{"a":1}})") << "stack=|frozen=false";
    QTest::newRow("stack: any frozenAt value freezes")
        << "stack" << QByteArray(R"({"frozenAt":"yesterday"})") << "stack=|frozen=true";
    QTest::newRow("stack: a bad summary still fails") << "stack" << QByteArray(R"({"summary":1})") << "fail";

    QTest::newRow("vision: without statements only the four lists")
        << "vision" << QByteArray(R"({"targetUsers":["a",2]})")
        << R"({"targetUsers":["a","2"],"successMetrics":[],"constraints":[],"assumptions":[]})";
    QTest::newRow("vision: ISO updatedAt fails")
        << "vision" << QByteArray(R"({"updatedAt":"2026-01-01T00:00:00Z"})") << "fail";
    QTest::newRow("scope: item with only a description")
        << "scope" << QByteArray("{\"inScope\":[{\"description\":\"d\"}]}")
        << "{\"inScope\":[{\"description\":\"d\"}],\"outOfScope\":[],\"boundaries\":[],\"openQuestions\":[]}";
    QTest::newRow("checklist: never writes completedAt")
        << "checklist" << QByteArray(R"({"id":"c","done":true,"completedAt":9})") << R"({"id":"c","done":true})";
    QTest::newRow("brainstorm: not-kept insights of a wrong type fail")
        << "brainstorm" << QByteArray(R"({"insights":"x"})") << "fail";
  }

  void records() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QString actual;
    try {
      actual = projectModelsDescribe(kind, json::parse(json));
    } catch (const JsonFormatError&) {
      actual = QStringLiteral("fail");
    }
    QCOMPARE(actual, expected);
  }

  // The same instant in three forms reads the same; what is no date gives none.
  void timestamps_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");  // -1 for none
    const qint64 instant = 1700000000000;
    QTest::newRow("integer") << QByteArray("1700000000000") << instant;
    QTest::newRow("digits as text") << QByteArray(R"("1700000000000")") << instant;
    QTest::newRow("digits with sign and spaces") << QByteArray(R"(" +1700000000000 ")") << instant;
    QTest::newRow("ISO with Z") << QByteArray(R"("2023-11-14T22:13:20Z")") << instant;
    QTest::newRow("ISO with fraction and offset") << QByteArray(R"("2023-11-14T23:13:20.000+01:00")") << instant;
    QTest::newRow("ISO with microseconds") << QByteArray(R"("2023-11-14T22:13:20.000123Z")") << instant;
    QTest::newRow("date alone is local midnight")
        << QByteArray(R"("2023-11-14")") << QDate(2023, 11, 14).startOfDay().toMSecsSinceEpoch();
    QTest::newRow("text that is no date") << QByteArray(R"("soon")") << qint64(-1);
    QTest::newRow("fraction") << QByteArray("1.5") << qint64(-1);
    QTest::newRow("boolean") << QByteArray("true") << qint64(-1);
    QTest::newRow("object") << QByteArray("{}") << qint64(-1);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
  }
  void timestamps() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    const auto read = project_json::_ts(json::parse(value));
    QCOMPARE(read ? read->toMSecsSinceEpoch() : qint64(-1), expected);
    // The same value inside a record: a plan keeps it, never fails on it.
    Json plan = Json::object();
    plan["createdAt"] = json::parse(value);
    const auto kept = ProjectPlan::fromJson(plan).createdAt;
    QCOMPARE(kept ? kept->toMSecsSinceEpoch() : qint64(-1), expected);
  }

  void logWithoutTimeIsStampedWhenRead() {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const ProgressLog log = ProgressLog::fromJson(Json{{"createdAt", "not a time"}});
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(log.createdAt.toMSecsSinceEpoch() >= before && log.createdAt.toMSecsSinceEpoch() <= after);
  }

  void checklistCopyKeepsCompletionTime() {
    const ChecklistItem done = ChecklistItem::fromJson(Json{{"id", "c"}, {"done", true}, {"completedAt", 42}});
    const ChecklistItem undone = done.copyWithDone(false);
    QCOMPARE(undone.done, false);
    QCOMPARE(undone.completedAt->toMSecsSinceEpoch(), qint64(42));
    QCOMPARE(undone.id, done.id);

    const ProjectMilestone m = ProjectMilestone::fromJson(Json{{"milestoneId", "m"}, {"weight", 2}});
    const ProjectMilestone changed = m.copyWith({undone});
    QCOMPARE(changed.checklistItems.size(), 1);
    QCOMPARE(changed.weight, m.weight);
    QCOMPARE(changed.milestoneId, QStringLiteral("m"));
  }
};

HV_TEST_GUILESS_MAIN(ProjectModelsTest)
#include "test_project_models.moc"
