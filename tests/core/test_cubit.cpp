#include "core/cubit.h"
#include "core/notifier.h"
#include "core/observable.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <variant>

#include "test_main.h"

using namespace hv;

namespace {

struct Counter {
  int value = 0;
  bool operator==(const Counter&) const = default;
};

struct Initial {
  bool operator==(const Initial&) const = default;
};
struct Loaded {
  QStringList items;
  bool operator==(const Loaded&) const = default;
};
using ListState = std::variant<Initial, Loaded>;

// A state around a shared mutable record: no value equality, so every publish notifies.
struct Record {
  QStringList lines;
};
struct IdentityState {
  std::shared_ptr<Record> record;
};

class CounterCubit : public Cubit<Counter> {
 public:
  CounterCubit() : Cubit(Counter{}) {}
  void set(int v) { publish(Counter{v}); }
};

class ListCubit : public Cubit<ListState> {
 public:
  ListCubit() : Cubit(Initial{}) {}
  void load(QStringList items) { publish(Loaded{std::move(items)}); }
  void reset() { publish(Initial{}); }
};

class IdentityCubit : public Cubit<IdentityState> {
 public:
  IdentityCubit() : Cubit(IdentityState{std::make_shared<Record>()}) {}
  void append(const QString& line) {
    state().record->lines << line;
    publish(state());
  }
};

static_assert(kStateHasValueEquality<Counter>);
static_assert(kStateHasValueEquality<ListState>);
static_assert(!kStateHasValueEquality<IdentityState>);
static_assert(!kStateHasValueEquality<std::variant<Initial, IdentityState>>);

}  // namespace

class CubitTest : public QObject {
  Q_OBJECT
 private slots:
  void equalStateIsNotPublished() {
    CounterCubit c;
    QSignalSpy spy(&c, &CubitBase::changed);
    c.set(0);  // equal to the initial state
    QCOMPARE(spy.count(), 0);
    c.set(1);
    c.set(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(c.state().value, 1);
  }

  void variantStatesCompareByValue() {
    ListCubit c;
    QSignalSpy spy(&c, &CubitBase::changed);
    c.reset();
    QCOMPARE(spy.count(), 0);
    c.load({"a"});
    c.load({"a"});
    QCOMPARE(spy.count(), 1);
    c.load({"a", "b"});
    QCOMPARE(spy.count(), 2);
    QVERIFY(std::holds_alternative<Loaded>(c.state()));
  }

  void identityStatesAlwaysPublish() {
    IdentityCubit c;
    QSignalSpy spy(&c, &CubitBase::changed);
    c.append("x");
    c.append("y");
    QCOMPARE(spy.count(), 2);
    QCOMPARE(c.state().record->lines, QStringList({"x", "y"}));
  }

  void nothingIsPublishedAfterClose() {
    CounterCubit c;
    QSignalSpy spy(&c, &CubitBase::changed);
    c.close();
    QVERIFY(c.isClosed());
    c.set(5);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(c.state().value, 0);
  }

  void observableNotifiesOnlyOnChange() {
    Observable<QString> o(QStringLiteral("a"));
    QSignalSpy spy(&o, &ObservableBase::changed);
    o.set("a");
    QCOMPARE(spy.count(), 0);
    o.set("b");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(o.value(), QStringLiteral("b"));
  }

  void broadcastDropsListenersWhoseContextIsGone() {
    Broadcast<int> b;
    QList<int> heardA, heardB;
    auto contextA = std::make_unique<QObject>();
    QObject contextB;
    b.listen(contextA.get(), [&](int v) { heardA << v; });
    const int idB = b.listen(&contextB, [&](int v) { heardB << v; });
    b.fire(1);
    contextA.reset();
    b.fire(2);
    b.unlisten(idB);
    b.fire(3);
    QCOMPARE(heardA, QList<int>({1}));
    QCOMPARE(heardB, QList<int>({1, 2}));
    QCOMPARE(b.listenerCount(), 0);
  }

  void broadcastToleratesListenersAddedWhileFiring() {
    Broadcast<int> b;
    int late = 0;
    b.listen(nullptr, [&](int) { b.listen(nullptr, [&](int) { ++late; }); });
    b.fire(1);
    QCOMPARE(late, 0);  // added during the event: hears the next one
    b.fire(2);
    QCOMPARE(late, 1);
  }

  void notifierBroadcastsNothing() {
    Notifier n;
    QSignalSpy spy(&n, &Notifier::notified);
    n.notify();
    n.notify();
    QCOMPARE(spy.count(), 2);
  }
};

HV_TEST_GUILESS_MAIN(CubitTest)
#include "test_cubit.moc"
