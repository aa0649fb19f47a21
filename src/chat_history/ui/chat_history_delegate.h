#pragma once

#include <QStyledItemDelegate>

namespace hv {

/// Paints one history row: the title, under it the relative time and the clock label
/// with a hairline below, and a delete button at the end. A click on the button asks
/// for the delete; a click anywhere else asks to open the session.
class ChatHistoryDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  /// Where the delete button of a row at `rowRect` sits.
  [[nodiscard]] static QRect deleteButtonRect(const QRect& rowRect);

 signals:
  /// The delete button of the row of `sessionId` was clicked.
  void deleteClicked(const QString& sessionId);
  /// The row was clicked outside its delete button.
  void openClicked(const QModelIndex& index);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

/// Paints the delete (bin) icon filling `box` in `color`.
void paintDeleteIcon(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace hv
