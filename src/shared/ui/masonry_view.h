#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "theme/painted_items_accessible.h"

#include <functional>
#include <memory>

class QMimeData;
class QModelIndex;
class QPainter;

namespace hv {

/// A hit-tested control drawn on a card (edit, delete …): its id, its rectangle in the
/// card's coordinates and the tooltip that names it.
struct MasonryControl {
  int id = 0;
  QRect rect;
  QString tooltip;
};

/// How a card is to be drawn right now.
struct MasonryCardState {
  bool hovered = false;
  bool pressed = false;
  /// The card is being dragged away: drawn faded.
  bool dragging = false;
  /// The control under the pointer, 0 for none.
  int hoveredControl = 0;
  bool isDark = false;
};

/// What the masonry needs of a kind of card: its height at a width, how to paint it and
/// which controls it carries. Heights are asked once per row and width; the view caches
/// them until the model changes.
class MasonryDelegate {
 public:
  virtual ~MasonryDelegate() = default;
  [[nodiscard]] virtual int cardHeight(const QModelIndex& index, int width) const = 0;
  /// Paints the card into `rect` (view coordinates).
  virtual void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                         const MasonryCardState& state) const = 0;
  /// The controls of a card of `size`, in card coordinates; none by default.
  [[nodiscard]] virtual QList<MasonryControl> controls(const QModelIndex& index, const QSize& size) const;
  /// What a screen reader hears for the card; the display text by default.
  [[nodiscard]] virtual QString accessibleText(const QModelIndex& index) const;
};

/// Cards of a list model in a masonry of equal columns (width / columnWidth rounded down,
/// at least 1) that stack independently: card i goes to column i modulo the column
/// count, so each column is filled top to bottom in list order. Painted, never one widget
/// per card: the layout is cached per width and only the cards inside the exposed area
/// are drawn, so the view can sit in a scrolling column with a thousand cards.
///
/// It does not scroll itself: it asks for the height of its layout at the width it is
/// given (heightForWidth). A press on a control triggers it; anywhere else on the card
/// activates the card. From the keyboard the arrows move the current card (drawn with
/// the focus ring), Return or Space activates it and keys bound with bindKey trigger a
/// control. With a drag payload set, a card can be dragged out: it is drawn faded while
/// the pointer carries its picture. Screen readers see each card as an item of the list,
/// read by the delegate's accessibleText, with "Open" and the card's controls (by their
/// tooltips) as actions.
class MasonryView : public QWidget, public PaintedItemsSource {
  Q_OBJECT
 public:
  static constexpr int kGap = 10;

  explicit MasonryView(int columnWidth, QWidget* parent = nullptr);
  ~MasonryView() override;

  /// Columns for a width: width / columnWidth rounded down, at least 1.
  [[nodiscard]] static int columnCount(int width, int columnWidth);
  /// The cards of each column, top to bottom, for `count` cards in `columns` columns.
  [[nodiscard]] static QList<QList<int>> columnsOf(int count, int columns);

  /// The view follows the model's resets, inserts, removals and changes.
  void setModel(QAbstractItemModel* model);
  [[nodiscard]] QAbstractItemModel* model() const { return model_; }
  /// Takes the delegate.
  void setDelegate(std::unique_ptr<MasonryDelegate> delegate);
  [[nodiscard]] MasonryDelegate* delegate() const { return delegate_.get(); }
  void setDark(bool isDark);
  /// Columns for a width in place of width / columnWidth (a screen with its own
  /// breakpoints); at least 1.
  void setColumnRule(std::function<int(int width)> rule);
  /// Key that triggers a control of the current card (F2 edits, Delete deletes …).
  void bindKey(int key, int controlId);
  /// Makes cards draggable: `payload` builds the drag's data, `picture` what the pointer
  /// carries (the card itself when empty).
  void setDragPayload(std::function<QMimeData*(int row)> payload, std::function<QPixmap(int row)> picture = {});

  [[nodiscard]] int columnWidth() const { return columnWidth_; }
  /// Columns of the current layout.
  [[nodiscard]] int columns() const { return columns_; }
  /// The card's rectangle in view coordinates; empty when unknown.
  [[nodiscard]] QRect cardRect(int row) const;
  /// A control's rectangle in view coordinates; empty when the card has none.
  [[nodiscard]] QRect controlRect(int row, int controlId) const;
  /// The row and control (0: the card itself) under a point; row -1 when none.
  [[nodiscard]] std::pair<int, int> hitTest(const QPoint& point) const;
  [[nodiscard]] int currentRow() const { return current_; }
  void setCurrentRow(int row);
  /// The row being dragged away, -1 when none.
  [[nodiscard]] int draggingRow() const { return dragging_; }
  /// How many cards the last paint drew (the rest were outside the exposed area).
  [[nodiscard]] int lastPaintedCards() const { return lastPainted_; }

  [[nodiscard]] int accessibleItemCount() const override { return rowCount(); }
  [[nodiscard]] PaintedItem accessibleItem(int index) const override;
  void doAccessibleItemAction(int index, const QString& action) override;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 signals:
  /// A card was pressed (not on a control), or Return/Space on the current card.
  void activated(int row);
  /// A control of a card was pressed, or its bound key.
  void controlTriggered(int row, int controlId);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Layout {
    int width = -1;
    int columns = 1;
    QList<QRect> rects;
    QList<QList<int>> columnRows;
    int height = 0;
  };

  void invalidate();
  [[nodiscard]] const Layout& layoutFor(int width) const;
  [[nodiscard]] const Layout& currentLayout() const { return layoutFor(width()); }
  [[nodiscard]] int rowCount() const;
  [[nodiscard]] int columnsFor(int width) const;
  void startDrag(int row);
  void announceCurrent();

  int columnWidth_;
  std::function<int(int)> columnRule_;
  QPointer<QAbstractItemModel> model_;
  std::unique_ptr<MasonryDelegate> delegate_;
  QList<QMetaObject::Connection> modelConnections_;
  bool isDark_ = false;
  QList<std::pair<int, int>> keyBindings_;
  std::function<QMimeData*(int)> dragPayload_;
  std::function<QPixmap(int)> dragPicture_;

  // Cached layouts: the last two widths asked (heightForWidth asks before the resize).
  mutable Layout layouts_[2];
  mutable int nextSlot_ = 0;
  int columns_ = 1;

  int hoveredRow_ = -1;
  int hoveredControl_ = 0;
  int pressedRow_ = -1;
  int pressedControl_ = 0;
  QPoint pressPos_;
  int current_ = -1;
  int dragging_ = -1;
  bool keyboardFocus_ = false;
  int lastPainted_ = 0;
};

}  // namespace hv
