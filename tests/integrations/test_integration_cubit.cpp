// The integrations container over scripted calls: the load, the optimistic toggle with
// answers out of order, connect and delete restoring the saving flag, and the MCP start
// and registration matrix.
#include "async_test.h"
#include "integrations/integration_cubit.h"
#include "scripted_integrations.h"

#include <qcoro/qcorosignal.h>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Runs a task to its end in the background, noting its failure.
QCoro::Task<void> cubitDrive(QCoro::Task<void> task, std::exception_ptr* error, bool* done) {
  try {
    co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}

QList<bool> enabledFlags(const IntegrationCubit& cubit) {
  QList<bool> out;
  if (const IntegrationLoaded* l = cubit.loaded())
    for (const auto& s : l->connected) out.push_back(s.enabled);
  return out;
}

}  // namespace

class IntegrationCubitTest : public QObject {
  Q_OBJECT
 private slots:
  void loadsBothLists() {
    ScriptedIntegrations svc;
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    QVERIFY(std::holds_alternative<IntegrationInitial>(cubit.state()));
    await(cubit.loadAll());
    QVERIFY(cubit.loaded());
    QCOMPARE(cubit.loaded()->providers.size(), 1);
    QCOMPARE(cubit.loaded()->connected.size(), 2);
    QVERIFY(!cubit.loaded()->isSaving);
  }

  void aFailedLoadIsAnError() {
    ScriptedIntegrations svc;
    svc.failLoad = true;
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    const auto* error = std::get_if<IntegrationError>(&cubit.state());
    QVERIFY(error);
    QCOMPARE(error->message, QStringLiteral("Failed to load integrations: catalogue down"));
    svc.failLoad = false;
    await(cubit.loadAll());  // the retry
    QVERIFY(cubit.loaded());
  }

  // Two toggles of one integration in flight; their answers arrive in either order and
  // succeed or fail. Only the later toggle decides what the list shows.
  void toggleRace_data() {
    QTest::addColumn<bool>("firstAnswersFirst");
    QTest::addColumn<bool>("firstOk");
    QTest::addColumn<bool>("secondOk");
    QTest::addColumn<bool>("shownAfter");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("in order, both ok") << true << true << true << true << 1;
    QTest::newRow("out of order, both ok") << false << true << true << true << 1;
    QTest::newRow("first fails late") << false << false << true << true << 1;
    QTest::newRow("first fails early") << true << false << true << true << 1;
    // The later toggle failed: back to the list just before it (the first toggle's "off").
    QTest::newRow("second fails") << true << true << false << false << 0;
    QTest::newRow("second fails first") << false << true << false << false << 0;
  }
  void toggleRace() {
    QFETCH(bool, firstAnswersFirst);
    QFETCH(bool, firstOk);
    QFETCH(bool, secondOk);
    QFETCH(bool, shownAfter);
    QFETCH(int, refreshes);
    ScriptedIntegrations svc;
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    svc.refreshes = 0;
    // The service's list after the refresh reflects the last write (on).
    svc.connected = {cubitSummary("a", true), cubitSummary("b")};
    std::exception_ptr firstError, secondError;
    bool firstDone = false, secondDone = false;
    auto first = cubitDrive(cubit.setEnabled("a", false), &firstError, &firstDone);
    QCOMPARE(enabledFlags(cubit), (QList<bool>{false, true}));
    auto second = cubitDrive(cubit.setEnabled("a", true), &secondError, &secondDone);
    QCOMPARE(enabledFlags(cubit), (QList<bool>{true, true}));
    QCOMPARE(svc.toggleGates.size(), 2);
    if (firstAnswersFirst) {
      svc.toggleGates[0]->open(firstOk);
      svc.toggleGates[1]->open(secondOk);
    } else {
      svc.toggleGates[1]->open(secondOk);
      svc.toggleGates[0]->open(firstOk);
    }
    QTRY_VERIFY(firstDone && secondDone);
    QCOMPARE(bool(firstError), !firstOk);  // the screen hears every failure
    QCOMPARE(bool(secondError), !secondOk);
    QCOMPARE(enabledFlags(cubit).value(0), shownAfter);
    QCOMPARE(svc.refreshes, refreshes);
  }

  void connectRestoresTheSavingFlag_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("ok") << false;
    QTest::newRow("rejected") << true;
  }
  void connectRestoresTheSavingFlag() {
    QFETCH(bool, fail);
    ScriptedIntegrations svc;
    svc.failCreate = fail;
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    QList<bool> savingSeen;
    connect(&cubit, &CubitBase::changed, this, [&] {
      if (cubit.loaded()) savingSeen.push_back(cubit.loaded()->isSaving);
    });
    bool threw = false;
    try {
      const IntegrationSummary saved = await(cubit.connect(SaveIntegrationRequest{.provider = "github"}));
      QCOMPARE(saved.integrationId, QStringLiteral("new"));
    } catch (const std::exception&) {
      threw = true;
    }
    QCOMPARE(threw, fail);
    QCOMPARE(savingSeen, (QList<bool>{true, false}));
  }

  // start outcome x session x registration -> result, registrations, pending, refreshed
  void startMcpAndRegister_data() {
    QTest::addColumn<QString>("start");  // "fail", "stopped", "noUrl", "running"
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("failRegister");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("registrations");
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("start fails") << "fail"
                                 << "s1" << false << false << 0 << 0 << false;
    QTest::newRow("not running") << "stopped"
                                 << "s1" << false << false << 0 << 0 << false;
    QTest::newRow("running, empty URL") << "noUrl"
                                        << "s1" << false << false << 0 << 0 << false;
    QTest::newRow("running with a session") << "running"
                                            << "s1" << false << true << 1 << 0 << true;
    QTest::newRow("registration fails") << "running"
                                        << "s1" << true << true << 0 << 0 << true;
    QTest::newRow("no session yet: waits") << "running"
                                           << "" << false << true << 0 << 1 << true;
  }
  void startMcpAndRegister() {
    QFETCH(QString, start);
    QFETCH(QString, session);
    QFETCH(bool, failRegister);
    QFETCH(bool, result);
    QFETCH(int, registrations);
    QFETCH(int, pending);
    QFETCH(bool, refreshed);
    ScriptedIntegrations svc;
    svc.failRegister = failRegister;
    if (start == "stopped") svc.start = McpStartResponse{.mcpServerUrl = "http://mcp/sse", .running = false};
    if (start == "noUrl") svc.start = McpStartResponse{.mcpServerUrl = "", .running = true};
    if (start == "running") svc.start = McpStartResponse{.mcpServerUrl = "http://mcp/sse", .running = true};
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    svc.refreshes = 0;
    const std::optional<QString> sid = session.isEmpty() ? std::nullopt : std::optional<QString>(session);
    QCOMPARE(await(cubit.startMcpAndRegister("i1", "github", sid)), result);
    QCOMPARE(svc.registered.size(), registrations);
    if (registrations) {
      QCOMPARE(svc.registered[0].first, QStringLiteral("s1"));
      const McpServerRegistration& r = svc.registered[0].second.value(0);
      QCOMPARE(r.name, QStringLiteral("github-i1"));
      QCOMPARE(r.url, QStringLiteral("http://mcp/sse"));
      QCOMPARE(r.mcpType.value_or(QString()), QStringLiteral("user_provided"));
      QCOMPARE(svc.registered[0].second.size(), 1);
    }
    QCOMPARE(cubit.pendingRegistrations().size(), pending);
    QCOMPARE(svc.refreshes > 0, refreshed);
    if (pending) {
      // The chat's session starts: the waiting server is registered for it, once.
      await(cubit.registerPending("s9"));
      QCOMPARE(svc.registered.size(), 1);
      QCOMPARE(svc.registered[0].first, QStringLiteral("s9"));
      QVERIFY(cubit.pendingRegistrations().isEmpty());
      await(cubit.registerPending("s9"));
      QCOMPARE(svc.registered.size(), 1);
    }
  }

  void nothingIsPublishedOnceClosed() {
    ScriptedIntegrations svc;
    IntegrationCubit cubit(QStringLiteral("p1"), svc.backend());
    await(cubit.loadAll());
    std::exception_ptr error;
    bool done = false;
    auto t = cubitDrive(cubit.setEnabled("a", false), &error, &done);
    cubit.close();
    int changes = 0;
    connect(&cubit, &CubitBase::changed, this, [&] { ++changes; });
    svc.toggleGates[0]->open(true);
    QTRY_VERIFY(done);
    QCOMPARE(changes, 0);
    QCOMPARE(svc.refreshes, 1);  // only the load
  }
};

HV_TEST_MAIN(IntegrationCubitTest)
#include "test_integration_cubit.moc"
