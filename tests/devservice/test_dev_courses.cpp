// The development service's course generator, read through the real client and container:
// the demo courses and topics, and generation jobs moved by hand that complete, fail and
// keep running; a lesson's toolbox, sources, diagram repair and Markdown export.
#include "async_test.h"
#include "courses/course_outline.h"
#include "courses/lesson_facets.h"
#include "courses/lesson_generation.h"
#include "courses/toolbox_items.h"
#include "courses/tovrin_api.h"
#include "courses/tovrin_cubit.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

class DevCoursesTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

  /// Moves every job of the service `facets` facets on.
  void advanceJobs(int facets) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(service_.baseUrl() + QStringLiteral("/dev/tovrin/advance")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = nam.post(request, QByteArray("{\"facets\":") + QByteArray::number(facets) + "}");
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
  }

  std::optional<Json> jobAfter(const QString& title, int facets) {
    const Json reply = await(TovrinApi::generateTopic(
        {.projectId = "demo-webshop", .courseId = "course-shop", .title = title, .description = title}));
    const QString jobId = QString::fromStdString(reply.value("jobId", std::string()));
    advanceJobs(facets);
    return await(TovrinApi::jobStatus(jobId));
  }

 private slots:
  void initTestCase() {
    // Jobs move only when told to.
    QVERIFY2(service_.start({{QStringLiteral("HV_DEV_TOVRIN_PACE_MS"), QStringLiteral("0")}}),
             qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void demoLists() {
    TovrinCubit shop(QStringLiteral("demo-webshop"));
    await(shop.load());
    const auto& loaded = std::get<TovrinLoaded>(shop.state());
    QCOMPARE(loaded.courses.size(), 1);
    const TovrinCourse course = await(TovrinApi::getCourse(loaded.courses.first().courseId));
    const auto outline = course_outline::_parseOutline(course.outlineYaml);
    QCOMPARE(outline.size(), 2);
    QStringList statuses;
    for (const TovrinTopic& t : loaded.topics) statuses << t.status.value_or(QString());
    for (const char* status : {"complete", "running", "failed", "queued"})
      QVERIFY2(statuses.contains(QLatin1String(status)), status);
    QVERIFY(!loaded.standaloneTopics().isEmpty());

    TovrinCubit home(QStringLiteral("__default__"));
    await(home.load());
    const auto& homeLoaded = std::get<TovrinLoaded>(home.state());
    QCOMPARE(homeLoaded.courses.size(), 1);
    QVERIFY(!homeLoaded.courses.first().projectId);
  }

  void jobs_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("facets");
    QTest::addColumn<QString>("status");
    QTest::newRow("completes") << "Receipts that customers keep" << 9 << "complete";
    QTest::newRow("halfway") << "Taxes for small sellers" << 4 << "running";
    QTest::newRow("fails") << "A lesson that will fail" << 9 << "failed";
    QTest::newRow("partial") << "A partial lesson" << 9 << "partial";
    QTest::newRow("never ends") << "A lesson that never ends" << 50 << "running";
  }
  void jobs() {
    QFETCH(QString, title);
    QFETCH(int, facets);
    QFETCH(QString, status);
    const auto job = jobAfter(title, facets);
    QVERIFY(job);
    QCOMPARE(QString::fromStdString(job->value("status", std::string())), status);
    const JobPoll poll = readJob(*job);
    QCOMPARE(poll.failure.has_value(), status == QLatin1String("failed") || status == QLatin1String("partial"));
    QVERIFY(poll.progress);
  }

  void lessonParts() {
    const TovrinTopic topic = await(TovrinApi::getTopic(QStringLiteral("tp-checkout")));
    QCOMPARE(topic.facetKeys.size(), 9);
    const auto toolbox = lesson_facets::_levelField(valueOf(topic.facets, "toolbox").value_or(QString()), "Expert",
                                                    QStringLiteral("content"));
    QVERIFY(toolbox);
    int tools = 0;
    for (const _TbItem& item : toolbox::_parse(*toolbox)) tools += item.kind == _TbItem::Kind::Tool ? 1 : 0;
    QCOMPARE(tools, 3);
    QVERIFY(valueOf(topic.toolExamples, "Beginner|git"));
    QStringList urls;
    for (const auto& source : topic.sources) urls << source.value("url");
    QVERIFY(urls.contains("code://api/handlers/orders.go:12"));
    QVERIFY(urls.contains("code://outside-docs/README"));
    QVERIFY(!await(TovrinApi::toolExample("tp-checkout", "jq", "Expert")).isEmpty());
  }

  void repairStoresASoundDiagram() {
    const auto beginnerDiagram = [] {
      const TovrinTopic topic = await(TovrinApi::getTopic(QStringLiteral("tp-git")));
      return lesson_facets::_levelField(valueOf(topic.facets, "diagrams").value_or(QString()), "Beginner",
                                        QStringLiteral("mermaid_diagram"))
          .value_or(QString());
    };
    QVERIFY(beginnerDiagram().contains("(("));  // does not draw
    const QString repaired = await(TovrinApi::repairDiagram("tp-git", "Beginner", QStringLiteral("Parse error")));
    QVERIFY(!repaired.trimmed().isEmpty());
    QVERIFY(!beginnerDiagram().contains("(("));
  }

  void exportHoldsTheAskedLevels_data() {
    QTest::addColumn<bool>("allLevels");
    QTest::addColumn<int>("levels");
    QTest::newRow("one") << false << 1;
    QTest::newRow("all") << true << 3;
  }
  void exportHoldsTheAskedLevels() {
    QFETCH(bool, allLevels);
    const QByteArray md = await(TovrinApi::exportMarkdown("tp-checkout", "Expert", allLevels));
    QVERIFY(md.startsWith("# Hosted checkout"));
    QTEST(int(md.count(" level\n")), "levels");
    QVERIFY(md.contains("## Expert level"));
  }

  void unknownJobIsNone() { QVERIFY(!await(TovrinApi::jobStatus(QStringLiteral("nope")))); }
};

HV_TEST_GUILESS_MAIN(DevCoursesTest)
#include "test_dev_courses.moc"
