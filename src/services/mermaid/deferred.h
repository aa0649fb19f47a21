#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace hv {

/// A value that arrives later, settled once by whoever comes first (a reply, a time-out,
/// a closed connection); later settles are ignored. One coroutine may await it. The
/// waiter resumes from a queued call, never inside the code that settles it, so a
/// settle from a socket handler or a timer never runs the waiter's rest in between.
template <typename T>
class Deferred {
  // Declared before the awaiter that names it: clang needs the member type complete there.
  struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
  };

 public:
  Deferred() : state_(std::make_shared<State>()) {}

  /// True when this call settled it.
  bool resolve(T value) {
    if (!state_ || state_->done) return false;
    state_->value = std::move(value);
    settle();
    return true;
  }
  bool reject(std::exception_ptr error) {
    if (!state_ || state_->done) return false;
    state_->error = std::move(error);
    settle();
    return true;
  }
  [[nodiscard]] bool settled() const { return state_ && state_->done; }

  struct Awaiter {
    std::shared_ptr<State> state;
    [[nodiscard]] bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { state->waiter = h; }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      return std::move(*state->value);
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  void settle() {
    state_->done = true;
    if (auto h = std::exchange(state_->waiter, {})) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }

  std::shared_ptr<State> state_;
};

/// Runs work strictly one after another: each piece starts when the previous one has
/// ended, succeeded or failed, so one failure never blocks the next piece.
class SerialQueue {
 public:
  /// Awaited by a piece of work before it starts; call finish() on the returned ticket when
  /// it ends, on every path (the Ticket's destructor does it).
  class Ticket {
   public:
    Ticket(Deferred<bool> previous, Deferred<bool> mine) : previous_(std::move(previous)), mine_(std::move(mine)) {}
    Ticket(Ticket&&) = default;
    Ticket& operator=(Ticket&&) = default;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { finish(); }
    /// Waits for the previous piece to end.
    [[nodiscard]] typename Deferred<bool>::Awaiter turn() const { return previous_.operator co_await(); }
    void finish() { mine_.resolve(true); }

   private:
    Deferred<bool> previous_;
    Deferred<bool> mine_;
  };

  SerialQueue() { tail_.resolve(true); }

  /// Takes the next place in the line.
  [[nodiscard]] Ticket enqueue() {
    Deferred<bool> mine;
    Ticket ticket(tail_, mine);
    tail_ = mine;
    return ticket;
  }

 private:
  Deferred<bool> tail_;
};

}  // namespace hv
