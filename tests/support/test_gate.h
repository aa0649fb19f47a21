#pragma once

#include <QObject>

namespace hv::test {

/// A point where a coroutine under test waits until the test opens it:
///   co_await qCoro(gate, &TestGate::opened)  // gives the bool passed to open()
/// Its signal is a public one on purpose. QCoro hands every argument of an awaited signal
/// to its slot, a private signal's QPrivateSignal included, which Qt never passes: awaiting
/// QObject::objectNameChanged (say) binds a reference to a null pointer.
class TestGate : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void open(bool ok = true) { emit opened(ok); }

 signals:
  void opened(bool ok);
};

}  // namespace hv::test
