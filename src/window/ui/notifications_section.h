#pragma once

#include <QPointer>
#include <QWidget>

namespace hv {

class NotificationsCubit;

/// The settings page's notifications section: one switch per notification type, on
/// while the type may badge the bell; rebuilt on each state of the notification centre.
class _NotificationsSection : public QWidget {
  Q_OBJECT
 public:
  explicit _NotificationsSection(NotificationsCubit* notifications, QWidget* parent = nullptr);

 private:
  void render();
  QPointer<NotificationsCubit> notifications_;
  QWidget* body_ = nullptr;
};

}  // namespace hv
