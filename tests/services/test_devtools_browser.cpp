// The DevTools connection against a fake browser on the pipe pair: answers of any length
// are handled in the order they came (long ones are read off the UI thread), also when the
// browser ends right after its last answer.
#include "async_test.h"
#include "services/mermaid/devtools_browser.h"

#include <QFile>
#include <QJsonValue>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

/// Answers every command at once, in the order they came. A script "<kind>:<length>:<letter>"
/// evaluates to the letter repeated; after a "last" one, and when asked to close, the
/// browser ends.
const char* const kFakeBrowser = R"PY(#!/usr/bin/env python3
import json, os, re, sys
inp = os.fdopen(3, 'rb', buffering=0)
out = os.fdopen(4, 'wb', buffering=0)
pending = b''
while True:
    chunk = inp.read(65536)
    if not chunk:
        break
    pending += chunk
    while b'\0' in pending:
        raw, pending = pending.split(b'\0', 1)
        m = json.loads(raw)
        result = {'targetId': 't1', 'sessionId': 's1', 'product': 'Fake'}
        ask = re.search(r'(\w+):(\d+):(\w)', m.get('params', {}).get('expression', ''))
        if ask:
            result = {'result': {'type': 'string', 'value': ask.group(3) * int(ask.group(2))}}
        reply = {'id': m['id'], 'result': result}
        if 'sessionId' in m:
            reply['sessionId'] = m['sessionId']
        out.write(json.dumps(reply).encode() + b'\0')
        if (ask and ask.group(1) == 'last') or m['method'] == 'Browser.close':
            out.close()
            sys.exit(0)
)PY";

QCoro::Task<void> evaluateInto(std::shared_ptr<BrowserPage> page, QString script, QStringList* order) {
  const QJsonValue value = co_await page->evaluate(script);
  const QStringList parts = script.split(u':');
  const QString expected = parts[2].repeated(parts[1].toInt());
  order->append(value.toString() == expected ? script : script + QStringLiteral(" (wrong value)"));
}

QCoro::Task<void> evaluateAll(std::shared_ptr<BrowserPage> page, QStringList scripts, QStringList* order) {
  // Started together: each command is sent before any answer is read.
  std::vector<QCoro::Task<void>> running;
  for (const QString& script : scripts) running.push_back(evaluateInto(page, script, order));
  for (auto& task : running) co_await std::move(task);
}

}  // namespace

class TestDevToolsBrowser : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QFile script(dir_.filePath(QStringLiteral("fake-browser")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kFakeBrowser);
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
  }

  void answersAreHandledInTheOrderTheyCame_data() {
    QTest::addColumn<QStringList>("scripts");
    // 300,000 characters: far more than the pipe holds, read off the UI thread.
    QTest::addRow("short, long, short") << QStringList{"short:5:a", "long:300000:b", "short:7:c"};
    QTest::addRow("long, long") << QStringList{"long:300000:a", "long:200000:b"};
    QTest::addRow("the long answer ends the browser") << QStringList{"short:3:a", "last:300000:b"};
    QTest::addRow("a short answer ends the browser") << QStringList{"long:300000:a", "last:4:b"};
  }
  void answersAreHandledInTheOrderTheyCame() {
    QFETCH(QStringList, scripts);
    BrowserLaunch launch;
    launch.executable = dir_.filePath(QStringLiteral("fake-browser"));
    launch.userDataDir = dir_.filePath(QStringLiteral("profile"));
    QStringList order;
    try {
      std::shared_ptr<HeadlessBrowser> browser = test::await(launchDevToolsBrowser(launch));
      std::shared_ptr<BrowserPage> page = test::await(browser->newPage(true));
      test::await(evaluateAll(page, scripts, &order));
      test::await(browser->close());
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    QCOMPARE(order, scripts);
  }

 private:
  QTemporaryDir dir_;
};

HV_TEST_MAIN(TestDevToolsBrowser)
#include "test_devtools_browser.moc"
