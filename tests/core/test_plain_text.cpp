// Text from outside made safe to show and to match: bidi controls dropped, unpaired
// surrogates replaced.
#include "core/plain_text.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class TestPlainText : public QObject {
  Q_OBJECT
 private slots:
  void validUtf16_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QChar fffd(QChar::ReplacementCharacter);
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("a pair") << QString(high) + low << QString(high) + low;
    QTest::newRow("a high one alone") << QString(u'a') + high + u'b' << QString(u'a') + fffd + u'b';
    QTest::newRow("a low one alone") << QString(low) + u'b' << QString(fffd) + u'b';
    QTest::newRow("a high one at the end") << QString(u'a') + high << QString(u'a') + fffd;
    QTest::newRow("two highs, then a low") << QString(high) + high + low << QString(fffd) + high + low;
    QTest::newRow("a pair after a lone low") << QString(low) + high + low << QString(fffd) + high + low;
    QTest::newRow("reversed") << QString(low) + high << QString(fffd) + fffd;
  }
  void validUtf16() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withValidUtf16(text), expected);
  }

  void validTextIsNotCopied() {
    const QString text = QStringLiteral("valid \U0001F600 text");
    QCOMPARE(withValidUtf16(text).constData(), text.constData());
  }

  void bidiControls() {
    QCOMPARE(withoutBidiControls(QStringLiteral("report\u202Efdp.exe")), QStringLiteral("reportfdp.exe"));
    QCOMPARE(withoutBidiControls(QStringLiteral("a\u2066b\u2069c\u200Fd")), QStringLiteral("abcd"));
  }
};

HV_TEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
