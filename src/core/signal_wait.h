#pragma once

#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>

namespace hv {

/// Awaits a signal of an object that may be destroyed before it comes: resumes with
/// true when the signal fired, false when the object was destroyed (or already gone).
///
/// The waiting coroutine resumes from a queued call, never inside the emission: the
/// sender may be in the middle of its own slot or of its destruction at that moment.
///
///   SignalOrGone closed(page, [page](auto fire) { return QObject::connect(page, &Page::closed, fire); });
///   const bool fired = co_await closed;
class SignalOrGone {
 public:
  /// Connects the awaited signal to the function it is given and returns the connection.
  using Connector = std::function<QMetaObject::Connection(std::function<void()>)>;

  SignalOrGone(QObject* object, Connector connect);

  [[nodiscard]] bool await_ready() const noexcept { return object_.isNull(); }
  void await_suspend(std::coroutine_handle<> handle);
  [[nodiscard]] bool await_resume() const noexcept { return state_ && state_->fired; }

 private:
  struct State {
    std::coroutine_handle<> handle;
    QMetaObject::Connection signal;
    QMetaObject::Connection destroyed;
    bool done = false;
    bool fired = false;
  };
  QPointer<QObject> object_;
  Connector connect_;
  std::shared_ptr<State> state_;
};

}  // namespace hv
