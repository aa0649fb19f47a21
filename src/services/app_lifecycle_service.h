#pragma once

#include "platform/clock.h"
#include "services/mermaid_backend_control.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hv {

/// The main window as quitting and the tray see it.
class LifecycleWindow {
 public:
  virtual ~LifecycleWindow() = default;
  virtual void hide() = 0;
  /// Shows the window and gives it the keyboard focus.
  virtual void showAndFocus() = 0;
  /// Lets the window close and destroys it, which ends the program.
  virtual void destroy() = 0;
};

/// The system-tray icon. Mouse presses and menu clicks go back to the service.
class LifecycleTray {
 public:
  struct MenuItem {
    QString key;  // empty for a separator
    QString label;
  };
  virtual ~LifecycleTray() = default;
  /// Throws std::runtime_error when the icon cannot be set.
  virtual void setIcon(const QString& imagePath) = 0;
  /// Throws std::runtime_error when the menu cannot be set.
  virtual void setContextMenu(const QList<MenuItem>& items) = 0;
  virtual void popUpContextMenu() = 0;
  /// Removes the icon; never throws.
  virtual void destroy() = 0;
};

/// Decides once whether the desktop has a system-tray host; with one, shows a tray icon
/// with a small menu and makes closing the window hide it. Owns the quit sequence: the
/// bridge, the diagram browser, the tray icon and finally the window.
class AppLifecycleService : public QObject {
  Q_OBJECT
 public:
  using TrayFactory = std::function<std::unique_ptr<LifecycleTray>(AppLifecycleService&)>;
  /// Answers whether a tray host is present.
  using HostProbe = std::function<QCoro::Task<bool>()>;

  static constexpr const char* kIconAsset = "assets/images/hv_logo_32x32.png";
  static constexpr qint64 kMermaidShutdownCapMs = 2000;

  AppLifecycleService(Clock& clock, HostProbe probe, TrayFactory trayFactory);
  ~AppLifecycleService() override;

  /// The process-wide service: system clock, the bus probe and the desktop tray.
  static AppLifecycleService& instance();

  /// Asks `bus` (the session bus) whether any process owns the status-notifier watcher
  /// name, over the app's own connection. No bus or no answer counts as no host.
  static QCoro::Task<bool> linuxTrayHostPresent(QDBusConnection bus);
  static constexpr int kTrayProbeTimeoutMs = 5000;

  // Wiring, done once at start-up.
  void setWindow(LifecycleWindow* window) { window_ = window; }
  /// Stops the local bridge; its failure is logged and quitting goes on.
  void setBridgeStopper(std::function<QCoro::Task<void>()> stop) { stopBridge_ = std::move(stop); }
  /// Returns the diagram backend, or null while none exists.
  void setMermaidBackend(std::function<MermaidBackendControl*()> backend) { mermaidBackend_ = std::move(backend); }

  /// Sets up the tray when there is a host; safe to call again. Never throws.
  QCoro::Task<void> install();
  /// Hides the window and answers true when a tray exists and no quit is under way.
  QCoro::Task<bool> hideInsteadOfClose();
  /// The quit sequence; a second call while one runs or after it does nothing.
  QCoro::Task<void> quit();
  /// What a press of the window's close button does: hide when possible, else quit.
  QCoro::Task<void> closeRequested();

  [[nodiscard]] bool trayAvailable() const { return trayAvailable_; }
  [[nodiscard]] bool quitting() const { return quitting_; }

  // Tray events.
  void trayPressed(Qt::MouseButton button);
  void trayMenuClicked(const QString& key);

  [[nodiscard]] static QList<LifecycleTray::MenuItem> trayMenu();

 private:
  void destroyTray();

  Clock& clock_;
  HostProbe probe_;
  TrayFactory trayFactory_;
  std::unique_ptr<LifecycleTray> tray_;
  LifecycleWindow* window_ = nullptr;
  std::function<QCoro::Task<void>()> stopBridge_;
  std::function<MermaidBackendControl*()> mermaidBackend_;
  bool trayAvailable_ = false;
  bool quitting_ = false;
  bool installing_ = false;
};

}  // namespace hv
