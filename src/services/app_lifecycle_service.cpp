#include "services/app_lifecycle_service.h"

#include "core/error_text.h"
#include "core/log.h"
#include "platform/app_assets.h"
#include "services/qt_lifecycle_shell.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QScopedPointer>

#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <exception>
#include <stdexcept>

namespace hv {

namespace {

/// Resumes its one waiter when the first of several events happens.
struct FirstOf {
  bool done = false;
  std::coroutine_handle<> waiter;

  void finish() {
    if (done) return;
    done = true;
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
};

/// Awaits a shared FirstOf (the awaiter may be copied; the gate is not).
struct AwaitFirst {
  std::shared_ptr<FirstOf> gate;
  [[nodiscard]] bool await_ready() const noexcept { return gate->done; }
  void await_suspend(std::coroutine_handle<> h) const noexcept { gate->waiter = h; }
  void await_resume() const noexcept {}
};

QCoro::Task<void> runShutdown(MermaidBackendControl* backend, std::shared_ptr<FirstOf> gate) {
  try {
    co_await backend->shutdown();
  } catch (...) {
    // A browser that fails to close is left to the end of the process.
  }
  gate->finish();
}

}  // namespace

AppLifecycleService::AppLifecycleService(Clock& clock, HostProbe probe, TrayFactory trayFactory)
    : clock_(clock), probe_(std::move(probe)), trayFactory_(std::move(trayFactory)) {}

AppLifecycleService::~AppLifecycleService() = default;

AppLifecycleService& AppLifecycleService::instance() {
  static auto* service = new AppLifecycleService(
      Clock::system(), [] { return linuxTrayHostPresent(QDBusConnection::sessionBus()); },
      [](AppLifecycleService& s) { return makeSystemTray(s); });
  return *service;
}

QCoro::Task<bool> AppLifecycleService::linuxTrayHostPresent(QDBusConnection bus) {
  if (!bus.isConnected()) co_return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  call << QStringLiteral("org.kde.StatusNotifierWatcher");
  // The bus daemon answers at once; the time-out only guards a bus that hangs.
  std::unique_ptr<QDBusPendingCallWatcher, QScopedPointerDeleteLater> watcher(
      new QDBusPendingCallWatcher(bus.asyncCall(call, kTrayProbeTimeoutMs)));
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  const QDBusPendingReply<bool> reply = *watcher;
  co_return !reply.isError() && reply.value();
}

QList<LifecycleTray::MenuItem> AppLifecycleService::trayMenu() {
  return {{QStringLiteral("show"), QStringLiteral("Open Halvenor")},
          {QString(), QString()},
          {QStringLiteral("quit"), QStringLiteral("Quit Halvenor")}};
}

QCoro::Task<void> AppLifecycleService::install() {
  if (trayAvailable_ || installing_ || quitting_) co_return;
  installing_ = true;
  QPointer<AppLifecycleService> self(this);
  bool host = false;
  try {
    host = co_await probe_();
  } catch (...) {
    host = false;
  }
  if (!self) co_return;
  installing_ = false;
  if (!host || quitting_) {
    hvLog("AppLifecycle") << "no tray host on this desktop - close will quit";
    co_return;
  }

  trayAvailable_ = true;
  try {
    tray_ = trayFactory_(*this);
    if (!tray_) throw std::runtime_error("no system tray");
    tray_->setIcon(AppAssets::path(QString::fromLatin1(kIconAsset)));
    tray_->setContextMenu(trayMenu());
  } catch (...) {
    hvLog("AppLifecycle") << "tray unavailable (" << errorText(std::current_exception())
                          << ") - close will quit instead";
    destroyTray();
    trayAvailable_ = false;
  }
}

QCoro::Task<bool> AppLifecycleService::hideInsteadOfClose() {
  if (quitting_ || !trayAvailable_) co_return false;
  if (window_) window_->hide();
  co_return true;
}

QCoro::Task<void> AppLifecycleService::quit() {
  if (quitting_) co_return;
  quitting_ = true;

  if (stopBridge_) {
    try {
      co_await stopBridge_();
    } catch (...) {
      hvLog("AppLifecycle") << "bridge shutdown failed: " << errorText(std::current_exception());
    }
  }

  if (MermaidBackendControl* backend = mermaidBackend_ ? mermaidBackend_() : nullptr) {
    auto gate = std::make_shared<FirstOf>();
    TimerHandle cap = clock_.singleShot(kMermaidShutdownCapMs, this, [gate] { gate->finish(); });
    runShutdown(backend, gate);
    co_await AwaitFirst{gate};
    cap.cancel();
  }

  destroyTray();
  if (window_) window_->destroy();
}

QCoro::Task<void> AppLifecycleService::closeRequested() {
  if (co_await hideInsteadOfClose()) co_return;
  co_await quit();
}

void AppLifecycleService::trayPressed(Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    if (window_) window_->showAndFocus();
  } else if (button == Qt::RightButton) {
    if (tray_) tray_->popUpContextMenu();
  }
}

void AppLifecycleService::trayMenuClicked(const QString& key) {
  if (key == QLatin1String("show")) {
    if (window_) window_->showAndFocus();
  } else if (key == QLatin1String("quit")) {
    quit();
  }
}

void AppLifecycleService::destroyTray() {
  if (!tray_) return;
  try {
    tray_->destroy();
  } catch (...) {
  }
  tray_.reset();
}

}  // namespace hv
