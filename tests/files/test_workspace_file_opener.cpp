// The workspace file opener: every listener gets every path in the order sent, on the
// next turn of the event loop; a path sent while nobody listens is lost, also for a
// listener that comes later.
#include "files/workspace_file_opener.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

class WorkspaceFileOpenerTest : public QObject {
  Q_OBJECT

 private slots:
  void broadcastsInOrderToEveryListener() {
    WorkspaceFileOpener opener;
    QStringList first;
    QStringList second;
    connect(&opener, &WorkspaceFileOpener::onOpen, this, [&](const QString& path) { first << path; });
    connect(&opener, &WorkspaceFileOpener::onOpen, this, [&](const QString& path) { second << path; });
    opener.open("/p/a.txt");
    opener.open(QString());
    opener.open("/p/b.txt");
    // Not inside the sender's call.
    QVERIFY(first.isEmpty());
    QTRY_COMPARE(first.size(), 3);
    QCOMPARE(first, (QStringList{"/p/a.txt", QString(), "/p/b.txt"}));
    QCOMPARE(second, first);
  }

  void aPathWithoutListenersIsLost() {
    WorkspaceFileOpener opener;
    opener.open("/p/early.txt");
    QSignalSpy late(&opener, &WorkspaceFileOpener::onOpen);
    opener.open("/p/later.txt");
    QVERIFY(late.wait(2000));
    QCoreApplication::processEvents();
    QCOMPARE(late.count(), 1);
    QCOMPARE(late.first().first().toString(), QStringLiteral("/p/later.txt"));
  }

  void oneProcessWideInstance() { QCOMPARE(&WorkspaceFileOpener::instance(), &WorkspaceFileOpener::instance()); }
};

HV_TEST_MAIN(WorkspaceFileOpenerTest)
#include "test_workspace_file_opener.moc"
