// The lesson facet format: the level field through YAML, the line-based fallback, the
// glossary and the reflow rules, as golden cases; hostile text gives nothing, never a crash.
#include "courses/course_yaml.h"
#include "courses/lesson_facets.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::lesson_facets;

namespace {

const QString kNone = QStringLiteral("<none>");

QString orNone(const std::optional<QString>& v) { return v ? *v : kNone; }

const char* kValidFacet = R"(audience_levels:
  - audience: Beginner
    content: |
      Plain words.

      Second paragraph.
  - audience: Practitioner
    content: "  "
  - audience: Practitioner
    content: Real practice.
  - audience: Expert
    code_output: |
      ```py
      print(1)
      ```
)";

// A tab in the indentation: not YAML, but the layout is there.
const char* kTabbedFacet =
    "audience_levels:\n"
    "  - audience: Beginner\n"
    "    content: |\n"
    "\t  First line.\n"
    "\n"
    "\t    indented more\n"
    "  - audience: Expert\n"
    "    content: |\n"
    "\t  Deep.\n";

}  // namespace

class LessonFacetsTest : public QObject {
  Q_OBJECT

 private slots:
  void levelField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("block scalar of a level") << kValidFacet << "Beginner"
                                             << "content"
                                             << "Plain words.\n\nSecond paragraph.\n";
    QTest::newRow("a blank value does not qualify; the next entry does") << kValidFacet << "Practitioner"
                                                                         << "content"
                                                                         << "Real practice.";
    QTest::newRow("code facet's own field") << kValidFacet << "Expert"
                                            << "code_output"
                                            << "```py\nprint(1)\n```\n";
    QTest::newRow("valid YAML without the level: none") << R"(audience_levels:
  - audience: Beginner
    content: x
)"
                                                        << "Expert"
                                                        << "content" << kNone;
    QTest::newRow("level matched exactly") << kValidFacet << "beginner"
                                           << "content" << kNone;
    QTest::newRow("tab-indented: fallback keeps inner blank lines") << kTabbedFacet << "Beginner"
                                                                    << "content"
                                                                    << "First line.\n\n  indented more";
    QTest::newRow("tab-indented: the next level") << kTabbedFacet << "Expert"
                                                  << "content"
                                                  << "Deep.";
    QTest::newRow("broken YAML: text after the colon is not the value")
        << "x: [\naudience_levels:\n  - audience: Beginner\n    content: ignored\n      kept line\n"
        << "Beginner"
        << "content"
        << "kept line";
    QTest::newRow("broken YAML: quoted level") << "audience_levels:\n  - audience: \"Expert\"\n    content: |\n\t  q\n"
                                               << "Expert"
                                               << "content"
                                               << "q";
    QTest::newRow("block ends at the same entry's next key")
        << "x: [\naudience_levels:\n  - audience: Expert\n    mermaid_diagram: |\n      graph TD\n    "
           "description: |\n      cap\n"
        << "Expert"
        << "mermaid_diagram"
        << "graph TD";
    QTest::newRow("field after the level's entry ended: none")
        << "x: [\n  - audience: Beginner\n    other: 1\n  - audience: Expert\n    content: |\n      e\n"
        << "Beginner"
        << "content" << kNone;
    QTest::newRow("a field that is a map falls back to its lines") << R"(audience_levels:
  - audience: Beginner
    content:
      a: 1
)"
                                                                   << "Beginner"
                                                                   << "content"
                                                                   << "a: 1";
    QTest::newRow("empty text") << ""
                                << "Beginner"
                                << "content" << kNone;
    QTest::newRow("not a map at the root") << "- 1\n- 2\n"
                                           << "Beginner"
                                           << "content" << kNone;
    QTest::newRow("deep nesting: no crash")
        << QString(QStringLiteral("audience_levels: ")) + QString(5000, QLatin1Char('[')) << "Beginner"
        << "content" << kNone;
    QTest::newRow("alias bomb: walked shallowly")
        << "a: &a [x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a]\nc: &c [*b, *b, *b, *b, *b, *b, *b, "
           "*b]\naudience_levels:\n  - audience: Beginner\n    content: ok\n"
        << "Beginner"
        << "content"
        << "ok";
    QTest::newRow("over the size limit: none")
        << QStringLiteral("audience_levels:\n  - audience: Beginner\n    content: |\n      ") +
               QString(course_yaml::kMaxYamlChars, QLatin1Char('x'))
        << "Beginner"
        << "content" << kNone;
  }
  void levelField() {
    QFETCH(QString, text);
    QFETCH(QString, level);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(orNone(_levelField(text, level, field)), expected);
  }

  void glossary_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dash-colon and star-dash lines")
        << "- **API**: the interface\n  * **SDK** - the kit\nnot an entry\n- **Empty**:\n"
        << "API=the interface;SDK=the kit";
    QTest::newRow("a repeated term takes the later definition") << "- **A**: one\n- **A**: two"
                                                                << "A=two";
    QTest::newRow("no entries") << "just prose"
                                << "";
  }
  void glossary() {
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QString indented = content;
    indented.replace(QLatin1Char('\n'), QStringLiteral("\n      "));
    const QString facet =
        QStringLiteral("audience_levels:\n  - audience: Practitioner\n    content: |\n      ") + indented;
    const OrderedTextMap facets{{QStringLiteral("glossary"), facet}};
    const auto map = _glossaryFor(facets, QStringLiteral("Practitioner"));
    QStringList pairs;
    for (auto it = map.begin(); it != map.end(); ++it) pairs << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(pairs.join(QLatin1Char(';')), expected);
    QVERIFY(_glossaryFor(facets, QStringLiteral("Expert")).isEmpty());
    QVERIFY(_glossaryFor({}, QStringLiteral("Practitioner")).isEmpty());
  }

  void reflow_data() {
    QTest::addColumn<QString>("facet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("curiosity: answer after a bold question") << "curiosity"
                                                             << "**Q: Why?** Because."
                                                             << "**Q: Why?**\n\nBecause.";
    QTest::newRow("curiosity: next question after a blank line") << "curiosity"
                                                                 << "**Q: A?** a. **Q: B?** b."
                                                                 << "**Q: A?**\n\na.\n\n**Q: B?**\n\nb.";
    QTest::newRow("curiosity: a question on the line after text") << "curiosity"
                                                                  << "Intro\n**Q. B?**"
                                                                  << "Intro\n\n**Q. B?**\n\n";
    QTest::newRow("glossary: two terms on one line") << "glossary"
                                                     << "**API**: interface. **SDK**: kit."
                                                     << "- **API**: interface.\n- **SDK**: kit.";
    QTest::newRow("glossary: a list stays") << "glossary"
                                            << "  - **A**: a. **B**: b."
                                            << "  - **A**: a. **B**: b.";
    QTest::newRow("analogies: numbered item and dash after an arrow")
        << "analogies"
        << "Intro **1. Cache** is a pantry -> fridge - **Why** it helps"
        << "Intro\n\n**1. Cache** is a pantry -> fridge\n- **Why** it helps";
    QTest::newRow("analogies: Mapping starts a paragraph") << "analogies"
                                                           << "A story. Mapping: x"
                                                           << "A story.\n\nMapping: x";
    QTest::newRow("other facets unchanged") << "content"
                                            << "**Q: x?** y"
                                            << "**Q: x?** y";
  }
  void reflow() {
    QFETCH(QString, facet);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(_readable(text, facet), expected);
  }

  void vocabulary() {
    QCOMPARE(facetOrder(), QStringList({"content", "analogies", "code", "diagrams", "toolbox", "hands-on",
                                        "super-learner", "curiosity", "glossary"}));
    QCOMPARE(_facetLabel("curiosity"), QStringLiteral("Q&A"));
    QCOMPARE(_facetLabel("hands-on"), QStringLiteral("Hands-On"));
    QCOMPARE(_facetLabel("mystery"), QStringLiteral("mystery"));
    QCOMPARE(_facetIcon("mystery"), FacetIcon::Page);
    QCOMPARE(levelFieldOf("code"), QStringLiteral("code_output"));
    QCOMPARE(levelFieldOf("diagrams"), QStringLiteral("mermaid_diagram"));
    QCOMPARE(levelFieldOf("mystery"), QStringLiteral("content"));
  }
};

HV_TEST_APPLESS_MAIN(LessonFacetsTest)
#include "test_lesson_facets.moc"
