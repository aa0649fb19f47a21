#pragma once

#include <QStyledItemDelegate>

#include <functional>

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

  /// Hides the rows' delete buttons (a list in select mode); the text then runs to the
  /// row's end and a click there counts as a click on the row.
  void setDeleteButtonVisible(bool visible) { deleteVisible_ = visible; }
  [[nodiscard]] bool deleteButtonVisible() const { return deleteVisible_; }
  /// What a session without a title is called; the model's own word when empty.
  void setUntitledText(const QString& text) { untitled_ = text; }
  /// Replaces the time line (relative time, then the clock label) with one text per row;
  /// an empty text leaves the line blank.
  void setTimeLine(std::function<QString(const QModelIndex&)> line) { timeLine_ = std::move(line); }

 signals:
  /// The delete button of the row of `sessionId` was clicked.
  void deleteClicked(const QString& sessionId);
  /// The row was clicked outside its delete button.
  void openClicked(const QModelIndex& index);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  bool deleteVisible_ = true;
  std::function<QString(const QModelIndex&)> timeLine_;
  QString untitled_;
};

/// Paints the delete (bin) icon filling `box` in `color`.
void paintDeleteIcon(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace hv
