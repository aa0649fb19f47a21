// The course lists container and the generation loop against a scripted service, on the
// drivable clock: completion, failures, the time-out, and a panel that goes away.
#include "async_test.h"
#include "courses/lesson_generation.h"
#include "courses/tovrin_cubit.h"
#include "courses_backend.h"
#include "platform/clock.h"

#include <QPointer>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

TovrinCourse homelessCourse() {
  TovrinCourse c;
  c.courseId = QStringLiteral("c1");
  c.title = QStringLiteral("Rust");
  c.summary = QStringLiteral("Systems");
  return c;  // no projectId: the lesson still belongs to the panel's project
}

Json completeTopic(const char* status) {
  return Json{
      {"topicId", "t9"}, {"courseId", "c1"}, {"title", "Intro"}, {"status", status}, {"facetKeys", {"content"}}};
}

struct GenerationRig {
  CoursesBackend backend;
  ManualClock clock;
  TovrinCubit lists{QStringLiteral("proj-7")};
  LessonGeneration* generation = new LessonGeneration(lists, clock);
  QStringList messages;

  GenerationRig() { backend.courses = Json::array({Json{{"courseId", "c1"}, {"title", "Rust"}}}); }
  ~GenerationRig() { delete generation; }

  void start() {
    generation->generate(homelessCourse(), QStringLiteral("Intro"),
                         [this](const QString& text, int) { messages << text; });
  }
  /// One pass: the 4-second wait, then the refresh (and the job poll) settle.
  bool pass() {
    if (!QTest::qWaitFor([this] { return clock.nextDue().has_value(); })) return false;
    const int before = backend.count("/api/v1/tovrin/topics");
    clock.advance(LessonGeneration::kPassMs);
    return QTest::qWaitFor([&] { return backend.count("/api/v1/tovrin/topics") > before; });
  }
};

}  // namespace

class LessonGenerationTest : public QObject {
  Q_OBJECT

 private slots:
  void cubitKeepsListsOnLaterFailure() {
    CoursesBackend backend;
    backend.topics = Json::array({Json{{"topicId", "t1"}}});
    TovrinCubit lists(QStringLiteral("p1"));
    QList<int> seen;
    connect(&lists, &CubitBase::changed, &lists, [&] { seen << static_cast<int>(lists.state().index()); });
    await(lists.load());
    QCOMPARE(seen, QList<int>({1, 2}));  // loading, loaded
    QCOMPARE(std::get<TovrinLoaded>(lists.state()).topics.size(), 1);
    QCOMPARE(backend.server.requests().at(0).target, QByteArray("/api/v1/tovrin/courses?projectId=p1"));

    backend.listStatus = 500;
    await(lists._fetch());
    QVERIFY(std::holds_alternative<TovrinLoaded>(lists.state()));
    await(lists.load());  // loaded already: no loading state on the way
    QCOMPARE(seen, QList<int>({1, 2}));
  }

  void cubitErrorBeforeAnyLoad() {
    CoursesBackend backend;
    backend.listStatus = 503;
    TovrinCubit lists(QStringLiteral("p1"));
    await(lists.load());
    const auto* error = std::get_if<TovrinError>(&lists.state());
    QVERIFY(error);
    QCOMPARE(error->message, QStringLiteral("ApiException: listCourses failed (HTTP 503) (Status: 503)"));
    backend.listStatus = 200;
    await(lists._fetch());  // a retry goes straight to the answer
    QVERIFY(std::holds_alternative<TovrinLoaded>(lists.state()));
  }

  void readsJobs_data() {
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("progress");
    QTest::newRow("running with totals") << QByteArray(R"({"status":"running","facetsDone":2,"facetsTotal":9})") << ""
                                         << "2/9";
    QTest::newRow("total 0: no progress") << QByteArray(R"({"facetsDone":0,"facetsTotal":0})") << ""
                                          << "";
    QTest::newRow("total missing") << QByteArray(R"({"facetsDone":3})") << ""
                                   << "";
    QTest::newRow("failed with error") << QByteArray(R"({"status":"failed","error":"Model quota"})") << "Model quota"
                                       << "";
    QTest::newRow("failed without error")
        << QByteArray(R"({"status":"failed","error":""})") << "Lesson generation failed."
        << "";
    QTest::newRow("partial") << QByteArray(R"({"status":"partial","facetsDone":7,"facetsTotal":9})")
                             << "Some parts of this lesson could not be generated."
                             << "7/9";
    QTest::newRow("numbers as text: no progress") << QByteArray(R"({"facetsDone":"1","facetsTotal":"2"})") << ""
                                                  << "";
  }
  void readsJobs() {
    QFETCH(QByteArray, job);
    QFETCH(QString, failure);
    QFETCH(QString, progress);
    const JobPoll poll = readJob(json::parse(job));
    QCOMPARE(poll.failure.value_or(QString()), failure);
    QCOMPARE(poll.progress.value_or(QString()), progress);
  }

  // The fault mended: a course without a project still generates into the panel's own.
  void generatesIntoThePanelsProjectUntilComplete() {
    GenerationRig rig;
    await(rig.lists.load());
    rig.start();
    QVERIFY(rig.generation->state().generating.contains("intro"));
    QTRY_COMPARE(rig.messages, QStringList({"Generating lesson…"}));
    const Json body = rig.backend.server.requestsTo("/api/v1/tovrin/topics/generate").at(0).json();
    QCOMPARE(body.value("projectId", ""), std::string("proj-7"));
    QCOMPARE(body.value("courseId", ""), std::string("c1"));
    QCOMPARE(body.value("courseSummary", ""), std::string("Systems"));

    rig.backend.job = Json{{"status", "running"}, {"facetsDone", 2}, {"facetsTotal", 9}};
    QVERIFY(rig.pass());
    QTRY_COMPARE(rig.generation->state().progress.value("intro"), QStringLiteral("2/9"));

    rig.backend.topics = Json::array({completeTopic("complete")});
    QVERIFY(rig.pass());
    QTRY_VERIFY(rig.generation->state().generating.isEmpty());
    QVERIFY(rig.generation->state().progress.isEmpty());
    QCOMPARE(rig.messages, QStringList({"Generating lesson…"}));
    QCOMPARE(rig.clock.pendingTimers(), 0);
  }

  void jobFailureEndsTheLoop_data() {
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<QString>("message");
    QTest::newRow("failed") << QByteArray(R"({"status":"failed"})") << "Lesson generation failed.";
    QTest::newRow("partial, topic not yet complete")
        << QByteArray(R"({"status":"partial","error":""})") << "Some parts of this lesson could not be generated.";
    QTest::newRow("failed with the service's text")
        << QByteArray(R"({"status":"failed","error":"No model"})") << "No model";
  }
  void jobFailureEndsTheLoop() {
    QFETCH(QByteArray, job);
    QFETCH(QString, message);
    GenerationRig rig;
    await(rig.lists.load());
    rig.start();
    QTRY_COMPARE(rig.messages.size(), 1);
    rig.backend.job = json::parse(job);
    QVERIFY(rig.pass());
    QTRY_VERIFY(rig.generation->state().generating.isEmpty());
    QCOMPARE(rig.messages.last(), message);
    QCOMPARE(rig.clock.pendingTimers(), 0);
  }

  void jobPollFailuresAreIgnoredUntilTheDeadline() {
    GenerationRig rig;
    await(rig.lists.load());
    rig.start();
    QTRY_COMPARE(rig.messages.size(), 1);
    rig.backend.jobStatusCode = 404;  // the job is unknown: the loop keeps following the list
    int passes = 0;
    while (!rig.generation->state().generating.isEmpty() && passes < 200) {
      if (!QTest::qWaitFor(
              [&] { return rig.clock.nextDue().has_value() || rig.generation->state().generating.isEmpty(); }))
        break;
      if (!rig.clock.nextDue()) break;
      rig.clock.advance(LessonGeneration::kPassMs);
      ++passes;
    }
    QTRY_VERIFY(rig.generation->state().generating.isEmpty());
    QCOMPARE(passes, int(LessonGeneration::kDeadlineMs / LessonGeneration::kPassMs));
    QCOMPARE(rig.messages.last(),
             QStringLiteral("Still generating — this is taking longer than usual. Refresh in a moment to see the "
                            "lesson."));
  }

  void failedGenerateCallFreesTheSlug() {
    GenerationRig rig;
    rig.backend.generateStatus = 500;
    rig.backend.generateReply = Json{{"message", "Quota exceeded"}};
    await(rig.lists.load());
    rig.start();
    QTRY_VERIFY(rig.generation->state().generating.isEmpty());
    QCOMPARE(rig.messages, QStringList({"Generation failed: ApiException: Quota exceeded (Status: 500)"}));
    QCOMPARE(rig.clock.pendingTimers(), 0);
  }

  void panelGoneEndsTheLoopSilently() {
    GenerationRig rig;
    await(rig.lists.load());
    rig.start();
    QTRY_COMPARE(rig.messages.size(), 1);
    QVERIFY(rig.clock.nextDue());
    delete rig.generation;
    rig.generation = nullptr;
    const int requests = static_cast<int>(rig.backend.server.requests().size());
    rig.clock.advance(LessonGeneration::kPassMs);
    // A round trip of our own: a loop that wrongly went on would have sent before it.
    await(rig.lists._fetch());
    QCOMPARE(static_cast<int>(rig.backend.server.requests().size()), requests + 2);
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.clock.pendingTimers(), 0);
  }
};

HV_TEST_GUILESS_MAIN(LessonGenerationTest)
#include "test_lesson_generation.moc"
