// The course generator client against a fake backend: each call's request, the reply
// readers, the shared check's errors, the job call's 404, and ids kept to one segment.
#include "../api/api_outcome.h"
#include "async_test.h"
#include "courses/tovrin_api.h"
#include "fake_backend.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class TovrinApiTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  void runOperation(const QString& operation) {
    if (operation == "listTopics") {
      (void)await(TovrinApi::listTopics(QStringLiteral("p 1&x")));
    } else if (operation == "listCourses") {
      (void)await(TovrinApi::listCourses(QStringLiteral("p1")));
    } else if (operation == "getCourse") {
      (void)await(TovrinApi::getCourse(QStringLiteral("c/1?")));
    } else if (operation == "getTopic") {
      (void)await(TovrinApi::getTopic(QStringLiteral("t 1")));
    } else if (operation == "jobStatus") {
      (void)await(TovrinApi::jobStatus(QStringLiteral("j/1")));
    } else if (operation == "generateFull") {
      (void)await(TovrinApi::generateTopic(
          {.projectId = "p1", .courseId = "c1", .title = "Intro", .description = "Intro", .courseSummary = QString()}));
    } else if (operation == "generateBare") {
      (void)await(TovrinApi::generateTopic({.projectId = "p1", .title = "T", .description = "D"}));
    } else if (operation == "repairDiagram") {
      (void)await(TovrinApi::repairDiagram("t1", "Expert", QStringLiteral("Parse error")));
    } else if (operation == "repairDiagramBare") {
      (void)await(TovrinApi::repairDiagram("t1", "Beginner", std::nullopt));
    } else if (operation == "exportMarkdown") {
      (void)await(TovrinApi::exportMarkdown("t1", "Practitioner", false));
    } else if (operation == "exportAll") {
      (void)await(TovrinApi::exportMarkdown("t1", "Expert", true));
    } else if (operation == "toolExample") {
      (void)await(TovrinApi::toolExample("t1", "cargo", "Beginner"));
    }
  }

 private slots:
  void init() {
    server_ = new FakeBackend(QStringLiteral("tok-courses"), this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void requestShapes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("body");
    const QString facets =
        R"(["content","analogies","code","diagrams","toolbox","hands-on","super-learner","curiosity","glossary"])";
    QTest::newRow("listTopics") << "listTopics" << QByteArray("GET")
                                << QByteArray("/api/v1/tovrin/topics?projectId=p+1%26x") << "";
    QTest::newRow("listCourses") << "listCourses" << QByteArray("GET")
                                 << QByteArray("/api/v1/tovrin/courses?projectId=p1") << "";
    QTest::newRow("getCourse: id is one segment")
        << "getCourse" << QByteArray("GET") << QByteArray("/api/v1/tovrin/courses/c%2F1%3F") << "";
    QTest::newRow("getTopic") << "getTopic" << QByteArray("GET") << QByteArray("/api/v1/tovrin/topics/t%201") << "";
    QTest::newRow("jobStatus") << "jobStatus" << QByteArray("GET") << QByteArray("/api/v1/tovrin/topics/jobs/j%2F1")
                               << "";
    QTest::newRow("generate: course and empty summary sent")
        << "generateFull" << QByteArray("POST") << QByteArray("/api/v1/tovrin/topics/generate")
        << R"({"projectId":"p1","courseId":"c1","title":"Intro","description":"Intro","courseSummary":"",)"
           R"("sourceType":"subject","facets":)" +
               facets + "}";
    QTest::newRow("generate: no course, no summary")
        << "generateBare" << QByteArray("POST") << QByteArray("/api/v1/tovrin/topics/generate")
        << R"({"projectId":"p1","title":"T","description":"D","sourceType":"subject","facets":)" + facets + "}";
    QTest::newRow("repairDiagram") << "repairDiagram" << QByteArray("POST")
                                   << QByteArray("/api/v1/tovrin/topics/t1/repair-diagram")
                                   << R"({"level":"Expert","error":"Parse error"})";
    QTest::newRow("repairDiagram without error")
        << "repairDiagramBare" << QByteArray("POST") << QByteArray("/api/v1/tovrin/topics/t1/repair-diagram")
        << R"({"level":"Beginner"})";
    QTest::newRow("exportMarkdown: false spelled out")
        << "exportMarkdown" << QByteArray("GET")
        << QByteArray("/api/v1/tovrin/topics/t1/export.md?level=Practitioner&allLevels=false") << "";
    QTest::newRow("exportMarkdown: all levels")
        << "exportAll" << QByteArray("GET")
        << QByteArray("/api/v1/tovrin/topics/t1/export.md?level=Expert&allLevels=true") << "";
    QTest::newRow("toolExample") << "toolExample" << QByteArray("POST")
                                 << QByteArray("/api/v1/tovrin/topics/t1/tool-example")
                                 << R"({"tool":"cargo","level":"Beginner"})";
  }
  void requestShapes() {
    QFETCH(QString, operation);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QString, body);
    server_->setFallback([](const FakeRequest& r) {
      return r.path.endsWith(QLatin1String("/topics")) || r.path.endsWith(QLatin1String("/courses"))
                 ? FakeResponse::json(200, Json::array())
                 : FakeResponse::json(200, Json::object());
    });
    runOperation(operation);
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& r = server_->requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(QString::fromUtf8(r.body), body);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-courses"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
  }

  void replies() {
    server_->canned("GET", "/api/v1/tovrin/topics",
                    FakeResponse::json(200, Json::array({Json{{"topicId", "t1"}, {"title", "A"}}})));
    server_->canned("GET", "/api/v1/tovrin/courses/{id}", FakeResponse::json(200, Json{{"courseId", "c1"}}));
    server_->canned("GET", "/api/v1/tovrin/topics/jobs/{id}",
                    FakeResponse::json(200, Json{{"status", "running"}, {"facetsDone", 2}}));
    server_->canned("POST", "/api/v1/tovrin/topics/generate", FakeResponse::json(202, Json{{"jobId", "j1"}}));
    server_->canned("POST", "/api/v1/tovrin/topics/{id}/repair-diagram", FakeResponse::json(200, Json::object()));
    server_->canned("POST", "/api/v1/tovrin/topics/{id}/tool-example",
                    FakeResponse::json(200, Json{{"markdown", "# cargo"}}));
    server_->canned("GET", "/api/v1/tovrin/topics/{id}/export.md",
                    FakeResponse::text(200, "# Lesson\n\xc3\xa9", "text/markdown"));

    const auto topics = await(TovrinApi::listTopics("p1"));
    QCOMPARE(topics.size(), 1);
    QCOMPARE(topics[0].title, QStringLiteral("A"));
    QCOMPARE(await(TovrinApi::getCourse("c1")).courseId, QStringLiteral("c1"));
    const auto job = await(TovrinApi::jobStatus("j1"));
    QVERIFY(job && job->value("facetsDone", 0) == 2);
    QVERIFY(await(TovrinApi::generateTopic({.projectId = "p1", .title = "T", .description = "T"})) ==
            (Json{{"jobId", "j1"}}));
    QCOMPARE(await(TovrinApi::repairDiagram("t1", "Expert", std::nullopt)), QString());
    QCOMPARE(await(TovrinApi::toolExample("t1", "cargo", "Expert")), QStringLiteral("# cargo"));
    QCOMPARE(await(TovrinApi::exportMarkdown("t1", "Expert", true)), QByteArray("# Lesson\n\xc3\xa9"));
  }

  void failures_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("expected");
    QTest::newRow("jobStatus 404 is none") << "jobStatus"
                                           << "404"
                                           << "value:none";
    QTest::newRow("jobStatus 500") << "jobStatus"
                                   << "500"
                                   << "api:jobStatus failed (HTTP 500)|500";
    QTest::newRow("jobStatus 500 with a message") << "jobStatus"
                                                  << "500msg"
                                                  << "api:Job store down|500";
    QTest::newRow("getTopic 404 raises") << "getTopic"
                                         << "404"
                                         << "api:getTopic failed (HTTP 404)|404";
    QTest::newRow("listTopics: object, not a list") << "listTopics"
                                                    << "object"
                                                    << "plain:topics: expected a list";
    QTest::newRow("listCourses: list of texts") << "listCourses"
                                                << "texts"
                                                << "plain:course: expected an object*";
    QTest::newRow("getCourse: a list") << "getCourse"
                                       << "list"
                                       << "plain:body: expected an object*";
    QTest::newRow("generate 403") << "generate"
                                  << "403"
                                  << "api:generateTopic failed (HTTP 403)|403";
    QTest::newRow("listTopics: facetKeys text") << "listTopics"
                                                << "badKeys"
                                                << "plain:*";
    QTest::newRow("deep JSON") << "listTopics"
                               << "deep"
                               << "plain:invalid JSON: nested deeper*";
    QTest::newRow("no token") << "listTopics"
                              << "noToken"
                              << "plain:Token not set";
    QTest::newRow("id that climbs is refused") << "dotdot"
                                               << "200"
                                               << "plain:*";
  }
  void failures() {
    QFETCH(QString, operation);
    QFETCH(QString, scenario);
    QFETCH(QString, expected);
    std::optional<BackendOverride> noToken;
    if (scenario == "noToken") noToken.emplace(server_->baseUrl());
    server_->setFallback([scenario](const FakeRequest&) {
      if (scenario == "404") return FakeResponse::json(404, Json{{"error", "nope"}});
      if (scenario == "500") return FakeResponse::json(500, Json::object());
      if (scenario == "500msg") return FakeResponse::json(500, Json{{"message", "Job store down"}});
      if (scenario == "403") return FakeResponse::text(403, "forbidden");
      if (scenario == "object") return FakeResponse::json(200, Json::object());
      if (scenario == "texts") return FakeResponse::json(200, Json::array({"a"}));
      if (scenario == "list") return FakeResponse::json(200, Json::array());
      if (scenario == "badKeys") return FakeResponse::json(200, Json::array({Json{{"facetKeys", "x"}}}));
      if (scenario == "deep") return FakeResponse::text(200, QByteArray(5000, '[') + QByteArray(5000, ']'));
      return FakeResponse::json(200, Json::array());
    });
    const QString actual = outcomeOf([&]() -> QString {
      if (operation == "jobStatus") return await(TovrinApi::jobStatus("j1")) ? "some" : "none";
      if (operation == "getTopic") return await(TovrinApi::getTopic("t1")).topicId;
      if (operation == "listTopics") return QString::number(await(TovrinApi::listTopics("p1")).size());
      if (operation == "listCourses") return QString::number(await(TovrinApi::listCourses("p1")).size());
      if (operation == "getCourse") return await(TovrinApi::getCourse("c1")).courseId;
      if (operation == "dotdot") return await(TovrinApi::getTopic("..")).topicId;
      return await(TovrinApi::generateTopic({.projectId = "p1", .title = "T", .description = "T"})).dump().c_str();
    });
    QVERIFY2(outcomeMatches(actual, expected), qPrintable(actual));
    if (operation == "dotdot") QCOMPARE(server_->requests().size(), 0);
  }
};

HV_TEST_GUILESS_MAIN(TovrinApiTest)
#include "test_tovrin_api.moc"
