// The setup registry: the status tables of both items, their order, that both checks
// run at once, and that the probe list is read only when it is shown.
#include "async_test.h"
#include "fake_setup_services.h"
#include "onboarding/setup_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

Q_DECLARE_METATYPE(hv::SetupStatus)

namespace {
QCoro::Task<bool> noAction(QWidget*) { co_return false; }
}  // namespace

class SetupRegistryTest : public QObject {
  Q_OBJECT
  QTemporaryDir cache_;

  SetupRegistry registry(FakeCoderTools& coder, FakeEngine& engine) {
    return SetupRegistry(
        {.coderTools = &coder, .engine = &engine, .coderToolsAction = noAction, .sandboxAction = noAction});
  }

 private slots:
  void coderToolsStatus_data() {
    QTest::addColumn<CoderToolsState>("state");
    QTest::addColumn<QStringList>("probes");
    QTest::addColumn<SetupStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("ready") << CoderToolsState::ready << QStringList() << SetupStatus::done << "Ready";
    QTest::newRow("not installed") << CoderToolsState::notInstalled << QStringList() << SetupStatus::pending
                                   << "About 15 MB";
    QTest::newRow("unsupported") << CoderToolsState::unsupported << QStringList() << SetupStatus::unavailable
                                 << "Not available for this platform yet";
    QTest::newRow("no language server, nothing listed")
        << CoderToolsState::noLanguageServer << QStringList() << SetupStatus::unavailable
        << "Installed — waiting for a language server from your toolchain";
    QTest::newRow("no language server, probes listed")
        << CoderToolsState::noLanguageServer << QStringList{"gopls", "pylsp"} << SetupStatus::unavailable
        << "Installed, but your toolchain has no language server yet. Looked for: gopls, pylsp. Install the one for "
           "your language and it is used automatically — nothing to re-run here.";
  }
  void coderToolsStatus() {
    QFETCH(CoderToolsState, state);
    QFETCH(QStringList, probes);
    QFETCH(SetupStatus, status);
    QFETCH(QString, text);
    const SetupItem item = SetupRegistry::coderToolsItem(state, probes);
    QCOMPARE(item.id, QString("coder-tools"));
    QCOMPARE(item.title, QString("Code intelligence"));
    QCOMPARE(item.icon, GlyphIcon::AccountTree);
    QCOMPARE(item.status, status);
    QCOMPARE(item.statusText, text);
  }

  void sandboxStatus_data() {
    QTest::addColumn<EngineState>("state");
    QTest::addColumn<SetupStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("ready") << EngineState::ready << SetupStatus::done << "Ready";
    QTest::newRow("sandbox missing counts as done") << EngineState::sandboxMissing << SetupStatus::done << "Ready";
    QTest::newRow("engine missing") << EngineState::engineMissing << SetupStatus::pending << "About 1 GB";
    QTest::newRow("restart pending") << EngineState::rebootRequired << SetupStatus::pending
                                     << "Needs a restart to finish";
    QTest::newRow("unsupported") << EngineState::unsupported << SetupStatus::unavailable
                                 << "Not supported on this system";
    QTest::newRow("unknown") << EngineState::unknown << SetupStatus::unavailable << "Could not be checked";
  }
  void sandboxStatus() {
    QFETCH(EngineState, state);
    QFETCH(SetupStatus, status);
    QFETCH(QString, text);
    const SetupItem item = SetupRegistry::sandboxItem(state);
    QCOMPARE(item.id, QString("sandbox"));
    QCOMPARE(item.title, QString("Run things on this computer"));
    QCOMPARE(item.icon, GlyphIcon::Server);
    QCOMPARE(item.status, status);
    QCOMPARE(item.statusText, text);
  }

  void itemsInOrderWithTheirActions() {
    FakeCoderTools coder(cache_.path());
    FakeEngine engine;
    coder.state = CoderToolsState::notInstalled;
    engine.checks = {EngineState::engineMissing};
    const QList<SetupItem> items = await(registry(coder, engine).items());
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].id, QString("coder-tools"));
    QCOMPARE(items[1].id, QString("sandbox"));
    QVERIFY(items[0].action && items[1].action);
    QCOMPARE(items[0].skipNote, QString("Coding still works — the agent falls back to text search."));
    QCOMPARE(items[1].skipNote, QString("Chat, projects and coding still work."));
  }

  void bothChecksRunAtOnce() {
    FakeCoderTools coder(cache_.path());
    FakeEngine engine;
    coder.holdCheck = true;
    engine.holdCheck = true;
    auto outcome = std::make_shared<std::optional<QList<SetupItem>>>();
    [](SetupRegistry r, auto out) -> QCoro::Task<void> { *out = co_await r.items(); }(registry(coder, engine), outcome);
    // The engine is checked while the code-intelligence check still waits.
    QCOMPARE(coder.checkCalls, 1);
    QCOMPARE(engine.checkCalls, 1);
    engine.release();
    coder.release();
    QVERIFY(QTest::qWaitFor([&] { return outcome->has_value(); }, 5000));
    QCOMPARE((*outcome)->size(), 2);
  }

  void probesReadOnlyWhenShown_data() {
    QTest::addColumn<CoderToolsState>("state");
    QTest::addColumn<int>("reads");
    QTest::newRow("no language server") << CoderToolsState::noLanguageServer << 1;
    QTest::newRow("ready") << CoderToolsState::ready << 0;
    QTest::newRow("not installed") << CoderToolsState::notInstalled << 0;
  }
  void probesReadOnlyWhenShown() {
    QFETCH(CoderToolsState, state);
    QFETCH(int, reads);
    FakeCoderTools coder(cache_.path());
    FakeEngine engine;
    coder.state = state;
    coder.probes = {"clangd"};
    const QList<SetupItem> items = await(registry(coder, engine).items());
    QCOMPARE(coder.probeReads, reads);
    if (reads) QVERIFY(items[0].statusText.contains("Looked for: clangd."));
  }

  void outstandingLeavesOutWhatIsDone() {
    FakeCoderTools coder(cache_.path());
    FakeEngine engine;
    // Engine installed, sandbox down, code intelligence installed: nothing to do.
    coder.state = CoderToolsState::ready;
    engine.checks = {EngineState::sandboxMissing};
    QVERIFY(await(registry(coder, engine).outstanding()).isEmpty());

    coder.state = CoderToolsState::noLanguageServer;
    engine.checks = {EngineState::engineMissing};
    const QList<SetupItem> open = await(registry(coder, engine).outstanding());
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0].status, SetupStatus::unavailable);
    QCOMPARE(open[1].status, SetupStatus::pending);
  }
};

HV_TEST_GUILESS_MAIN(SetupRegistryTest)
#include "test_setup_registry.moc"
