#pragma once

#include "notifications/app_notification.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace hv {

/// The rows of the notification panel: the visible notifications (perhaps filtered),
/// whether each type is muted, and the time their ages are measured at.
class NotificationListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { NotificationRole = Qt::UserRole + 1, MetaRole, MutedRole };

  using QAbstractListModel::QAbstractListModel;

  void setItems(QList<AppNotification> items, QList<NotificationType> muted, QDateTime now);
  [[nodiscard]] const AppNotification& item(int row) const { return items_.at(row); }
  [[nodiscard]] const QList<AppNotification>& items() const { return items_; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<AppNotification> items_;
  QList<NotificationType> muted_;
  QDateTime now_;
};

/// Paints one notification row: the type's disc and icon, the title, the meta line, the
/// action label when there is an action, and a close cross at the right. The row is
/// card-hover coloured under the pointer. A click on the cross dismisses; a click
/// elsewhere activates, but only a row with an action.
class NotificationRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(const AppNotification&)> onTap;
    std::function<void(const QString& id)> onDismiss;
  };
  explicit NotificationRowDelegate(Callbacks callbacks, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  /// Where the close cross of a row at `rowRect` sits.
  [[nodiscard]] static QRect closeRect(const QRect& rowRect);
  /// "Hide for this session" for a live item, "Dismiss" for an event.
  [[nodiscard]] static QString closeTip(const AppNotification& n);

  /// Activates or dismisses the row at `index` as a click would.
  void activate(const QModelIndex& index) const;
  void dismiss(const QModelIndex& index) const;

 private:
  Callbacks callbacks_;
};

/// The list view of the panel: Return activates the current row, Delete dismisses it.
class NotificationListView : public QListView {
  Q_OBJECT
 public:
  explicit NotificationListView(NotificationRowDelegate* delegate, QWidget* parent = nullptr);

  /// The height of all rows, for sizing the list up to its limit.
  [[nodiscard]] int contentHeight() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  NotificationRowDelegate* delegate_;
};

}  // namespace hv
