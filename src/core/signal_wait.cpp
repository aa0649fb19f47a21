#include "core/signal_wait.h"

#include <QCoreApplication>

namespace hv {

SignalOrGone::SignalOrGone(QObject* object, Connector connect) : object_(object), connect_(std::move(connect)) {}

void SignalOrGone::await_suspend(std::coroutine_handle<> handle) {
  state_ = std::make_shared<State>();
  state_->handle = handle;
  auto state = state_;
  const auto finish = [state](bool fired) {
    if (state->done) return;
    state->done = true;
    state->fired = fired;
    QObject::disconnect(state->signal);
    QObject::disconnect(state->destroyed);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [state] { state->handle.resume(); }, Qt::QueuedConnection);
  };
  state_->signal = connect_([finish] { finish(true); });
  state_->destroyed = QObject::connect(object_.data(), &QObject::destroyed, [finish] { finish(false); });
}

}  // namespace hv
