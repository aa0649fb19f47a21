#pragma once

#include "notifications/app_notification.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class QFrame;

namespace hv {

class Clock;
class NotificationPanel;
class NotificationsCubit;

/// The title bar's view of the notification centre: a bell that shows an amber count while
/// autopilot runs wait for the user, or a dot when there is something new. A click opens
/// the panel below it (polling at once and marking the events seen); activating a row
/// closes the panel and opens the run's canvas or the updates section.
class NotificationBell : public QAbstractButton {
  Q_OBJECT
 public:
  struct Callbacks {
    /// Shows the autopilot canvas of a project.
    std::function<void(const QString& projectId)> onOpenCanvas;
    /// Opens the settings at "updates".
    std::function<void()> onOpenUpdates;
  };

  NotificationBell(NotificationsCubit& cubit, Callbacks callbacks, Clock* clock = nullptr, QWidget* parent = nullptr);
  ~NotificationBell() override;

  [[nodiscard]] QSize sizeHint() const override { return {32, 32}; }
  /// The open panel, or null.
  [[nodiscard]] NotificationPanel* panel() const;
  /// The count on the badge (0: none).
  [[nodiscard]] int badgeCount() const;
  /// The dot shows (only without a count).
  [[nodiscard]] bool showsDot() const;

  /// Opens the panel, or closes it when open.
  void _toggle();
  /// Closes the panel, then acts on the notification's action.
  void onAction(const AppNotification& notification);

  /// "Notifications", or "<n> autopilot run needs you" / "<n> autopilot runs need you".
  [[nodiscard]] static QString tooltipFor(int needsYouCount);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void closePanel();
  void refresh();

  NotificationsCubit& cubit_;
  Callbacks callbacks_;
  Clock* clock_;
  QPointer<QFrame> popup_;
  QPointer<NotificationPanel> panel_;
};

}  // namespace hv
