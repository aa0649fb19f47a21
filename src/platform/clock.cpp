#include "platform/clock.h"

#include <QTimer>

#include <coroutine>

#include <unordered_map>

namespace hv {

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    clock_ = other.clock_;
    id_ = other.id_;
    other.clock_ = nullptr;
    other.id_ = 0;
  }
  return *this;
}

void TimerHandle::cancel() {
  if (clock_ && id_) clock_->cancelTimer(id_);
  clock_ = nullptr;
  id_ = 0;
}

bool TimerHandle::isActive() const { return clock_ && id_ && clock_->timerActive(id_); }

namespace {
// Resumes the awaiting coroutine straight from the timer callback, so a ManualClock
// advance() runs the code after the pause before it returns. Destroying a suspended
// coroutine destroys the awaiter and with it the timer.
struct SleepAwaiter {
  Clock* clock;
  qint64 delayMs;
  TimerHandle handle;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    handle = clock->singleShot(delayMs, nullptr, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};
}  // namespace

QCoro::Task<void> Clock::sleep(qint64 delayMs) { co_await SleepAwaiter{this, delayMs, {}}; }

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

// ---- SystemClock ----

struct SystemClock::Impl {
  std::uint64_t nextId = 0;
  std::unordered_map<std::uint64_t, QPointer<QTimer>> timers;
};

SystemClock::SystemClock() : d_(std::make_unique<Impl>()) {}
SystemClock::~SystemClock() {
  for (auto& [id, t] : d_->timers) delete t.data();
}

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

TimerHandle SystemClock::schedule(qint64 delayMs, qint64 repeatMs, QObject* context, std::function<void()> fn) {
  const auto id = ++d_->nextId;
  auto* timer = new QTimer();
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(repeatMs <= 0);
  timer->setInterval(static_cast<int>(std::max<qint64>(0, delayMs)));
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, guard, hasContext, fn = std::move(fn), repeatMs] {
    if (hasContext && guard.isNull()) {
      cancelTimer(id);
      return;
    }
    if (repeatMs <= 0) {
      d_->timers.erase(id);
      timer->deleteLater();
    } else if (timer->interval() != repeatMs) {
      timer->setInterval(static_cast<int>(repeatMs));
    }
    fn();
  });
  if (context) QObject::connect(context, &QObject::destroyed, timer, [this, id] { cancelTimer(id); });
  d_->timers.emplace(id, timer);
  timer->start();
  return TimerHandle(this, id);
}

void SystemClock::cancelTimer(std::uint64_t id) {
  auto it = d_->timers.find(id);
  if (it == d_->timers.end()) return;
  if (it->second) {
    it->second->stop();
    it->second->deleteLater();
  }
  d_->timers.erase(it);
}

bool SystemClock::timerActive(std::uint64_t id) const { return d_->timers.contains(id); }

// ---- ManualClock ----

ManualClock::ManualClock(qint64 startMs) : now_(startMs) {}

TimerHandle ManualClock::schedule(qint64 delayMs, qint64 repeatMs, QObject* context, std::function<void()> fn) {
  const auto id = ++nextId_;
  timers_.emplace(id, Entry{now_ + std::max<qint64>(0, delayMs), repeatMs, context, context != nullptr, std::move(fn)});
  return TimerHandle(this, id);
}

void ManualClock::cancelTimer(std::uint64_t id) { timers_.erase(id); }

bool ManualClock::timerActive(std::uint64_t id) const { return timers_.contains(id); }

int ManualClock::pendingTimers() const {
  int n = 0;
  for (const auto& [id, e] : timers_)
    if (!e.hasContext || !e.context.isNull()) ++n;
  return n;
}

std::optional<qint64> ManualClock::nextDue() const {
  std::optional<qint64> best;
  for (const auto& [id, e] : timers_)
    if ((!e.hasContext || !e.context.isNull()) && (!best || e.due < *best)) best = e.due;
  return best;
}

void ManualClock::advance(qint64 ms) {
  const qint64 target = now_ + std::max<qint64>(0, ms);
  for (;;) {
    // Earliest due timer; ties fire in scheduling order (lower id first).
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.hasContext && it->second.context.isNull()) continue;
      if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == timers_.end()) break;
    now_ = std::max(now_, next->second.due);
    const auto id = next->first;
    auto fn = next->second.fn;
    if (next->second.repeat > 0) {
      next->second.due += next->second.repeat;
    } else {
      timers_.erase(next);
    }
    fn();
    (void)id;
  }
  std::erase_if(timers_, [](const auto& kv) { return kv.second.hasContext && kv.second.context.isNull(); });
  now_ = target;
}

}  // namespace hv
