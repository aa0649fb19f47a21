// Course outlines, slugs, the planned-topic match and the rows the course panel lists.
#include "courses/course_outline.h"
#include "courses/course_rows.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::course_outline;

namespace {

TovrinTopic topicFrom(const char* text) { return TovrinTopic::fromJson(json::parse(QByteArray(text))); }

QString describeOutline(const QList<OutlineModule>& modules) {
  QStringList parts;
  for (const auto& m : modules)
    parts << m.title + QLatin1Char('[') + m.topics.join(QLatin1Char(',')) + QLatin1Char(']');
  return parts.join(QLatin1Char(' '));
}

/// "<kind-letter>:<title>|<trailing>" per row, children indented by ">".
void describeRows(const QList<CourseRow>& rows, const QString& indent, QStringList& out) {
  static const char* kinds = "SCLMPTN";
  for (const CourseRow& r : rows) {
    QString line = indent + QLatin1Char(kinds[static_cast<int>(r.kind)]) + QLatin1Char(':') + r.title;
    if (!r.trailing.isEmpty()) line += QLatin1Char('|') + r.trailing;
    if (r.spinner) line += QStringLiteral("|spin");
    if (r.openTopicId) line += QStringLiteral("|open=") + *r.openTopicId;
    if (r.canGenerate) line += QStringLiteral("|gen");
    out << line;
    describeRows(r.children, indent + QLatin1Char('>'), out);
  }
}

QStringList rowsOf(const TovrinLoaded& loaded, const QMap<QString, TovrinCourse>& details,
                   const LessonGenerationState& gen = {}) {
  QStringList out;
  describeRows(buildCourseRows({.loaded = loaded, .details = details, .generations = gen}), QString(), out);
  return out;
}

}  // namespace

class CourseOutlineTest : public QObject {
  Q_OBJECT

 private slots:
  void slug_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and punctuation") << "  Hello, World!  "
                                            << "hello-world";
    QTest::newRow("accented letters separate") << "Caf\u00e9Cr\u00e8me"
                                               << "caf-cr-me";
    QTest::newRow("symbols only") << "!!! ???"
                                  << "untitled";
    QTest::newRow("digits kept") << "Step 2: C++"
                                 << "step-2-c";
  }
  void slug() {
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QCOMPARE(_slug(title), expected);
  }

  void outline_data() {
    QTest::addColumn<QString>("yaml");
    QTest::addColumn<QString>("expected");
    QTest::newRow("modules with strings and maps") << "modules:\n  - title: Basics\n    topics:\n      - Intro\n      "
                                                      "- title: Setup\n      - title: null\n      - "
                                                      "42\n      - \"7\"\n  - topics: [A]\n  - 3\n"
                                                   << "Basics[Intro,Setup,7] Module[A]";
    QTest::newRow("modules as a map: none") << "modules:\n  a: 1\n"
                                            << "";
    QTest::newRow("topics not a list: module without topics") << "modules:\n  - title: M\n    topics: x\n"
                                                              << "M[]";
    QTest::newRow("root a list") << "- modules\n"
                                 << "";
    QTest::newRow("unparsable") << "modules: [\n"
                                << "";
    QTest::newRow("blank") << "  \n"
                           << "";
    QTest::newRow("deeply nested: no crash") << QStringLiteral("modules: ") + QString(4000, QLatin1Char('[')) << "";
  }
  void outline() {
    QFETCH(QString, yaml);
    QFETCH(QString, expected);
    QCOMPARE(describeOutline(_parseOutline(yaml)), expected);
    QVERIFY(_parseOutline(std::nullopt).isEmpty());
  }

  void match_data() {
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the one with parts wins, either order")
        << QStringList{R"({"topicId":"a","title":"Intro"})", R"({"topicId":"b","title":"intro","facetKeys":["x"]})"}
        << "b";
    QTest::newRow("parts first stays") << QStringList{R"({"topicId":"a","title":"Intro","facetKeys":["x"]})",
                                                      R"({"topicId":"b","title":"Intro","updatedAt":9})"}
                                       << "a";
    QTest::newRow("both with parts: later update wins")
        << QStringList{R"({"topicId":"a","title":"Intro","facetKeys":["x"],"updatedAt":1})",
                       R"({"topicId":"b","title":"Intro","facetKeys":["x"],"updatedAt":2})"}
        << "b";
    QTest::newRow("equal or missing update keeps the first")
        << QStringList{R"({"topicId":"a","title":"Intro","facetKeys":["x"]})",
                       R"({"topicId":"b","title":"Intro","facetKeys":["x"],"updatedAt":0})"}
        << "a";
    QTest::newRow("own slug field counts") << QStringList{R"({"topicId":"a","title":"Other","slug":"intro"})"} << "a";
    QTest::newRow("no match") << QStringList{R"({"topicId":"a","title":"Else"})"} << "";
  }
  void match() {
    QFETCH(QStringList, topics);
    QFETCH(QString, expected);
    QList<TovrinTopic> list;
    for (const QString& t : topics) list << topicFrom(t.toUtf8().constData());
    const auto found = matchPlanned(list, QStringLiteral("Intro"));
    QCOMPARE(found ? found->topicId : QString(), expected);
  }

  void rows() {
    TovrinLoaded loaded;
    TovrinCourse course;
    course.courseId = QStringLiteral("c1");
    course.title = QStringLiteral("Rust");
    course.summary = QStringLiteral("Systems");
    course.outlineYaml = QStringLiteral(
        "modules:\n  - title: Basics\n    topics: [Ownership, Borrowing, Lifetimes, "
        "Traits]\n");
    loaded.courses << course;
    for (const char* t :
         {R"({"topicId":"t1","courseId":"c1","title":"Ownership","status":"complete","facetKeys":["content"]})",
          R"({"topicId":"t2","courseId":"c1","title":"Borrowing","status":"running","facetKeys":["content"]})",
          R"({"topicId":"t3","courseId":"c1","title":"Lifetimes","status":"failed"})",
          R"({"topicId":"t4","courseId":"c1","title":"Macros","status":"queued"})",
          R"({"topicId":"s1","title":"Loose","status":"complete","facetKeys":["a","b"]})",
          R"({"topicId":"s2","title":"Broken","status":"failed"})", R"({"topicId":"s3","title":"Odd"})"})
      loaded.topics << topicFrom(t);

    QCOMPARE(rowsOf(loaded, {}), QStringList({"S:Courses", "C:Rust", ">L:Loading outline…", "S:Topics",
                                              "T:Loose|2 parts|open=s1", "T:Broken|failed", "T:Odd|generating…|spin"}));

    LessonGenerationState gen;
    gen.generating.insert(QStringLiteral("traits"));
    gen.progress.insert(QStringLiteral("traits"), QStringLiteral("3/9"));
    QCOMPARE(
        rowsOf(loaded, {{"c1", course}}, gen).mid(0, 8),
        QStringList({"S:Courses", "C:Rust", ">M:Basics", ">P:Ownership|View|open=t1", ">P:Borrowing|View|spin|open=t2",
                     ">P:Lifetimes|Generate|gen", ">P:Traits|generating… 3/9|spin", ">T:Macros|generating…|spin"}));
  }

  void emptyCourses() {
    TovrinLoaded loaded;
    TovrinCourse course;
    course.courseId = QStringLiteral("c1");
    course.title = QStringLiteral("Empty");
    course.outlineYaml = QStringLiteral("modules: {a: 1}");
    loaded.courses << course;
    QCOMPARE(rowsOf(loaded, {{"c1", course}}),
             QStringList({"S:Courses", "C:Empty", ">N:No topics in this course yet."}));

    // All topics in some course but no courses listed: nothing to list (not the empty view).
    TovrinLoaded orphans;
    orphans.topics << topicFrom(R"({"topicId":"x","courseId":"gone"})");
    QVERIFY(rowsOf(orphans, {}).isEmpty());
  }
};

HV_TEST_APPLESS_MAIN(CourseOutlineTest)
#include "test_course_outline.moc"
