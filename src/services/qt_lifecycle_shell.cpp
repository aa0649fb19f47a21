#include "services/qt_lifecycle_shell.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace hv {

namespace {

class SystemTray final : public LifecycleTray {
 public:
  explicit SystemTray(AppLifecycleService& service) : service_(service) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) service_.trayPressed(Qt::LeftButton);
      if (reason == QSystemTrayIcon::Context) service_.trayPressed(Qt::RightButton);
    });
  }

  void setIcon(const QString& imagePath) override {
    const QIcon icon(imagePath);
    if (!QFileInfo::exists(imagePath) || icon.isNull())
      throw std::runtime_error("tray icon image missing: " + imagePath.toStdString());
    icon_.setIcon(icon);
    icon_.setToolTip(QStringLiteral("Halvenor"));
    icon_.show();
  }

  void setContextMenu(const QList<MenuItem>& items) override {
    menu_.clear();
    for (const auto& item : items) {
      if (item.key.isEmpty()) {
        menu_.addSeparator();
        continue;
      }
      const QString key = item.key;
      QObject::connect(menu_.addAction(item.label), &QAction::triggered, &menu_,
                       [this, key] { service_.trayMenuClicked(key); });
    }
    icon_.setContextMenu(&menu_);
  }

  void popUpContextMenu() override {
    if (!menu_.isVisible()) menu_.popup(QCursor::pos());
  }

  void destroy() override {
    icon_.hide();
    icon_.setContextMenu(nullptr);
  }

 private:
  AppLifecycleService& service_;
  QMenu menu_;
  QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<LifecycleTray> makeSystemTray(AppLifecycleService& service) {
  return std::make_unique<SystemTray>(service);
}

WidgetLifecycleWindow::WidgetLifecycleWindow(QWidget* window, AppLifecycleService& service, bool endsProgram)
    : window_(window), service_(service), endsProgram_(endsProgram) {
  window->installEventFilter(this);
}

void WidgetLifecycleWindow::hide() {
  if (window_) window_->hide();
}

void WidgetLifecycleWindow::showAndFocus() {
  if (!window_) return;
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void WidgetLifecycleWindow::destroy() {
  closeAllowed_ = true;
  if (window_) {
    window_->close();
    window_->deleteLater();
  }
  if (endsProgram_) QCoreApplication::quit();
}

bool WidgetLifecycleWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && !closeAllowed_) {
    event->ignore();
    service_.closeRequested();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace hv
