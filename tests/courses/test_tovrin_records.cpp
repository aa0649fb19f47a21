// Course and topic records read from the service's JSON: defaults, loose values, and the
// shapes that fail the whole read.
#include "courses/tovrin_cubit.h"
#include "courses/tovrin_models.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

TovrinTopic topicOf(const char* text) { return TovrinTopic::fromJson(json::parse(QByteArray(text))); }

QString describeTopic(const TovrinTopic& t) {
  QStringList facets;
  for (const auto& [k, v] : t.facets) facets << k + QLatin1Char('=') + v;
  QStringList sources;
  for (const auto& s : t.sources)
    sources << s.value(QStringLiteral("title")) + QLatin1Char('|') + s.value(QStringLiteral("url")) + QLatin1Char('|') +
                   s.value(QStringLiteral("snippet"));
  return QStringLiteral(
             "id=%1 course=%2 slug=%3 title=%4 desc=%5 status=%6 keys=%7 facets=%8 sources=%9 updated=%10 "
             "complete=%11")
      .arg(t.topicId, t.courseId.value_or(QStringLiteral("-")), t.slug.value_or(QStringLiteral("-")), t.title,
           t.description.value_or(QStringLiteral("-")), t.status.value_or(QStringLiteral("-")),
           t.facetKeys.join(QLatin1Char(',')), facets.join(QLatin1Char(';')), sources.join(QLatin1Char(';')))
      .arg(t.updatedAt ? QString::number(*t.updatedAt) : QStringLiteral("-"))
      .arg(t.isComplete() ? QStringLiteral("yes") : QStringLiteral("no"));
}

}  // namespace

class TovrinRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  void topic_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty object: defaults")
        << QByteArray("{}")
        << "id= course=- slug=- title=Untitled topic desc=- status=- keys= facets= sources= updated=- complete=no";
    QTest::newRow("full topic, kept fields only")
        << QByteArray(R"({"topicId":"t1","projectId":"p","courseId":"c1","slug":"s","title":"T","description":"D",
             "status":"complete","facetKeys":["code"],"facets":{"code":"x"},"sourceType":"subject","createdAt":1,
             "updatedAt":1700000000000})")
        << "id=t1 course=c1 slug=s title=T desc=D status=complete keys=code facets=code=x sources= "
           "updated=1700000000000 complete=yes";
    QTest::newRow("empty facetKeys: the facets' keys in order")
        << QByteArray(R"({"facetKeys":[],"facets":{"content":"a","code":"b"}})")
        << "id= course=- slug=- title=Untitled topic desc=- status=- keys=content,code facets=content=a;code=b "
           "sources= updated=- complete=no";
    QTest::newRow("null facet is empty text, numbers as text")
        << QByteArray(R"({"topicId":7,"facets":{"content":null,"n":3}})")
        << "id=7 course=- slug=- title=Untitled topic desc=- status=- keys=content,n facets=content=;n=3 sources= "
           "updated=- complete=no";
    QTest::newRow("facets as a list: no facets") << QByteArray(R"({"facets":["content"]})")
                                                 << "id= course=- slug=- title=Untitled topic desc=- status=- keys= "
                                                    "facets= sources= updated=- complete=no";
    QTest::newRow("updatedAt as text: none") << QByteArray(R"({"updatedAt":"1700000000000"})")
                                             << "id= course=- slug=- title=Untitled topic desc=- status=- keys= "
                                                "facets= sources= updated=- complete=no";
    QTest::newRow("updatedAt as float: none") << QByteArray(R"({"updatedAt":1.5})")
                                              << "id= course=- slug=- title=Untitled topic desc=- status=- keys= "
                                                 "facets= sources= updated=- complete=no";
    QTest::newRow("research without sources") << QByteArray(R"({"research":{"x":1}})")
                                              << "id= course=- slug=- title=Untitled topic desc=- status=- keys= "
                                                 "facets= sources= updated=- complete=no";
    QTest::newRow("sources: objects only, missing url empty")
        << QByteArray(R"({"research":{"sources":[{"title":"A","snippet":"s","extra":1},"x",3,{"url":"u"}]}})")
        << "id= course=- slug=- title=Untitled topic desc=- status=- keys= facets= sources=A||s;|u| updated=- "
           "complete=no";
    QTest::newRow("partial is complete") << QByteArray(R"({"status":"partial"})")
                                         << "id= course=- slug=- title=Untitled topic desc=- status=partial keys= "
                                            "facets= sources= updated=- complete=yes";
    QTest::newRow("running is not complete") << QByteArray(R"({"status":"running"})")
                                             << "id= course=- slug=- title=Untitled topic desc=- status=running keys= "
                                                "facets= sources= updated=- complete=no";
    QTest::newRow("null facetKeys: the facets' keys") << QByteArray(R"({"facetKeys":null,"facets":{"glossary":"g"}})")
                                                      << "id= course=- slug=- title=Untitled topic desc=- status=- "
                                                         "keys=glossary facets=glossary=g sources= updated=- "
                                                         "complete=no";
  }
  void topic() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(describeTopic(topicOf(json.constData())), expected);
  }

  void unreadableTopics_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("facetKeys is text") << QByteArray(R"({"facetKeys":"content"})");
    QTest::newRow("facetKeys is an object") << QByteArray(R"({"facetKeys":{}})");
    QTest::newRow("a list, not an object") << QByteArray(R"([])");
    QTest::newRow("text, not an object") << QByteArray(R"("topic")");
  }
  void unreadableTopics() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)TovrinTopic::fromJson(json::parse(json)));
  }

  void course_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("defaults") << QByteArray("{}") << "|-|Untitled course|-|-";
    QTest::newRow("all fields") << QByteArray(R"({"courseId":"c","projectId":"p","title":"T","summary":"S",
                                     "outlineYaml":"modules: []","createdAt":1,"updatedAt":2})")
                                << "c|p|T|S|modules: []";
    QTest::newRow("null summary is none") << QByteArray(R"({"summary":null})") << "|-|Untitled course|-|-";
  }
  void course() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const TovrinCourse c = TovrinCourse::fromJson(json::parse(json));
    const QString none = QStringLiteral("-");
    QCOMPARE(QStringList({c.courseId, c.projectId.value_or(none), c.title, c.summary.value_or(none),
                          c.outlineYaml.value_or(none)})
                 .join(QLatin1Char('|')),
             expected);
  }

  void standaloneTopics() {
    TovrinLoaded loaded;
    for (const char* text :
         {R"({"topicId":"a"})", R"({"topicId":"b","courseId":"c"})", R"({"topicId":"c","courseId":""})"})
      loaded.topics << topicOf(text);
    QStringList ids;
    for (const auto& t : loaded.standaloneTopics()) ids << t.topicId;
    QCOMPARE(ids, QStringList({"a", "c"}));
  }
};

HV_TEST_MAIN(TovrinRecordsTest)
#include "test_tovrin_records.moc"
