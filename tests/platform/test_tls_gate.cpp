// While the trusted roots are being prepared, only connections over TLS wait; the result
// is applied once, on the UI thread, before any of them goes on.
#include "async_test.h"
#include "platform/tls_gate.h"

#include <QPromise>
#include <QTest>
#include <QThread>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class TlsGateTest : public QObject {
  Q_OBJECT
 private slots:
  void onlyTlsWaitsAndTheResultIsAppliedFirst_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("waits");
    QTest::newRow("https") << "https://api.example.com/api/v1/x" << true;
    QTest::newRow("wss") << "wss://api.example.com/ws" << true;
    QTest::newRow("http to loopback") << "http://127.0.0.1:8787/api/v1/x" << false;
    QTest::newRow("no scheme") << "" << false;
  }
  void onlyTlsWaitsAndTheResultIsAppliedFirst() {
    QFETCH(QString, url);
    QFETCH(bool, waits);
    QPromise<void> work;
    work.start();
    QStringList journal;
    const QThread* applyThread = nullptr;
    TlsGate::hold(work.future(), [&] {
      journal << "applied";
      applyThread = QThread::currentThread();
    });
    QVERIFY(!TlsGate::isOpen());

    auto task = TlsGate::before(QUrl(url));
    QObject context;
    TlsGate::whenReady(QUrl(url), &context, [&] { journal << "request"; });
    QCoreApplication::processEvents();
    QCOMPARE(task.isReady(), !waits);
    QCOMPARE(journal, waits ? QStringList{} : QStringList{"request"});

    work.finish();
    await(std::move(task));
    QTRY_VERIFY(TlsGate::isOpen());
    QCOMPARE(journal, waits ? (QStringList{"applied", "request"}) : (QStringList{"request", "applied"}));
    QCOMPARE(applyThread, QThread::currentThread());
    TlsGate::waitBefore(QUrl(url));  // open: returns at once
    QCOMPARE(journal.count("applied"), 1);
  }

  void aRequestThatCannotSuspendWaitsAndAppliesOnce() {
    QPromise<void> work;
    work.start();
    int applied = 0;
    TlsGate::hold(work.future(), [&] { ++applied; });
    QThread* finisher = QThread::create([&work] { work.finish(); });
    finisher->start();
    TlsGate::waitBefore(QUrl("https://cdn.example.com/manifest.json"));
    QCOMPARE(applied, 1);
    QVERIFY(TlsGate::isOpen());
    finisher->wait();
    delete finisher;
    QCoreApplication::processEvents();
    QCOMPARE(applied, 1);  // the watcher that ends later finds it done
  }

  void aGoneRequesterIsNotCalled() {
    QPromise<void> work;
    work.start();
    TlsGate::hold(work.future(), [] {});
    bool called = false;
    {
      QObject context;
      TlsGate::whenReady(QUrl("https://x.example/"), &context, [&] { called = true; });
    }
    work.finish();
    QTRY_VERIFY(TlsGate::isOpen());
    QCoreApplication::processEvents();
    QVERIFY(!called);
  }
};

HV_TEST_GUILESS_MAIN(TlsGateTest)
#include "test_tls_gate.moc"
