// The group container over a scripted service: loads, local patches after create,
// update and delete, failures that keep a shown list, and the reload when a create or
// update lands while no list is shown.
#include "api/api_exception.h"
#include "async_test.h"
#include "meetings/agent_group_cubit.h"

#include <QTest>

#include <qcoro/qcorosignal.h>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

/// Opens once the test lets a held load answer.
class LoadGate : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

namespace {

AgentGroup named(const QString& id, const QString& name = QStringLiteral("G")) {
  AgentGroup g;
  g.groupId = id;
  g.name = name;
  return g;
}

QString ids(const AgentGroupCubit& cubit) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, AgentGroupInitial>) return QStringLiteral("initial");
        if constexpr (std::is_same_v<S, AgentGroupLoading>) return QStringLiteral("loading");
        if constexpr (std::is_same_v<S, AgentGroupError>) return QStringLiteral("error");
        if constexpr (std::is_same_v<S, AgentGroupLoaded>) {
          QStringList out;
          for (const AgentGroup& g : s.groups) out << g.groupId + QLatin1Char(':') + g.name;
          return QStringLiteral("loaded[") + out.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return {};
      },
      cubit.state());
}

/// The service as the tests script it.
struct Service {
  QList<AgentGroup> stored{named("a"), named("b")};
  bool listFails = false;
  bool writesFail = false;
  LoadGate* holdLoad = nullptr;
  QList<std::optional<QString>> listCalls;

  AgentGroupBackend backend() {
    AgentGroupBackend b;
    b.listGroups = [this](std::optional<QString> projectId) -> QCoro::Task<QList<AgentGroup>> {
      listCalls << projectId;
      if (LoadGate* gate = holdLoad) co_await qCoro(gate, &LoadGate::opened);
      if (listFails) throw ApiException(QStringLiteral("listGroups failed (HTTP 500)"), 500);
      co_return stored;
    };
    b.createGroup = [this](AgentGroupCreate r) -> QCoro::Task<AgentGroup> {
      if (writesFail) throw ApiException(QStringLiteral("createGroup failed (HTTP 500)"), 500);
      AgentGroup g = named(QStringLiteral("new"), r.name);
      stored.prepend(g);
      co_return g;
    };
    b.updateGroup = [this](QString id, AgentGroupUpdate r) -> QCoro::Task<AgentGroup> {
      if (writesFail) throw ApiException(QStringLiteral("updateGroup failed (HTTP 500)"), 500);
      co_return named(id, r.name);
    };
    b.deleteGroup = [this](QString) -> QCoro::Task<void> {
      if (writesFail) throw ApiException(QStringLiteral("deleteGroup failed (HTTP 500)"), 500);
      co_return;
    };
    return b;
  }
};

}  // namespace

class AgentGroupCubitTest : public QObject {
  Q_OBJECT
 private slots:
  void loads() {
    Service service;
    AgentGroupCubit cubit(service.backend());
    QCOMPARE(ids(cubit), QStringLiteral("initial"));
    await(cubit.loadGroups(QStringLiteral("p1")));
    QCOMPARE(ids(cubit), QStringLiteral("loaded[a:G,b:G]"));
    QCOMPARE(service.listCalls, (QList<std::optional<QString>>{QStringLiteral("p1")}));
    service.listFails = true;
    await(cubit.loadGroups(QStringLiteral("p1")));
    QCOMPARE(ids(cubit), QStringLiteral("error"));
    QVERIFY(std::get<AgentGroupError>(cubit.state()).message.contains("listGroups failed (HTTP 500)"));
  }

  void patchesAfterWrites_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("result");
    QTest::newRow("create goes first") << "create"
                                       << "loaded[new:N,a:G,b:G]"
                                       << "new";
    QTest::newRow("update replaces in place") << "update b"
                                              << "loaded[a:G,b:N]"
                                              << "b";
    QTest::newRow("update of an unlisted group changes nothing") << "update z"
                                                                 << "loaded[a:G,b:G]"
                                                                 << "z";
    QTest::newRow("delete removes") << "delete a"
                                    << "loaded[b:G]"
                                    << "true";
    QTest::newRow("delete of an unlisted id keeps the list") << "delete z"
                                                             << "loaded[a:G,b:G]"
                                                             << "true";
  }
  void patchesAfterWrites() {
    QFETCH(QString, op);
    QFETCH(QString, expected);
    QFETCH(QString, result);
    Service service;
    AgentGroupCubit cubit(service.backend());
    await(cubit.loadGroups(QStringLiteral("p1")));
    int changes = 0;
    connect(&cubit, &CubitBase::changed, this, [&] { ++changes; });
    QString returned;
    const QString arg = op.section(' ', 1);
    if (op == "create") {
      returned = await(cubit.createGroup({.name = "N", .projectId = "p1"}))->groupId;
    } else if (op.startsWith("update")) {
      returned = await(cubit.updateGroup(arg, {.name = "N"}))->groupId;
    } else {
      returned = await(cubit.deleteGroup(arg)) ? "true" : "false";
    }
    QCOMPARE(returned, result);
    QCOMPARE(ids(cubit), expected);
    QCOMPARE(changes, 1);
    QCOMPARE(service.listCalls.size(), 1);  // no reload while a list is shown
  }

  void failedWritesKeepTheList_data() {
    QTest::addColumn<QString>("op");
    QTest::newRow("create") << "create";
    QTest::newRow("update") << "update";
    QTest::newRow("delete") << "delete";
  }
  void failedWritesKeepTheList() {
    QFETCH(QString, op);
    Service service;
    AgentGroupCubit cubit(service.backend());
    await(cubit.loadGroups());
    service.writesFail = true;
    int changes = 0;
    connect(&cubit, &CubitBase::changed, this, [&] { ++changes; });
    if (op == "create")
      QVERIFY(!await(cubit.createGroup({.name = "N"})));
    else if (op == "update")
      QVERIFY(!await(cubit.updateGroup(QStringLiteral("a"), {.name = "N"})));
    else
      QVERIFY(!await(cubit.deleteGroup(QStringLiteral("a"))));
    QCOMPARE(changes, 0);
    QCOMPARE(ids(cubit), QStringLiteral("loaded[a:G,b:G]"));
  }

  void aFailedCreateDuringTheFirstLoadIsTheError() {
    Service service;
    LoadGate gate;
    service.holdLoad = &gate;
    AgentGroupCubit cubit(service.backend());
    auto load = cubit.loadGroups(QStringLiteral("p1"));
    QCOMPARE(ids(cubit), QStringLiteral("loading"));
    service.writesFail = true;
    QVERIFY(!await(cubit.createGroup({.name = "N"})));
    QCOMPARE(ids(cubit), QStringLiteral("error"));
    // The held load answers and ends before the test does.
    emit gate.opened();
    await(std::move(load));
  }

  // The service knows more groups than the one just created: after the lone-group state
  // the list is fetched again, for the project of the last load.
  void aWriteLandingWithoutAListReloadsIt_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("between");
    QTest::newRow("create after a failed load") << "create"
                                                << "loaded[new:N]";
    QTest::newRow("update after a failed load") << "update"
                                                << "loaded[]";
  }
  void aWriteLandingWithoutAListReloadsIt() {
    QFETCH(QString, op);
    QFETCH(QString, between);
    Service service;
    AgentGroupCubit cubit(service.backend());
    service.listFails = true;
    await(cubit.loadGroups(QStringLiteral("p1")));
    QCOMPARE(ids(cubit), QStringLiteral("error"));
    service.listFails = false;
    QStringList seen;
    connect(&cubit, &CubitBase::changed, this, [&] { seen << ids(cubit); });
    if (op == "create")
      QVERIFY(await(cubit.createGroup({.name = "N", .projectId = "p1"})));
    else
      QVERIFY(await(cubit.updateGroup(QStringLiteral("a"), {.name = "N"})));
    QTRY_COMPARE(seen.size(), 3);
    const QString full = op == "create" ? "loaded[new:N,a:G,b:G]" : "loaded[a:G,b:G]";
    QCOMPARE(seen, (QStringList{between, "loading", full}));
    QCOMPARE(service.listCalls.last(), std::optional<QString>(QStringLiteral("p1")));
  }

  void aCreateBeforeAnyLoadDoesNotGuessAProject() {
    Service service;
    AgentGroupCubit cubit(service.backend());
    QVERIFY(await(cubit.createGroup({.name = "N"})));
    QCOMPARE(ids(cubit), QStringLiteral("loaded[new:N]"));
    QVERIFY(service.listCalls.isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(AgentGroupCubitTest)
#include "test_agent_group_cubit.moc"
