#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace hv {

class Clock;

/// A scheduled callback; cancelled when the handle is destroyed or cancel() is called.
class TimerHandle {
 public:
  TimerHandle() = default;
  TimerHandle(Clock* clock, std::uint64_t id) : clock_(clock), id_(id) {}
  TimerHandle(TimerHandle&& other) noexcept { *this = std::move(other); }
  TimerHandle& operator=(TimerHandle&& other) noexcept;
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }

  void cancel();
  /// Forgets the timer without telling the clock: for a timer whose context object has
  /// gone (the clock drops such timers itself) when the clock may be gone as well.
  void release() {
    clock_ = nullptr;
    id_ = 0;
  }
  [[nodiscard]] bool isActive() const;

 private:
  Clock* clock_ = nullptr;
  std::uint64_t id_ = 0;
};

/// Time and timers. Services take a Clock so that tests drive back-off, polling and
/// time-outs with ManualClock instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;

  [[nodiscard]] virtual qint64 nowMs() const = 0;
  [[nodiscard]] QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

  /// Runs `fn` once after `delayMs`, unless `context` is destroyed first.
  [[nodiscard]] TimerHandle singleShot(qint64 delayMs, QObject* context, std::function<void()> fn) {
    return schedule(delayMs, 0, context, std::move(fn));
  }
  /// Runs `fn` every `intervalMs` until the handle goes away or `context` is destroyed.
  [[nodiscard]] TimerHandle every(qint64 intervalMs, QObject* context, std::function<void()> fn) {
    return schedule(intervalMs, intervalMs, context, std::move(fn));
  }

  /// Awaitable pause. The awaiting coroutine resumes after `delayMs` on this clock.
  QCoro::Task<void> sleep(qint64 delayMs);

  /// The real clock of the process.
  static Clock& system();

 protected:
  friend class TimerHandle;
  virtual TimerHandle schedule(qint64 delayMs, qint64 repeatMs, QObject* context, std::function<void()> fn) = 0;
  virtual void cancelTimer(std::uint64_t id) = 0;
  [[nodiscard]] virtual bool timerActive(std::uint64_t id) const = 0;
};

/// The real clock: wall time and QTimer.
class SystemClock final : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;
  [[nodiscard]] qint64 nowMs() const override;

 protected:
  TimerHandle schedule(qint64 delayMs, qint64 repeatMs, QObject* context, std::function<void()> fn) override;
  void cancelTimer(std::uint64_t id) override;
  [[nodiscard]] bool timerActive(std::uint64_t id) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

/// A clock that only moves when the test says so. advance() fires every timer that
/// falls due, in time order, with now() set to each timer's due time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(qint64 startMs = 1'700'000'000'000);
  [[nodiscard]] qint64 nowMs() const override { return now_; }

  /// Moves time forward by `ms`, firing what falls due on the way.
  void advance(qint64 ms);
  /// Fires timers that are due now (e.g. zero-delay ones).
  void flush() { advance(0); }
  [[nodiscard]] int pendingTimers() const;
  /// Due time of the earliest pending timer, if any.
  [[nodiscard]] std::optional<qint64> nextDue() const;

 protected:
  TimerHandle schedule(qint64 delayMs, qint64 repeatMs, QObject* context, std::function<void()> fn) override;
  void cancelTimer(std::uint64_t id) override;
  [[nodiscard]] bool timerActive(std::uint64_t id) const override;

 private:
  struct Entry {
    qint64 due;
    qint64 repeat;
    QPointer<QObject> context;
    bool hasContext;
    std::function<void()> fn;
  };
  qint64 now_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, Entry> timers_;
};

}  // namespace hv
