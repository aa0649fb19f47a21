// Wire values shown where no label is given read as words, not identifiers.
#include "core/readable_identifier.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class ReadableIdentifierTest : public QObject {
  Q_OBJECT
 private slots:
  void reads_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("snake case") << "execution_failed"
                                << "Execution failed";
    QTest::newRow("shouted") << "PLATFORM_SERVICE"
                             << "Platform service";
    QTest::newRow("kebab case") << "ceo-rejected"
                                << "Ceo rejected";
    QTest::newRow("one word") << "draft"
                              << "Draft";
    QTest::newRow("mixed case kept") << "iOS_build"
                                     << "IOS build";
    QTest::newRow("doubled and outer separators") << "_awaiting__approval_"
                                                  << "Awaiting approval";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only separators") << "__"
                                     << "";
  }
  void reads() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(readableIdentifier(value), shown);
  }
};

HV_TEST_MAIN(ReadableIdentifierTest)
#include "test_readable_identifier.moc"
