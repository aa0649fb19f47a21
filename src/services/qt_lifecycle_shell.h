#pragma once

#include "services/app_lifecycle_service.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace hv {

/// The desktop's tray icon (QSystemTrayIcon) reporting to `service`.
[[nodiscard]] std::unique_ptr<LifecycleTray> makeSystemTray(AppLifecycleService& service);

/// A top-level widget as the lifecycle service drives it. Every press of its close
/// button goes to the service (hide, or quit) until the service destroys it, so the
/// window never goes before the quit sequence has stopped what it must.
class WidgetLifecycleWindow final : public QObject, public LifecycleWindow {
  Q_OBJECT
 public:
  /// `endsProgram`: destroying the window also ends the event loop. The caller owns the
  /// adapter and keeps it as long as the service may use it.
  WidgetLifecycleWindow(QWidget* window, AppLifecycleService& service, bool endsProgram = true);

  void hide() override;
  void showAndFocus() override;
  void destroy() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  AppLifecycleService& service_;
  bool endsProgram_;
  bool closeAllowed_ = false;
};

}  // namespace hv
