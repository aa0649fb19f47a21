// Highlighted code cut into lines, the theme tables read from the highlighter's CSS, and
// the gutter width.
#include "shared/markdown/code_theme.h"
#include "shared/markdown/highlighted_lines.h"
#include "shared/markdown/line_numbered_code_view.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

QString lineText(const CodeLine& line) {
  QString s;
  for (const CodeSpan& span : line) s += span.text;
  return s;
}

}  // namespace

class TestCodeLines : public QObject {
  Q_OBJECT
 private slots:
  void bundledThemesCarryTheirRootColours_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::newRow("atom one dark") << "dark" << QColor(0xAB, 0xB2, 0xBF) << QColor(0x28, 0x2C, 0x34);
    QTest::newRow("atom one light") << "light" << QColor(0x38, 0x3A, 0x42) << QColor(0xFA, 0xFA, 0xFA);
    QTest::newRow("github") << "github" << QColor(0x24, 0x29, 0x2E) << QColor(0xFF, 0xFF, 0xFF);
  }
  void bundledThemesCarryTheirRootColours() {
    QFETCH(QString, theme);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const CodeTheme& t = theme == u"dark"    ? CodeTheme::atomOneDark()
                         : theme == u"light" ? CodeTheme::atomOneLight()
                                             : CodeTheme::github();
    QCOMPARE(t.rootColor().value_or(QColor()), text);
    QCOMPARE(t.rootBackground().value_or(QColor()), background);
    QVERIFY(t.styleFor(QStringLiteral("keyword")) != nullptr);
    QVERIFY(t.styleFor(QStringLiteral("comment"))->color.has_value());
  }

  void cssSelectorsBecomeScopes() {
    const CodeTheme t =
        CodeTheme::fromCss(QStringLiteral("/* a { color: red } */ .hljs { color: #111; background: #222 }\n"
                                          ".hljs-comment, .hljs-quote { color: #333; font-style: italic }\n"
                                          ".hljs-title.class_, .hljs-title.class_.inherited__ { color: #444 }\n"
                                          ".hljs-strong { font-weight: bold } pre code.hljs { display: block }\n"
                                          ".hljs a:hover { color: #555 }"));
    QCOMPARE(t.rootColor(), std::optional(QColor(0x11, 0x11, 0x11)));
    QCOMPARE(t.rootBackground(), std::optional(QColor(0x22, 0x22, 0x22)));
    QCOMPARE(t.styleFor(QStringLiteral("quote"))->italic, std::optional(true));
    QCOMPARE(t.styleFor(QStringLiteral("title.class"))->color, std::optional(QColor(0x44, 0x44, 0x44)));
    QCOMPARE(t.styleFor(QStringLiteral("title.class.inherited"))->color, std::optional(QColor(0x44, 0x44, 0x44)));
    QCOMPARE(t.styleFor(QStringLiteral("strong"))->bold, std::optional(true));
    QVERIFY(t.styleFor(QStringLiteral("title.function")) == nullptr);  // no "title" rule either
    QCOMPARE(t.classes.size(), 6);  // root, comment, quote, title.class, title.class.inherited, strong
  }

  void blockCommentKeepsItsColourOnEveryLine() {
    const Highlighted h = Highlighter::fromJson(
        QStringLiteral(R"({"language":"cpp","tree":[{"s":"comment","c":["/* one\n two\n\n four */"]},"\n",)"
                       R"({"s":"keyword","c":["int"]}," x;"]})"));
    QVERIFY(h.ok);
    const CodeTheme& theme = CodeTheme::atomOneDark();
    const auto lines = _splitToLines(QString(), &h, theme, true);
    QCOMPARE(lines.size(), size_t(5));
    const QColor comment = *theme.styleFor(QStringLiteral("comment"))->color;
    for (int i : {0, 1, 3}) {
      QCOMPARE(lines[size_t(i)].size(), size_t(1));
      QCOMPARE(lines[size_t(i)][0].style.color, std::optional(comment));
      QCOMPARE(lines[size_t(i)][0].style.italic, std::optional(true));
    }
    QVERIFY(lines[2].empty());  // an empty piece adds no span
    QCOMPARE(lineText(lines[4]), QStringLiteral("int x;"));
    QCOMPARE(lines[4][1].style.color, std::optional(defaultCodeColor(theme, true)));  // plain text: the root colour
  }

  void nestedScopesMergeOverTheCarriedStyle() {
    const Highlighted h = Highlighter::fromJson(QStringLiteral(
        R"({"language":"x","tree":[{"s":"comment","c":["a ",{"s":"doctag","c":["@b"]},{"s":"nope","c":["c"]}]}]})"));
    const CodeTheme& theme = CodeTheme::atomOneLight();
    const auto lines = _splitToLines(QString(), &h, theme, false);
    QCOMPARE(lines.size(), size_t(1));
    QCOMPARE(lines[0].size(), size_t(3));
    QCOMPARE(lines[0][1].style.color, theme.styleFor(QStringLiteral("doctag"))->color);
    QCOMPARE(lines[0][1].style.italic, std::optional(true));  // from the comment around it
    QCOMPARE(lines[0][2].style, lines[0][0].style);           // no entry: the carried style
  }

  void plainCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("trailing line break gives an empty last line") << "a\nb\n" << QStringList{"a", "b", ""};
    QTest::newRow("one line") << "x = 1" << QStringList{"x = 1"};
    QTest::newRow("empty") << "" << QStringList{""};
    QTest::newRow("blank lines kept") << "a\n\n\nb" << QStringList{"a", "", "", "b"};
  }
  void plainCode() {
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    const Highlighted unknown = Highlighter::fromJson(QStringLiteral(R"({"error":"unknown language: nope"})"));
    QVERIFY(!unknown.ok);
    const auto got = _splitToLines(code, &unknown, CodeTheme::atomOneDark(), true);
    QCOMPARE(int(got.size()), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
      QCOMPARE(got[size_t(i)].size(), size_t(1));
      QCOMPARE(got[size_t(i)][0].text, lines[i]);
      QCOMPARE(got[size_t(i)][0].style, TokenStyle{});
    }
  }

  void malformedAnswersShowPlainCode_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("not json") << "{oops";
    QTest::newRow("not an object") << "[1,2]";
    QTest::newRow("node of the wrong type") << R"({"language":"c","tree":[42]})";
    QString deep = QStringLiteral("\"x\"");
    for (int i = 0; i < 100; ++i) deep = QStringLiteral("{\"s\":\"k\",\"c\":[%1]}").arg(deep);
    QTest::newRow("nested too deep") << QStringLiteral(R"({"language":"c","tree":[%1]})").arg(deep);
  }
  void malformedAnswersShowPlainCode() {
    QFETCH(QString, json);
    const Highlighted h = Highlighter::fromJson(json);
    QVERIFY(!h.ok);
    QVERIFY(!h.error.isEmpty());
    QCOMPARE(_splitToLines(QStringLiteral("a\nb"), &h, CodeTheme::github(), false).size(), size_t(2));
  }

  void gutterWidth_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("width");
    QTest::newRow("1") << 1 << 32;
    QTest::newRow("99") << 99 << 32;
    QTest::newRow("100") << 100 << 38;
    QTest::newRow("999") << 999 << 38;
    QTest::newRow("1,000") << 1000 << 44;
    QTest::newRow("9,999") << 9999 << 44;
    QTest::newRow("10,000") << 10000 << 52;
  }
  void gutterWidth() {
    QFETCH(int, lines);
    QFETCH(int, width);
    QCOMPARE(codeGutterWidth(lines), width);
  }
};

HV_TEST_MAIN(TestCodeLines)
#include "test_code_lines.moc"
