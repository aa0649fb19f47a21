// Which language and which view a file name gets.
#include "shared/markdown/language_map.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class TestLanguageMap : public QObject {
  Q_OBJECT
 private slots:
  void languageForPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");  // empty: none
    QTest::newRow("python") << "tool.py"
                            << "python";
    QTest::newRow("upper-case extension") << "Main.JAVA"
                                          << "java";
    QTest::newRow("tsx after another dotted part") << "src/a.test.tsx"
                                                   << "typescript";
    QTest::newRow("header is cpp") << "x.h"
                                   << "cpp";
    QTest::newRow("gradle is groovy") << "build.gradle"
                                      << "groovy";
    QTest::newRow("toml reads as ini") << "Cargo.toml"
                                       << "ini";
    QTest::newRow("markdown") << "README.md"
                              << "markdown";
    QTest::newRow("compressed tar: only gz counts") << "dist/app.tar.gz"
                                                    << "";
    QTest::newRow("no dot") << "Makefile"
                            << "";
    QTest::newRow("dot only in a folder name") << "my.project/Makefile"
                                               << "";
    QTest::newRow("dot only in a folder named like a language") << "a.py/run"
                                                                << "";
    QTest::newRow("unknown extension") << "notes.txt"
                                       << "";
    QTest::newRow("trailing dot") << "file."
                                  << "";
  }
  void languageForPath() {
    QFETCH(QString, path);
    QFETCH(QString, language);
    const auto got = hv::languageForPath(path);
    QCOMPARE(got.value_or(QString()), language);
    QCOMPARE(got.has_value(), !language.isEmpty());
  }

  void isMarkdownPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("markdown");
    QTest::newRow("md") << "docs/guide.md" << true;
    QTest::newRow("MD in capitals") << "README.MD" << true;
    QTest::newRow("markdown") << "notes.markdown" << true;
    QTest::newRow("no dot") << "README" << false;
    QTest::newRow("dot only in a folder") << "v1.md/README" << false;
    QTest::newRow("mdx is not") << "page.mdx" << false;
    QTest::newRow("text") << "notes.txt" << false;
  }
  void isMarkdownPath() {
    QFETCH(QString, path);
    QFETCH(bool, markdown);
    QCOMPARE(hv::isMarkdownPath(path), markdown);
  }
};

HV_TEST_GUILESS_MAIN(TestLanguageMap)
#include "test_language_map.moc"
