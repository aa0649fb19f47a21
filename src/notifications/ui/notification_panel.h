#pragma once

#include "notifications/app_notification.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace hv {

class Clock;
class FlowLayout;
class NotificationListModel;
class NotificationListView;
class NotificationsCubit;
class WsFilterChipWidget;

/// The drop-down of the notification bell: a header with "Clear" and "Check now", filter
/// chips by type, the failed-poll notice, and the visible notifications as a list (or an
/// empty state). It follows the centre's state while open; its filter lives as long as
/// the panel, and a filter whose type has no visible item shows all until one returns.
class NotificationPanel : public QFrame {
  Q_OBJECT
 public:
  NotificationPanel(NotificationsCubit& cubit, Clock& clock, std::function<void(const AppNotification&)> onAction,
                    QWidget* parent = nullptr);

  static constexpr int kWidth = 380;
  static constexpr int kMaxListHeight = 440;

  /// The chosen filter (kept while its type is absent); nothing means all.
  [[nodiscard]] std::optional<NotificationType> storedFilter() const { return filter_; }
  /// The filter in effect: the chosen one while some visible item has its type.
  [[nodiscard]] std::optional<NotificationType> effectiveFilter() const;
  void setFilter(std::optional<NotificationType> filter);

  [[nodiscard]] QPushButton* clearButton() const { return clear_; }
  [[nodiscard]] QToolButton* checkNowButton() const { return checkNow_; }
  /// The chips on show, "All" first; empty when there are none.
  [[nodiscard]] const std::vector<WsFilterChipWidget*>& chips() const { return chips_; }
  [[nodiscard]] NotificationListView* list() const { return list_; }
  [[nodiscard]] NotificationListModel* model() const { return model_; }
  [[nodiscard]] QWidget* notice() const { return notice_; }
  [[nodiscard]] QWidget* emptyState() const { return empty_; }
  /// "You're all caught up" or "Nothing to show yet".
  [[nodiscard]] QString emptyTitle() const;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void fitHeight();
  void rebuildChips(const QList<AppNotification>& visible);
  void refreshIcons();

  NotificationsCubit& cubit_;
  Clock& clock_;
  std::function<void(const AppNotification&)> onAction_;
  std::optional<NotificationType> filter_;

  QPushButton* clear_;
  QToolButton* checkNow_;
  QWidget* chipBox_;
  FlowLayout* chipFlow_;
  std::vector<WsFilterChipWidget*> chips_;
  QFrame* notice_;
  QLabel* noticeIcon_;
  NotificationListModel* model_;
  NotificationListView* list_;
  QWidget* empty_;
  QLabel* emptyIcon_;
  QLabel* emptyTitle_;
};

}  // namespace hv
