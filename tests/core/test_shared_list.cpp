// The shared list that state values grow by: every value keeps reading what it held
// while newer values append to the same buffer, and a value that is no longer the newest
// branches off on its first append.
#include "core/shared_list.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {
template <typename L>
QList<int> items(const L& list) {
  return QList<int>(list.begin(), list.end());
}
}  // namespace

class SharedListTest : public QObject {
  Q_OBJECT
 private slots:
  void earlierValuesKeepWhatTheyHeld() {
    const SharedList<int> a{1, 2};
    const SharedList<int> b = a.appended(3);
    const SharedList<int> c = b.appended(4);
    QCOMPARE(items(a), (QList<int>{1, 2}));
    QCOMPARE(items(b), (QList<int>{1, 2, 3}));
    QCOMPARE(items(c), (QList<int>{1, 2, 3, 4}));
    // An older value appending branches off and leaves the newer ones alone.
    const SharedList<int> d = a.appended(9);
    QCOMPARE(items(d), (QList<int>{1, 2, 9}));
    QCOMPARE(items(c), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(items(b.appended(7)), (QList<int>{1, 2, 3, 7}));
    QCOMPARE(items(c), (QList<int>{1, 2, 3, 4}));
  }

  void referencesSurviveLaterAppends() {
    SharedList<QString> list{QStringLiteral("first")};
    const QString& held = list[0];
    for (int i = 0; i < 10'000; ++i) list = list.appended(QString::number(i));
    QCOMPARE(held, QStringLiteral("first"));
    QCOMPARE(list.size(), 10'001);
  }

  void newestFirstReadsInReverse() {
    const auto list = SharedList<int, true>::fromList({3, 2, 1}).appended(4);
    QCOMPARE(items(list), (QList<int>{4, 3, 2, 1}));
    QCOMPARE(list.first(), 4);
    QCOMPARE(list.last(), 1);
  }

  void equalityIsByElements_data() {
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<int>>("right");
    QTest::addColumn<bool>("equal");
    QTest::newRow("both empty") << QList<int>{} << QList<int>{} << true;
    QTest::newRow("same elements, other buffers") << QList<int>{1, 2} << QList<int>{1, 2} << true;
    QTest::newRow("other lengths") << QList<int>{1, 2} << QList<int>{1} << false;
    QTest::newRow("other elements") << QList<int>{1, 2} << QList<int>{1, 3} << false;
  }
  void equalityIsByElements() {
    QFETCH(QList<int>, left);
    QFETCH(QList<int>, right);
    QFETCH(bool, equal);
    QCOMPARE(SharedList<int>::fromList(left) == SharedList<int>::fromList(right), equal);
  }

  void viewsOfOneBufferAreTheSame() {
    const SharedList<int> a{1};
    const SharedList<int> b = a.appended(2);
    const SharedList<int> copy = b;
    QVERIFY(copy.isSameAs(b));
    QVERIFY(!a.isSameAs(b));
    QVERIFY(!(a == b));
  }
};

HV_TEST_GUILESS_MAIN(SharedListTest)
#include "test_shared_list.moc"
